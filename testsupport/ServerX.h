#pragma once
// The tests on a real X server with a window manager (scripts/xserver.sh, which test.sh
// starts): what the server and the manager say of the program's windows, read on the
// program's own connection (so after every request the program made), and real input sent
// through the server's test extension. The program runs with the main of MainX.cpp.
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace fx::test::x {

using Finestra = std::uint32_t; // an X window

Finestra radice();
// The X window of a window of the program (its client window, which the manager frames).
Finestra finestraDi(const QWidget* w);

// The window the client is transient for (WM_TRANSIENT_FOR), 0 when none.
Finestra transitoriaPer(Finestra client);
// The manager's windows, bottom to top (_NET_CLIENT_LIST_STACKING).
std::vector<Finestra> pila();
// The window with the focus for the manager (_NET_ACTIVE_WINDOW), 0 when none.
Finestra attiva();
// Whether the manager manages the window (in _NET_CLIENT_LIST, its frame told).
bool gestita(Finestra client);
// The frame the manager put around the window (_NET_FRAME_EXTENTS) and the whole frame on
// the screen.
QMargins bordi(Finestra client);
QRect cornice(Finestra client);
// A point of a widget on the screen, from where the server has its window (not from what Qt
// last heard of it).
QPoint sulloSchermo(const QWidget* w, QPoint punto);
// The screen's pixels in r, as the server holds them.
QImage schermo(const QRect& r);

// A click of the first button at a point of the screen, and a key pressed and released (an
// X keysym, 0xff1b for Esc), as a person's: the server sends them to whichever window is there
// or has the focus.
void clic(QPoint punto);
void tasto(std::uint32_t keysym);

// Waits, serving the program's events, until the condition holds (false after the time).
bool attendi(const std::function<bool()>& condizione, int millisecondi = 10000);

// Waits, serving the program's events, until the condition holds, checked again at every
// change the server reports of the client window (its size, place, parent and properties, the
// manager's frame extents among them), of the windows on the screen (the manager's frames)
// and of the root's properties (the manager's lists, the active window), and whenever the
// program has handled the events it had. No time bound: a busy machine makes the
// manager late, never wrong; a condition that never holds ends at the test's timeout. False
// only when the server's connection fails.
bool attendiEventi(Finestra client, const std::function<bool()>& condizione);

// Returns once the window manager has handled every request made before it, the frame of the
// client drawn for them: the client's title is written again (unchanged), which the manager
// answers by writing the title it shows (_NET_WM_VISIBLE_NAME) and drawing its bar; twice, as
// it writes before it draws. False when the connection fails.
bool sincronizzaManager(Finestra client);

// Waits until the manager manages the window and gives it the focus.
bool attendiAttiva(const QWidget* w);

} // namespace fx::test::x
