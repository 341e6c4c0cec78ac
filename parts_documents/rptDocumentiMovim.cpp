/*
 * Prints one line per document and a grand total at the end. The constructor lays out the sections
 * and hooks the callbacks through which the report engine then drives the print: the start clears
 * the total and the shading, Detail_Format fills what the data source cannot and adds up, and the
 * group footer writes the sum. The running total and the shading flag are the state these steps
 * share.
 */
#include "parts_documents/rptDocumentiMovim.h"

#include "parts_documents/Stampe.h"
#include "platform/types/ItalianFormat.h"

namespace fx::documenti {

using namespace fx::report;

namespace {
const QColor Ombra = QColor(235, 235, 235);
} // namespace

rptDocumentiMovim::rptDocumentiMovim()
{
    page.setMargins(600);
    printWidth = 10700;
    caption = QStringLiteral("Documenti di Movimentazione Ricambi");
    documentName = caption;

    Section& t = pageHeader();
    t.height = 1300;
    t.addShape(QStringLiteral("Shape1"), 0, 0, printWidth, 1250);
    t.addLabel(
         QStringLiteral("Label4"), 100, 60, printWidth - 200, 435, QStringLiteral("Riepilogo Movimentazioni Magazzino Ricambi"))
        .font
        = Tahoma(14, true);
    t.addLabel(QStringLiteral("LabelFiltri"), 100, 560, printWidth - 200, 255, QStringLiteral("---")).font = Tahoma(8.5);
    Section& d = detail();
    d.height = 330;
    // An empty source column, as for fldTipoMov, means that Detail_Format writes the text itself.
    colonne(t, 930, d, 40,
        {{"fldDataDoc", "DataMovim", "Data", 100, 950, false, "dd/mm/yyyy"},
            {"fldNumDoc", "NumDoc", "Num.Doc.", 1100, 1600, false}, {"fldTipoMov", "", "T.Mov.", 2750, 650, false},
            {"fldNomeFornitore", "NomeFornitore", "Fornitore", 3450, 2500, false},
            {"fldTotaleDoc", "TotaleDoc", "Totale", 6000, 1100, true, "#,##0.00"},
            {"fldAnnotazioni", "Annotazione", "Annotazioni", 7250, 3400, false}});
    d.backColor = Ombra;
    d.onFormat = [this] { Detail_Format(); };

    Group& g = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 0, 400);
    g.footer.addLine(QStringLiteral("Line2"), 6000, 40, 7100, 40);
    Field& totale = g.footer.addField(QStringLiteral("fldTotaleGenerale"), 5000, 90, 2100, 255);
    totale.font = Tahoma(9, true);
    totale.alignment = Alignment::Right;
    g.footer.onFormat = [this] {
        control<Field>(QStringLiteral("fldTotaleGenerale")).text = italian::format(totaleGenerale_, QStringLiteral("#,##0.00"));
    };

    report::addPageFooter(*this, PiedeDocumenti);
    onReportStart = [this] {
        report::stampPrintTime(*this);
        totaleGenerale_ = Currency();
        alternata_ = false;
    };
}

void rptDocumentiMovim::Detail_Format()
{
    if (!hasRow())
        return;
    control<Field>(QStringLiteral("fldTipoMov")).text
        = field(QStringLiteral("TipoMov")).toInt() == -1 ? QStringLiteral("U") : QStringLiteral("E");
    // Unloads are added like loads: 24,40 loaded and 4,95 unloaded give 29,35, not 19,45.
    totaleGenerale_ += field(QStringLiteral("TotaleDoc")).toCurrency();
    // The flag starts false and is flipped before use, so the first line is a shaded one.
    alternata_ = !alternata_;
    detail().backStyle = alternata_ ? BackStyle::Opaque : BackStyle::Transparent;
}

} // namespace fx::documenti
