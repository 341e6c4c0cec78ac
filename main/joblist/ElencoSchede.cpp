/*
 * Turns the filters of the job list into one SQL statement and reads the settings that shape the
 * list. The path of a search runs from leggiColonneElenco, which gives the select list, to
 * QueryElencoSchede::componi, which joins the numbered pieces of the condition, and on to
 * QueryElenco::sql, which adds the order. Pieces carry their values beside the text, in the order
 * of the question marks. Name and serial searches are rewritten by engine to use an index, with
 * the plain test kept. The remaining functions handle age colours, the saved filter, date cycles,
 * the window's position and the print title.
 */
#include "main/joblist/ElencoSchede.h"

#include "platform/db/Connection.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/types/ComError.h"
#include "platform/types/ItalianFormat.h"
#include "platform/types/SqlText.h"
#include "platform/types/TypedText.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace fx::joblist {

namespace {

const QString Modulo = QStringLiteral("frmSchede");

// A typed text as stored texts hold it (an apostrophe as a backquote).
QString filtrato(const QString& testo)
{
    return sqltext::quoteFilter(testo);
}

// A text that cannot be read as a date is a type mismatch, so a range is not built from half a
// date.
QDate data(const QString& testo)
{
    const std::optional<QDate> d = italian::parseDate(testo);
    if (!d)
        throwTypeMismatch(Modulo);
    return *d;
}

// The time is kept to the second, as in #2024-03-05 14:30:00#, for limits counted back from the
// current moment.
QString letteraleDataOra(const QDateTime& d)
{
    return u'#' + d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'#';
}

// Both ends belong to the range. The dates are written into the text as literals, so the piece has
// no values and can stand anywhere among the others.
db::Statement intervallo(const QString& colonna, const QString& dal, const QString& al)
{
    return {QStringLiteral(" and %1 >= %2  and %1 <= %3 ")
                .arg(colonna, sqltext::dateLiteral(data(dal)), sqltext::dateLiteral(data(al))),
        {}};
}

// An empty or unreadable tag gives 0, the same as a box in which nothing was chosen.
long long tagIntero(const QString& tag)
{
    return tryWholeNumber(tag, NumeroElenco).value_or(0);
}

bool carattereJolly(uint c)
{
    return c == U'%' || c == U'_';
}

QByteArray utf8(char32_t c)
{
    return QString::fromUcs4(&c, 1).toUtf8();
}

// Builds the text from the first n code points. Counting code points and not QChars keeps a
// character outside the basic plane whole.
QString testoDiCodici(const QList<uint>& cp, qsizetype n)
{
    QString t;
    for (qsizetype i = 0; i < n; ++i) t += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp[i]), 1);
    return t;
}

// The sizes are in bytes, since both texts are UTF-8.
int confrontoNoCase(const QByteArray& a, const QByteArray& b)
{
    return db::compareTextNoCase(a.constData(), int(a.size()), b.constData(), int(b.size()));
}

// The least text above every text that starts with the prefix, letter case and accents folded
// as SQLite's NOCASE folds them (that order is the serial indexes'); none when there is none.
// The collation sorts by base letter first: a character beats the prefix's last one when its base
// letter is higher, which "c" against "last, highest code point" tells.
std::optional<QString> oltreIlPrefisso(const QString& prefisso)
{
    QList<uint> cp = prefisso.toUcs4();
    while (!cp.isEmpty()) {
        // The last character is replaced by the first one that sorts above it: with letters in
        // alphabetical order "AB" gives "AC". When nothing sorts above it, it is dropped and the
        // character before it is tried, until the prefix is used up.
        const char32_t ultimo = cp.takeLast();
        const QByteArray limite = utf8(ultimo) + utf8(0x10FFFF);
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            // Surrogates are not characters and have no UTF-8 form.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (confrontoNoCase(utf8(c), limite) > 0) {
                cp.append(c);
                return testoDiCodici(cp, cp.size());
            }
        }
    }
    return std::nullopt;
}

