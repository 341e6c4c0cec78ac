#include "platform/ui/Form.h"

#include "platform/ui/BoxLimit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace fx::ui {

namespace {

// The form's state lives on its layout, so that a Form is a handle any code can take by value.
constexpr char kColumn[] = "fxColumn";
constexpr char kStretchRow[] = "fxStretchRow";
// Set once a control that wants height (a grid, a text area) has a row: the extra height goes
// to such rows, not below the last one.
constexpr char kGrows[] = "fxGrows";
// The lines a text area was sized for.
constexpr char kLines[] = "fxLines";

QByteArray rowKey(int column)
{
    return "fxRow" + QByteArray::number(column);
}

int property(const QGridLayout* g, const char* name)
{
    return g->property(name).toInt();
}

// A control that has a width of its own: the rest of its line stays empty.
bool keepsItsWidth(const QWidget* w)
{
    return w->maximumWidth() < QWIDGETSIZE_MAX || w->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed
        || qobject_cast<const QAbstractButton*>(w) != nullptr;
}

// "+", "..." and the like: as narrow as their text.
void narrowIfShort(QWidget* w)
{
    auto* b = qobject_cast<QPushButton*>(w);
    if (!b || b->text().size() > 3 || !b->icon().isNull())
        return;
    const QFontMetrics fm(b->font());
    b->setFixedWidth(std::max(fm.horizontalAdvance(b->text()) + 16, fm.height() + 10));
}

// A box or list never wider than what it can hold: its maximum length, or a line of free text.
void capWidth(QWidget* w)
{
    if (w->property(kCharsProperty).isValid() || w->maximumWidth() < QWIDGETSIZE_MAX)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setMaximumWidth(widthFor(e, std::min(maxLength(e), kFreeTextChars)));
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setMaximumWidth(widthFor(c, kFreeTextChars));
}

} // namespace

