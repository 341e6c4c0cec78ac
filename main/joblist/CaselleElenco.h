#pragma once
// The behaviours the job list's boxes share: a function called when a box loses the focus,
// and keys that empty a lookup box.
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"

#include <QEvent>
#include <QLineEdit>
#include <functional>
#include <vector>

namespace fx::joblist {

// Calls a function when a box loses the focus (the Validate and LostFocus of the boxes).
// Its owner deletes it before the box and what the function touches: a box sends focus
// events while it is destroyed.
class UscitaCasella : public QObject {
public:
    UscitaCasella(QLineEdit* box, std::function<void()> f) : QObject(box), f_(std::move(f)) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

// The keys that empty a lookup box; with conTag its Tag goes back to "0" (no code chosen).
inline void svuotaConTasti(QLineEdit* box, std::vector<int> tasti, bool conTag)
{
    ui::onKeyDown(box, [box, tasti = std::move(tasti), conTag](int& key, int) {
        for (int t : tasti)
            if (key == t) {
                box->clear();
                if (conTag)
                    ui::setTag(box, QStringLiteral("0"));
            }
    });
}

} // namespace fx::joblist
