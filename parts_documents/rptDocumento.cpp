/*
 * Prints a single load or unload document. componiDocumento sets the document's ID and runs the
 * report; the start callback reads the document's row into the header, the detail callback builds
 * a righe sub-report over its lines, and the group footer takes the totals that righe has added
 * up. The order matters: the ID must be set before the run, and the sub-report must stay alive
 * until the footer has read it.
 */
#include "parts_documents/rptDocumento.h"

#include "parts_documents/Documenti.h"
#include "parts_documents/Stampe.h"
#include "platform/db/Connection.h"
#include "platform/report/Render.h"
#include "platform/types/ItalianFormat.h"

namespace fx::documenti {

using namespace fx::report;

namespace {

const QString FormatoImporto = QStringLiteral("#,##0.00");

} // namespace

righe::righe()
{
    printWidth = 10400;
    Section& d = detail();
    d.height = 280;
    // colonne needs a section for the headings too. The sub-report prints none, so they go to this
    // local section, which is dropped when the constructor ends.
    Section nessuna(SectionKind::PageHeader, QStringLiteral("nessuna"));
    colonne(nessuna, 0, d, 15,
        {{"fldCodArt", "CodiceArticolo", "", 0, 2000, false}, {"fldDescr", "Descrizione", "", 2100, 3400, false},
            {"fldQta", "Qta", "", 5600, 1100, true}, {"fldPrezzo", "Prezzo", "", 6800, 1200, true, "#,##0.00"},
            {"fldTotale", "", "", 8100, 1400, true}, {"fldIVA", "AliqIva", "", 9600, 800, true}});
    // A long description takes more lines; the numbers have the room of their columns' largest.
    Field& descrizione = control<Field>(QStringLiteral("fldDescr"));
    descrizione.wordWrap = true;
    // With wordWrap alone the text would still be held to the field's height; growing lets the
    // extra lines show.
    descrizione.canGrow = true;
    d.onFormat = [this] { Detail_Format(); };
}

// Works out a line's net and VAT and adds both to the public totals that the parent's footer
// reads. For 2 pieces at 2,25 with 10% VAT the net is 4,50 and the VAT 0,45. The VAT is taken from
// the net already turned into Currency, not from the raw product.
void righe::Detail_Format()
{
    if (!hasRow())
        return;
    const Currency netto
        = Currency::fromDouble(field(QStringLiteral("Qta")).toDouble() * field(QStringLiteral("Prezzo")).toDouble());
    TotaleIva += Currency::fromDouble(netto.toDouble() * field(QStringLiteral("AliqIva")).toDouble() / 100.0);
    TotaleNetto += netto;
    control<Field>(QStringLiteral("fldTotale")).text = italian::format(netto, QStringLiteral("#0.00"));
}

rptDocumento::rptDocumento(db::Connection& cn) : cn_(cn)
{
    page.setMargins(700);
    printWidth = 10400;
    caption = QStringLiteral("Movimentazione di Magazzino");
    documentName = caption;

    Section& t = pageHeader();
    t.height = 2300;
    t.addLabel(QStringLiteral("Label4"), 0, 0, printWidth, 435, QStringLiteral("Documento di Movimentazione Magazzino")).font
        = Tahoma(16, true);
    // Adds a caption and an empty value label side by side. The caption's name comes from the
    // value's: lblNumDoc without its first three letters gives lblDidNumDoc.
    const auto voce = [&](const char* nome, const char* didascalia, Twips alto) {
        t.addLabel(QStringLiteral("lblDid") + QString::fromLatin1(nome).mid(3), 0, alto, 1800, 255, QString::fromUtf8(didascalia))
            .font
            = Tahoma(9, true);
        t.addLabel(QString::fromLatin1(nome), 1900, alto, printWidth - 1900, 255, QString()).font = Tahoma(9);
    };
    voce("lblDataMovim", "Data", 600);
    voce("lblNumDoc", "Numero Doc.", 860);
    voce("lblTipoDocumento", "Tipo Documento", 1120);
    voce("lblFornitore", "Fornitore", 1380);
    voce("lblAnnotazione", "Annotazione", 1640);
    // The reverse of the sub-report's case: here the headings are wanted and the fields go to a
    // local section. The positions and widths must match those in righe, or the headings no longer
    // stand over their columns.
    Section intestazioni(SectionKind::Detail, QStringLiteral("intestazioni"));
    colonne(t, 2000, intestazioni, 0,
        {{"fldCodArt", "", "Cod. Art.", 0, 2000, false}, {"fldDescr", "", "Descrizione", 2100, 3400, false},
            {"fldQta", "", "Q.t\u00e0", 5600, 1100, true}, {"fldPrezzo", "", "Prezzo", 6800, 1200, true},
            {"fldTotale", "", "Totale", 8100, 1400, true}, {"fldIVA", "", "IVA", 9600, 800, true}});
    t.addLine(QStringLiteral("LineIntestazioni"), 0, 2280, printWidth, 2280);

    detail().height = 300;
    detail().addSubReport(QStringLiteral("SubReportRighe"), 0, 0, printWidth, 300);
    // Builds the lines' report when the detail is formatted, by which time ID_DocMov is known. The
    // left join keeps a line whose article is no longer in the registry, with no description, and
    // ordering by ID gives the lines a fixed sequence.
    detail().onFormat = [this] {
        auto sub = std::make_unique<righe>();
        sub->setDataSource(cn_,
            QStringLiteral("Select t1.CodiceArticolo, t2.Descrizione, t1.Qta, t1.Prezzo, t1.AliqIva "
                           "From TRicambiMovim t1 Left Join TPezziSchedario t2 ON t1.CodiceArticolo = "
                           "t2.Codice Where t1.ID_PezziCarichi = ")
                + QString::number(ID_DocMov) + QStringLiteral(" Order By t1.ID"));
        control<SubReport>(QStringLiteral("SubReportRighe")).report = std::move(sub);
    };

    Group& g = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 0, 1000);
    const auto totale = [&](const char* nome, const char* didascalia, Twips alto) {
        g.footer
            .addLabel(
                QStringLiteral("lblDid") + QString::fromLatin1(nome).mid(3), 5300, alto, 2000, 255, QString::fromUtf8(didascalia))
            .font
            = Tahoma(9, true);
        // As wide as the largest amount.
        Label& l = g.footer.addLabel(QString::fromLatin1(nome), 7400, alto, 3000, 255, QString());
        l.font = Tahoma(9, true);
        l.alignment = Alignment::Right;
    };
    g.footer.addLine(QStringLiteral("LineTotali"), 0, 60, printWidth, 60);
    totale("lblTotaleNetto", "Totale Netto", 150);
    totale("lblTotaleIva", "Totale Iva", 420);
    totale("lblTotaleDocumento", "Totale Ivato", 690);
    g.footer.onFormat = [this] { GroupFooter_Format(); };