// The cards whose first or second serial starts with the text or whose third is the text, as
// the plain condition finds them, through the three serial indexes. Each branch keeps the plain
// test; the bounds only pick the index range (SQLite: the NOCASE order over the text before
// any wildcard; PostgreSQL: the lower-case prefix indexes, whose range the server derives).
// The card's key, not its number, joins the branches: the list's own order stays a sort.
db::Statement pezzoSeriale(const QString& s, std::optional<db::Engine> motore)
{
    // A wildcard typed by the user stays active, here and in the bounds computed below.
    const QString inizio = s + u'%';
    const db::Statement semplice{QStringLiteral(" and (TApparecchi.SerialNumber LIKE ? or TApparecchi.SerialNumber2 LIKE ? "
                                                "or TApparecchi.SerialNumber3 = ?) "),
        {inizio, inizio, s}};
    // With no engine given, or on MariaDB, the plain condition is used as it is.
    if (!motore || *motore == db::Engine::MariaDB)
        return semplice;
    // Two values for each of the first two branches, the lower-case test and the plain one, then
    // the exact text of the third serial: five in all.
    if (*motore == db::Engine::PostgreSQL)
        return {QStringLiteral(" and TApparecchi.ID In (Select S.ID From TApparecchi S Where LCase(S.SerialNumber) Like LCase(?) "
                               "and S.SerialNumber Like ? Union Select S.ID From TApparecchi S Where LCase(S.SerialNumber2) "
                               "Like LCase(?) and S.SerialNumber2 Like ? Union Select S.ID From TApparecchi S Where "
                               "S.SerialNumber3 = ?) "),
            {inizio, inizio, inizio, inizio, s}};
    const QList<uint> cp = s.toUcs4();
    // The range can only cover the text before the first wildcard. For "35_4" the bounds take the
    // serials that start with 35, and the Like with "35_4%" picks among them.
    const auto jolly = std::find_if(cp.begin(), cp.end(), carattereJolly);
    const QString prefisso = testoDiCodici(cp, jolly - cp.begin());
    // A text that begins with a wildcard has no range to search.
    if (prefisso.isEmpty())
        return semplice;
    const std::optional<QString> oltre = oltreIlPrefisso(prefisso);
    // Writes one branch and appends its values in the order of its question marks: lower bound,
    // upper bound if there is one, then the pattern. Changing the text means changing the order of
    // the values with it.
    const auto ramo = [&](const QString& colonna, Params& v) {
        v.emplace_back(prefisso);
        QString t = QStringLiteral("Select S.ID From TApparecchi S Where S.%1 >= ?").arg(colonna);
        if (oltre) {
            t += QStringLiteral(" and S.%1 < ?").arg(colonna);
            v.emplace_back(*oltre);
        }
        v.emplace_back(inizio);
        return t + QStringLiteral(" and S.%1 Like ?").arg(colonna);
    };
    Params v;
    QString t = QStringLiteral(" and TApparecchi.ID In (") + ramo(QStringLiteral("SerialNumber"), v) + QStringLiteral(" Union ");
    // A statement of its own on purpose: the operands of + have no fixed order of evaluation, and
    // two calls in one expression could append their values in the wrong order.
    t += ramo(QStringLiteral("SerialNumber2"), v)
        + QStringLiteral(" Union Select S.ID From TApparecchi S Where S.SerialNumber3 = ?) ");
    // Last, as its question mark is. The list holds seven values, or five when there is no upper
    // bound.
    v.emplace_back(s);
    return {t, v};
}

// A text as one phrase of the full-text query.
QString fraseTrigrammi(const QString& testo)
{
    // A quote inside the text is doubled so that it does not end the phrase: ab"c becomes "ab""c".
    return u'"' + QString(testo).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The cards of the customers whose name holds the text, as the plain condition finds them; the
// trigram index picks the names (SQLite: the full-text table, every text it could miss left to
// the scan; PostgreSQL: pg_trgm over the lower-case name, the engine's own ILIKE fold). On
// SQLite, when every card has its number, the list walks the numbers of the customers' cards,
// read from the index over (customer, number), from the highest: the first screen reads its own
// cards only and nothing is sorted. A number another card shares brings that card in too, and
// the name's own test, which stays, leaves it out.
db::Statement pezzoNomeParziale(const QString& t, const ContestoElenco& c)
{
    const QString dentro = u'%' + t + u'%';
    const db::Statement semplice{QStringLiteral(" and TClienti.NomeCognome Like ?"), {dentro}};
    // A trigram needs three characters; they are counted as code points, not as UTF-16 units.
    // Shorter texts fall to the plain condition.
    if (c.motore == db::Engine::PostgreSQL && t.toUcs4().size() >= 3)
        return {QStringLiteral(
                    " and TApparecchi.ID_Cliente In (Select C.ID From TClienti C Where LCase(C.NomeCognome) Like LCase(?)) "
                    "and TClienti.NomeCognome Like ?"),
            {dentro, dentro}};
    if (c.motore == db::Engine::SQLite && c.trigrammiNomi && ricercaPerTrigrammi(t)) {
        // The prepared terms serve only the text they were made for. Otherwise the whole text is
        // searched as one phrase, which finds the same cards.
        const bool interrogato = c.nomeInterrogato == t && !c.interrogazioneNomi.isEmpty();
        const QString clienti = QStringLiteral("Select rowid From %1 Where %1 Match ?").arg(schema::TabellaTrigrammiClienti);
        // The Match value comes first and the Like pattern second, in both statements below.
        const Params valori{interrogato ? c.interrogazioneNomi : fraseTrigrammi(t), dentro};
        // Null is In no list, so a card without a number would vanish here; unless the numbers are
        // known to be complete, the join goes through the ID.
        if (interrogato && c.numeriCompleti)
            return {QStringLiteral(" and TApparecchi.NumeroScheda In (Select A.NumeroScheda From TApparecchi A Where "
                                   "A.ID_Cliente In (%1)) and TClienti.NomeCognome Like ?")
                        .arg(clienti),
                valori};
        return {QStringLiteral(" and TApparecchi.ID In (Select A.ID From TApparecchi A Where A.ID_Cliente In (%1)) "
                               "and TClienti.NomeCognome Like ?")
                    .arg(clienti),
            valori};
    }
    return semplice;
}

} // namespace

