#pragma once
// Drawing of the display list with QPainter, and the text layout shared by the page
// composition (text that grows) and the drawing.
#include "platform/report/Document.h"

#include <QFont>
#include <QImage>

class QPainter;

namespace fx::report {

// The font of a control, sized in twips so that one painter unit is one twip. Tahoma and
// Verdana, missing on Linux, fall back to DejaVu Sans.
QFont makeFont(const FontSpec& spec);
// Height the text needs in a box of the given width.
Twips textHeight(const QString& text, const FontSpec& font, Twips width, bool wordWrap);

// Paints one page; the painter's device may have any resolution.
void paintPage(QPainter& painter, const Document& document, int pageIndex);
// The page as a picture at the given resolution (white background).
QImage renderPage(const Document& document, int pageIndex, int dpi);

} // namespace fx::report
