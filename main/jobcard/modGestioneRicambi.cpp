/*
 * Moves spare-part lines between database rows and a grid of display texts, and keeps that grid
 * consistent while it is edited. CaricaRicambi fills it, ValidaCellaRicambi completes a cell after
 * an edit, and daSalvare turns the texts into the values that SalvaRicambi writes. Row 0 holds the
 * headers, and a later row counts as a line only while its code cell is filled. The document total
 * is cached by CalcolaTotaleRicambi and daSalvare copies it as it stands, so a bare setTesto needs
 * a recalculation before the save.
 */
#include "main/jobcard/modGestioneRicambi.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/ItalianRules.h"
#include "platform/types/SqlText.h"
#include "platform/types/TextCase.h"
#include "platform/types/TypedText.h"
#include "shared/SqlLiterals.h"

#include <algorithm>
#include <cmath>

namespace fx::jobcard {

namespace {

QString num(long long n)
{
    return QString::number(n);
}

// The article lookup and the quick insert both build their literals here, so a code is searched
// for in the same form in which it was inserted.
QString testoSql(const QString& t)
{
    return QLatin1Char('\'') + sqltext::quoteFilter(t) + QLatin1Char('\'');
}

// A number as the grid's cells hold them; 0 when the cell is none.
double numero(const QString& cella)
{
    const auto n = italian::parseNumber(cella);
    // An infinite or NaN result also becomes 0, so it cannot reach the stored VAT rate.
    return n && std::isfinite(*n) ? *n : 0.0;
}

// Text that is no number, or that parseAmount refuses, gives a zero amount instead of an error, so
// a half-typed price adds nothing to the totals.
Currency importo(const QString& cella)
{
    if (!italian::isNumber(cella))
        return {};
    return italian::parseAmount(cella).value_or(Currency());
}

} // namespace

const std::array<LayoutColonna, ColonneRicambi>& layoutRicambi()
{
    // The entries follow ColonnaRicambi, because the array is indexed by column. Column 5 has no
    // header and no width: it carries the VAT rate of the line, which the save needs to get from
    // the gross price to the net one.
    static const std::array<LayoutColonna, ColonneRicambi> layout = {{
        {"", 0, false, -1},
        {"Cod. Art.", 0.17, false, 20},
        {"Descrizione", 0.39, false, -1},
        {"Q.tà", 0.04, true, 7},
        {"Prezzo Ivato", 0.085, true, 7},
        {"", 0, false, 0},
        {"Totale", 0.08, true, -1},
        {"Rif. Doc.", 0.13, false, 20},
        {"Rif. Data", 0.065, true, 10},
    }};
    return layout;
}

long long numeraScarico(db::Connection& conn)
{
    // The lock must come before the read. In the other order two workstations could read the same
    // highest number and both use it.
    conn.lockCounter(QString::fromLatin1(ContatoreScarichi));
    return prossimoNumeroScarico(conn);
}

Currency prezzoNetto(Currency prezzoIvato, double aliquota)
{
    // At 22 per cent the divisor is 1.22, so a gross 10.00 is kept as 8.1967.
    return Currency::fromDouble(prezzoIvato.toDouble() / (aliquota / 100 + 1));
}

Currency prezzoIvato(Currency netto, double aliquota)
{
    // Undoes prezzoNetto: 8.1967 at 22 per cent gives a tax of 1.8033, and the sum 10.0000 rounds
    // to 10.00. Rounding to the cent hides what the four-decimal net price lost.
    return (netto + Currency::fromDouble(netto.toDouble() * aliquota / 100)).rounded(2);
}

void SalvaRicambi(db::Connection& conn, long long idScheda, const RicambiScheda& ricambi, const TestataScarico& testata)
{
    if (!ricambi.modificati)
        return;
    const QString righeDelleSchede = QStringLiteral(
        "Delete From TRicambiMovim Where ID_PezziCarichi IN (Select ID From TPezziCarichi t1 Where t1.ID_Scheda = ?)");
    if (ricambi.righe.empty()) {
        // The lines go first, because the subquery finds them through the document rows that the
        // next statement deletes.
        conn.execute(righeDelleSchede, {Value(idScheda)});
        conn.execute(QStringLiteral("Delete From TPezziCarichi Where ID_Scheda = ?"), {Value(idScheda)});
        return;
    }
    // The repair date wins and the entry date is the fallback. The check comes before the first
    // write of this path, while the removal above needs no date at all.
    auto data = italian::parseDate(testata.dataRiparazione);
    if (!data)
        data = italian::parseDate(testata.dataIngresso);
    if (!data)
        throwTypeMismatch(QStringLiteral("frmScheda"));

    // The card's document is found by its key. The grid shows the lines of every document
    // of the card, so they all go into the first one and any other goes.
    const Value primo = conn.scalar(QStringLiteral("Select Min(ID) From TPezziCarichi Where ID_Scheda = ?"), {Value(idScheda)});
    long long documento = 0;
    // Min over no rows is null, which means the card has no document yet. Only then is a new
    // number taken; a later save reuses the document and leaves its NumDoc unchanged.
    if (primo.isMissing()) {
        documento = conn.insertGetId(QStringLiteral("Insert Into TPezziCarichi (NumDoc, TipoMov, ID_Scheda) Values (?, -1, ?)"),
            {Value(num(numeraScarico(conn))), Value(idScheda)});
    } else {
        documento = primo.toInt();
        // Clears the lines of every document of the card, surplus ones included, while those
        // documents still exist for the subquery to find.
        conn.execute(righeDelleSchede, {Value(idScheda)});
        conn.execute(
            QStringLiteral("Delete From TPezziCarichi Where ID_Scheda = ? and ID <> ?"), {Value(idScheda), Value(documento)});
    }
    QString annotazione = testata.descrizione;
    // The pair is replaced before the single characters, so a Windows line break becomes one space
    // and not two.
    annotazione.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    annotazione.replace(QLatin1Char('\n'), QLatin1Char(' '));
    annotazione.replace(QLatin1Char('\r'), QLatin1Char(' '));
    conn.execute(QStringLiteral("Update TPezziCarichi Set DataMovim = ?, Annotazione = ?, TipoMov = -1, TotaleDoc = ?, "
                                "ID_Scheda = ? Where ID = ?"),
        {Value(*data), Value(sqltext::quoteFilter(annotazione.left(240))), Value(ricambi.totale), Value(idScheda),
            Value(documento)});
    // Inserting in grid order matters, since CaricaRicambi sorts by ID. The description is not
    // stored with the line; the load takes it again from TPezziSchedario.
    for (const RigaRicambio& r : ricambi.righe) {
        const auto rifData = italian::parseDate(r.rifData);
        conn.execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU, "
                                    "RifDocNum, RifDocData) Values (?, ?, ?, ?, ?, -1, ?, ?)"),
            {Value(documento), Value(sqltext::quoteFilter(r.codice)), Value(r.qta), Value(prezzoNetto(r.prezzoIvato, r.aliquota)),
                Value(r.aliquota), Value(sqltext::quoteFilter(r.rifDoc.left(20))),
                Value(rifData ? *rifData : QDate(2000, 1, 1))});
    }
}

