#pragma once
// The texts a generated page shows only in part: a text kept inside its box (clip) that
// needs more room than the box gives (a line wider than a box that does not wrap, lines
// below its bottom), and a text that runs on past its box (no clip) as far as the paper's
// edge or into another text. The same layout as the drawing's (Render.cpp) decides it.
#include "platform/report/Document.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace fx::report {

struct CutText {
    int page = 0; // from 0
    QString control; // the label or field that printed it
    QString text; // its whole text
    QString shown; // what of it the box shows
    QRectF box; // page twips
    QString into; // a text that runs on: the control it reaches, or "(bordo del foglio)"
};

// Every cut text of the document, page by page in drawing order. A line shows when its
// baseline lies inside the box (a box a little lower than its font shows its one line).
std::vector<CutText> cutTexts(const Document& document);

struct OverlappingBoxes {
    int page = 0; // from 0
    QString first; // the controls, in drawing order ("" for a band's shading)
    QString second;
    QRectF where; // page twips
};

// The boxes of a page drawn one over another: a text over another text or through a line,
// a text, frame, shading or picture across the edge of a frame, shading or picture it does
// not lie in, and a text inside a frame that is not its own (the frame it was moved from is
// drawn between them, or the text lies wholly in the boxes of the frame's other texts: see
// Render.cpp). What lies inside another (a caption in its
// frame, the texts on a band's shading) and boxes that only touch are not; a text counts where
// its lines lie, not its box, less a point above and below (the room of a line above its
// capitals and below its baseline).
std::vector<OverlappingBoxes> overlappingBoxes(const Document& document);

} // namespace fx::report
