/*
 * Lays out and runs the printed list of movements. The constructor builds headings and fields from
 * one column table, so that they line up, and installs the handlers that shade alternate lines and
 * stamp the print time. componiMovimenti then fills in the filter description, lets the header
 * grow around it, binds the statement to its connection and runs the report into a document. The
 * shading rests on one flag shared by the detail and footer handlers.
 */
#include "editors/TransitiCellulari/rptMovimenti.h"

#include "platform/report/PageFooter.h"
#include "platform/report/Render.h"
#include "platform/types/ItalianFormat.h"

#include <QDateTime>

namespace fx::editors::transiti {

using namespace fx::report;

namespace {

const QColor Grigio = QColor(224, 224, 224); // &H00E0E0E0

FontSpec Tahoma(double size, bool bold = false)
{
    return FontSpec{QStringLiteral("Tahoma"), size, bold};
}

// One printed column, with position and width in twips. Each left edge is the previous edge plus
// the previous width, and the last column ends at 9100 + 1700 = 10800, the print width; changing
// one width means moving the columns after it.
struct Colonna {
    const char* campo;
    const char* colonnaDati;
    const char* intestazione;
    Twips sinistra;
    Twips larghezza;
    const char* formato;
};

// clang-format off
const Colonna Colonne[] = {
    {"fldDataDoc",          "DataDoc",     "Data",              0,    1000, "dd/mm/yyyy"},
    {"fldSigla",            "Sigla",       "Sigla",             1000, 550,  ""},
    {"fldNum",              "Num",         "Numero",            1550, 1000, ""},
    {"fldMovim",            "TipoMovim",   "Movim",             2550, 700,  ""},
    {"fldSeriale",          "Matricola",   "Seriale",           3250, 1700, ""},
    {"fldDescrizione",      "Descrizione", "Descrizione",       4950, 2200, ""},
    {"fldCentroAssistenza", "CentroAss",   "Centro Assistenza", 7150, 1950, ""},
    {"fldCommittente",      "Committente", "Committente",       9100, 1700, ""},
};
// clang-format on

} // namespace

rptMovimenti::rptMovimenti()
{
    page.setMargins(500);
    printWidth = 10800;
    caption = QStringLiteral("Movimenti apparecchiature");
    documentName = caption;

    Section& testata = pageHeader();
    testata.height = 1300;
    testata.addLabel(QStringLiteral("lblTitolo"), 0, 0, printWidth, 435, QStringLiteral("Movimentazione apparecchiature")).font
        = Tahoma(16, true);
    Label& filtri = testata.addLabel(QStringLiteral("lblFiltri"), 0, 500, printWidth, 255, QStringLiteral("filtri utilizzati"));
    filtri.font = Tahoma(8.5);
    Shape& cornice = testata.addShape(QStringLiteral("Shape1"), 0, 880, printWidth, 345);
    cornice.backStyle = BackStyle::Opaque;
    cornice.backColor = Grigio;
    int n = 0;
    for (const Colonna& c : Colonne) {
        // Text starts 30 twips inside its column: Sigla, at 1000 and 550 wide, gets a heading at
        // 1030 that is 520 wide, and a field 490 wide below it.
        Label& l = testata.addLabel(QStringLiteral("lblColonna%1").arg(++n), c.sinistra + 30, 925, c.larghezza - 30, 255,
            QString::fromUtf8(c.intestazione));
        l.font = Tahoma(8.5, true);
        l.wordWrap = false;
    }

    Section& d = detail();
    d.height = 280;
    // The grey is set once; the format handler decides through backStyle whether a line shows it.
    d.backColor = Grigio;
    for (const Colonna& c : Colonne) {
        Field& f = d.addField(QString::fromLatin1(c.campo), c.sinistra + 30, 15, c.larghezza - 60, 250,
            QString::fromLatin1(c.colonnaDati), QString::fromLatin1(c.formato));
        f.font = Tahoma(8);
        f.wordWrap = false;
    }
    d.onFormat = [this] {
        // The flag is used first and then flipped. It starts false, so the first line is plain and
        // the second grey.
        detail().backStyle = ombreggiata_ ? BackStyle::Opaque : BackStyle::Transparent;
        ombreggiata_ = !ombreggiata_;
    };

    addPageFooter(*this);
    Section& piede = pageFooter();
    // Every page starts with a plain line. The footer is formatted when a line that was
    // already formatted does not fit: that line opens the next page, so it is the one
    // made plain here, and the line after it takes the grey.
    piede.onFormat = [this] {
        detail().backStyle = BackStyle::Transparent;
        ombreggiata_ = true;
    };

    onReportStart = [this] { stampPrintTime(*this, QStringLiteral("Stampato il ")); };
}

Document componiMovimenti(db::Connection& cn, const db::Statement& sql, const QString& filtri)
{
    rptMovimenti report;
    // The label needs its final text before growToText measures it, and the data source must be
    // set before run().
    Label& descrizione = report.control<Label>(QStringLiteral("lblFiltri"));
    descrizione.text = filtri;
    // Every filter shows, on as many lines as they take.
    growToText(report.pageHeader(), descrizione);
    report.setDataSource(cn, sql);
    return report.run();
}

} // namespace fx::editors::transiti
