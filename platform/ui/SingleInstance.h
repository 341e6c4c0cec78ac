#pragma once
// The program's single instance of a window: created at its first use from the window's
// arguments, the same object until the window is destroyed (windows that unload on close
// set Qt::WA_DeleteOnClose), then created afresh. A constructor that throws leaves none.
#include <QPointer>
#include <utility>

namespace fx::ui {

template <class W> class SingleInstance {
public:
    // The arguments reach the constructor only when there is no window yet.
    template <class... Args> static W* get(Args&&... args)
    {
        if (!slot())
            slot() = new W(std::forward<Args>(args)...);
        return slot();
    }
    // The window when there is one, without making it.
    static W* find() { return slot().data(); }
    static bool exists() { return !slot().isNull(); }
    static void release()
    {
        delete slot().data();
        slot().clear();
    }

private:
    static QPointer<W>& slot()
    {
        static QPointer<W> instance;
        return instance;
    }
};

} // namespace fx::ui
