/*
 * Builds named Qt controls under the parent that owns them, keeps a Tag string on a control as a
 * dynamic property, fills code lists from a recordset, and lets chosen keys empty a box. The
 * emptying runs in an event filter owned by its box, and by default resets text and Tag together.
 */
#include "platform/ui/Kit.h"

#include "platform/db/Recordset.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::ui {

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Buttons inside a QDialog are auto-default otherwise, and Enter could then click one.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* box(QWidget* parent, const QString& name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        setMaxLength(e, maxLength);
    return e;
}

QPlainTextEdit* textArea(QWidget* parent, const QString& name)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    return e;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QComboBox* list(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QString tag(const QObject* control)
{
    return control->property(kTagProperty).toString();
}

void setTag(QObject* control, const QString& value)
{
    control->setProperty(kTagProperty, value);
}

namespace {

class EmptiedByDelete : public QObject {
public:
    EmptiedByDelete(QLineEdit* box, std::function<void()> empty, QList<int> keys)
        : QObject(box), empty_(std::move(empty)), keys_(std::move(keys))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && keys_.contains(static_cast<QKeyEvent*>(event)->key())) {
            empty_();
            // The key is consumed, so the box does not also edit its text by it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> empty_;
    QList<int> keys_;
};

} // namespace

void emptiedByDelete(QLineEdit* box, std::function<void()> empty, QList<int> keys)
{
    if (!empty)
        empty = [box] {
            // clear() emits textChanged at once, so a slot connected directly still finds the old
            // Tag.
            box->clear();
            setTag(box, QStringLiteral("0"));
        };
    box->installEventFilter(new EmptiedByDelete(box, std::move(empty), std::move(keys)));
}

void fillCodeList(QComboBox* list, fx::db::Recordset& rows, const QString& firstItem, qlonglong firstCode)
{
    list->clear();
    if (!firstItem.isEmpty())
        list->addItem(firstItem, firstCode);
    // Reading starts at the recordset's current row, without rewinding, and leaves it at the end.
    // A row with code 3 becomes an item whose data is 3 as a qlonglong, the same type as
    // firstCode.
    for (; !rows.eof(); rows.moveNext()) list->addItem(fx::italian::text(rows.value(1)), qlonglong(rows.value(0).toInt()));
    // QComboBox selects the first item added to an empty list, so the selection has to be taken
    // away afterwards.
    list->setCurrentIndex(-1);
}

} // namespace fx::ui
