#pragma once
// A generated report: one display list per page, in page coordinates (twips from the
// paper's top-left corner), ready for the preview, a printer, a PDF file or a spreadsheet.
#include "platform/report/Controls.h"
#include "platform/report/PageSettings.h"

#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace fx::report {

// Bars of an encoded symbol, in the symbol's own units (zint's vector output).
struct BarcodeShape {
    double width = 0;
    double height = 0;
    std::vector<QRectF> bars;
    QString text; // human-readable text, check digit included
};

struct PageItem {
    enum class Kind { Fill, Frame, Line, Text, Image, Bars };
    Kind kind = Kind::Fill;
    QRectF rect; // Fill, Frame, Text, Image, Bars
    QLineF line; // Line
    QColor color = Qt::black; // text, line or border colour
    QColor fill = Qt::white; // Fill
    Twips lineWidth = 15;
    Twips radius = 0;
    QString text; // Text; Bars: the human-readable line, empty for none
    QString control; // the name of the control that printed it; empty for a band's shading
    FontSpec font;
    Alignment alignment = Alignment::Left;
    bool wordWrap = true;
    bool clip = true;
    bool pageCount = false; // the text is the number of pages, set once the run is over
    bool repeated = false; // a label of the page header or footer: likely on every page
    std::shared_ptr<const QImage> image;
    Picture::SizeMode sizeMode = Picture::SizeMode::Zoom;
    std::shared_ptr<const BarcodeShape> bars;
};

struct Page {
    std::vector<PageItem> items;
};

class Document {
public:
    PageSettings page;
    QString caption; // preview title
    QString documentName; // print job name
    QString printerName; // empty: the default printer
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Size of the printed page, orientation applied.
    Twips pageWidth() const { return page.orientedWidth(); }
    Twips pageHeight() const { return page.orientedHeight(); }
    // Paper and orientation for QPrinter/QPdfWriter; margins are drawn by the report itself.
    QPageLayout pageLayout() const;
    // Every text of the document in page order, for exports and checks.
    QStringList texts() const;
};

} // namespace fx::report
