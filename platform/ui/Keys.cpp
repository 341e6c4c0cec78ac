/*
 * Translates Qt key presses into Windows virtual-key codes with a shift mask, and codes back into
 * Qt keys. Two event filters follow one path: they translate the key, pass the code to the handler
 * by reference, and consume the event when the handler leaves it at 0. One filter sits on a single
 * widget, the other on the application, narrowed to the focused control of one window.
 */
#include "platform/ui/Keys.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace fx::ui {

namespace {

struct Pair {
    int qt;
    int vk;
};
// Both directions search from the top, so for a code listed twice the first row decides the way
// back: 9 gives Key_Tab rather than Key_Backtab, and 13 gives Key_Return rather than Key_Enter.
constexpr Pair kKeys[] = {
    {Qt::Key_Cancel, vbKeyCancel},
    {Qt::Key_Backspace, vbKeyBack},
    {Qt::Key_Tab, vbKeyTab},
    {Qt::Key_Backtab, vbKeyTab},
    {Qt::Key_Return, vbKeyReturn},
    {Qt::Key_Enter, vbKeyReturn},
    {Qt::Key_Shift, vbKeyShift},
    {Qt::Key_Control, vbKeyControl},
    {Qt::Key_Alt, vbKeyMenu},
    {Qt::Key_Escape, vbKeyEscape},
    {Qt::Key_Space, vbKeySpace},
    {Qt::Key_PageUp, vbKeyPageUp},
    {Qt::Key_PageDown, vbKeyPageDown},
    {Qt::Key_End, vbKeyEnd},
    {Qt::Key_Home, vbKeyHome},
    {Qt::Key_Left, vbKeyLeft},
    {Qt::Key_Up, vbKeyUp},
    {Qt::Key_Right, vbKeyRight},
    {Qt::Key_Down, vbKeyDown},
    {Qt::Key_Insert, vbKeyInsert},
    {Qt::Key_Delete, vbKeyDelete},
};

class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QWidget* w, KeyDownHandler h) : QObject(w), handler_(std::move(h)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            int code = windowsKeyCode(*ke);
            // A key without a code skips the handler, so a 0 after the call can only mean that the
            // handler swallowed it.
            if (code != 0) {
                handler_(code, shiftState(*ke));
                if (code == 0)
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    KeyDownHandler handler_;
};

class FormKeyFilter : public QObject {
public:
    // As a child of the window the filter is destroyed with it, and Qt then drops it from the
    // application's filters.
    FormKeyFilter(QWidget* w, KeyDownHandler h) : QObject(w), window_(w), handler_(std::move(h)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A key the focused control ignores travels up to its parents as the same event:
        // the window sees it once, at the control that has the focus.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const QWidget* focus = QApplication::focusWidget();
        // Without a focused widget only an event sent to the window itself passes. The window()
        // test keeps out the keys of other top-level windows, dialogs opened from this one
        // included.
        if ((focus ? w != focus : w != window_) || w->window() != window_)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        int code = windowsKeyCode(*ke);
        if (code == 0)
            return false;
        handler_(code, shiftState(*ke));
        return code == 0;
    }

private:
    QWidget* window_;
    KeyDownHandler handler_;
};

} // namespace

int windowsKeyCode(const QKeyEvent& event)
{
    const int key = event.key();
    for (const Pair& p : kKeys) {
        if (p.qt == key)
            return p.vk;
    }
    // F5 lies 4 past F1, so it gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vbKeyF1 + (key - Qt::Key_F1);
    // Qt numbers these keys by their ASCII characters, which are the virtual-key codes too.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    return 0;
}

int shiftState(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    // Ctrl+Shift gives 1 | 2 = 3.
    return (m & Qt::ShiftModifier ? ShiftMask : 0) | (m & Qt::ControlModifier ? CtrlMask : 0)
        | (m & Qt::AltModifier ? AltMask : 0);
}

int qtKeyFor(int keyCode)
{
    for (const Pair& p : kKeys) {
        if (p.vk == keyCode)
            return p.qt;
    }
    if (keyCode >= vbKeyF1 && keyCode <= vbKeyF12)
        return Qt::Key_F1 + (keyCode - vbKeyF1);
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9'))
        return keyCode;
    return Qt::Key_unknown;
}

void onKeyDown(QWidget* widget, KeyDownHandler handler)
{
    widget->installEventFilter(new KeyDownFilter(widget, std::move(handler)));
}

void onFormKeyDown(QWidget* window, KeyDownHandler handler)
{
    qApp->installEventFilter(new FormKeyFilter(window, std::move(handler)));
}

} // namespace fx::ui
