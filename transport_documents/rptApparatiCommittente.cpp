/*
 * Lays out and runs the summary of job cards grouped by principal. The constructor builds the page
 * header, group and detail; componiApparatiCommittente() then writes the reference, binds the
 * query and runs the report. The group header and the detail share ombreggiata_, which decides the
 * shading of each row.
 */
#include "transport_documents/rptApparatiCommittente.h"

#include "platform/report/PageFooter.h"
#include "platform/types/ItalianFormat.h"
#include "transport_documents/Riepilogo.h"

#include <QDateTime>

namespace fx::bolle {

using namespace fx::report;

namespace {

const QColor Grigio(224, 224, 224);

FontSpec carattere(double size, bool bold = false)
{
    return FontSpec{QStringLiteral("Tahoma"), size, bold};
}

} // namespace

rptApparatiCommittente::rptApparatiCommittente()
{
    page.setMargins(700);
    printWidth = 10500;
    caption = QStringLiteral("Stampa elenco apparati per committente");
    documentName = caption;

    Section& testa = pageHeader();
    testa.height = 900;
    testa.addLabel(QStringLiteral("lblTitolo"), 0, 0, printWidth, 400, QStringLiteral("Elenco apparecchiature per committente"))
        .font
        = carattere(14, true);
    testa.addLabel(QStringLiteral("lblRiferimento"), 0, 500, 1800, 250, QStringLiteral("Riferimento DDT")).font = carattere(9);
    testa.addLabel(QStringLiteral("lblRifDDT"), 1800, 500, 6000, 250, QString()).font = carattere(9, true);

    // The last argument is the column the group follows, the same one that fldNomeCommittente
    // prints, so the two must change together.
    Group& g = addGroup(QStringLiteral("GroupHeaderCommittente"), QStringLiteral("GroupFooterCommittente"), 700, 100,
        QStringLiteral("Committente"));
    g.header.addLabel(QStringLiteral("taho"), 0, 60, 1300, 250, QStringLiteral("Committente")).font = carattere(9);
    Field& nome = g.header.addField(QStringLiteral("fldNomeCommittente"), 1300, 60, 9200, 250, QStringLiteral("Committente"));
    nome.font = carattere(9, true);
    g.header.addLabel(QStringLiteral("lblColNumScheda"), 0, 400, 1300, 250, QStringLiteral("N. Scheda")).font
        = carattere(8, true);
    g.header.addLabel(QStringLiteral("lblColDescrizione"), 1300, 400, 9200, 250, QStringLiteral("Descrizione")).font
        = carattere(8, true);
    // Restarts the shading, so the first card under each principal is grey whatever the previous
    // group ended on.
    g.header.onFormat = [this] { ombreggiata_ = true; };
    g.footer.addLine(QStringLiteral("LineGruppo"), 0, 50, printWidth, 50);

    Section& d = detail();
    d.height = 260;
    d.backColor = Grigio;
    d.addField(QStringLiteral("fldNumScheda"), 60, 10, 1200, 240, QStringLiteral("NumScheda")).font = carattere(8);
    d.addField(QStringLiteral("fldDescrizione"), 1300, 10, 9200, 240, QStringLiteral("Descrizione")).font = carattere(8);
    // backColor shows only while the style is opaque. Each row uses the flag and then flips it:
    // rows 1 and 3 are grey, row 2 is plain.
    d.onFormat = [this] {
        detail().backStyle = ombreggiata_ ? BackStyle::Opaque : BackStyle::Transparent;
        ombreggiata_ = !ombreggiata_;
    };

    addPageFooter(*this, {.pages = PageFooter::Pages::Right, .height = 400, .font = carattere(8)});
    onReportStart = [this] { stampPrintTime(*this); };
}

// The rows must already have been prepared on this same connection.
Document componiApparatiCommittente(db::Connection& cn, const QString& riferimento)
{
    rptApparatiCommittente report;
    // The label was created empty by the constructor and has to be filled before run() lays out
    // the pages.
    report.control<Label>(QStringLiteral("lblRifDDT")).text = riferimento;
    report.setDataSource(cn, sqlRiepilogo());
    return report.run();
}

} // namespace fx::bolle
