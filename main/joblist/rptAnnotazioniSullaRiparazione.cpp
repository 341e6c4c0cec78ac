/*
 * Builds the landscape list of devices with their repair notes: the constructor lays out the bands
 * and hangs handlers on them, which run later while the report is formatted. The row count is
 * taken when the data is ready, the detail handler counts rows and alternates the shading, and the
 * group footer prints the count and clears it. The handlers find controls by name, so a name given
 * in the layout must match the one used in the handler.
 */
#include "main/joblist/rptAnnotazioniSullaRiparazione.h"

#include "main/joblist/LayoutListe.h"
#include "platform/report/PageFooter.h"

namespace fx::joblist {

using namespace fx::report;
using namespace fx::joblist::liste;

rptAnnotazioniSullaRiparazione::rptAnnotazioniSullaRiparazione()
{
    page.setMargins(500);
    page.orientation = Orientation::Landscape;
    printWidth = 15630;
    caption = QStringLiteral("Lista Apparecchiature Con Annotazioni Sulla Riparazione");
    documentName = caption;

    Testata(
        pageHeader(), printWidth, QStringLiteral("Lista Apparecchiature Con Annotazioni Sulla Riparazione"), QColor(64, 64, 64));
    pageHeader().height = 1170;

    // Each field below starts 30 twips to the right of its heading and ends before the next one.
    // The model, for example, runs from 2330 to 4730, and the next heading stands at 4750.
    Group& g = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 750, 465);
    Intestazioni(g.header, 300, printWidth,
        {{0, QStringLiteral("N. Scheda")}, {1100, QStringLiteral("Data in")}, {2300, QStringLiteral("Marca e Modello")},
            {4750, QStringLiteral("Seriale")}, {6500, QStringLiteral("Seriale2")}, {8250, QStringLiteral("Cliente")},
            {10950, QStringLiteral("Committente")}, {13650, QStringLiteral("Stato")}});
    // Shading restarts with the header, so the first row under it is unshaded.
    g.header.onFormat = [this] { ombreggiata_ = false; };

    Section& d = detail();
    d.height = 630;
    d.backColor = Grigio;
    const FontSpec font = Tahoma(8.5);
    auto campo = [&](const char* name, Twips left, Twips width, const char* column, const char* format = "") -> Field& {
        Field& f = d.addField(
            QString::fromLatin1(name), left, 0, width, 250, QString::fromLatin1(column), QString::fromLatin1(format));
        f.font = font;
        f.wordWrap = false;
        return f;
    };
    // A nine-digit card number and the date have their room.
    campo("fldNumeroScheda", 30, 1050, "NumeroScheda");
    campo("fldDataIngresso", 1130, 1150, "DataIngresso", "dd/mm/yyyy");
    campo("fldMarcaModello", 2330, 2400, "MarcaModello");
    campo("fldSerialNumber", 4780, 1700, "SerialNumber");
    campo("fldSerialNumber2", 6530, 1700, "SerialNumber2");
    campo("fldCliente", 8280, 2650, "Cliente");
    campo("fldCommittente", 10980, 2650, "Committente");
    campo("fldStatoRiparazione", 13680, 1900, "StatoRiparazione");
    // Notes of several lines make the band grow rather than being cut.
    Field& note
        = d.addField(QStringLiteral("fldAnnotazioneRiparazione"), 30, 283, 15500, 300, QStringLiteral("NoteSullaRiparazione"));
    note.font = font;
    note.canGrow = true;
    // When the running count reaches the total taken at the start, this is the last row, and the
    // footer's page break is switched off before the footer is formatted. No empty page then
    // follows the list. The background is chosen before the flag is flipped, giving clear, grey,
    // clear.
    d.onFormat = [this] {
        ++contaGruppo_;
        ++stampate_;
        if (stampate_ == righe_)
            control<PageBreak>(QStringLiteral("PageBreak1")).enabled = false;
        detail().backStyle = ombreggiata_ ? BackStyle::Opaque : BackStyle::Transparent;
        ombreggiata_ = !ombreggiata_;
    };

    g.footer.addLine(QStringLiteral("Line1"), 0, 15, printWidth, 15);
    g.footer.addLabel(QStringLiteral("lblTotUnita"), 30, 90, 5000, 255, QStringLiteral("Nr. di apparecchiature elencate:")).font
        = font;
    g.footer.addPageBreak(QStringLiteral("PageBreak1"), 450);
    // The text must be written before the count is cleared.
    g.footer.onFormat = [this] {
        control<Label>(QStringLiteral("lblTotUnita")).text
            = QStringLiteral("Nr. di apparecchiature elencate: ") + QString::number(contaGruppo_);
        contaGruppo_ = 0;
    };

    fx::report::addPageFooter(*this, {.height = 585, .rule = QStringLiteral("Line2")});
    reportFooter().height = 30;

    onReportStart = [this] { fx::report::stampPrintTime(*this); };
    // The total has to be known before the first detail row, which compares its own count with it.
    onDataInitialize = [this] { righe_ = rowCount(); };
}

} // namespace fx::joblist