int widthFor(const QWidget* control, int chars, Content what)
{
    const QFontMetrics fm(control->font());
    int padding = 12;
    if (const auto* e = qobject_cast<const QLineEdit*>(control))
        padding = e->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    int digit = 0;
    for (char16_t c = u'0'; c <= u'9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QChar(c)));
    // A box's text may be all digits (a weight, a barcode, a phone number), wider than the
    // average character in most fonts.
    int perChar = qobject_cast<const QLineEdit*>(control) ? std::max(digit, fm.averageCharWidth()) : fm.averageCharWidth();
    if (what == Content::Number || what == Content::Amount || what == Content::Date)
        perChar = digit;
    else if (what == Content::Code)
        perChar = fm.horizontalAdvance(QLatin1Char('N'));
    return padding + perChar * chars;
}

QLineEdit* sized(QLineEdit* box, int chars, Content what)
{
    const int w = widthFor(box, chars, what);
    if (chars <= 20) {
        box->setFixedWidth(w);
    } else {
        box->setMinimumWidth(widthFor(box, 20, what));
        box->setMaximumWidth(w);
    }
    if (what == Content::Number || what == Content::Amount || what == Content::Date)
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setProperty(kCharsProperty, chars);
    box->setProperty(kContentProperty, int(what));
    return box;
}

QComboBox* sized(QComboBox* list, int chars)
{
    // The text measured as a box's, plus what the style adds around it (frame, arrow), so
    // that the list is as wide as a box of the same characters and its button.
    QStyleOptionComboBox option;
    option.initFrom(list);
    const QSize text(widthFor(list, chars) - widthFor(list, 0), list->fontMetrics().height());
    // Wider when an item needs it (capitals take more than the average character): no item
    // shows cut.
    list->setMinimumWidth(list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width());
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setSizePolicy(QSizePolicy::Fixed, list->sizePolicy().verticalPolicy());
    list->setProperty(kCharsProperty, chars);
    return list;
}

QLabel* captionOf(const QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        for (QLabel* l : w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->buddy() == control)
                return l;
    return nullptr;
}

QComboBox* atMost(QComboBox* list, int chars)
{
    list->setMaximumWidth(widthFor(list, chars));
    return list;
}

QPlainTextEdit* sized(QPlainTextEdit* area, int lines)
{
    const QFontMetrics fm(area->font());
    const int margins = area->contentsMargins().top() + area->contentsMargins().bottom();
    area->setFixedHeight(
        fm.lineSpacing() * lines + int(2 * area->document()->documentMargin()) + margins + 2 * area->frameWidth());
    area->setMinimumWidth(widthFor(area, kTextAreaChars) + area->verticalScrollBar()->sizeHint().width());
    area->setProperty(kLines, lines);
    return area;
}

QLabel* caption(QWidget* parent, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setSizePolicy(QSizePolicy::Fixed, label->sizePolicy().verticalPolicy());
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

Form::Form(QWidget* owner, int columns) : Form(owner, new QGridLayout(owner), columns) { }

Form::Form(QWidget* owner, QGridLayout* grid, int columns) : owner_(owner), grid_(grid), columns_(std::max(1, columns))
{
    grid_->setHorizontalSpacing(8);
    for (int c = 0; c < columns_; ++c) {
        grid_->setColumnStretch(2 * c, 0);
        grid_->setColumnStretch(2 * c + 1, 1);
        if (c > 0)
            grid_->setColumnMinimumWidth(2 * c, 0);
    }
}

int Form::nextRow()
{
    const QByteArray key = rowKey(property(grid_, kColumn));
    const int r = grid_->property(key.constData()).toInt();
    grid_->setProperty(key.constData(), r + 1);
    pushUp();
    return r;
}

// The rows stay at the top of their frame; extra height goes below the last one.
void Form::pushUp()
{
    if (grid_->property(kGrows).toBool())
        return;
    int last = 0;
    for (int c = 0; c < columns_; ++c) last = std::max(last, grid_->property(rowKey(c).constData()).toInt());
    const int old = property(grid_, kStretchRow);
    if (old > 0 && old != last)
        grid_->setRowStretch(old, 0);
    grid_->setRowStretch(last, 1);
    grid_->setProperty(kStretchRow, last);
}

void Form::place(const QString& caption, QWidget* control, std::initializer_list<QWidget*> beside)
{
    const int r = nextRow();
    const int c = 2 * property(grid_, kColumn);
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, owner_);
        label->setBuddy(control);
        // The caption of a text area sized in lines stands beside its first line.
        if (const auto* area = qobject_cast<const QPlainTextEdit*>(control); area && area->property(kLines).isValid()) {
            label->setContentsMargins(0, area->frameWidth() + int(area->document()->documentMargin()), 0, 0);
            grid_->addWidget(label, r, c, Qt::AlignLeft | Qt::AlignTop);
        } else {
            grid_->addWidget(label, r, c, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    capWidth(control);
    line->addWidget(control, qobject_cast<QAbstractButton*>(control) ? 0 : 1);
    for (QWidget* b : beside) {
        narrowIfShort(b);
        line->addWidget(b);
    }
    if (keepsItsWidth(control))
        line->addStretch(0);
    grid_->addLayout(line, r, c + 1);
}

void Form::rowOf(const QString& caption, std::initializer_list<QWidget*> controls)
{
    const int r = nextRow();
    const int c = 2 * property(grid_, kColumn);
    if (!caption.isEmpty() && controls.size() > 0) {
        auto* label = new QLabel(caption, owner_);
        label->setBuddy(*controls.begin());
        grid_->addWidget(label, r, c, Qt::AlignLeft | Qt::AlignVCenter);
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    bool allKeep = true;
    for (QWidget* w : controls) {
        narrowIfShort(w);
        capWidth(w);
        line->addWidget(w);
        allKeep = allKeep && keepsItsWidth(w);
    }
    if (allKeep)
        line->addStretch(1);
    grid_->addLayout(line, r, c + 1);
}

void Form::placeWide(QWidget* control)
{
    const int r = nextRow();
    grid_->addWidget(control, r, 2 * property(grid_, kColumn), 1, 2);
    growsIfTall(control, r);
}

void Form::placeFill(QWidget* control)
{
    const int r = nextRow();
    grid_->addWidget(control, r, 2 * property(grid_, kColumn), 1, 2);
    takesTheHeight(r);
}

void Form::placeAcross(QWidget* control)
{
    int r = 0;
    for (int c = 0; c < columns_; ++c) r = std::max(r, grid_->property(rowKey(c).constData()).toInt());
    for (int c = 0; c < columns_; ++c) grid_->setProperty(rowKey(c).constData(), r + 1);
    grid_->addWidget(control, r, 0, 1, 2 * columns_);
    pushUp();
    growsIfTall(control, r);
}

// A control that wants height and may have it (a grid, a text area not sized in lines).
void Form::growsIfTall(QWidget* control, int row)
{
    if ((control->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag) && control->maximumHeight() == QWIDGETSIZE_MAX)
        takesTheHeight(row);
}

void Form::takesTheHeight(int row)
{
    if (!grid_->property(kGrows).toBool()) {
        grid_->setRowStretch(property(grid_, kStretchRow), 0);
        grid_->setProperty(kGrows, true);
    }
    grid_->setRowStretch(row, 1);
}

Form Form::group(const QString& name, const QString& title, int columns)
{
    auto* frame = new QGroupBox(title, owner_);
    frame->setObjectName(name);
    placeWide(frame);
    return Form(frame, new QGridLayout(frame), columns);
}

Form Form::block(int columns)
{
    auto* block = new QWidget(owner_);
    placeWide(block);
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(0, 0, 0, 0);
    return Form(block, grid, columns);
}

QLabel* Form::note(const QString& text)
{
    auto* label = new QLabel(text, owner_);
    label->setWordWrap(true);
    return wide(label);
}

void Form::nextColumn()
{
    grid_->setProperty(kColumn, std::min(property(grid_, kColumn) + 1, columns_ - 1));
}

void Form::buttons(std::initializer_list<QWidget*> controls)
{
    buttons({}, controls);
}

void Form::buttons(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    // The extra height goes between the rows and the buttons, which stay at the foot.
    int r = 0;
    for (int c = 0; c < columns_; ++c) r = std::max(r, grid_->property(rowKey(c).constData()).toInt());
    for (int c = 0; c < columns_; ++c) grid_->setProperty(rowKey(c).constData(), r + 2);
    if (!grid_->property(kGrows).toBool()) {
        const int old = property(grid_, kStretchRow);
        if (old != r)
            grid_->setRowStretch(old, 0);
        grid_->setRowStretch(r, 1);
        grid_->setProperty(kStretchRow, r);
    }
    auto* line = new QHBoxLayout;
    // A nested line inherits no spacing from a grid whose two spacings differ.
    line->setSpacing(6);
    for (QWidget* w : left) line->addWidget(w);
    line->addStretch(1);
    for (QWidget* w : right) line->addWidget(w);
    grid_->addLayout(line, r + 1, 0, 1, 2 * columns_);
}

} // namespace fx::ui
