#pragma once
// What a window's title needs of its frame's title bar.
class QWidget;

namespace fx::ui {

// The frame width that shows the window's whole title: the desktop's title bar holds the
// window's icon and the buttons to minimise, maximise and close it (most window managers give
// them to dialogs too), each a square as tall as the bar, within a small margin at both ends;
// the title has the rest and is elided when it needs more.
int frameWidthForTitle(const QWidget* window);

} // namespace fx::ui
