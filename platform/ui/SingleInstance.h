#pragma once
// The program's single instance of a window: created at its first use, the same object
// until the window is destroyed (windows that unload on close set Qt::WA_DeleteOnClose),
// then created afresh.
#include <QPointer>

namespace fx::ui {

template <class W>
class SingleInstance {
public:
    static W* get()
    {
        if (!slot()) slot() = new W();
        return slot();
    }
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
