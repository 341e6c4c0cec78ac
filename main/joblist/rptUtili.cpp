/*
 * Builds the printed cost and revenue statistics: a heading band, one row per device type, and
 * three totals. The detail handler adds each row's amounts to running sums, and the footer of the
 * single group writes them out after the last row. Headings, rows and totals take their positions
 * from the same column constants, so that the amounts stand under each other.
 */
#include "main/joblist/rptUtili.h"

#include "main/joblist/LayoutListe.h"
#include "platform/report/PageFooter.h"
#include "platform/types/ItalianFormat.h"

namespace fx::joblist {

using namespace fx::report;
using namespace fx::joblist::liste;

namespace {

// Left edges and width of the three amount columns: the room of the largest total.
constexpr Twips ColonnaRicavi = 2900;
// Each amount column is 2000 wide with a gap of 50 before the next: revenue ends at 4900, costs at
// 6950, and profit at 9000, which is exactly printWidth. Widening one means moving the others.
constexpr Twips ColonnaCosti = 4950;
constexpr Twips ColonnaUtili = 7000;
constexpr Twips LarghezzaImporto = 2000;
// The type column starts at 60 and so ends at 2810, short of the first amount at 2900.
constexpr Twips LarghezzaTipo = 2750;

} // namespace

rptUtili::rptUtili()
{
    page.setMargins(500);
    printWidth = 9000;
    caption = QStringLiteral("Statistiche Costi e Ricavi");
    documentName = caption;

    Section& ph = pageHeader();
    ph.height = 1710;
    Testata(ph, printWidth, QStringLiteral("Statistiche Costi e Ricavi"), QColor(128, 128, 128));
    // The grey band runs from 1260 to 1605 and so encloses the headings, which take up 1305 to
    // 1560.
    Shape& box = ph.addShape(QStringLiteral("Shape1"), 0, 1260, printWidth, 345);
    box.backStyle = BackStyle::Opaque;
    box.backColor = Grigio;
    box.lineColor = Grigio;
    const FontSpec grassetto = Tahoma(8.5, true);
    ph.addLabel(QStringLiteral("lblTipoApparecchio"), 60, 1305, LarghezzaTipo, 255, QStringLiteral("Tipo di apparecchio")).font
        = grassetto;
    // The last heading reads "Utile" while the data column is "Utili", so this table is kept apart
    // from the one for the detail fields.
    const std::pair<const char*, Twips> intestazioni[]
        = {{"Ricavi", ColonnaRicavi}, {"Costi", ColonnaCosti}, {"Utile", ColonnaUtili}};
    for (const auto& [testo, left] : intestazioni) {
        Label& l = ph.addLabel(
            QStringLiteral("lbl") + QString::fromLatin1(testo), left, 1305, LarghezzaImporto, 255, QString::fromLatin1(testo));
        l.font = grassetto;
        l.alignment = Alignment::Right;
    }

    // The header has no height; the group is there for its footer, which carries the totals.
    addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 0, 525);

    Section& d = detail();
    d.height = 255;
    d.backColor = Grigio;
    const FontSpec font = Tahoma(8.5);
    Field& tipo = d.addField(QStringLiteral("fldTipoApparecchio"), 60, 0, LarghezzaTipo, 255, QStringLiteral("TipoApparecchio"));
    tipo.font = font;
    // A long type name wraps onto more lines rather than being cut.
    tipo.canGrow = true;
    // The first item of each pair serves twice, as the data column and as the end of the control's
    // name: "Ricavi" gives fldRicavi.
    const std::pair<const char*, Twips> importi[] = {{"Ricavi", ColonnaRicavi}, {"Costi", ColonnaCosti}, {"Utili", ColonnaUtili}};
    for (const auto& [colonna, left] : importi) {
        Field& f = d.addField(QStringLiteral("fld") + QString::fromLatin1(colonna), left, 0, LarghezzaImporto, 255,
            QString::fromLatin1(colonna), QStringLiteral("#,##0.00"));
        f.font = font;
        f.alignment = Alignment::Right;
    }
    d.onFormat = [this] {
        // Without a current row there is nothing to add, so an empty report leaves the sums at
        // their starting value.
        if (hasRow()) {
            totRicavi_ += field(QStringLiteral("Ricavi")).toCurrency();
            totCosti_ += field(QStringLiteral("Costi")).toCurrency();
            totUtili_ += field(QStringLiteral("Utili")).toCurrency();
        }
        // A false flag means grey here, so the first row is shaded and the second is clear.
        detail().backStyle = ombreggiata_ ? BackStyle::Transparent : BackStyle::Opaque;
        ombreggiata_ = !ombreggiata_;
    };

    Section& gf = group(0).footer;
    const std::pair<const char*, Twips> totali[]
        = {{"fldTotRicavi", ColonnaRicavi}, {"fldTotCosti", ColonnaCosti}, {"fldTotUtili", ColonnaUtili}};
    int n = 0;
    for (const auto& [nome, left] : totali) {
        // The rule above a total starts 400 inside its column and ends at the column's right edge:
        // for revenue, from 3300 to 4900. The names become Line1 to Line3.
        gf.addLine(QStringLiteral("Line%1").arg(++n), left + 400, 45, left + LarghezzaImporto, 45);
        Field& f = gf.addField(QString::fromLatin1(nome), left, 105, LarghezzaImporto, 255);
        f.font = grassetto;
        f.alignment = Alignment::Right;
        f.text.clear();
    }
    // Profit is the sum of its own column and is not worked out from the other two totals. The
    // sums are not cleared, as there is only one group.
    gf.onFormat = [this] {
        control<Field>(QStringLiteral("fldTotRicavi")).text = fx::italian::format(totRicavi_, QStringLiteral("#,##0.00"));
        control<Field>(QStringLiteral("fldTotCosti")).text = fx::italian::format(totCosti_, QStringLiteral("#,##0.00"));
        control<Field>(QStringLiteral("fldTotUtili")).text = fx::italian::format(totUtili_, QStringLiteral("#,##0.00"));
    };

    Section& pf = pageFooter();
    pf.height = 615;
    Label& ora = pf.addLabel(QStringLiteral("lblDataOraStampa"), 0, 180, printWidth, 255, QString());
    ora.font = Tahoma(7);

    // Done at the start of the run and not in the constructor, so the time is that of the
    // printing.
    onReportStart = [this] { fx::report::stampPrintTime(*this, QStringLiteral("Stampato: ")); };
}

} // namespace fx::joblist
