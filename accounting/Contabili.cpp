/*
 * Computes balances and turnover, and keeps journal, account totals, stock and documents in step.
 * The methods share one connection, conn_: reopen gives it a fresh session, openIfClosed keeps one
 * already open, and sum, aumenta, cancMov and cancellaDocumento expect it open. Recording goes
 * from RegFattInPrimaNota to aumenta line by line; reversal goes from CancMovCont or
 * CancellaFattura through cancMov to the same aumenta, with negated amounts. Those helpers start
 * no transaction, so their callers must run them inside writeTransaction. connectionString_ is
 * separate state, used for the connections that AperturaDataBase opens for the caller.
 */
#include "accounting/Contabili.h"

#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"

#include <QDate>
#include <QStringList>
#include <cmath>
#include <vector>

namespace fx::contabili {

namespace {

const QString kLibrary = QStringLiteral("QZ_Contabili");

// Drops the time of day: 31 January 2024 at 15:30 gives "20240131". An invalid date gives an empty
// string.
QString ymd(const QDateTime& when)
{
    return when.date().toString(QStringLiteral("yyyyMMdd"));
}
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// SQL's Sum over no rows is Null, not 0, so a party without documents or payments must be turned
// into a zero amount here before any subtraction.
Currency money(const Value& v)
{
    return v.isNull() || v.isEmpty() ? Currency() : v.toCurrency();
}

// A true value of a column that may be Null (Null counts as false).
bool flag(const Value& v)
{
    return !v.isNull() && !v.isEmpty() && v.toBool();
}

// amount × factor / divisor on the exact four-decimal amount.
Currency scaled(Currency amount, double factor, double divisor)
{
    return Currency::fromDouble(amount.toDouble() * factor / divisor);
}

// The document kinds that RegFattInPrimaNota books as sales. NC, FA and NR have branches of their
// own there, and a kind found in neither place gets no entry.
const QString kSalesKinds[]
    = {QStringLiteral("FV"), QStringLiteral("FI"), QStringLiteral("FD"), QStringLiteral("FC"), QStringLiteral("AF")};

} // namespace

// Works on the connection it is given, not on a Contabili object. A Null answer becomes -1, so 0
// is not the sign for "not found".
std::int32_t userIdBySerialCode(db::Connection& conn, const QString& code)
{
    const Value id = conn.scalar(QStringLiteral("Select ID From TUserAuth Where CodiceSeriale = ?"), {code});
    return id.isNull() ? -1 : std::int32_t(id.toInt());
}

// One line of a journal entry: the account and its debit and credit.
struct Contabili::Riga {
    std::int32_t conto;
    Currency dare;
    Currency avere;
};

// ui is kept as a reference, so the object behind it must outlive this one.
Contabili::Contabili(UtilFunctions& util, BusinessUtilsUi& ui) : util_(util), ui_(ui) { }

Contabili::~Contabili()
{
    if (conn_ && conn_->isOpen())
        conn_->close();
}

// Replaces the shared connection even when it is open on the same string. A reference returned by
// an earlier call refers to the old connection object and must not be used afterwards.
db::Connection& Contabili::reopen(const QString& connectionString)
{
    if (conn_ && conn_->isOpen())
        conn_->close();
    conn_ = db::Connection::open(connectionString);
    return *conn_;
}

// The string matters only when no connection is open: one that is already open is used as it
// stands, whatever string it was opened with. GetResiduoAnag and CancMovCont therefore compare
// strings before they call this.
db::Connection& Contabili::openIfClosed(const QString& connectionString)
{
    if (!conn_ || !conn_->isOpen())
        conn_ = db::Connection::open(connectionString);
    return *conn_;
}

// Needs conn_ open, so callers go through reopen or openIfClosed first. A Null result counts as 0.
Currency Contabili::sum(const QString& sql, const Params& params)
{
    return money(conn_->scalar(sql, params));
}

// --- the class and its database --------------------------------------------------------

void Contabili::InitializeLibrary(const QString& StrConn)
{
    // AperturaDataBase opens the caller's connections with this string. CancMovCont and
    // CancellaFattura later replace it with the string they are given.
    connectionString_ = StrConn;
    // Any earlier call that left conn_ open makes this one fail, so the library must be
    // initialised before the methods that open the connection themselves.
    if (conn_ && conn_->isOpen())
        throw ComError(ComError::InvalidCall, kLibrary, QStringLiteral("L'operazione non è consentita se l'oggetto è aperto."));
    conn_ = db::Connection::open(StrConn);
    // Comes last, so the utility object is not initialised when the connection could not be
    // opened.
    util_.InitializeLibrary(StrConn);
}

void Contabili::AperturaDataBase(
    std::unique_ptr<db::Connection>& Conn, std::unique_ptr<db::Recordset>& rsDitta, std::unique_ptr<db::Recordset>& rsPuntatori)
{
    // Leaving here keeps the recordsets that the caller may be reading on the open connection from
    // being replaced.
    if (Conn && Conn->isOpen())
        return;
    // This is the caller's own session, apart from conn_: a transaction of this class does not
    // include what the caller does on Conn.
    Conn = db::Connection::open(connectionString_);
    rsDitta = Conn->openRecordset(QStringLiteral("Select * From TDitta"), db::CursorType::Static);
    rsPuntatori = Conn->openRecordset(QStringLiteral("Select * From TPuntatori"), db::CursorType::Static);
}

void Contabili::ChiusuraDataBase(
    std::unique_ptr<db::Connection>& Conn, std::unique_ptr<db::Recordset>& rsDitta, std::unique_ptr<db::Recordset>& rsPuntatori)
{
    // The recordsets were opened on Conn, so they are released before it is closed. The closed
    // Conn object stays with the caller, and AperturaDataBase, finding it not open, can fill all
    // three again.
    rsDitta.reset();
    rsPuntatori.reset();
    if (Conn && Conn->isOpen())
        Conn->close();
}

QString Contabili::SubCategorieStrSql(const QString&, db::Connection*)
{
    return QString();
}
QString Contabili::StringaPosizioneCategoria(const QString&, db::Connection*)
{
    return QString();
}
Currency Contabili::CalcResiduoCliente(std::int32_t, db::Connection*)
{
    return Currency();
}

std::int32_t Contabili::GetUserID_BySerialCode(const QString& myStrConn)
{
    // conn_ plays no part: the string goes to the dialog, and what the dialog answers or throws is
    // passed on unchanged.
    return ui_.identifyUser(myStrConn);
}

std::int32_t Contabili::GetUserID_ByUserName(const QString& strSomeUserName, const QString& myStrConn)
{
    // The name is compared by the database, so whether upper and lower case differ depends on the
    // column's collation. No user found gives -1.
    const Value id
        = openIfClosed(myStrConn).scalar(QStringLiteral("Select ID From TUserAuth Where UserName = ?"), {strSomeUserName});
    return id.isNull() ? -1 : std::int32_t(id.toInt());
}

QString Contabili::GetUserName_ByID(std::int32_t UserID, const QString& myStrConn)
{
    auto rs = openIfClosed(myStrConn).openRecordset(
        QStringLiteral("Select UserName From TUserAuth Where ID = ?"), db::CursorType::ForwardOnly, {UserID});
    // eof is tested first, since without a row there is no value to read. An unknown ID and a user
    // with a Null name both give an empty string.
    return rs->eof() || rs->value(0).isNull() ? QString() : rs->value(0).toString();
}

// --- balances and turnover -------------------------------------------------------------

QString Contabili::StringaPosizioneCategoria2(const QString& CodCateg, const QString& strConnDatabase)
{
    db::Connection& c = openIfClosed(strConnDatabase);
    QString result;
    QString code = CodCateg;
    // Climbs from the category to its ancestors by cutting four characters off the code at each
    // turn. For a nine-character code it looks up nine characters, then five; the single character
    // left ends the loop. A code that is not in the table also ends it, and the names found so far
    // are kept.
    while (code.size() > 1) {
        auto rs = c.openRecordset(QStringLiteral("Select CodCateg, NomeCategoria From TCategorieArticoli Where CodCateg = ?"),
            db::CursorType::ForwardOnly, {code});
        if (rs->eof())
            break;
        // Each ancestor is put in front, so the path reads from the top down although it is walked
        // from the bottom up.
        result = QStringLiteral("->") + rs->value(1).toString() + result;
        const QString found = rs->value(0).toString();
        // With fewer than five characters, cutting four would leave nothing to look up.
        if (found.size() < 5)
            break;
        code = found.left(found.size() - 4);
    }
    // Removes the leading "->": "->Casa->Cucina" becomes "Casa->Cucina". With no category found
    // the result is empty.
    return result.mid(2);
}

// What is still to be paid on one document: its total less the movements marked as advances. 1000
// with advances of 300 and 200 gives 500.
Currency Contabili::CalcResiduoFattura(std::int32_t IDTestata, const QString& StringaConnessione)
{
    db::Connection& c = reopen(StringaConnessione);
    auto rs = c.openRecordset(QStringLiteral("Select TotDaPagare as ImportoTotale From TDocTestate Where ID = ?"),
        db::CursorType::ForwardOnly, {IDTestata});
    Currency a;
    // A document that does not exist leaves the total at 0 and raises no error, while one whose
    // total is Null is refused with a type mismatch.
    if (!rs->eof()) {
        if (rs->value(0).isNull())
            throw ComError(ComError::TypeMismatch, kLibrary, QStringLiteral("Tipo non corrispondente."));
        a = rs->value(0).toCurrency();
    }
    const Currency b = sum(
        QStringLiteral("Select Sum(Importo) as TotAcconti From TMovCont Where ID_Testata = ? and Acconto = 1"), {IDTestata});
    return a - b;
}

Currency Contabili::CalcResiduoAnagrafica(std::int32_t IDCliente, const QString& FlagCliFor, const QString& StringaConnessione)
{
    reopen(StringaConnessione);
    // Only an exact "C" selects the sales kinds; any other flag, a lower-case "c" included,
    // selects FA. AF is in neither list.
    const QString kinds = FlagCliFor == QLatin1String("C")
        ? QStringLiteral(" and Saldata = 0 and (TipoDoc = 'FV' or TipoDoc = 'FI' or TipoDoc = 'FD' or TipoDoc = 'FC')")
        : QStringLiteral(" and Saldata = 0 and (TipoDoc = 'FA')");
    const QString select = QStringLiteral("Select Sum(TotDaPagare) as ImportoTotale From TDocTestate Where Anagr_ID = ?");
    const Currency a = sum(select + kinds, {IDCliente});
    // Subtracted whatever the kind of document, because the flag's filter is added only to the
    // first sum. With 1500 in the first sum, 200 here and 300 of advances, the balance is 1000.
    const Currency b = sum(select + QStringLiteral(" and Saldata = 3"), {IDCliente});
    // The condition on TMovCont.Acconto drops documents without movements in spite of the left
    // join. Only advances on documents with Saldata = 0 count, which matches the Saldata filter of
    // the first sum.
    const Currency c = sum(QStringLiteral("Select Sum(TMovCont.Importo) as TotAcconti "
                                          "From TDocTestate Left Join TMovCont ON TMovCont.ID_Testata = TDocTestate.ID "
                                          "Where TDocTestate.Anagr_ID = ? and TDocTestate.Saldata = 0 and TMovCont.Acconto = 1"),
        {IDCliente});
    return a - b - c;
}

Currency Contabili::CalcFatturatoAnagrafica(std::int32_t IDAnag, const QString& FlagCliFor, const QString& StringaConnessione)
{
    reopen(StringaConnessione);
    const QString select = QStringLiteral("Select Sum(TotDaPagare) as ImportoTotale From TDocTestate Where Anagr_ID = ?");
    // Turnover does not look at Saldata, so settled documents count too. FC is absent here
    // although CalcResiduoAnagrafica includes it.
    const Currency a = sum(select
            + (FlagCliFor == QLatin1String("C") ? QStringLiteral(" and (TipoDoc = 'FV' or TipoDoc = 'FI' or TipoDoc = 'FD')")
                                                : QStringLiteral(" and (TipoDoc = 'FA')")),
        {IDAnag});
    // Credit notes lower the turnover under either flag: 5000 invoiced and 400 credited give 4600.
    const Currency b = sum(select + QStringLiteral(" and TipoDoc  = 'NC'"), {IDAnag});
    return a - b;
}

Currency Contabili::CalcResiduoRappr(std::int32_t ID_Rappr, const QString& StringaConnessione)
{
    // Two invalid dates are the sign for "no range", so the undated and the dated balance share
    // the same three sums.
    return CalcResiduoRapprPerData(ID_Rappr, StringaConnessione, QDateTime(), QDateTime());
}

// Without dates (CalcResiduoRappr) the range is left out.
Currency Contabili::CalcResiduoRapprPerData(
    std::int32_t ID_Rappr, const QString& StringaConnessione, const QDateTime& dateDataDal, const QDateTime& dateDataAl)
{
    reopen(StringaConnessione);
    Params params{ID_Rappr};
    QString range;
    if (dateDataDal.isValid() || dateDataAl.isValid()) {
        // Both ends are included. The column carries its table's name, so the same text fits the
        // statement that joins TMovCont as well as the plain ones.
        range = QStringLiteral(" and TDocTestate.Data >= ? and TDocTestate.Data <= ?");
        // Parameters are matched by position: the ID comes first and then the two dates, so the
        // range has to stay at the end of each statement below.
        params.push_back(ymd(dateDataDal));
        params.push_back(ymd(dateDataAl));
    }
    const QString select = QStringLiteral("Select Sum(TotDaPagare) as ImportoTotale From TDocTestate Where ID_Rappr = ?");
    const Currency a = sum(select + QStringLiteral(" and Saldata = 0") + range, params);
    const Currency b = sum(select + QStringLiteral(" and Saldata = 3") + range, params);
    const Currency c = sum(QStringLiteral("Select Sum(TMovCont.Importo) as TotAcconti From TDocTestate Left Join TMovCont ON "
                                          "TMovCont.ID_Testata = TDocTestate.ID Where TDocTestate.ID_Rappr = ? "
                                          "and TDocTestate.Saldata = 0 and TMovCont.Acconto = 1")
            + range,
        params);
    return a - b - c;
}

Currency Contabili::GetResiduoAnag(const QString& param1)
{
    // For example "12||<connection string>||31/12/2024" asks for party 12 up to the end of 2024.
    // The connection string must not contain "||", or the date would be looked for in the wrong
    // piece. Pieces after the third are ignored.
    const QStringList fields = param1.split(QStringLiteral("||"));
    bool ok = false;
    // The pieces are read only when there are at least three. Otherwise ok stays false and the
    // call ends in the same type mismatch as a bad number or date.
    const std::int32_t id = fields.size() >= 3 ? fields[0].trimmed().toInt(&ok) : 0;
    const std::optional<QDate> date = fields.size() >= 3 ? italian::parseDate(fields[2].trimmed()) : std::nullopt;
    if (!ok || !date)
        throw ComError(ComError::TypeMismatch, kLibrary, QStringLiteral("Tipo non corrispondente."));
    const QString& connection = fields[1];
    // openIfClosed would keep a connection opened on another string, so the strings are compared
    // first. Repeated calls for the same database reuse the session.
    if (conn_ && conn_->isOpen() && conn_->connectionString() != connection)
        reopen(connection);
    else
        openIfClosed(connection);
    const QString when = date->toString(QStringLiteral("yyyy-MM-dd"));
    // Takes the customer side from the journal lines, as debit less credit, up to and including
    // the date. Lines without a journal entry drop out, because their DataDocumento is Null.
    const Currency a = sum(QStringLiteral("Select Sum(Dare - Avere) as Saldo From (TAnagrafiche t1 Left Join TMovContDett t2 "
                                          "ON t1.ID_ContoCli = t2.ID_Conto) Left Join TMovCont t3 ON t2.ID_MovCont = t3.ID "
                                          "Where t1.ID_ContoCli <> 0 and t1.ID = ? and t3.DataDocumento <= ?"),
        {id, when});
    // The supplier side is turned round, credit less debit, so that a positive figure is what is
    // owed to the party. In MySQL the bare t1.ID_ContoForn is true when it is not 0, the same test
    // as above.
    const Currency b = sum(QStringLiteral("Select Sum(Avere - Dare) as Saldo From (TAnagrafiche t1 Left Join TMovContDett t2 "
                                          "ON t1.ID_ContoForn = t2.ID_Conto) Left Join TMovCont t3 ON t2.ID_MovCont = t3.ID "
                                          "Where t1.ID_ContoForn and t1.ID = ? and t3.DataDocumento <= ?"),
        {id, when});
    // The date does not limit this sum. With 500 on the customer side, 200 on the supplier side
    // and 100 here, the result is 400.
    const Currency c = sum(
        QStringLiteral("Select Sum(TotDaPagare) as ImportoTotale From TDocTestate Where Anagr_ID = ? and Saldata = 6"), {id});
    return a - b + c;
}

// --- the journal -----------------------------------------------------------------------

void Contabili::AumentaConto(
    std::int32_t ID_Conto, Currency ImportoDare, Currency ImportoAvere, const QString& StringaConnessione)
{
    openIfClosed(StringaConnessione);
    // Account 0 is reported to the user and the call then returns normally, so the caller gets no
    // exception to tell it that nothing was updated.
    if (ID_Conto == 0) {
        ui_.message(QStringLiteral("Errore. Il codice conto è 0"), QStringLiteral("Errore"), BusinessUtilsUi::Critical);
        ui_.message(QStringLiteral("I conti non sono stati aggiornati."), QStringLiteral("Errore"), BusinessUtilsUi::Critical);
        return;
    }
    conn_->writeTransaction([&] { aumenta(ID_Conto, ImportoDare, ImportoAvere); });
}

// Adds one movement to an account and to the totals that depend on it: the party that owns the
// account and the levels above it. Negative amounts undo an earlier movement. It needs conn_ open
// and a transaction around it, since a failure between two updates would leave the levels out of
// step.
void Contabili::aumenta(std::int32_t conto, Currency dare, Currency avere)
{
    db::Connection& c = *conn_;
    const QString add = QStringLiteral("Update TConti Set TotDare = TotDare + ?, TotAvere = TotAvere + ?");
    c.execute(add + QStringLiteral(" Where ID = ?"), {dare, avere, conto});

    QString g;
    long long m = 0, k = 0;
    {
        auto rs = c.openRecordset(QStringLiteral("Select Gruppo, Mastro, Conto, SottoConto From TConti Where ID = ?"),
            db::CursorType::ForwardOnly, {conto});
        if (!rs->eof()) {
            g = rs->value(0).toString();
            m = rs->value(1).toInt();
            k = rs->value(2).toInt();
        }
    }
    // The account belongs to a customer or a supplier when its Mastro and Conto both equal one of
    // the two pairs in TPuntatori; a match on one number alone is not enough.
    bool party = false;
    {
        auto rs = c.openRecordset(QStringLiteral("Select MastroCli, ContoCli, MastroForn, ContoForn From TPuntatori"));
        if (!rs->eof())
            party = (rs->value(3).toInt() == k && rs->value(2).toInt() == m)
                || (rs->value(1).toInt() == k && rs->value(0).toInt() == m);
    }
    if (party) {
        // The party's totals are computed afresh from TConti, not increased, so this has to follow
        // the update of the account above. A party with both a customer and a supplier account
        // gets the sum of the two.
        auto rs = c.openRecordset(
            QStringLiteral("Select t1.ID as ID_Anagrafica, Sum(t2.TotDare) as TDare, Sum(t2.TotAvere) as TAvere "
                           "From TAnagrafiche t1 Left Join TConti t2 ON (t2.ID = t1.ID_ContoCli OR t2.ID = t1.ID_ContoForn) "
                           "Where t1.ID_ContoCli = ? OR t1.ID_ContoForn = ? Group By t1.ID"),
            db::CursorType::Static, {conto, conto});
        if (!rs->eof())
            c.execute(QStringLiteral("Update TAnagrafiche Set TotDare = ?, TotAvere = ? Where ID = ?"),
                {money(rs->value(1)), money(rs->value(2)), rs->value(0)});
    }
    // The same amounts go up the chart of accounts. For Mastro 5, Conto 3, SottoConto 12 the rows
    // raised are 5/3/0, then 5/0/0, then 1/0/0, all in the same Gruppo: the group's own total is
    // held in the row with Mastro 1.
    c.execute(add + QStringLiteral(" Where Gruppo = ? and Mastro = ? and Conto = ? and SottoConto = 0"), {dare, avere, g, m, k});
    c.execute(add + QStringLiteral(" Where Gruppo = ? and Mastro = ? and Conto = 0 and SottoConto = 0"), {dare, avere, g, m});
    c.execute(add + QStringLiteral(" Where Gruppo = ? and Mastro = 1 and Conto = 0 and SottoConto = 0"), {dare, avere, g});
}

// Builds the lines of the entry in memory, checks them, and only then writes header, lines and
// totals. It does not look for an earlier entry of the same document, so the caller must reverse
// that one first. rsPuntatori must stand on a row.
std::int32_t Contabili::RegFattInPrimaNota(std::int32_t IDFattura, const QString& StringaConnessione, db::Recordset& rsPuntatori)
{
    db::Connection& c = reopen(StringaConnessione);
    std::int32_t entry = 0;
    c.writeTransaction([&] {
        // Set again inside the body, so that a second run of it would not start from the ID of an
        // entry that was rolled back.
        entry = 0;
        auto head
            = c.openRecordset(QStringLiteral("Select * From TDocTestate Where ID = ?"), db::CursorType::Static, {IDFattura});
        if (head->eof())
            throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("Il documento %1 non esiste.").arg(IDFattura));
        const db::Recordset& h = *head;
        auto party = c.openRecordset(QStringLiteral("Select ID_ContoCli, ID_ContoForn From TAnagrafiche Where ID = ?"),
            db::CursorType::Static, {h[QStringLiteral("Anagr_ID")]});
        if (party->eof())
            throw db::DbError(db::DbError::NoCurrentRecord,
                QStringLiteral("L'anagrafica %1 non esiste.").arg(h[QStringLiteral("Anagr_ID")].toString()));
        // C is the party's customer account and F its supplier account. Sales and NC use C, NR
        // uses F. One that is 0 is caught by the check before writing.
        const std::int32_t C = std::int32_t(party->value(0).toInt());
        const std::int32_t F = std::int32_t(party->value(1).toInt());

        // Reads an account or a cause from the caller's row. An empty column stops the
        // registration, but only if this document needs it: ScontiVendite, for one, may stay empty
        // while no invoice has a discount.
        auto pointer = [&](const char* column) {
            const Value v = rsPuntatori.value(QString::fromLatin1(column));
            if (v.isNull() || v.isEmpty())
                throw db::DbError(
                    db::DbError::Generic, QStringLiteral("Il campo %1 di TPuntatori è vuoto.").arg(QLatin1String(column)));
            return std::int32_t(v.toInt());
        };
        auto amount = [&](const char* column) { return money(h[QString::fromLatin1(column)]); };

        const QString kind = h[QStringLiteral("TipoDoc")].toString();
        const QString serie = h[QStringLiteral("SiglaNum")].toString();
        // The series "_" stands for none: number 12 is then written "12", while series "A" gives
        // "A/12".
        const QString number = serie == QLatin1String("_") ? h[QStringLiteral("Num")].toString()
                                                           : serie + u'/' + h[QStringLiteral("Num")].toString();
        const QDateTime docDate = h[QStringLiteral("Data")].toDateTime();
        const QString shortDate = italian::formatDate(docDate.date());

        const Currency N = amount("ImportoNetto"), S = amount("ImportoScontoEffettivo"), T = amount("SpeseTrasp"),
                       B = amount("SpeseImballo"), V = amount("SpeseVarie"), I = amount("TotIva"), P = amount("TotDaPagare"),
                       GI = amount("TotImpOmaggi"), GV = amount("TotIvaOmaggi");
        // Goods before the discount and without the charges, which get lines of their own; this is
        // what makes the entry balance. With N 100, S 10, T 5, I 22 and no other charges, M is
        // 105: the debits are 122 + 10 and the credits 105 + 22 + 5, 132 on each side.
        const Currency M = N + S - T - B - V;

        QString sigla, descrizione;
        // Sales and FA keep 1. The number is stored in the entry, and cancMov reads it to decide
        // whether the document becomes unsettled again.
        int tipoReg = 1;
        std::int32_t causale = 0;
        std::vector<Riga> lines;
        const bool sales = std::find(std::begin(kSalesKinds), std::end(kSalesKinds), kind) != std::end(kSalesKinds);
        if (sales) {
            const bool self = kind == QLatin1String("AF");
            sigla = self ? QStringLiteral("A") : QStringLiteral("C");
            causale = pointer(self ? "CausEmissAutoFattura" : "CausaleFattEmesse");
            descrizione = QStringLiteral("NS. %1 N. %2 del %3").arg(kind, number, shortDate);
            bool split = false;
            {
                // One row whose VAT code has SplitPayment is enough to treat the whole document's
                // VAT that way. A row without a matching code gives Null, which counts as no.
                auto rs = c.openRecordset(QStringLiteral("Select t2.SplitPayment From TDocRighe t1 Left Join TIva t2 "
                                                         "ON t1.CodIva = t2.CodIva Where t1.ID_DocTestata = ?"),
                    db::CursorType::ForwardOnly, {IDFattura});
                for (; !rs->eof(); rs->moveNext()) split = split || flag(rs->value(0));
            }
            // In each line the first amount is the debit and the second the credit, and {} is
            // zero. The customer is debited in full here; the lines further down credit back what
            // the customer does not pay.
            lines.push_back({C, N + I, {}});
            if (S > Currency())
                lines.push_back({pointer("ScontiVendite"), S, {}});
            lines.push_back({pointer("MerciVendite"), {}, M});
            lines.push_back({pointer("IvaVendite"), {}, I});
            if (T > Currency())
                lines.push_back({pointer("RimbSpeseTrasp"), {}, T});
            if (B > Currency())
                lines.push_back({pointer("RimbSpeseImb"), {}, B});
            if (V > Currency())
                lines.push_back({pointer("RimbSpeseDiv"), {}, V});
            if (GI > Currency()) {
                const bool rivalsa = flag(h[QStringLiteral("RivalsaIvaOmaggio")]);
                // With GI 50 and GV 11, the customer is credited 50 when rivalsa is set and so
                // still owes the 11; otherwise the credit is 61. The cost account takes the same G
                // on the other side.
                const Currency G = rivalsa ? GI : GI + GV;
                lines.push_back({C, {}, G});
                lines.push_back({pointer("ContoCostiOmaggi"), G, {}});
                if (!rivalsa) {
                    // The customer does not pay this VAT, so it moves from the sales VAT account
                    // to the account in ContoErarioIvaOmaggi. The two lines cancel out, and the
                    // entry stays balanced.
                    lines.push_back({pointer("IvaVendite"), GV, {}});
                    lines.push_back({pointer("ContoErarioIvaOmaggi"), {}, GV});
                }
            }
            const Value ritenuta = h[QStringLiteral("CodRitAcconto")];
            if (!ritenuta.isNull() && ritenuta.toString() != QLatin1String("0")) {
                // The percentage applies to the net amount: 1000 at 20 gives 200. It is worked out
                // once, so the debit and the customer's credit cannot differ.
                const Currency R = util_.ArrotondaEuro(scaled(N, h[QStringLiteral("PercRitAcconto")].toDouble(), 100));
                lines.push_back({pointer("ContoErarioRitenuteSubite"), R, {}});
                lines.push_back({C, {}, R});
            }
            if (flag(h[QStringLiteral("ApplicaEnasarco")])) {
                // Dividing by 200 takes half of the rate: 1000 at 17 gives 85, not 170. The debit
                // goes to the same account as the withholding above.
                const Currency E = util_.ArrotondaEuro(scaled(N, h[QStringLiteral("AliqEnasarco")].toDouble(), 200));
                lines.push_back({pointer("ContoErarioRitenuteSubite"), E, {}});
                lines.push_back({C, {}, E});
            }
            if (split) {
                // Takes the VAT back out of the entry: with N 100 and I 22 the customer, debited
                // 122 above, is credited 22 and owes 100, and the sales VAT account ends at zero.
                lines.push_back({pointer("IvaVendite"), I, {}});
                lines.push_back({C, {}, I});
            }
        } else if (kind == QLatin1String("NC")) {
            sigla = QStringLiteral("N");
            // cancMov leaves the document's Saldata alone for entries with this number.
            tipoReg = 3;
            causale = pointer("CausaleNCemessa");
            descrizione = QStringLiteral("NS. Nota Credito N. %1 del %2").arg(number, shortDate);
            // The goods line and the account's total both take the net amount, so that the
            // entry balances and the totals agree with its lines.
            lines.push_back({C, {}, P});
            lines.push_back({pointer("MerciVendite"), N, {}});
            lines.push_back({pointer("IvaVendite"), I, {}});
        } else if (kind == QLatin1String("FA")) {
            sigla = QStringLiteral("F");
            causale = pointer("CausaleFattAcquisto");
            descrizione = QStringLiteral("VS. Fattura N.%1 del %2").arg(number, shortDate);
            // The lines are taken as stored and nothing is added to them, so for a balanced entry
            // these rows must include the supplier's account too. P goes only into the header's
            // Importo.
            auto rs = c.openRecordset(
                QStringLiteral("Select * From TContiFattura Where ID_Fattura = ?"), db::CursorType::Static, {IDFattura});
            for (; !rs->eof(); rs->moveNext())
                lines.push_back({std::int32_t(rs->value(QStringLiteral("ID_Conto")).toInt()),
                    money(rs->value(QStringLiteral("Dare"))), money(rs->value(QStringLiteral("Avere")))});
        } else if (kind == QLatin1String("NR")) {
            sigla = QStringLiteral("R");
            tipoReg = 4;
            causale = pointer("CausaleNCricevuta");
            descrizione = QStringLiteral("VS. Nota Credito N.%1 del %2").arg(number, shortDate);
            // The supplier is debited and purchases and their VAT are credited, so the entry
            // balances when P equals N + I, as with 122, 100 and 22.
            lines.push_back({F, P, {}});
            lines.push_back({pointer("MerciAcquisti"), {}, N});
            lines.push_back({pointer("IvaAcquisti"), {}, I});
        } else {
            // A kind without an entry still has its link set to 0. The return is a normal end of
            // the transaction, so this update is kept and the caller receives 0.
            c.execute(QStringLiteral("Update TDocTestate Set ID_MovCont = 0 Where ID = ?"), {IDFattura});
            return;
        }

        // An entry with a line on account 0 would leave its totals out of step: refused
        // before anything is written.
        for (const Riga& r : lines) {
            // The 0 can come from the party's record, from TPuntatori or from a row of
            // TContiFattura. Unlike AumentaConto, this throws after the messages, which rolls the
            // transaction back and fails the call.
            if (r.conto == 0) {
                ui_.message(QStringLiteral("Errore. Il codice conto è 0"), QStringLiteral("Errore"), BusinessUtilsUi::Critical);
                ui_.message(
                    QStringLiteral("I conti non sono stati aggiornati."), QStringLiteral("Errore"), BusinessUtilsUi::Critical);
                throw ComError(ComError::InvalidCall, kLibrary,
                    QStringLiteral("Il documento %1 ha un conto 0: nulla è stato registrato.").arg(IDFattura));
            }
        }

        // The header goes first because the lines need its new ID. DataMovimento takes the
        // registration date and DataDocumento the document's own date, the one that GetResiduoAnag
        // filters on.
        entry = std::int32_t(c.insertGetId(
            QStringLiteral("Insert Into TMovCont (DataMovimento, IDCausale, Sigla, Descrizione, DataDocumento, NDoc, "
                           "ID_Testata, Importo, TipoReg) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {ymd(h[QStringLiteral("DataReg")].toDateTime()), causale, sigla, descrizione, ymd(docDate), number, IDFattura, P,
                tipoReg}));
        for (const Riga& r : lines) {
            c.execute(QStringLiteral("Insert Into TMovContDett (ID_MovCont, ID_Conto, Dare, Avere) Values (?, ?, ?, ?)"),
                {entry, r.conto, r.dare, r.avere});
            // The totals are raised together with each stored line, so that cancMov can later take
            // back the same amounts by reading the lines.
            aumenta(r.conto, r.dare, r.avere);
        }
        // The link back to the entry, which cancellaDocumento follows when the document is
        // deleted.
        c.execute(QStringLiteral("Update TDocTestate Set ID_MovCont = ? Where ID = ?"), {entry, IDFattura});
    });
    return entry;
}

