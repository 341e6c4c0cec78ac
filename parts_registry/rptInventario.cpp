/*
 * Composes the inventory report: componiInventario copies the options into a local report, gives
 * it a row source over the SQL statement and runs it. The constructor lays out headings and detail
 * fields from the one table Colonne; during the run Detail_Format writes the stock and the prices,
 * which have no bound column, and hides the rows the options leave out. The order by brand is thus
 * settled in the SQL, while the stock filters act row by row during layout. The detail section is
 * reused between rows, so what one row changes must be reset for the next.
 */
#include "parts_registry/rptInventario.h"

#include "platform/db/Connection.h"
#include "platform/report/PageFooter.h"
#include "platform/report/Render.h"
#include "platform/report/RowSource.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/ItalianRules.h"

#include <QDateTime>
#include <algorithm>

namespace fx::registry {

using namespace fx::report;

namespace {

const QColor Grigio = QColor(224, 224, 224);
// A line's fields, one line high.
constexpr Twips AltezzaCampo = 250;
constexpr double CorpoRiga = 8;
// The smallest body a number takes to show whole in its column.
constexpr double CorpoMinimo = 4;
// The room kept between a number and the column before it.
constexpr Twips Stacco = 60;

FontSpec Tahoma(double size, bool bold = false)
{
    return FontSpec{QStringLiteral("Tahoma"), size, bold};
}

// The table must run from left to right, since Detail_Format takes each column's end as the limit
// for the next. The names in campo need a three-letter prefix, which the heading's name replaces:
// fldCodice gives lblCodice.
struct Colonna {
    const char* campo;
    const char* colonnaDati; // empty: written by the detail's format
    const char* intestazione;
    Twips sinistra;
    Twips larghezza;
    bool aDestra;
};

// clang-format off
const Colonna Colonne[] = {
    {"fldCodice",       "Codice",       "Codice",      0,     2409, false},
    {"fldDescrizione",  "Descrizione",  "Descrizione", 2551,  4200, false},
    {"fldMarca",        "Marca",        "Marca",       6803,  2480, false},
    {"fldPrzList1",     "",             "Prz List 1",  9425,  992,  true},
    {"fldPrezzoAcq",    "",             "Prz. Acq.",   10417, 922,  true},
    {"fldPrezzoUltAcq", "",             "Prz. Ult.",   11339, 921,  true},
    {"fldEntrate",      "TotEntrate",   "Entrate",     12260, 779,  true},
    {"fldUscite",       "TotUscite",    "Uscite",      12969, 779,  true},
    {"fldGiacenza",     "",             "Giacenza",    13819, 850,  true},
    {"fldScortaMin",    "ScortaMin",    "Sc. Min.",    14740, 851,  true},
};
// clang-format on

// The inventory's statement with its filter parameters.
class RigheInventario : public RowSource {
public:
    // The connection is held by reference, so it must outlive the row source; the statement runs
    // only at open().
    RigheInventario(db::Connection& cn, QString sql, Params parametri)
        : cn_(cn), sql_(std::move(sql)), parametri_(std::move(parametri))
    {
    }
    void open() override { rs_ = cn_.openRecordset(sql_, db::CursorType::ForwardOnly, parametri_); }
    void close() override { rs_.reset(); }
    // Also true before open() and after close(), when there is no recordset; moveNext() and
    // value() need one, so they belong after a false result.
    bool eof() const override { return !rs_ || rs_->eof(); }
    void moveNext() override { rs_->moveNext(); }
    long long rowCount() const override { return -1; }
    QStringList columns() const override
    {
        QStringList c;
        for (int i = 0; rs_ && i < rs_->fieldCount(); ++i) c << rs_->fieldInfo(i).name;
        return c;
    }
    Value value(int column) const override { return rs_->value(column); }

private:
    db::Connection& cn_;
    QString sql_;
    Params parametri_;
    std::unique_ptr<db::Recordset> rs_;
};

} // namespace

rptInventario::rptInventario()
{
    page.orientation = Orientation::Landscape;
    page.setMargins(600);
    printWidth = 15600;
    caption = QStringLiteral("Inventario Materiali e Ricambi");
    documentName = caption;

    Section& testata = pageHeader();
    testata.height = 1300;
    testata.addLabel(QStringLiteral("lblTitolo"), 0, 0, printWidth, 435, QStringLiteral("Inventario Materiali e Ricambi")).font
        = Tahoma(16, true);
    testata.addLabel(QStringLiteral("LabelDescrizioneFiltri"), 0, 500, printWidth, 255, QString()).font = Tahoma(8.5);
    Shape& banda = testata.addShape(QStringLiteral("Shape1"), 0, 880, printWidth, 345);
    banda.backStyle = BackStyle::Opaque;
    banda.backColor = Grigio;
    for (const Colonna& c : Colonne) {
        Label& l = testata.addLabel(QStringLiteral("lbl") + QString::fromLatin1(c.campo).mid(3), c.sinistra, 925, c.larghezza,
            255, QString::fromUtf8(c.intestazione));
        l.font = Tahoma(8, true);
        l.wordWrap = false;
        // The narrow columns' headings may reach into the gap beside them.
        l.clip = false;
        if (c.aDestra)
            l.alignment = Alignment::Right;
    }

    Section& d = detail();
    d.height = 300;
    for (const Colonna& c : Colonne) {
        Field& f = d.addField(
            QString::fromLatin1(c.campo), c.sinistra, 15, c.larghezza, AltezzaCampo, QString::fromLatin1(c.colonnaDati));
        f.font = Tahoma(CorpoRiga);
        f.wordWrap = false;
        if (c.aDestra)
            f.alignment = Alignment::Right;
    }
    // A long description takes more lines; the numbers take a smaller body where their
    // columns are too narrow for them.
    Field& descrizione = control<Field>(QStringLiteral("fldDescrizione"));
    // Must come after the loop, which turns wrapping off for every field.
    descrizione.wordWrap = true;
    d.addLine(QStringLiteral("LineRiga"), 0, 285, printWidth, 285).lineWidth = 5;
    // The handler keeps a pointer to this object, so the report must run where it was built and
    // not from a copy.
    d.onFormat = [this] { Detail_Format(); };

    addPageFooter(*this, {.timeFont = Tahoma(8.5)});
    onReportStart = [this] { stampPrintTime(*this); };
}

void rptInventario::Detail_Format()
{
    Section& d = detail();
    d.visible = true;
    if (!hasRow())
        return;
    // Each article's line from its one-line height.
    Field& descrizione = control<Field>(QStringLiteral("fldDescrizione"));
    // The height is still the one the previous row left. At 650, crescita is 400: the field
    // returns to 250, the rule moves up by 400 and the section shrinks by 400. This comes before
    // the row filter, so growth left by a hidden row is undone too.
    const Twips crescita = descrizione.height - AltezzaCampo;
    if (crescita > 0) {
        descrizione.height = AltezzaCampo;
        Line& riga = control<Line>(QStringLiteral("LineRiga"));
        riga.y1 -= crescita;
        riga.y2 -= crescita;
        d.height -= crescita;
    }
    growToText(d, descrizione);
    const long long giacenza = field(QStringLiteral("Giacenza")).toInt();
    control<Field>(QStringLiteral("fldGiacenza")).text = QString::number(giacenza);
    OpzioniInventario o;
    o.escludiGiac0 = blnEscludiGiac0;
    o.sottoScorta = blnSottoScorta;
    if (!rigaInventarioStampata(giacenza, field(QStringLiteral("ScortaMin")).toInt(), o)) {
        d.visible = false;
        return;
    }
    // With VAT, the price plus its percentage is computed in double and then rounded by roundEuro:
    // 10.00 at a rate of 22 gives 10 + 10 * 22 / 100 = 12.20. Without VAT the price is formatted
    // as read, with thousands grouped, and the rate is not looked up.
    const auto prezzo = [&](const char* campo, const char* colonna, const char* aliquota) {
        const Currency p = field(QString::fromLatin1(colonna)).toCurrency();
        Field& f = control<Field>(QString::fromLatin1(campo));
        if (!blnPrezziConIva) {
            f.text = italian::format(p, QStringLiteral("#,##0.00"));
            return;
        }
        const double r = field(QString::fromLatin1(aliquota)).toDouble();
        f.text = italian::format(
            rules::roundEuro(Currency::fromDouble(p.toDouble() + p.toDouble() * r / 100.0)), QStringLiteral("#0.00"));
    };
    prezzo("fldPrzList1", "PrzList1", "AliqIvaVendita");
    prezzo("fldPrezzoAcq", "PrezzoAcq", "AliqIvaAcquisto");
    prezzo("fldPrezzoUltAcq", "PrezzoUltAcq", "AliqIvaAcquisto");
    // A number stands right in its column, clear of the one before, which may reach into it
    // ("Entrate" into "Uscite").
    Twips fineprecedente = 0;
    for (const Colonna& c : Colonne) {
        if (c.aDestra) {
            // For fldUscite the column before ends at 12260 + 779 = 13039, past its own left of
            // 12969, so the number's room starts at 13099 and is 13748 - 13099 = 649 twips wide.
            // fldPrzList1 follows a gap instead: it starts at 9425 + 60 and keeps 932.
            const Twips inizio = std::max(c.sinistra, fineprecedente) + Stacco;
            fitToWidth(control<Field>(QString::fromLatin1(c.campo)), CorpoRiga, c.sinistra + c.larghezza - inizio, CorpoMinimo);
        }
        fineprecedente = c.sinistra + c.larghezza;
    }
}

report::Document componiInventario(
    db::Connection& cn, const db::Statement& c, const QString& descrizioneFiltri, const OpzioniStampaInventario& o)
{
    rptInventario r;
    // Set before run(), because Detail_Format reads these flags for each row.
    r.blnEscludiGiac0 = o.righe.escludiGiac0;
    r.blnSottoScorta = o.righe.sottoScorta;
    r.blnPrezziConIva = o.prezziConIva;
    r.control<Label>(QStringLiteral("LabelDescrizioneFiltri")).text = descrizioneFiltri;
    r.setRows(std::make_unique<RigheInventario>(cn, sqlInventario(c, o.ordinaMarca), c.params));
    return r.run();
}

} // namespace fx::registry
