/*
 * Converts between twips and pixels at the primary screen's logical resolution, separately for
 * each axis, and applies twip sizes and positions to widgets. The ratio is worked out at each
 * call, so a changed resolution counts from the next conversion on.
 */
#include "platform/ui/Twips.h"

#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace fx::ui {

namespace {
double dpi(bool x)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // 96 dots per inch stands in when there is no screen or its figure is not positive; that makes
    // 1440 / 96 = 15 twips per pixel.
    const double d = s ? (x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return d > 0 ? d : 96.0;
}
int toPixels(int twips, double perPixel)
{
    // Rounding to the nearest pixel loses the remainder: at 15 twips per pixel, 100 twips become 7
    // pixels, which convert back to 105.
    return int(std::lround(twips / perPixel));
}
int toTwips(int pixels, double perPixel)
{
    return int(std::lround(pixels * perPixel));
}
} // namespace

double twipsPerPixelX()
{
    return 1440.0 / dpi(true);
}
double twipsPerPixelY()
{
    return 1440.0 / dpi(false);
}
int twipsToPixelsX(int twips)
{
    return toPixels(twips, twipsPerPixelX());
}
int twipsToPixelsY(int twips)
{
    return toPixels(twips, twipsPerPixelY());
}
int pixelsToTwipsX(int pixels)
{
    return toTwips(pixels, twipsPerPixelX());
}
int pixelsToTwipsY(int pixels)
{
    return toTwips(pixels, twipsPerPixelY());
}

int widthTwips(const QWidget* w)
{
    return pixelsToTwipsX(w->width());
}
int heightTwips(const QWidget* w)
{
    return pixelsToTwipsY(w->height());
}

void setGeometryTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

void resizeTwips(QWidget* w, int width, int height)
{
    w->resize(twipsToPixelsX(width), twipsToPixelsY(height));
}

void moveTwips(QWidget* w, int left, int top)
{
    w->move(twipsToPixelsX(left), twipsToPixelsY(top));
}

QSize screenSizeTwips()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the result is an invalid size, -1 by -1, not 0 by 0.
    if (!s)
        return QSize();
    return QSize(pixelsToTwipsX(s->size().width()), pixelsToTwipsY(s->size().height()));
}

void centreOnScreen(QWidget* w)
{
    w->move(openingPosition(w, nullptr));
    w->setProperty(kPlacedProperty, true);
}

} // namespace fx::ui