    report::addPageFooter(*this, PiedeDocumenti);
    onReportStart = [this] { ReportStart(); };
    // Released at the end and not sooner, because the group footer reads its totals from the
    // sub-report.
    onReportEnd = [this] { control<SubReport>(QStringLiteral("SubReportRighe")).report.reset(); };
}

void rptDocumento::ReportStart()
{
    report::stampPrintTime(*this, QStringLiteral("Stampato il "));
    const auto rs = cn_.openRecordset(QStringLiteral("Select t1.DataMovim, t1.NumDoc, t1.Annotazione, t1.TipoMov, "
                                                     "t2.RagioneSociale as Fornitore From TPezziCarichi t1 Left Join "
                                                     "TFornitori t2 ON t1.ID_Fornitore = t2.ID Where t1.ID = ?"),
        db::CursorType::ForwardOnly, {Value(ID_DocMov)});
    // With no such document the header's values stay empty and no error is raised here.
    if (rs->eof())
        return;
    const Value data = rs->value(0);
    control<Label>(QStringLiteral("lblDataMovim")).text
        = data.isMissing() ? QString() : italian::formatDate(data.toDateTime().date());
    control<Label>(QStringLiteral("lblNumDoc")).text = rs->value(1).toString();
    control<Label>(QStringLiteral("lblAnnotazione")).text = rs->value(2).toString();
    // Whatever is not a load is printed as SCARICO.
    control<Label>(QStringLiteral("lblTipoDocumento")).text
        = rs->value(3).toInt() == Carico ? QStringLiteral("CARICO") : QStringLiteral("SCARICO");
    control<Label>(QStringLiteral("lblFornitore")).text = rs->value(4).toString();
    // The supplier's name and the note print whole: the header takes the lines they need.
    for (const char* nome : {"lblAnnotazione", "lblFornitore"})
        report::growToText(pageHeader(), control<Label>(QString::fromLatin1(nome)));
}

// The cast to righe holds because the detail callback installs no other kind of report. With no
// sub-report the totals print as zero. Net and VAT are summed before formatting, so 4,50 and 0,45
// give 4,95.
void rptDocumento::GroupFooter_Format()
{
    Currency netto, iva;
    if (const auto& sub = control<SubReport>(QStringLiteral("SubReportRighe")).report) {
        const auto& r = static_cast<const righe&>(*sub);
        netto = r.TotaleNetto;
        iva = r.TotaleIva;
    }
    control<Label>(QStringLiteral("lblTotaleIva")).text = italian::format(iva, FormatoImporto);
    control<Label>(QStringLiteral("lblTotaleNetto")).text = italian::format(netto, FormatoImporto);
    control<Label>(QStringLiteral("lblTotaleDocumento")).text = italian::format(netto + iva, FormatoImporto);
}

Document componiDocumento(db::Connection& cn, long long id)
{
    rptDocumento r(cn);
    // Must come before run, whose callbacks put the ID in their queries.
    r.ID_DocMov = id;
    return r.run();
}

} // namespace fx::documenti
