/*
 * Prints the movements line by line, with a quantity balance when blnInventarioArticolo is set.
 * The constructor places the controls and hooks the callbacks; the start clears the balance and
 * the shading, Detail_Format adjusts each line and keeps the balance, and the group footer shows
 * it. The flag has to be set before the run, since it decides both whether quantities are summed
 * and whether the total is visible.
 */
#include "parts_documents/rptMovimentazioni.h"

#include "parts_documents/Stampe.h"
#include "platform/types/ItalianFormat.h"

namespace fx::documenti {

using namespace fx::report;

namespace {
const QColor Ombra = QColor(235, 235, 235);
} // namespace

rptMovimentazioni::rptMovimentazioni()
{
    page.setMargins(600);
    printWidth = 10700;
    caption = QStringLiteral("Movimentazioni di Magazzino");
    documentName = caption;

    Section& t = pageHeader();
    t.height = 1300;
    t.addShape(QStringLiteral("Shape1"), 0, 0, printWidth, 1250);
    t.addLabel(QStringLiteral("Label4"), 100, 60, printWidth - 200, 435, QStringLiteral("Movimentazioni Magazzino Ricambi")).font
        = Tahoma(14, true);
    t.addLabel(QStringLiteral("LabelFiltri"), 100, 560, printWidth - 200, 255, QStringLiteral("---")).font = Tahoma(8.5);
    Section& d = detail();
    d.height = 330;
    colonne(t, 930, d, 40,
        {{"fldDataDoc", "DataMovim", "Data", 100, 950, false, "dd/mm/yyyy"},
            {"fldNumDoc", "NumDoc", "Num.Doc.", 1100, 1500, false}, {"fldTipoMov", "", "T.Mov.", 2650, 650, false},
            {"fldCodArt", "CodiceArticolo", "Cod.Art.", 3350, 1300, false},
            {"fldNomeArticolo", "NomeArticolo", "Descrizione", 4700, 2300, false},
            {"fldQta", "Qta", "Q.t\u00e0", 7050, 550, true}, {"fldPrezzo", "Prezzo", "Prezzo", 7650, 850, true, "#,##0.00"},
            {"fldAliqIva", "AliqIva", "IVA", 8550, 450, true},
            {"fldNomeFornitore", "NomeFornitore", "Fornitore", 9050, 1600, false}});
    // The note sits at 310, under the row of values, and ends at 560. It fits because
    // Detail_Format raises the section from 330 to 600 when there is a note; wrapping is off to
    // keep it on one line.
    Field& note = d.addField(QStringLiteral("fldAnnotazioni"), 1100, 310, printWidth - 1200, 250, QStringLiteral("Annotazione"));
    note.font = Tahoma(7.5);
    note.wordWrap = false;
    d.backColor = Ombra;
    d.onFormat = [this] { Detail_Format(); };

    Group& g = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 0, 400);
    Label& totale
        = g.footer.addLabel(QStringLiteral("lblTotaleQta"), 0, 80, printWidth, 255, QStringLiteral("Totale Q.t\u00e0:"));
    totale.font = Tahoma(9, true);
    totale.alignment = Alignment::Right;
    g.footer.onFormat = [this] {
        Label& l = control<Label>(QStringLiteral("lblTotaleQta"));
        l.visible = blnInventarioArticolo;
        l.text = QStringLiteral("Totale Q.t\u00e0: ") + italian::format(double(totaleQta_), QStringLiteral("#,##0"));
    };

    report::addPageFooter(*this, PiedeDocumenti);
    onReportStart = [this] {
        report::stampPrintTime(*this);
        totaleQta_ = 0;
        alternata_ = false;
    };
}

void rptMovimentazioni::Detail_Format()
{
    Section& d = detail();
    if (!hasRow())
        return;
    const bool scarico = field(QStringLiteral("TipoMov")).toInt() == -1;
    const long long qta = field(QStringLiteral("Qta")).toInt();
    control<Field>(QStringLiteral("fldTipoMov")).text = scarico ? QStringLiteral("U") : QStringLiteral("E");
    control<Field>(QStringLiteral("fldQta")).font.bold = scarico;
    // Quantities are stored without a sign here, so the type gives it: 5 loaded and 2 unloaded
    // make 5 - 2 = 3.
    if (blnInventarioArticolo)
        totaleQta_ += scarico ? -qta : qta;
    // A note of a single character counts as none.
    const bool note = field(QStringLiteral("Annotazione")).toString().size() > 1;
    control<Field>(QStringLiteral("fldAnnotazioni")).visible = note;
    // Set on each row in both directions, or a line without a note would keep the height of the
    // one before.
    d.height = note ? 600 : 330;
    alternata_ = !alternata_;
    d.backStyle = alternata_ ? BackStyle::Opaque : BackStyle::Transparent;
}

} // namespace fx::documenti