void Contabili::CancMovCont(std::int32_t ID_MovCont, const QString& StringaConnessione)
{
    // A different string closes the connection in hand, so that openIfClosed below really opens
    // the new one and does not keep the old.
    if (StringaConnessione != connectionString_) {
        connectionString_ = StringaConnessione;
        if (conn_ && conn_->isOpen())
            conn_->close();
    }
    db::Connection& c = openIfClosed(StringaConnessione);
    // Only what the reversal's own statements leave is shown.
    c.takeWarnings();
    c.writeTransaction([&] { cancMov(ID_MovCont); });
    QString avvisi;
    // Read after the transaction has ended, so the user sees the warnings of a reversal that went
    // through. Without warnings no box appears.
    for (const db::ServerWarning& w : c.takeWarnings())
        avvisi += QStringLiteral("CancMovCont_%1 %2 \n").arg(w.number).arg(w.description);
    if (!avvisi.isEmpty())
        ui_.message(avvisi, QString(), BusinessUtilsUi::NoIcon);
}

// Undoes one journal entry: reopens what it had settled, takes its amounts off the totals and
// deletes it. An ID with no entry has no lines either, so nothing changes; cancellaDocumento
// relies on this when it passes 0. Needs a transaction around it.
void Contabili::cancMov(std::int32_t idMovCont)
{
    db::Connection& c = *conn_;
    {
        auto rs = c.openRecordset(QStringLiteral("Select ID_Testata, ID_Scadenza, TipoReg, Acconto From TMovCont Where ID = ?"),
            db::CursorType::Static, {idMovCont});
        if (!rs->eof()) {
            const Value testata = rs->value(0), scadenza = rs->value(1);
            const long long tipoReg = rs->value(2).isNull() ? 0 : rs->value(2).toInt();
            const long long acconto = rs->value(3).isNull() ? 0 : rs->value(3).toInt();
            if (!scadenza.isNull() && scadenza.toInt() != 0)
                c.execute(QStringLiteral("Update TScadenziario Set Saldata = 0 Where ID = ?"), {scadenza});
            // The document becomes unsettled only if this entry was an advance or has type 2, and
            // not if it has type 3. Type 1 without Acconto leaves it alone; type 1 with Acconto =
            // 1 or type 2 resets it; type 3 with Acconto = 1 does not.
            if (!testata.isNull() && testata.toInt() != 0 && tipoReg != 3 && (acconto == 1 || tipoReg == 2))
                c.execute(QStringLiteral("Update TDocTestate Set Saldata = 0 Where ID = ?"), {testata});
        }
    }
    std::vector<Riga> lines;
    {
        // The lines are copied first, so that the recordset is gone before aumenta runs its own
        // statements on the same connection. Lines on account 0 are left out of the totals.
        auto rs = c.openRecordset(QStringLiteral("Select ID_Conto, Dare, Avere From TMovContDett Where ID_MovCont = ?"),
            db::CursorType::Static, {idMovCont});
        for (; !rs->eof(); rs->moveNext())
            if (rs->value(0).toInt() != 0)
                lines.push_back({std::int32_t(rs->value(0).toInt()), money(rs->value(1)), money(rs->value(2))});
    }
    // The signs change but the sides do not: a debit of 122 is undone by adding -122 to TotDare,
    // so the totals return to what they were before the entry.
    for (const Riga& r : lines) aumenta(r.conto, -r.dare, -r.avere);
    c.execute(QStringLiteral("Delete From TMovContDett Where ID_MovCont = ?"), {idMovCont});
    c.execute(QStringLiteral("Delete From TMovCont Where ID = ?"), {idMovCont});
}