modGestioneRicambi::modGestioneRicambi()
{
    InizializzaRicambi(QStringLiteral("1"));
}

void modGestioneRicambi::InizializzaRicambi(const QString& listino)
{
    // Replaces every row, so rows added for an earlier card disappear too. Unlike CaricaRicambi,
    // this leaves the changed flag alone.
    griglia_.assign(RigheRicambi, Riga{});
    for (int c = 0; c < ColonneRicambi; ++c)
        griglia_[0][std::size_t(c)] = QString::fromUtf8(layoutRicambi()[std::size_t(c)].intestazione);
    totale_ = QStringLiteral("0");
    totaleDoc_ = Currency();
    riga_ = 1;
    col_ = ColCodice;
    ImpostaListino(listino);
}

void modGestioneRicambi::ImpostaListino(const QString& testo)
{
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    // The range matters because compilaDaArticolo joins this number to PrzList to form a column
    // name.
    intListinoPredefinito_ = ok && n >= 1 && n <= 5 ? n : 1;
}

QString modGestioneRicambi::testo(int riga, int col) const
{
    if (riga < 0 || riga >= righe() || col < 0 || col >= ColonneRicambi)
        return {};
    return griglia_[std::size_t(riga)][std::size_t(col)];
}

void modGestioneRicambi::setTesto(int riga, int col, const QString& testo)
{
    // The header row and the fixed column are refused. A row past the end extends the grid: row 60
    // in a grid of 50 makes 61 rows.
    if (riga < 1 || col < 1 || col >= ColonneRicambi)
        return;
    if (riga >= righe())
        griglia_.resize(std::size_t(riga) + 1);
    griglia_[std::size_t(riga)][std::size_t(col)] = testo;
}

