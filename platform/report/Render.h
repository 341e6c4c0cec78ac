#pragma once
// Drawing of the display list with QPainter, and the text layout shared by the page
// composition (text that grows) and the drawing.
#include "platform/report/Document.h"

#include <QFont>
#include <QImage>
#include <memory>

class QPainter;

namespace fx::report {

// The font of a control, sized in twips so that one painter unit is one twip. Tahoma and
// Verdana, missing on Linux, fall back to DejaVu Sans.
QFont makeFont(const FontSpec& spec);
// Height the text needs in a box of the given width.
Twips textHeight(const QString& text, const FontSpec& font, Twips width, bool wordWrap);

class Section;
class TextControl;
// Makes a text control of the section as tall as its text needs, never lower: the controls
// below it move down by as much, those beside it from its top to its bottom (its frame, the
// boxes of its row) grow with it, and so does the section. For a text of varying length in a
// band whose other controls stand at fixed places (a page header or footer), before the band
// prints. With `tallest` the control grows to that height at most (a band that must leave
// room on the page): see fitToHeight for a text that may need more.
void growToText(Section& section, TextControl& control, Twips tallest = 0);
// Gives a text control the font size, from `size` down by quarter points to `smallest`, at
// which its lines fit `height` twips at its width.
void fitToHeight(TextControl& control, double size, Twips height, double smallest);
// Width of the text's widest line, unwrapped.
Twips textWidth(const QString& text, const FontSpec& font);
// Gives a one-line text control the font size, from `size` down by quarter points to
// `smallest`, at which its text fits `room` twips: a column of fixed width that shows its
// longest values whole.
void fitToWidth(TextControl& control, double size, Twips room, double smallest);

// Paints the pages of one document. From page to page it keeps the fonts with their
// metrics, the widths of the texts met and the shaped glyphs of the labels that the page
// header and footer repeat, so a long report measures and shapes each of them once.
class PagePainter {
public:
    explicit PagePainter(const Document& document);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;
    // The painter's device may have any resolution.
    void paint(QPainter& painter, int pageIndex);

    struct Cache;

private:
    const Document& document_;
    std::unique_ptr<Cache> cache_;
};

// Paints one page; the painter's device may have any resolution.
void paintPage(QPainter& painter, const Document& document, int pageIndex);
// The page as a picture at the given resolution (white background).
QImage renderPage(const Document& document, int pageIndex, int dpi);

} // namespace fx::report