// --- documents and goods ---------------------------------------------------------------

void Contabili::CancellaFattura(std::int32_t IDFattura, const QString& StringaConnessione)
{
    db::Connection& c = reopen(StringaConnessione);
    // The reversals inside store the string as CancMovCont does.
    connectionString_ = StringaConnessione;
    // One transaction covers the document, its entries, the stock and a linked FA, so a failure in
    // any of them brings all of them back.
    c.writeTransaction([&] { cancellaDocumento(IDFattura); });
}

// Takes back what the document did before removing its rows, because the entries, quantities and
// lots to restore are read from those rows. Needs conn_ open and a transaction around it.
void Contabili::cancellaDocumento(std::int32_t idFattura)
{
    db::Connection& c = *conn_;
    QString kind;
    Value movCont;
    bool scarico = false;
    {
        auto rs = c.openRecordset(QStringLiteral("Select * From TDocTestate Where ID = ?"), db::CursorType::Static, {idFattura});
        if (rs->eof())
            throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("Il documento %1 non esiste.").arg(idFattura));
        kind = rs->value(QStringLiteral("TipoDoc")).toString();
        movCont = rs->value(QStringLiteral("ID_MovCont"));
        scarico = flag(rs->value(QStringLiteral("ScaricoMag")));
    }
    // An AF has a companion FA, found by its reference: document 57 is looked for as "AF 57". The
    // companion is deleted first by the same method, and since it is not an AF itself the
    // recursion stops there.
    if (kind == QLatin1String("AF")) {
        const Value fa = c.scalar(QStringLiteral("Select ID From TDocTestate Where TipoDoc = 'FA' and RifOrdine = ?"),
            {QStringLiteral("AF ") + QString::number(idFattura)});
        if (!fa.isNull() && fa.toInt() > 0)
            cancellaDocumento(std::int32_t(fa.toInt()));
    }
    // A document without an entry has 0 or Null here, and cancMov then finds nothing to undo.
    cancMov(std::int32_t(movCont.isNull() ? 0 : movCont.toInt()));
    std::vector<std::int32_t> others;
    {
        // Other entries on the same document, such as advances. The main one is already deleted by
        // now, so it is not taken off the totals twice. The IDs are collected first because
        // cancMov deletes from the table being read.
        auto rs = c.openRecordset(
            QStringLiteral("Select ID From TMovCont Where ID_Testata = ?"), db::CursorType::Static, {idFattura});
        for (; !rs->eof(); rs->moveNext()) others.push_back(std::int32_t(rs->value(0).toInt()));
    }
    for (std::int32_t id : others) cancMov(id);

    if (scarico) {
        auto rs = c.openRecordset(QStringLiteral("Select TDocRighe.*, TDocTestate.Anagr_ID From TDocTestate Left Join TDocRighe "
                                                 "ON TDocTestate.ID = TDocRighe.ID_DocTestata Where TDocTestate.ID = ?"),
            db::CursorType::Static, {idFattura});
        const bool credit = kind == QLatin1String("NC");
        for (; !rs->eof(); rs->moveNext()) {
            const QString code = rs->value(QStringLiteral("CodArt")).toString();
            // Skips rows without an article code. A document with no rows also ends here, since
            // the left join still returns one record for it, with Null in the row's columns.
            if (code.isEmpty())
                continue;
            c.execute(QStringLiteral("Delete From TRubPrezzi Where CodArt = ? and ID_Anag = ?"),
                {code, rs->value(QStringLiteral("Anagr_ID"))});
            const Currency q = money(rs->value(QStringLiteral("Qta")));
            // Deleting an invoice for 3 pieces puts them back: Giac goes from 7 to 10 and
            // TotQtaScaricata falls by 3. A credit note had brought goods in, so there Giac and
            // TotQtaCaricata both fall.
            c.execute(credit ? QStringLiteral("Update TArticoli Set Giac = Giac - ?, TotQtaCaricata = TotQtaCaricata - ?, "
                                              "DataAggRecord = ? Where CodArt = ?")
                             : QStringLiteral("Update TArticoli Set Giac = Giac + ?, TotQtaScaricata = TotQtaScaricata - ?, "
                                              "DataAggRecord = ? Where CodArt = ?"),
                {q, q, now(), code});
        }
    }
    const Params id{idFattura};
    c.execute(QStringLiteral("Delete From TDocRighe Where ID_DocTestata = ?"), id);
    c.execute(QStringLiteral("Delete From TDocTestate Where ID = ?"), id);
    // Delivery documents billed by this invoice become unbilled again and can go into a new one.
    c.execute(QStringLiteral("Update TDocTestate Set Fatturata = 0, ID_FattDDT = 0 Where ID_FattDDT = ?"), id);
    c.execute(QStringLiteral("Delete From TScadenziario Where ID_Doc = ?"), id);
    // t2 picks this document's own rows and t1 the rows with the same lot or serial number in any
    // document. What this one took out is marked as in the store again, the flag that
    // VerificaDispoMatricola reads.
    c.execute(QStringLiteral("Update TMovimLoMa t1 Inner Join TMovimLoMa t2 ON t1.CodLottoMatricola = t2.CodLottoMatricola "
                             "Set t1.UscitaDaMag = 0 Where t2.ID_DocTestata = ? and t2.EU = 'U'"),
        id);
    // The opposite case: serial numbers that this document had brought in are marked as gone.
    c.execute(QStringLiteral("Update TMovimLoMa t1 Inner Join TMovimLoMa t2 ON t1.CodLottoMatricola = t2.CodLottoMatricola "
                             "Set t1.UscitaDaMag = 1 Where t2.ID_DocTestata = ? and t2.EU = 'E'"),
        id);
    // Has to follow the two updates above, which find the lots through these rows.
    c.execute(QStringLiteral("Delete From TMovimLoMa Where ID_DocTestata = ?"), id);
    c.execute(QStringLiteral("Delete From TMovimLotti Where ID_DocTestata = ?"), id);
    c.execute(QStringLiteral("Delete From TStatis Where ID_Doc = ?"), id);
    c.execute(QStringLiteral("Update TDocumentiCarico Set ID_DocTestataFattura = 0 Where ID_DocTestataFattura = ?"), id);
}