// Tells whether the full-text table can stand in for the Like. "ros" qualifies; "ro" is too short
// for a trigram, and "r%s" holds a wildcard that a phrase would take as a plain character.
bool ricercaPerTrigrammi(const QString& testo)
{
    // ASCII, Latin-1 and Latin Extended-A: the full-text table folds their case as the search
    // does (every character that folds to one of them included); a name in other scripts may not.
    const QList<uint> cp = testo.toUcs4();
    return cp.size() >= 3 && std::all_of(cp.begin(), cp.end(), [](uint c) {
        return !carattereJolly(c) && c >= 0x20 && c <= 0x17F && c != 0x7F && !(c >= 0x80 && c < 0xA0);
    });
}

// Builds a query from the rarer trigrams of the text. If "rossi" finds 4000 names for "ros", 5000
// or more for "oss" and 300 for "ssi", the result is "ssi" AND "ros". Such a query can also match
// names that hold the trigrams apart from one another, so the caller has to keep the Like on the
// whole text. The text should first pass ricercaPerTrigrammi.
QString interrogazioneTrigrammi(db::Connection& conn, const QString& testo)
{
    // The inner select stops at this many rows, so counting a very common trigram stays cheap; a
    // count equal to the limit means "this many or more".
    constexpr int Comuni = 5000;
    const QString conta = QStringLiteral("Select Count(*) From (Select Top %1 rowid From %2 Where %2 Match ?)")
                              .arg(Comuni)
                              .arg(schema::TabellaTrigrammiClienti);
    const QList<uint> cp = testo.toUcs4();
    std::vector<std::pair<long long, QString>> rari;
    QStringList visti;
    for (qsizetype i = 0; i + 3 <= cp.size(); ++i) {
        const QString frase = fraseTrigrammi(testoDiCodici(cp.mid(i, 3), 3));
        // A trigram that comes back, as "ana" does in "anana", is counted and asked for once.
        if (visti.contains(frase))
            continue;
        visti << frase;
        const long long nomi = conn.scalar(conta, {frase}).toInt();
        if (nomi < Comuni)
            rari.emplace_back(nomi, frase);
    }
    // All the trigrams are common, or the text is shorter than three characters: the phrase is
    // left to do the work.
    if (rari.empty())
        return fraseTrigrammi(testo);
    // The pairs sort by count first, so the rarest trigram leads the query.
    std::sort(rari.begin(), rari.end());
    QStringList termini;
    for (const auto& r : rari) termini << r.second;
    return termini.join(QStringLiteral(" AND "));
}

// Without the restriction the piece is a condition that holds for all cards. With it, the name is
// compared in the form in which stored texts are written.
db::Statement filtroSoloProprie(bool soloProprie, const QString& operatore)
{
    if (!soloProprie)
        return {QStringLiteral(" and True"), {}};
    return {QStringLiteral(" and TApparecchi.NomeOperatore = ?"), {filtrato(operatore)}};
}

// Decides whether a device type is open to an operator. An empty list opens it to everyone;
// otherwise the names are separated by semicolons, blanks around them are ignored and letter case
// counts: "Anna; Luca" admits Luca but not luca.
bool tipoPermesso(const QString& utentiAut, const QString& operatore)
{
    if (utentiAut.trimmed().isEmpty())
        return true;
    const QStringList nomi = utentiAut.split(u';');
    // A list such as "Anna;" splits into a last, empty name. The test on the operator keeps an
    // unidentified one from matching it.
    for (const QString& n : nomi)
        if (!operatore.isEmpty() && n.trimmed() == operatore)
            return true;
    return false;
}