void modGestioneRicambi::CaricaRicambi(db::Connection& conn, long long idScheda)
{
    blnRicambiModificati = false;
    // Everything but the headers is cleared before the ID is looked at, so a new card with ID 0
    // does not keep the lines of the previous one.
    const Riga intestazione = griglia_[0];
    griglia_.assign(RigheRicambi, Riga{});
    griglia_[0] = intestazione;
    totale_ = QStringLiteral("0");
    totaleDoc_ = Currency();
    riga_ = 1;
    col_ = ColCodice;
    if (idScheda == 0)
        return;
    // The left joins keep a line whose article is no longer in TPezziSchedario, with an empty
    // description. They also return one row with a null line ID for a document that has no lines,
    // which the loop skips.
    auto rs = conn.openRecordset(
        QStringLiteral("Select t2.*, t3.Descrizione From (TPezziCarichi t1 Left Join TRicambiMovim t2 ON t1.ID = "
                       "t2.ID_PezziCarichi) Left Join TPezziSchedario t3 ON t3.Codice = t2.CodiceArticolo "
                       "Where t1.ID_Scheda = ")
        + num(idScheda) + QStringLiteral(" Order By t2.ID"));
    const int id = rs->fieldIndex(QStringLiteral("ID"));
    std::vector<Riga> righe;
    for (; !rs->eof(); rs->moveNext()) {
        if (rs->value(id).isMissing())
            continue; // a document without lines
        Riga r;
        const double aliquota = rs->value(QStringLiteral("AliqIva")).toDouble();
        r[ColCodice] = italian::text(rs->value(QStringLiteral("CodiceArticolo")));
        r[ColDescrizione] = italian::text(rs->value(QStringLiteral("Descrizione")));
        r[ColQta] = italian::text(rs->value(QStringLiteral("Qta")));
        r[ColPrezzo]
            = italian::format(prezzoIvato(rs->value(QStringLiteral("Prezzo")).toCurrency(), aliquota), QStringLiteral("#0.00"));
        r[ColIva] = italian::format(aliquota, QStringLiteral("#0.00"));
        r[ColRifDoc] = italian::text(rs->value(QStringLiteral("RifDocNum")));
        const Value data = rs->value(QStringLiteral("RifDocData"));
        if (data.type() == Value::Type::DateTime && data.toDateTime().isValid())
            r[ColRifData] = italian::formatDate(data.toDateTime().date());
        righe.push_back(r);
    }
    rs.reset();
    // A card with more lines than the designed grid keeps them all, with free rows after.
    griglia_.resize(std::max<std::size_t>(RigheRicambi, righe.size() + 4));
    for (std::size_t i = 0; i < righe.size(); ++i) griglia_[i + 1] = righe[i];
    CalcolaTotaleRicambi();
}

void modGestioneRicambi::ControllaEditCella(int, int col, bool& annulla, int& lunghezzaMassima)
{
    if (col < 0 || col >= ColonneRicambi)
        return;
    const int massimo = layoutRicambi()[std::size_t(col)].lunghezzaMassima;
    // The outputs are written only when a rule applies: -1 cancels the edit, a positive value sets
    // the limit, and 0 leaves both as the caller passed them.
    if (massimo < 0) {
        annulla = true;
        return;
    }
    if (massimo > 0)
        lunghezzaMassima = massimo;
}

