#pragma once
// Positions and sizes of windows and controls are written in twips (1/1440 inch).
#include <QRect>

class QWidget;

namespace fx::ui {

double twipsPerPixelX();
double twipsPerPixelY();
int twipsToPixelsX(int twips);
int twipsToPixelsY(int twips);
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

// A widget's geometry in twips: the window's outer frame for top-level windows,
// the position in the parent otherwise.
int widthTwips(const QWidget* w);
int heightTwips(const QWidget* w);
void setGeometryTwips(QWidget* w, int left, int top, int width, int height);
void resizeTwips(QWidget* w, int width, int height);
void moveTwips(QWidget* w, int left, int top);
// The primary screen's size in twips (pixels times twips per pixel).
QSize screenSizeTwips();
// Centres a top-level window on its screen, its frame inside the available area.
void centreOnScreen(QWidget* w);
// Set on a window its code placed (centreOnScreen), which therefore opens where it says.
inline constexpr char kPlacedProperty[] = "fxPlaced";

} // namespace fx::ui