// The lists of names are split here and not in SQL, so the whole table is read. The result may be
// empty, and that still restricts the search.
std::vector<long long> tipiPermessi(db::Connection& conn, const QString& operatore)
{
    std::vector<long long> tipi;
    const auto rs = conn.openRecordset(QStringLiteral("Select Codice, UtentiAut From TTipiApparecchi"));
    for (; !rs->eof(); rs->moveNext())
        if (tipoPermesso(rs->value(1).toString(), operatore))
            tipi.push_back(rs->value(0).toInt());
    return tipi;
}

QString QueryElenco::sql() const
{
    return strSelectElenco + where.sql + QStringLiteral(" Order By TApparecchi.NumeroScheda DESC");
}

QueryElencoSchede::QueryElencoSchede(const FiltriElenco& filtri, const ContestoElenco& contesto) : f_(filtri), c_(contesto) { }

// strCampiElenco must be empty or start with a comma, because it follows the card's ID directly.
// The left joins keep cards that have no brand, customer, principal or centre.
QString QueryElencoSchede::selectElenco(const QString& strCampiElenco)
{
    // One row per card: the SMS mark is the card's ID when the queue holds any row for it.
    return QStringLiteral("Select (Select Max(TSmsOut.ID_Scheda) From TSmsOut Where TSmsOut.ID_Scheda = TApparecchi.ID) "
                          "As ID_Scheda, TApparecchi.ID ")
        + strCampiElenco
        + QStringLiteral(" From (((((TApparecchi Left Join TMarche ON TMarche.Codice = TApparecchi.Cod_Marca) "
                         "Left Join TTipiApparecchi ON TTipiApparecchi.Codice = TApparecchi.Cod_TipoApparecchio) "
                         "Left Join TStatoRip ON TApparecchi.ID_StatoRip = TStatoRip.ID) "
                         "Left Join TClienti ON TClienti.ID = TApparecchi.ID_Cliente) "
                         "Left Join TCommittenti ON TApparecchi.Cod_Committente = TCommittenti.Codice) "
                         "Left Join TCentriAss ON TApparecchi.ID_CentroAss = TCentriAss.ID ");
}