void Contabili::ScaricaArticolo(std::int32_t ID_Articolo, const QString& CodArt, float Quantita, const QString& UnitaMisura,
    Currency PrezzoNettoUnitario, const QString& TipoDoc, const QString& NumDoc, const Value& ID_Documento,
    const QDateTime& DataDocumento, std::int32_t ID_Anagrafica, const QString& StringaConnessione)
{
    db::Connection& c = openIfClosed(StringaConnessione);
    auto rs = c.openRecordset(
        QStringLiteral("Select UM2,CoeffTrasf From TArticoli Where CodArt = ? and CX = 0"), db::CursorType::Static, {CodArt});
    // Checked before the transaction starts, so an unknown article fails the call with nothing
    // written.
    if (rs->eof())
        throw db::DbError(db::DbError::NoCurrentRecord, QStringLiteral("L'articolo %1 non esiste.").arg(CodArt));
    // A quantity in the article's second unit is converted with CoeffTrasf: 2 with a coefficient
    // of 12 takes 24 off the stock. In any other unit the quantity is used as given.
    const bool second = !rs->value(0).isNull() && rs->value(0).toString() == UnitaMisura;
    const Currency q = Currency::fromDouble(second ? rs->value(1).toDouble() * double(Quantita) : double(Quantita));
    const QString date = ymd(DataDocumento);
    c.writeTransaction([&] {
        // The quantity in stock is not compared first, so Giac can fall below zero.
        c.execute(QStringLiteral("Update TArticoli Set Giac = Giac - ?,TotQtaScaricata = TotQtaScaricata + ?,"
                                 "DataUltScarico = ?, DataAggRecord = ? Where CodArt = ?"),
            {q, q, date, now(), CodArt});
        // The same converted quantity as in the stock update, but the price as the caller gave it,
        // with no conversion by CoeffTrasf. 'U' marks goods going out.
        c.execute(QStringLiteral("Insert Into TStatis (IDArt,CodArt,Qta,Prz,EU,Causale,ID_Doc,Doc,Data,ID_Anag) "
                                 "values (?,?,?,?,'U',?,?,?,?,?)"),
            {ID_Articolo, CodArt, q, PrezzoNettoUnitario, TipoDoc, ID_Documento.toString(), NumDoc, date, ID_Anagrafica});
    });
}

