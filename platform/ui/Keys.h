#pragma once
// Windows virtual-key codes, as the windows' key handlers name them, and the key-down
// event of a control in the form they expect (key code, shift state; a handler that sets
// the code to 0 swallows the key).
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace fx::ui {

enum KeyCode : int {
    vbKeyCancel = 3, // Ctrl+Break
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18,
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyF1 = 112,
    vbKeyF2 = 113,
    vbKeyF3 = 114,
    vbKeyF4 = 115,
    vbKeyF5 = 116,
    vbKeyF6 = 117,
    vbKeyF7 = 118,
    vbKeyF8 = 119,
    vbKeyF9 = 120,
    vbKeyF10 = 121,
    vbKeyF11 = 122,
    vbKeyF12 = 123,
};

enum ShiftState : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// The virtual-key code of a key event ("A" 65, "0" 48, Enter 13, F5 116...); 0 when none.
int windowsKeyCode(const QKeyEvent& event);
int shiftState(const QKeyEvent& event);
// The Qt key for a virtual-key code (for synthetic key presses); Qt::Key_unknown when none.
int qtKeyFor(int keyCode);

using KeyDownHandler = std::function<void(int& keyCode, int shift)>;

// Calls the handler for every key pressed in the widget, before the widget sees it.
void onKeyDown(QWidget* widget, KeyDownHandler handler);
// The window's own key event: the handler sees every key pressed in the window or any of
// its controls before the control does (the window previews its keys).
void onFormKeyDown(QWidget* window, KeyDownHandler handler);

} // namespace fx::ui