// Gives one condition by number. A piece starts with " and", so it can follow any other, and is
// empty when its filter is not set. The numbers are shared with componi and pezzoRientri:
// renumbering a case means changing both.
db::Statement QueryElencoSchede::pezzo(int numero) const
{
    switch (numero) {
    case 1:
        if (!f_.numOrdine.isEmpty())
            return {QStringLiteral(" and TApparecchi.NumOrdine = ?"), {filtrato(f_.numOrdine)}};
        break;
    case 2:
        return c_.soloProprie;
    case 3:
        // A text that is not a whole number is ignored here and raises no error, unlike the dates
        // of the next case.
        if (const auto n = tryWholeNumber(f_.numScheda, NumeroElenco))
            return {QStringLiteral(" and TApparecchi.NumeroScheda = ?"), {*n}};
        break;
    case 4:
        return intervallo(QStringLiteral("TApparecchi.DataIngresso"), f_.dataIngressoDal, f_.dataIngressoAl);
    case 5:
        if (f_.riconsegnato)
            return intervallo(QStringLiteral("TApparecchi.DataRiconsegna"), f_.dataRiconsegnaDal, f_.dataRiconsegnaAl);
        break;
    case 6:
        // A single character is too little to search for and is left out.
        if (f_.numeroSeriale.size() >= 2)
            return pezzoSeriale(filtrato(f_.numeroSeriale), c_.motore);
        break;
    case 7:
        if (f_.nomeCliente.isEmpty())
            break;
        if (f_.clienteFullText)
            return pezzoNomeParziale(filtrato(f_.nomeCliente), c_);
        // Outside the full-text mode only the customer chosen through the lookup counts; a name
        // typed without a choice leaves the tag at 0 and adds no condition.
        if (const long long id = tagIntero(f_.clienteTag); id != 0)
            return {QStringLiteral(" and TApparecchi.ID_Cliente = ? "), {id}};
        break;
    case 8: {
        // "3 - RIPARATO - Riparato" gives "3". The "0" of the first entry means all states, and a
        // text without a leading number adds nothing.
        const QString id = f_.statoRip.section(QStringLiteral(" - "), 0, 0);
        if (id != QLatin1String("0")) {
            if (const auto n = tryWholeNumber(id, NumeroElenco))
                return {QStringLiteral(" and TApparecchi.ID_StatoRip = ? "), {*n}};
        }
        break;
    }
    case 9:
        if (const long long id = tagIntero(f_.centroAssTag); id != 0)
            return {QStringLiteral(" and TApparecchi.ID_CentroAss = ? "), {id}};
        break;
    case 10:
        if (f_.attivaFiltroDataRip)
            return intervallo(QStringLiteral("TApparecchi.DataRiparazione"), f_.dataRipDal, f_.dataRipAl);
        break;
    case 11:
        if (const long long codice = tagIntero(f_.committenteTag); codice != 0)
            return {QStringLiteral(" and TApparecchi.Cod_Committente = ? "), {codice}};
        break;
    case 12:
        if (!c_.amministratore) {
            // The first comparison gives the parenthesis a beginning, so the permitted types can
            // all be added with " or" and an empty list still makes valid SQL. For types 1 and 4
            // two more comparisons follow it.
            QString t = QStringLiteral(" and (TApparecchi.Cod_TipoApparecchio = 999999");
            for (long long codice : c_.tipiPermessi)
                t += QStringLiteral(" or TApparecchi.Cod_TipoApparecchio = ") + QString::number(codice);
            return {t + u')', {}};
        }
        if (f_.tipoApparecchio != 0)
            return {QStringLiteral(" and TApparecchi.Cod_TipoApparecchio = ? "), {f_.tipoApparecchio}};
        break;
    case 13:
        if (!f_.nomeOperatore.isEmpty())
            return {QStringLiteral(" and TApparecchi.NomeOperatore = ? "), {filtrato(f_.nomeOperatore)}};
        break;
    case 14:
        if (f_.marca != 0)
            return {QStringLiteral(" and TApparecchi.Cod_Marca = ?"), {f_.marca}};
        break;
    case 15:
        if (!f_.telefonoCliente.isEmpty())
            return {QStringLiteral(" and TClienti.NumeroTelefono LIKE ?"), {u'%' + filtrato(f_.telefonoCliente) + u'%'}};
        break;
    case 16:
        if (!f_.codBarre.isEmpty())
            return {QStringLiteral(" and TApparecchi.CodiceBarreEtich = ?"), {filtrato(f_.codBarre)}};
        break;
    case 17:
        if (f_.escludiRiconsegnati)
            return {QStringLiteral(" and TApparecchi.isRiconsegnato = False"), {}};
        break;
    case 18:
        if (f_.riconsegnato)
            return {QStringLiteral(" and TApparecchi.isRiconsegnato = True"), {}};
        break;
    case 19:
        if (f_.nonLavorate) {
            // With 15 days and a search made on 20 March at 10:00, the cards whose state last
            // changed before 5 March at 10:00 remain, unless returned or already repaired. A day
            // count that is not a number is a type mismatch.
            const QDateTime limite = c_.adesso.addDays(-wholeNumber(f_.numGiorniNonLavorate, Modulo));
            return {QStringLiteral(" and (TApparecchi.DataUltCambiaStato < %1 and TApparecchi.isRiconsegnato = False "
                                   "and TApparecchi.ID_StatoRip <> ?)")
                        .arg(letteraleDataOra(limite)),
                {c_.idStatoRiparato}};
        }
        break;
    case 20:
        if (f_.modello.isEmpty())
            break;
        if (f_.modelloFullText)
            return {QStringLiteral(" and TApparecchi.Modello LIKE ?"), {u'%' + filtrato(f_.modello) + u'%'}};
        return {QStringLiteral(" and TApparecchi.Modello = ?"), {filtrato(f_.modello)}};
    case 21:
        if (!f_.gruppo.isEmpty())
            return {QStringLiteral(" and TApparecchi.Gruppo = ?"), {filtrato(f_.gruppo)}};
        break;
    case 22:
        // 1 asks for the invoiced cards and 2 for those not invoiced; other values do not filter.
        if (f_.fatturata == 1)
            return {QStringLiteral(" and TApparecchi.FatturaEseguita = True"), {}};
        if (f_.fatturata == 2)
            return {QStringLiteral(" and TApparecchi.FatturaEseguita = False"), {}};
        break;
    default:
        break;
    }
    return {};
}

// Keeps the cards whose serial occurs more than once among those entered in the last months. The
// inner select counts only cards that also pass the repeated filters: two entries of one serial
// count as a return for a chosen centre only if both belong to that centre.
db::Statement QueryElencoSchede::pezzoRientri() const
{
    if (!f_.rientri)
        return {};
    const QDateTime limite = c_.adesso.addMonths(-int(wholeNumber(f_.numeroMesiRientri, Modulo)));
    // The inner statement names its own TApparecchi: the pieces it repeats are written
    // with that table's name, which inside the subquery is the inner one.
    db::Statement interna;
    interna.add(QStringLiteral(" and TApparecchi.SerialNumber IN (Select R.SerialNumber From TApparecchi R Where  "
                               "R.DataIngresso >= %1 ")
                    .arg(letteraleDataOra(limite)));
    // The inner select reads the cards' table alone, so a piece that can mention TClienti, such as
    // 7 or 15, cannot be listed here.
    for (int n : {5, 8, 9, 10, 11, 12, 13, 14, 17, 18, 20, 21}) {
        db::Statement p = pezzo(n);
        // Turns " and TApparecchi.ID_Marca" style references to the inner alias: left as they
        // were, they would test the outer card and not the ones being counted. The values are not
        // in the text and stay untouched.
        p.sql.replace(QStringLiteral("TApparecchi."), QStringLiteral("R."));
        interna.add(p);
    }
    // Without the test on the empty text, the cards with a blank serial would form one large group
    // and all count as returns.
    interna.add(QStringLiteral(" and R.SerialNumber <> '' Group By R.SerialNumber Having Count(*) > 1)"));
    return interna;
}