std::int32_t Contabili::VerificaDispoLoMa(const QString& CodLoMa, db::Connection& ConnX)
{
    // ConnX supplies only its connection string. The sums run on conn_, outside any transaction
    // open on ConnX.
    openIfClosed(ConnX.connectionString());
    auto total = [&](const char* eu) {
        const Value v = conn_->scalar(QStringLiteral("Select Sum(Qta) From TMovimLoMa Where CodLottoMatricola = ? and EU = ?"),
            {CodLoMa, QString::fromLatin1(eu)});
        return v.isNull() ? 0LL : static_cast<long long>(std::llround(v.toDouble()));
    };
    // Quantity in less quantity out. Each sum is rounded to a whole number before the subtraction:
    // 10.4 in and 2.6 out give 10 - 3 = 7. A lot without movements gives 0.
    return std::int32_t(total("E") - total("U"));
}

std::int32_t Contabili::VerificaDispoMatricola(const QString& CodMatricola, const QString& StringaConnessione)
{
    auto rs = openIfClosed(StringaConnessione)
                  .openRecordset(QStringLiteral("Select t1.UscitaDaMag From TMovimLoMa t1 Where t1.CodLottoMatricola = ? "
                                                "and t1.EU = 'E' and ID_DocCarico <> 0"),
                      db::CursorType::ForwardOnly, {CodMatricola});
    // Available means that a load row exists and its UscitaDaMag is 0. No row, a Null flag or
    // another value gives 0. Only the first row returned is looked at.
    return !rs->eof() && !rs->value(0).isNull() && rs->value(0).toInt() == 0 ? -1 : 0;
}

