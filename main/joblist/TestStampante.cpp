/*
 * Turns the millimetre texts of the printer test window into page settings and frame lines in
 * twips. ImpostaTestStampante passes each text through millimetri and twips, writes the paper and
 * margins first, checks the room left, and then sizes the band, the digit column and the lines. It
 * changes the report as it goes, so an exception leaves the earlier settings applied.
 */
#include "main/joblist/TestStampante.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"

#include <cmath>
#include <limits>

namespace fx::joblist {

using namespace fx::report;

long millimetri(const QString& text)
{
    const auto n = fx::italian::parseNumber(text);
    // The limit is checked before rounding, so the result fits in a long even where that has 32
    // bits.
    if (!n || !std::isfinite(*n) || std::fabs(*n) > double(std::numeric_limits<int>::max()))
        fx::throwTypeMismatch(QStringLiteral("Fixora"));
    return std::lrint(*n); // the default rounding mode: to nearest, halves to even
}

double twips(long millimetres)
{
    // 4 mm gives 230.4 rounded to single precision, while 80 mm gives exactly 4608.
    return double(float(double(millimetres) * TwipsPerMillimetro));
}

void ImpostaTestStampante(rptTestStampante& report, const ValoriTestStampante& v)
{
    PageSettings& page = report.page;
    page.orientation = v.verticale ? Orientation::Portrait : Orientation::Landscape;
    page.paperSize = PaperSize::Custom;
    page.paperHeight = twips(millimetri(v.altezzaCarta));
    page.paperWidth = twips(millimetri(v.larghezzaCarta));
    page.topMargin = twips(millimetri(v.margineSup));
    page.bottomMargin = twips(millimetri(v.margineInf));
    page.leftMargin = twips(millimetri(v.margineSin));
    page.rightMargin = twips(millimetri(v.margineDes));

    const double altezzaBanda = page.paperHeight - page.topMargin - page.bottomMargin;
    // A band of height zero is refused too: margins of 50 and 50 on 100 mm of paper.
    if (altezzaBanda <= 0 || page.leftMargin + page.rightMargin >= page.paperWidth)
        throw ReportError(QStringLiteral("I margini superano le dimensioni della carta."));
    page.validate();
    report.detail().height = altezzaBanda;
    report.printWidth = page.paperWidth;
    report.control<Label>(QStringLiteral("LabelColonnaNumeri")).height = altezzaBanda - 100;

    auto& top = report.control<Line>(QStringLiteral("LineTop"));
    auto& bottom = report.control<Line>(QStringLiteral("LineBottom"));
    auto& left = report.control<Line>(QStringLiteral("LineLeft"));
    auto& right = report.control<Line>(QStringLiteral("LineRight"));
    // Only end points are set from the boxes. The bottom line then moves to the lower end of the
    // left one, and the right line to the far end of the top one, closing the frame.
    top.x2 = twips(millimetri(v.widthRigheSupInf));
    bottom.x2 = top.x2;
    left.y2 = twips(millimetri(v.altezzaLineeLat));
    right.y2 = left.y2;
    bottom.y1 = left.y2;
    bottom.y2 = left.y2;
    right.x1 = top.x2;
    right.x2 = top.x2;
}

} // namespace fx::joblist
