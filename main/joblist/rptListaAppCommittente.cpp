/*
 * Builds the device list by group, with a two-line detail row and a footer holding the group's
 * count and amount. The constructor only sets up bands and handlers; the numbers come about during
 * formatting, as each detail row adds to the group's sums and the footer prints and clears them.
 * Two other counters run over the whole report and tell the last row, whose group must not end in
 * a page break. strTipoStampa is read at each row, so it has to be set before the report runs.
 */
#include "main/joblist/rptListaAppCommittente.h"

#include "main/joblist/LayoutListe.h"
#include "platform/report/PageFooter.h"
#include "platform/types/ItalianFormat.h"

namespace fx::joblist {

using namespace fx::report;
using namespace fx::joblist::liste;

rptListaAppCommittente::rptListaAppCommittente()
{
    page.setMargins(500);
    printWidth = 10750;
    caption = QStringLiteral("Lista apparecchi per committente");
    documentName = caption;

    Testata(pageHeader(), printWidth, QStringLiteral("Elenco Apparecchiature"), QColor(64, 64, 64));
    pageHeader().height = 1170;

    Group& g = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 1140, 465);
    Field& gruppo = g.header.addField(QStringLiteral("fldCommittente"), 0, 0, printWidth, 330);
    gruppo.font = Verdana(12);
    gruppo.text.clear();
    Intestazioni(g.header, 690, printWidth,
        {{0, QStringLiteral("N. Scheda")}, {1100, QStringLiteral("Riconsegnato")}, {2400, QStringLiteral("Data in")},
            {3600, QStringLiteral("Data out")}, {4800, QStringLiteral("Marca e modello")}, {6700, QStringLiteral("Seriale")},
            {8050, QStringLiteral("Stato")}, {9700, QStringLiteral("Costo")}});
    // Costo is the eighth heading, and its amounts are aligned right, so the heading follows them.
    control<Label>(QStringLiteral("lblColonna8")).alignment = Alignment::Right;
    g.header.onFormat = [this] { ombreggiata_ = false; };

    Section& d = detail();
    d.height = AltezzaDettaglio;
    d.backColor = Grigio;
    const FontSpec font = Tahoma(8.5);
    // The field is returned by reference so that a caller can adjust it further, as the amount
    // column does with its alignment.
    auto campo = [&](const char* name, Twips left, Twips width, const char* column, const char* format = "") -> Field& {
        Field& f = d.addField(
            QString::fromLatin1(name), left, 0, width, 250, QString::fromLatin1(column), QString::fromLatin1(format));
        f.font = font;
        f.wordWrap = false;
        return f;
    };
    // A nine-digit card number, the dates, the state's eight letters and the largest amount
    // have their room.
    campo("fldNumeroScheda", 30, 1050, "NumeroScheda");
    d.addCheckBox(QStringLiteral("chkRiconsegnato"), 1600, 0, 250, 250, QString(), QStringLiteral("IsRiconsegnato"));
    campo("fldDataIngresso", 2430, 1150, "DataIngresso", "dd/mm/yyyy");
    campo("fldDataRiconsegna", 3630, 1150, "DataRiconsegna", "dd/mm/yyyy");
    campo("fldMarcaModello", 4830, 1850, "MarcaModello");
    campo("fldSerialNumber", 6730, 1300, "SerialNumber");
    campo("fldStatoRiparazione", 8080, 900, "StatoRiparazione");
    campo("fldCostoAddebitato", 9000, 1720, "CostoAddebitato", "#,##0.00").alignment = Alignment::Right;
    // Bound to no column, because the column depends on strTipoStampa; the detail handler fills in
    // the text. Its top at 250 puts it just under the first line of fields.
    Field& difetto = d.addField(QStringLiteral("fldDifetto"), 700, 250, 10000, 257);
    difetto.font = font;
    difetto.wordWrap = false;
    d.onFormat = [this] {
        sommaGruppo_ += field(QStringLiteral("CostoAddebitato")).toCurrency();
        ++contaGruppo_;
        ++stampate_;
        // stampate_ is not cleared between groups, unlike contaGruppo_, so it equals righe_ only
        // at the last row of the last group. Earlier groups keep their break and the next one
        // starts on a new page.
        if (stampate_ == righe_)
            control<PageBreak>(QStringLiteral("PageBreak1")).enabled = false;
        if (hasRow()) {
            // Any value other than "CentroAssistenza", an empty one included, prints the repair
            // description.
            const QString colonna = strTipoStampa == QLatin1String("CentroAssistenza") ? QStringLiteral("DifettoSegnalato")
                                                                                       : QStringLiteral("DescrizioneRiparazione");
            // The field does not wrap, so line breaks become visible separators: "a\r\nb" prints
            // as "a . b". A lone \n is left as it is.
            control<Field>(QStringLiteral("fldDifetto")).text
                = field(colonna).toString().replace(QStringLiteral("\r\n"), QStringLiteral(" . "));
        }
        detail().backStyle = ombreggiata_ ? BackStyle::Opaque : BackStyle::Transparent;
        ombreggiata_ = !ombreggiata_;
    };

    g.footer.addLine(QStringLiteral("Line1"), 0, 15, printWidth, 15);
    g.footer.addLabel(QStringLiteral("lblTotUnita"), 30, 90, 5000, 255, QStringLiteral("Nr. di apparecchiature elencate:")).font
        = font;
    Field& totale = g.footer.addField(QStringLiteral("fldTotCosto"), 8720, 90, 2000, 255);
    totale.font = Tahoma(8.5, true);
    totale.alignment = Alignment::Right;
    totale.text.clear();
    g.footer.addPageBreak(QStringLiteral("PageBreak1"), 450);
    // Both figures are written before they are cleared, so the next group starts from zero.
    g.footer.onFormat = [this] {
        control<Label>(QStringLiteral("lblTotUnita")).text
            = QStringLiteral("Nr. di apparecchiature elencate: ") + QString::number(contaGruppo_);
        control<Field>(QStringLiteral("fldTotCosto")).text = fx::italian::format(sommaGruppo_, QStringLiteral("#,##0.00"));
        contaGruppo_ = 0;
        sommaGruppo_ = Currency();
    };

    fx::report::addPageFooter(*this, {.height = 585, .rule = QStringLiteral("Line2")});
    reportFooter().height = 30;

    onReportStart = [this] { fx::report::stampPrintTime(*this); };
    onDataInitialize = [this] { righe_ = rowCount(); };
}

} // namespace fx::joblist