QString Contabili::CodiceVistaMatricoleScaricate()
{
    // Returns the statement's text and does not run it. Having on column aliases without Group By
    // is accepted by MySQL but is not standard SQL. A serial number with 1 in and 1 out is listed,
    // one with 5 in and 3 out is not, and one never taken out has a Null TotaleU and is left out
    // as well.
    return QStringLiteral("Create View MatricoleScaricate as ")
        + QStringLiteral("Select Distinct(t3.CodLottoMatricola) as Matricola,")
        + QStringLiteral("(Select Sum(t1.Qta) From TMovimLoMa t1 Where t1.CodLottoMatricola = t3.CodLottoMatricola and "
                         "t1.EU = 'E') as TotaleE,")
        + QStringLiteral("(Select Sum(t2.Qta) From TMovimLoMa t2 Where t2.CodLottoMatricola = t3.CodLottoMatricola and "
                         "t2.EU = 'U') as TotaleU")
        + QStringLiteral(" From TMovimLoMa t3  Having TotaleU >= TotaleE  Order By t3.CodLottoMatricola");
}

void Contabili::CaricaArticolo(std::int32_t, const QString&, float, const QString&, Currency, const QString&, const QString&,
    const Value&, const QDateTime&, std::int32_t, const QString&)
{
    // The method keeps its place because callers bind to the interface by position. It shows the
    // message and returns normally, with no change to the database.
    ui_.message(
        QStringLiteral("Funzione abolita! Nulla di caricato!"), QStringLiteral("Errore grave"), BusinessUtilsUi::Critical);
}

} // namespace fx::contabili
