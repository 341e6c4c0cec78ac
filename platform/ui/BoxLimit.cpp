#include "platform/ui/BoxLimit.h"

#include <QLineEdit>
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

} // namespace fx::ui