void modGestioneRicambi::ValidaCellaRicambi(db::Connection& conn, int riga, int col, const Domande& domande)
{
    // The flag is set before any check, so an edit whose code is then refused still counts as a
    // change.
    blnRicambiModificati = true;
    if (riga < 1 || riga >= righe() || col < 1 || col >= ColonneRicambi)
        return;
    QString& cella = griglia_[std::size_t(riga)][std::size_t(col)];
    switch (col) {
    case ColCodice:
        // A refused code leaves the cursor, the grid size and the totals as they were.
        if (!validaCodice(conn, riga, domande))
            return;
        break;
    case ColQta: {
        // A quantity that cannot be converted becomes 0. Halves go to the even number: 2,5 becomes
        // 2 and 3,5 becomes 4.
        const auto q = tryWholeNumber(cella, QuantitaRiga);
        cella = num(q.value_or(0));
        riga_ = riga;
        col_ = ColPrezzo;
        break;
    }
    case ColPrezzo: {
        // A point typed for the decimals reads as the comma.
        const QString t = QString(cella).replace(u'.', u',');
        // A typed 12.5 is read as 12,5 and shown as 12,50, and the cursor moves to the code of the
        // next row. Other text becomes 0 and the cursor stays.
        if (italian::isNumber(t)) {
            cella = italian::format(importo(t), QStringLiteral("#0.00"));
            riga_ = riga + 1;
            col_ = ColCodice;
        } else {
            cella = QStringLiteral("0");
        }
        break;
    }
    case ColRifData: {
        // Text that is no date stays in the cell after the warning, and the save handles it.
        const auto data = italian::parseDate(cella);
        if (data)
            cella = italian::formatDate(*data);
        else if (domande.dataErrata)
            domande.dataErrata();
        break;
    }
    default:
        break;
    }
    // Growing comes after the last use of cella, since a resize can invalidate that reference. It
    // also makes sure that the next row, where the cursor may now be, exists.
    cresci(riga);
    CalcolaTotaleRicambi();
}

