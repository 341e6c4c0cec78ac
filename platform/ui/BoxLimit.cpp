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
    BoxLimit(QLineEdit* box, int limit)
        : QValidator(box), box_(box), limit_(limit), allowed_(std::max(limit, int(box->text().size()))), last_(box->text())
    {
        connect(box, &QLineEdit::textEdited, this, [this] { edited_ = true; });
        connect(box, &QLineEdit::textChanged, this, [this] {
            // The box's text, not the signal's: a handler of textEdited may have set another
            // one in between.
            const int size = int(box_->text().size());
            if (rewritten_)
                allowed_ = std::min(allowed_, std::max(limit_, size));
            else if (!edited_)
                // A text the program set (not the user's edit): it stands whole and is the
                // new bound when longer than the limit.
                allowed_ = std::max(limit_, size);
            else if (!box_->isModified())
                // A paste cut below is set again by the box, which then forgets it was edited.
                box_->setModified(true);
            edited_ = false;
            last_ = box_->text();
        });
    }

    int limit() const { return limit_; }
    void setLimit(int limit)
    {
        limit_ = limit;
        allowed_ = std::max(limit, int(box_->text().size()));
    }

    void rewrite(const QString& text)
    {
        rewritten_ = true;
        box_->setText(text);
        rewritten_ = false;
    }

    State validate(QString& input, int& pos) const override
    {
        // setText() clears the box's undo history before its text is checked, while every
        // edit of the user's (typing, paste, drop, insert()) is on it: a text with no undo
        // behind it is the program's, and stands.
        if (!box_->isUndoAvailable())
            return Acceptable;
        // A text longer than the bound (a value written another way) is never lengthened.
        const qsizetype bound = std::max(qsizetype(allowed_), last_.size());
        const qsizetype excess = input.size() - bound;
        if (excess <= 0)
            return Acceptable;
        // What was typed or pasted ends at the cursor and is at least as long as the excess:
        // its end is dropped, so a paste keeps what fits, as with Qt's own limit.
        if (pos < excess)
            return Invalid;
        input.remove(pos - excess, excess);
        pos -= int(excess);
        return input == last_ ? Invalid : Acceptable;
    }

private:
    QLineEdit* box_;
    int limit_;
    int allowed_;
    QString last_; // the text before the edit being checked
    bool edited_ = false;
    bool rewritten_ = false;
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
        allowed_ = std::max(limit, area_->document()->characterCount() - 1);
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

void rewriteText(QLineEdit* box, const QString& text)
{
    if (BoxLimit* limit = limitOf(box))
        limit->rewrite(text);
    else
        box->setText(text);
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
