#pragma once
// What a window's title needs of its frame's title bar.
class QWidget;

namespace fx::ui {

// The frame width that shows the window's whole title: the desktop's title bar holds the
// window's icon and the buttons to minimise, maximise and close it (most window managers give
// them to dialogs too), each a square as tall as the bar, within margins of half a bar in all;
// the title has the rest, drawn in bold (as window managers draw it), and is elided when it
// needs more. Under openbox's default theme (a bold font a point smaller than Qt's) the title
// stands whole at this width, which the desktop tests check on the real window manager.
int frameWidthForTitle(const QWidget* window);

} // namespace fx::ui