bool modGestioneRicambi::validaCodice(db::Connection& conn, int riga, const Domande& domande)
{
    Riga& r = griglia_[std::size_t(riga)];
    r[ColCodice] = upperCase(r[ColCodice]);
    if (!rules::articleCodeValid(r[ColCodice]))
        return false;
    // Clearing the code is accepted without a lookup. The other cells keep their texts, but the
    // row stops being a line.
    if (r[ColCodice].isEmpty())
        return true;
    // Each pass looks up the code in the cell. The loop ends when an article is found, or when the
    // operator declines or gives an empty or invalid code; a callback that is not set counts as
    // declining.
    for (;;) {
        if (compilaDaArticolo(conn, riga))
            return true;
        if (!domande.inserimentoVeloce || !domande.inserimentoVeloce())
            break;
        const QString risposta = domande.codiceNuovo ? domande.codiceNuovo(r[ColCodice]) : QString();
        if (risposta.isEmpty() || !rules::articleCodeValid(risposta))
            break;
        conn.execute(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values (") + testoSql(risposta)
            + QStringLiteral(", ") + testoSql(risposta) + QLatin1Char(')'));
    }
    // With the code cleared the row stays out of the total and the save, while the description
    // tells the operator why. Returning true lets the caller still recompute the totals.
    r[ColDescrizione] = QStringLiteral("INESISTENTE");
    r[ColCodice].clear();
    r[ColQta] = QStringLiteral("0");
    r[ColPrezzo] = QStringLiteral("0");
    return true;
}

bool modGestioneRicambi::compilaDaArticolo(db::Connection& conn, int riga)
{
    Riga& r = griglia_[std::size_t(riga)];
    const QString codice = testoSql(r[ColCodice]);
    // The cell may hold a code or a barcode. The lowest ID wins when several articles match, and
    // the article's own code then replaces what was typed.
    auto rs = conn.openRecordset(QStringLiteral("Select * From TPezziSchedario Where Codice = ") + codice
        + QStringLiteral(" or CodBarre = ") + codice + QStringLiteral(" Order By ID"));
    if (rs->eof())
        return false;
    const double aliquota = rs->value(QStringLiteral("AliqIvaVendita")).toDouble();
    const float listino = float(rs->value(QStringLiteral("PrzList") + num(intListinoPredefinito_)).toDouble());
    // The tax is rounded by itself before it is added: a list price of 10 at 22 per cent gives
    // 2,20 and a cell of 12,20.
    const Currency iva = rules::roundEuro(Currency::fromDouble(double(listino) * aliquota / 100));
    r[ColCodice] = italian::text(rs->value(QStringLiteral("Codice")));
    r[ColDescrizione] = italian::text(rs->value(QStringLiteral("Descrizione")));
    r[ColIva] = italian::format(aliquota, QStringLiteral("#,#0.0"));
    r[ColPrezzo] = italian::format(Currency::fromDouble(double(listino)) + iva, QStringLiteral("#,##0.00"));
    // Filling from an article restarts the quantity at 1, even when the row already had another
    // one.
    r[ColQta] = QStringLiteral("1");
    riga_ = riga;
    col_ = ColQta;
    return true;
}

QString modGestioneRicambi::CercaArticolo(db::Connection& conn, long long idArticolo, const Domande& domande)
{
    auto rs = conn.openRecordset(QStringLiteral("Select Codice, Descrizione From TPezziSchedario Where ID = ") + num(idArticolo));
    if (rs->eof())
        return {};
    const QString codice = upperCase(italian::text(rs->value(0)));
    const QString descrizione = italian::text(rs->value(1));
    rs.reset();
    // The result may lie just past the last row, so the grid is extended before the code is
    // written there. From then on the row follows the same path as a typed code.
    const int riga = PrimaRigaLibera();
    if (riga >= righe())
        griglia_.resize(std::size_t(riga) + 3);
    griglia_[std::size_t(riga)][ColCodice] = codice;
    blnRicambiModificati = true;
    ValidaCellaRicambi(conn, riga, ColCodice, domande);
    return descrizione;
}

void modGestioneRicambi::EliminaRigaRicambi(int riga)
{
    blnRicambiModificati = true;
    if (riga >= 1 && riga < righe())
        griglia_.erase(griglia_.begin() + riga);
    // Removing a row shortens the grid, so three empty rows are added when the last one left is a
    // line or the header.
    if (PrimaRigaLibera() >= righe())
        griglia_.resize(griglia_.size() + 3);
    CalcolaTotaleRicambi();
}

int modGestioneRicambi::PrimaRigaLibera() const
{
    // The search runs from the bottom, so gaps are not reused: with codes in rows 1 and 4 the
    // result is 5.
    for (int r = righe() - 1; r >= 1; --r)
        if (!griglia_[std::size_t(r)][ColCodice].isEmpty())
            return r + 1;
    return 1;
}

void modGestioneRicambi::cresci(int riga)
{
    // Keeps more than three rows below the edited one: in a grid of 50, row 46 changes nothing and
    // row 47 extends it to 53.
    if (righe() <= riga + 3)
        griglia_.resize(std::size_t(riga) + 6);
}

void modGestioneRicambi::CalcolaTotaleRicambi()
{
    // Starting again from zero makes repeated calls harmless, as nothing is carried over from the
    // previous sum.
    totaleDoc_ = Currency();
    for (std::size_t r = 1; r < griglia_.size(); ++r) {
        Riga& riga = griglia_[r];
        if (riga[ColCodice].isEmpty())
            continue;
        const long long q = italian::isNumber(riga[ColQta]) ? tryWholeNumber(riga[ColQta], QuantitaRiga).value_or(0) : 0;
        const Currency t = Currency::fromDouble(importo(riga[ColPrezzo]).toDouble() * double(q));
        // The row's total always follows its quantity and price; only positive ones add up.
        riga[ColTotale] = italian::format(t, QStringLiteral("#0.00"));
        if (t > Currency())
            totaleDoc_ += t;
    }
    totale_ = italian::format(totaleDoc_, QStringLiteral("#0.00"));
}

RicambiScheda modGestioneRicambi::daSalvare() const
{
    RicambiScheda s;
    s.modificati = blnRicambiModificati;
    s.totale = totaleDoc_;
    for (std::size_t r = 1; r < griglia_.size(); ++r) {
        const Riga& riga = griglia_[r];
        if (riga[ColCodice].isEmpty())
            continue;
        // The values are positional and must follow the field order of RigaRicambio. The price is
        // still gross here; SalvaRicambi converts it with the rate next to it.
        s.righe.push_back({riga[ColCodice], tryWholeNumber(riga[ColQta], QuantitaRiga).value_or(0), importo(riga[ColPrezzo]),
            numero(riga[ColIva]), riga[ColRifDoc], riga[ColRifData]});
    }
    return s;
}

} // namespace fx::jobcard