// "Where True" lets the first piece begin with " and" like the rest, and makes the statement valid
// when few filters are set. A new case in pezzo is reached only if the upper limit of the loop is
// raised with it.
QueryElenco QueryElencoSchede::componi(const QString& strCampiElenco) const
{
    QueryElenco q;
    q.strSelectElenco = selectElenco(strCampiElenco);
    q.where.add(QStringLiteral("Where True "));
    for (int n = 1; n <= 22; ++n) q.where.add(pezzo(n));
    q.where.add(pezzoRientri());
    return q;
}

// The stored list begins with a separator, as in ";3;7", which gives columns 3 and 7; empty and
// unreadable parts are skipped.
std::vector<int> ColonneElenco::nascoste() const
{
    std::vector<int> colonne;
    for (const QString& parte : strColonneNascoste.split(u';', Qt::SkipEmptyParts))
        if (const auto n = tryWholeNumber(parte, NumeroElenco))
            colonne.push_back(int(*n));
    return colonne;
}

ColonneElenco leggiColonneElenco(db::Connection& conn)
{
    // A column reference "Table.Column", nothing else, goes into the select list.
    static const QRegularExpression riferimento(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    // Ties a field's name to the member that receives its position, so that the loop below needs
    // no chain of comparisons.
    struct Posizione {
        const char* campo;
        int ColonneElenco::*colonna;
    };
    static const Posizione posizioni[] = {
        {"TApparecchi.NumeroScheda", &ColonneElenco::ColNumeroScheda},
        {"TApparecchi.DataIngresso", &ColonneElenco::ColDataIngresso},
        {"TApparecchi.DataRiparazione", &ColonneElenco::ColDataRiparazione},
        {"TStatoRip.DescrBreve", &ColonneElenco::ColStato},
        {"TApparecchi.isRiconsegnato", &ColonneElenco::ColRiconsegnato},
        {"TMarche.Marca", &ColonneElenco::ColMarca},
        {"TApparecchi.Modello", &ColonneElenco::ColModello},
        {"TApparecchi.SerialNumber", &ColonneElenco::ColSeriale},
        {"TCommittenti.Committente", &ColonneElenco::ColCommittente},
    };
    ColonneElenco c;
    const auto rs = conn.openRecordset(QStringLiteral("Select * From TColonneElenco Order by OrderInGrid"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString campo = rs->value(QStringLiteral("FieldName")).toString().trimmed();
        // The name becomes part of the statement's text and cannot be passed as a value. A row
        // that does not fit the pattern is skipped whole, with its position.
        if (!riferimento.match(campo).hasMatch())
            continue;
        const long long ordine = rs->value(QStringLiteral("OrderInGrid")).toInt();
        // A hidden column is still selected below: leaving it out would shift the fields after it
        // away from their positions.
        if (!rs->value(QStringLiteral("Visible")).toBool())
            c.strColonneNascoste += u';' + QString::number(ordine);
        QString titolo = rs->value(QStringLiteral("NameInGrid")).toString();
        // The title is enclosed in brackets, so a bracket inside it would end the alias early.
        titolo.replace(u' ', u'_').remove(u'[').remove(u']');
        c.strCampiElenco += u',' + campo + QStringLiteral(" as [") + titolo + u']';
        // The comparison respects letter case. A field that is not in the table is still listed;
        // it just has no known position.
        for (const Posizione& p : posizioni)
            if (campo == QLatin1String(p.campo))
                c.*p.colonna = int(ordine);
    }
    return c;
}

ImpostazioniElenco leggiImpostazioni(db::Connection& conn)
{
    ImpostazioniElenco imp;
    const auto rs = conn.openRecordset(QStringLiteral("Select * From TImpostazioni"));
    // Without a settings row the defaults stand, and presente stays as it was to tell the caller
    // so.
    if (rs->eof())
        return imp;
    imp.presente = true;
    imp.escludiRiconsegnati = rs->value(QStringLiteral("EscludiRiconsegnati")).toBool();
    imp.operatoreSoloProprie = rs->value(QStringLiteral("OperatoreSoloProprie")).toBool();
    imp.filtriRicercaDefault = rs->value(QStringLiteral("FiltriRicercaDefault"));
    // A Null keeps the default passed in, and the default's type is also the type the number is
    // converted to.
    const auto numero = [&](const char* colonna, auto predefinito) {
        const Value& v = rs->value(QString::fromLatin1(colonna));
        return v.isMissing() ? predefinito : decltype(predefinito)(v.toDouble());
    };
    imp.dimFontElencoSchede = numero("DimFontElencoSchede", imp.dimFontElencoSchede);
    if (imp.dimFontElencoSchede <= 0)
        imp.dimFontElencoSchede = 8.25;
    imp.evidEntrataGG1 = numero("EvidEntrataGG1", imp.evidEntrataGG1);
    imp.evidEntrataGG2 = numero("EvidEntrataGG2", imp.evidEntrataGG2);
    // The colours pass through a 64-bit integer, because converting a negative double straight to
    // an unsigned type is undefined. A stored -1 wraps to 0xFFFFFFFF.
    imp.evidEntrataColor1 = std::uint32_t(numero("EvidEntrataColor1", (long long)imp.evidEntrataColor1));
    imp.evidEntrataColor2 = std::uint32_t(numero("EvidEntrataColor2", (long long)imp.evidEntrataColor2));
    return imp;
}

long long idStatoRiparato(db::Connection& conn)
{
    // Letter case counts here, as in the colouring.
    const auto rs
        = conn.openRecordset(QStringLiteral("Select ID, DescrBreve From TStatoRip Where DescrBreve = 'RIPARATO' Order By ID"));
    // The engine's own comparison may ignore letter case, so the text is compared again here. With
    // several matches the lowest ID wins.
    for (; !rs->eof(); rs->moveNext())
        if (rs->value(1).toString() == QLatin1String("RIPARATO"))
            return rs->value(0).toInt();
    // No state has exactly this name.
    return -1;
}

bool colorazioneAttiva(const ImpostazioniElenco& imp)
{
    // The second threshold doubles as the switch: 998 days still colours the list, 999 turns it
    // off.
    return imp.evidEntrataGG2 <= 998;
}

// Chooses the colour by the days since entry, both limits included. With thresholds of 10 and 20
// days, on 30 June a card entered on 20 June or earlier takes the first colour and one entered on
// 10 June or earlier the second. A newer card has none, nor has one without a valid date.
std::optional<std::uint32_t> coloreEta(const QDate& ingresso, const QDate& oggi, const ImpostazioniElenco& imp)
{
    if (!colorazioneAttiva(imp) || !ingresso.isValid())
        return std::nullopt;
    std::optional<std::uint32_t> colore;
    if (ingresso <= oggi.addDays(-imp.evidEntrataGG1))
        colore = imp.evidEntrataColor1;
    // Tested last so that it replaces the first colour when both limits are passed.
    if (ingresso <= oggi.addDays(-imp.evidEntrataGG2))
        colore = imp.evidEntrataColor2;
    return colore;
}

namespace {

QString codifica(QString v)
{
    // The percent sign goes first: in the other order the "%24" written for a dollar would have
    // its own percent sign encoded again, and "5$" would end as "5%2524".
    return v.replace(u'%', QStringLiteral("%25")).replace(u'$', QStringLiteral("%24"));
}
QString decodifica(QString v)
{
    // The reverse order of codifica. A stored "%2524" must give back "%24"; decoding the percent
    // sign first would turn it into a dollar.
    return v.replace(QStringLiteral("%24"), QStringLiteral("$")).replace(QStringLiteral("%25"), QStringLiteral("%"));
}

} // namespace

// Writes eight fields in a fixed order, separated by dollars, as in
// "01/01/2024$31/12/2024$$$0$0$0$0". leggiFiltroDefault reads them by position, so the order must
// change in both or in neither. The typed texts are encoded because a dollar in one of them would
// add a field.
QString componiFiltroDefault(const FiltroDefault& f)
{
    return QStringList{codifica(f.dataIngressoDal), codifica(f.dataIngressoAl), codifica(f.numeroSeriale), codifica(f.numScheda),
        codifica(f.committenteTag), QString::number(f.indiceStato), codifica(f.centroAssTag), QString::number(f.indiceTipo)}
        .join(u'$');
}

std::optional<FiltroDefault> leggiFiltroDefault(const Value& testo)
{
    // A text of three characters or fewer counts as no saved filter, and so does one with fewer
    // than eight fields; further fields are ignored.
    if (testo.isMissing() || testo.toString().size() <= 3)
        return std::nullopt;
    const QStringList v = testo.toString().split(u'$');
    if (v.size() < 8)
        return std::nullopt;
    // Tags are brought back to a plain number: an empty or unreadable one becomes "0", nothing
    // chosen.
    const auto tag = [](const QString& t) { return QString::number(tryWholeNumber(decodifica(t), NumeroElenco).value_or(0)); };
    FiltroDefault f;
    f.dataIngressoDal = decodifica(v[0]);
    f.dataIngressoAl = decodifica(v[1]);
    f.numeroSeriale = decodifica(v[2]);
    f.numScheda = decodifica(v[3]);
    f.committenteTag = tag(v[4]);
    f.indiceStato = int(tryWholeNumber(v[5], NumeroElenco).value_or(0));
    f.centroAssTag = tag(v[6]);
    f.indiceTipo = int(tryWholeNumber(v[7], NumeroElenco).value_or(0));
    return f;
}

bool SalvaFiltriDefault(db::Connection& conn, const QString& testo)
{
    // False when there is no settings row to update; none is inserted.
    return conn.execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = ?"), {testo}) > 0;
}

// The date range for a step of the cycle. On 15 February 2024 step 1 gives that day, step 2 the
// 1st to the 29th of February, step 3 the whole of January and any other step the whole of 2024.
IntervalloDate intervalloCiclo(int passo, const QDate& oggi)
{
    const QDate inizioMese(oggi.year(), oggi.month(), 1);
    switch (passo) {
    case 1:
        return {oggi, oggi};
    case 2:
        // The last day is found as the day before the next month's first, which takes care of
        // month lengths and leap years.
        return {inizioMese, inizioMese.addMonths(1).addDays(-1)};
    case 3: {
        const QDate precedente = inizioMese.addMonths(-1);
        return {precedente, precedente.addMonths(1).addDays(-1)};
    }
    default:
        return {QDate(oggi.year(), 1, 1), QDate(oggi.year(), 12, 31)};
    }
}

// Runs 1, 2, 3, 4 and back to 1; a step above 4 also returns to 1.
int passoSuccessivo(int passo)
{
    return passo >= 4 ? 1 : passo + 1;
}

// Centres the window across the screen and sets its top by the screen's height in twips. At 15
// twips a pixel, 1080 pixels make 16200 twips, and a tenth of that is 108 pixels; 768 pixels make
// 11520, below the limit, so the top is 200 twips, about 13 pixels.
QPoint posizioneFinestra(const QRect& schermo, const QRect& disponibile, const QSize& finestra, double twipsPerPixelY)
{
    const double altezza = std::round(schermo.height() * twipsPerPixelY);
    const double alto = altezza < 15000 ? 200 : std::round(altezza / 10);
    const int x = schermo.left() + (schermo.width() - finestra.width()) / 2;
    const int y = schermo.top() + int(std::lround(alto / twipsPerPixelY));
    // Keeps the window inside the available area. The start is applied last, so a window larger
    // than the area begins at its left or top edge and runs over at the other end.
    const auto dentro
        = [](int p, int inizio, int spazio, int lato) { return std::max(inizio, std::min(p, inizio + spazio - lato)); };
    return {dentro(x, disponibile.left(), disponibile.width(), finestra.width()),
        dentro(y, disponibile.top(), disponibile.height(), finestra.height())};
}

QString titoloStampa(const QString& dal, const QString& al, const QString& committente, const QString& statoRip, bool primoStato,
    const QString& centroAss)
{
    QString t = QStringLiteral("Dal ") + dal + QStringLiteral(" al ") + al;
    t += committente.isEmpty() ? QStringLiteral(" - Committenti: Tutti") : QStringLiteral(" - Committente: ") + committente;
    // Takes the third word of the state's entry, after the ID and the dash: "3 - RIPARATO -
    // Riparato" gives RIPARATO. The caller says whether the first entry is chosen, and its text is
    // then not used.
    t += primoStato ? QStringLiteral(" - Stato riparazione: Tutti")
                    : QStringLiteral(" - Stato riparazione: ") + statoRip.section(u' ', 2, 2);
    t += centroAss.isEmpty() ? QStringLiteral(" - Centri assistenza: Tutti")
                             : QStringLiteral(" - Centro assistenza: ") + centroAss;
    return t;
}

QString lookupClienti(const QString& nomeFiltrato)
{
    QString sql = QStringLiteral("Select ID, NomeCognome as Cliente, Indirizzo, Citta From TClienti ");
    // The result is a bare text with no place for values, so the name is written into it, with
    // apostrophes turned into the backquotes of the stored names. An empty name lists all
    // customers.
    if (!nomeFiltrato.isEmpty())
        sql += QStringLiteral("Where NomeCognome Like '%") + sqltext::quoteFilter(nomeFiltrato) + QStringLiteral("%' ");
    return sql + QStringLiteral(" Order by NomeCognome");
}

} // namespace fx::joblist
