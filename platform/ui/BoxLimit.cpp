#include "platform/ui/BoxLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>
#include <algorithm>

namespace fx::ui {

namespace {

constexpr int kQtNoLimit = 32767;

class BoxLimit : public QValidator {
public:
    BoxLimit(QLineEdit* box, int limit) : QValidator(box), box_(box), limit_(limit), allowed_(std::max(limit, int(box->text().size())))
    {
        connect(box, &QLineEdit::textEdited, this, [this] { edited_ = true; });
        connect(box, &QLineEdit::textChanged, this, [this] {
            // A text the program set (not the user's edit): it stands whole and is the new
            // bound when longer than the limit. The box's text, not the signal's: a handler
            // of textEdited may have set another one in between.
            if (!edited_)
                allowed_ = std::max(limit_, int(box_->text().size()));
            edited_ = false;
        });
    }

    int limit() const { return limit_; }
    void setLimit(int limit)
    {
        limit_ = limit;
        allowed_ = std::max(limit, int(box_->text().size()));
    }

    State validate(QString& input, int&) const override
    {
        // setText() clears the box's undo history before its text is checked, while every
        // edit of the user's (typing, paste, drop, insert()) is on it: a text with no undo
        // behind it is the program's, and stands.
        if (!box_->isUndoAvailable())
            return Acceptable;
        return input.size() <= allowed_ ? Acceptable : Invalid;
    }

private:
    QLineEdit* box_;
    int limit_;
    int allowed_;
    bool edited_ = false;
};

// A text area's limit, a child of the area. setPlainText() and clear() clear the document's
// undo history, while every edit of the user's is on it: a text with no undo behind it is
// the program's, stands whole and is the new bound when longer than the limit.
class AreaLimit : public QObject {
public:
    AreaLimit(QPlainTextEdit* area, int limit) : QObject(area), area_(area)
    {
        setLimit(limit);
        connect(area, &QPlainTextEdit::textChanged, this, [this] { check(); });
    }

    int limit() const { return limit_; }
    void setLimit(int limit)
    {
        limit_ = limit;
        allowed_ = std::max(limit, int(area_->document()->characterCount()) - 1);
    }

private:
    void check()
    {
        QTextDocument* doc = area_->document();
        const int size = doc->characterCount() - 1; // without the closing paragraph mark
        if (!doc->isUndoAvailable()) {
            allowed_ = std::max(limit_, size);
            return;
        }
        const int excess = size - allowed_;
        if (excess <= 0)
            return;
        // The characters past the bound are the ones just typed or pasted before the cursor.
        const int cursor = area_->textCursor().position();
        QTextCursor cut(doc);
        if (cursor >= excess) {
            cut.setPosition(cursor - excess);
            cut.setPosition(cursor, QTextCursor::KeepAnchor);
        } else {
            cut.setPosition(allowed_);
            cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        cut.removeSelectedText();
    }

    QPlainTextEdit* area_;
    int limit_ = 0;
    int allowed_ = 0;
};

AreaLimit* limitOf(const QPlainTextEdit* area)
{
    if (!area)
        return nullptr;
    for (QObject* child : area->children())
        if (auto* limit = dynamic_cast<AreaLimit*>(child))
            return limit;
    return nullptr;
}

BoxLimit* limitOf(const QLineEdit* box)
{
    return box ? const_cast<BoxLimit*>(dynamic_cast<const BoxLimit*>(box->validator())) : nullptr;
}

} // namespace

void setMaxLength(QLineEdit* box, int length)
{
    // Qt's own limit would cut the next setText(): it is never kept.
    if (box->maxLength() != kQtNoLimit)
        box->setMaxLength(kQtNoLimit);
    BoxLimit* limit = limitOf(box);
    if (length <= 0 || length >= kQtNoLimit) {
        if (limit) {
            box->setValidator(nullptr);
            delete limit;
        }
        return;
    }
    if (limit)
        limit->setLimit(length);
    else
        box->setValidator(new BoxLimit(box, length));
}

int maxLength(const QLineEdit* box)
{
    if (const BoxLimit* limit = limitOf(box))
        return limit->limit();
    return box->maxLength();
}

void setMaxLength(QPlainTextEdit* area, int length)
{
    AreaLimit* limit = limitOf(area);
    if (length <= 0 || length >= kQtNoLimit) {
        delete limit;
        return;
    }
    if (limit)
        limit->setLimit(length);
    else
        new AreaLimit(area, length);
}

int maxLength(const QPlainTextEdit* area)
{
    const AreaLimit* limit = limitOf(area);
    return limit ? limit->limit() : 0;
}

} // namespace fx::ui
