/*
 * Downloads the shop's orders as JSON, turns each record into an OrdineWeb of cut texts, writes it
 * in one transaction and at the end confirms the numbers of the orders stored. ImportaOrdiniWeb
 * drives the run: LeggiRecordOrdine reads a record, then scriviOrdine takes the job cards' lock
 * and resolves principal, customer, brand and device type, whose codes or ID go into the card. An
 * Elenchi value passes from order to order and remembers the keys already handled, so that a later
 * order with the same key does not write the row again. An order refused while reading or writing
 * is logged and left out of the confirmation.
 */
#include "web_sync/OrdiniWeb.h"

#include "platform/db/Connection.h"
#include "platform/schema/Schema.h"
#include "platform/types/Currency.h"
#include "platform/types/ItalianFormat.h"
#include "shared/modFixora.h"
#include "web_sync/SchedeWeb.h"
#include "web_sync/ScriptNegozio.h"
#include "web_sync/ValoriJson.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace fx::websync {

namespace {

using nlohmann::json;
using Colonne = std::vector<std::pair<QString, Value>>;

// Orders without a brand, for example, all meet on one TMarche row named by this text instead of
// on an empty name.
const QString Zeri6 = QStringLiteral("000000");

// Reads one field as text; a missing field gives an empty one. The default n of -1 keeps the whole
// text, which COM_ListinoVendita needs: it is parsed as a number later, and a cut would change its
// value.
QString campo(const json& o, const char* chiave, int n = -1)
{
    const json* v = valoreScalare(o, chiave);
    if (!v)
        return {};
    QString t = testoScalare(*v);
    // Tested before the cut: in a field of width 2, "null" would otherwise become "nu" and pass as
    // data.
    if (t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    return n >= 0 ? t.left(n) : t;
}

// A text as its column holds it: cut to the column's width.
QString per(const char* tabella, const char* colonna, const QString& valore)
{
    // The width comes from the schema description and applies on top of the cut made while
    // reading, so the shorter of the two decides. A size of 0 or less leaves the value whole.
    const int larghezza = schema::colonna(QString::fromLatin1(tabella), QString::fromLatin1(colonna)).def.size;
    return larghezza > 0 ? valore.left(larghezza) : valore;
}

// A missing value gives an invalid date, which committente and cliente take as a reason to write
// the row. The time is dropped because the shop's dates are compared by day.
QDate dataSalvata(const Value& v)
{
    return v.isMissing() ? QDate() : v.toDateTime().date();
}

// Writes the given columns of the row with this ID. Table and column names are joined into the SQL
// text, so they must come from the code's own literals; the values travel as parameters.
void aggiorna(db::Connection& conn, const QString& tabella, const Colonne& colonne, long long id)
{
    QStringList parti;
    Params valori;
    for (const auto& [nome, valore] : colonne) {
        controllaValore(tabella, nome, valore);
        parti << nome + QStringLiteral(" = ?");
        valori.push_back(valore);
    }
    // The ID is pushed last because its placeholder stands last, after those of the Set list.
    valori.push_back(id);
    conn.execute(QStringLiteral("Update ") + tabella + QStringLiteral(" Set ") + parti.join(QStringLiteral(", "))
            + QStringLiteral(" Where ID = ?"),
        valori);
}

// Inserts one row and returns its ID. Names, placeholders and values grow in the same loop, so
// they stay in step: two columns A and B give "(A, B) Values (?, ?)" with two parameters in that
// order.
long long inserisci(db::Connection& conn, const QString& tabella, const Colonne& colonne)
{
    QStringList nomi;
    QStringList segnaposto;
    Params valori;
    for (const auto& [nome, valore] : colonne) {
        controllaValore(tabella, nome, valore);
        nomi << nome;
        segnaposto << QStringLiteral("?");
        valori.push_back(valore);
    }
    return conn.insertGetId(QStringLiteral("Insert Into ") + tabella + QStringLiteral(" (") + nomi.join(QStringLiteral(", "))
            + QStringLiteral(") Values (") + segnaposto.join(QStringLiteral(", ")) + QLatin1Char(')'),
        valori);
}

// A new row's code as the editors give it: the highest plus one (1 for an empty table),
// under the table's counter lock, so that no two rows share a code.
long long prossimoCodice(db::Connection& conn, const QString& tabella)
{
    conn.lockCounter(tabella);
    const Value massimo = conn.scalar(QStringLiteral("Select Max(Codice) From ") + tabella);
    // Gaps below the highest code are not filled: codes 3 and 7 give 8, not 4.
    return massimo.isMissing() ? 1 : massimo.toInt() + 1;
}

// The keys met so far in a run, one set for each table looked up by key. scriviOrdine works on a
// copy and hands it back only after the commit.
struct Elenchi {
    QSet<QString> committenti, clienti, marche, tipi;
};

// Returns the principal's Codice, not its ID, because the card links to it by code. The row is
// found by username and is written when it is new, when it has no stored date or when the shop's
// date is not older, and then only for the first order of the run with that username.
long long committente(db::Connection& conn, const OrdineWeb& o, Elenchi& e)
{
    const auto rs = conn.openRecordset(
        QStringLiteral("Select ID, Codice, DataOraUltimaModifica From TCommittenti Where Utente = ? Order By ID"),
        db::CursorType::ForwardOnly, {o.comUtente});
    const bool nuovo = rs->eof();
    const long long id = nuovo ? 0 : rs->value(0).toInt();
    const long long codice = nuovo ? 0 : rs->value(1).toInt();
    const QDate salvata = nuovo ? QDate() : dataSalvata(rs->value(2));
    // Equal days count as newer: a row saved on 2026-03-01 is written for the shop date 20260301
    // but not for 20260228. An empty shop date counts as 2000-01-01 and so yields to a later
    // stored date.
    const bool scrivi = nuovo || !salvata.isValid() || ConvertiDataWeb(o.comModifica) >= salvata;
    // GiaElaborato stands first so that the username is registered even when nothing is written.
    // The other way round, a first order with an old date would leave it unregistered, and a later
    // order of the same run could still write the row.
    if (GiaElaborato(o.comUtente, e.committenti) || !scrivi)
        return codice;
    const auto t = [](const char* c, const QString& v) {
        return std::pair{QString::fromLatin1(c), Value(per("TCommittenti", c, v))};
    };
    Colonne colonne = {t("Committente", o.comNome), t("Indirizzo", o.comIndirizzo), t("Cap", o.comCap), t("Citta", o.comCitta),
        t("Prov", o.comProv), t("PIVA", o.comPiva), t("Telefono", o.comTelefono), t("Email", o.comEmail),
        t("Annotazioni", o.comAnnotazioni), t("Utente", o.comUtente), t("Pwd", o.comPassword)};
    bool numero = false;
    const double listino = o.comListino.trimmed().toDouble(&numero);
    if (numero && std::isfinite(listino))
        colonne.emplace_back(QStringLiteral("ListinoVendita"), Value(Value(std::floor(listino)).toInt()));
    // The day of this write, not the shop's date: when the shop sends the same unchanged principal
    // on a later day, its date is older than the stored one and the row is left alone.
    colonne.emplace_back(QStringLiteral("DataOraUltimaModifica"), Value(QDate::currentDate()));
    if (!nuovo) {
        // The principal's code is the shop's own: the editors may have set it.
        aggiorna(conn, QStringLiteral("TCommittenti"), colonne, id);
        return codice;
    }
    const long long nuovoCodice = prossimoCodice(conn, QStringLiteral("TCommittenti"));
    colonne.emplace_back(QStringLiteral("Codice"), Value(nuovoCodice));
    inserisci(conn, QStringLiteral("TCommittenti"), colonne);
    return nuovoCodice;
}

// One list serves both the insert and the update, so an update writes empty shop fields over
// stored ones too. left(n) applies before the column's own width: the city, read at up to 50
// characters, is cut to 30 here.
Colonne colonneCliente(const OrdineWeb& o)
{
    const auto t = [](const char* c, const QString& v, int n) {
        return std::pair{QString::fromLatin1(c), Value(per("TClienti", c, v.left(n)))};
    };
    return {t("NomeCognome", o.cliNome, 50), t("Indirizzo", o.cliIndirizzo, 50), t("Cap", o.cliCap, 5),
        t("Citta", o.cliCitta, 30), t("Prov", o.cliProv, 20), t("PIVA", o.cliPiva, 15), t("CodFis", o.cliCodFis, 16),
        t("NumeroTelefono", o.cliTelefono, 50), t("TelFisso", o.cliTelFisso, 50), t("Email", o.cliEmail, 50),
        t("Annotazioni", o.cliAnnotazioni, 250), {QStringLiteral("DataOraUltimaModifica"), Value(QDate::currentDate())}};
}

// Neither a tax code nor a VAT number longer than two characters: no key tells the customer
// apart from the others.
bool senzaChiave(const OrdineWeb& o)
{
    // A tax code counts at any length, a VAT number only from three characters on: "IT" alone is
    // no key, "IT1" is.
    return o.cliCodFis.isEmpty() && o.cliPiva.size() <= 2;
}

// Such an order's customer has a row of its own, made with the order's first card and found
// again through that card when the shop sends the order again (the card's customer as it
// stands then, not written again): no other customer's row is written for it, and a resend
// makes no second one. Runs under the job cards' lock, like the card's own lookup.
long long clienteDellOrdine(db::Connection& conn, const OrdineWeb& o)
{
    // Number and date go through the same cut and conversion as when the card was written,
    // otherwise a long order number would not match its stored form. The inner join skips a card
    // whose customer row is gone, and the order then gets a new customer.
    const Value id = conn.scalar(QStringLiteral("Select TClienti.ID From TApparecchi Inner Join TClienti ON TClienti.ID = "
                                                "TApparecchi.ID_Cliente Where TApparecchi.NumOrdine = ? and "
                                                "TApparecchi.DataOrdine = ? Order By TApparecchi.ID"),
        {per("TApparecchi", "NumOrdine", o.numOrd), ConvertiDataWeb(o.dataOrdine)});
    if (!id.isMissing())
        return id.toInt();
    return inserisci(conn, QStringLiteral("TClienti"), colonneCliente(o));
}

// Returns the customer's ID, unlike committente, which returns a code: the card keeps ID_Cliente.
// With a usable key the rule for writing is the same as for the principal; without one,
// clienteDellOrdine decides.
long long cliente(db::Connection& conn, const OrdineWeb& o, Elenchi& e)
{
    if (senzaChiave(o))
        return clienteDellOrdine(conn, o);
    // The tax code wins over the VAT number.
    const bool perCodFis = !o.cliCodFis.isEmpty();
    // Only the column name varies in the text; the key itself is a parameter. When several rows
    // share the key, the one with the lowest ID is taken.
    const auto rs = conn.openRecordset(QStringLiteral("Select ID, DataOraUltimaModifica From TClienti Where ")
            + (perCodFis ? QStringLiteral("CodFis = ?") : QStringLiteral("PIVA = ?")) + QStringLiteral(" Order By ID"),
        db::CursorType::ForwardOnly, {perCodFis ? o.cliCodFis : o.cliPiva});
    const bool nuovo = rs->eof();
    long long id = nuovo ? 0 : rs->value(0).toInt();
    const QDate salvata = nuovo ? QDate() : dataSalvata(rs->value(1));
    const bool scrivi = nuovo || !salvata.isValid() || ConvertiDataWeb(o.cliModifica) >= salvata;
    // The run's key joins both codes, whichever of them found the row. As in committente, it is
    // registered before the dates have their say.
    if (GiaElaborato(o.cliCodFis + o.cliPiva, e.clienti) || !scrivi)
        return id;
    if (nuovo)
        id = inserisci(conn, QStringLiteral("TClienti"), colonneCliente(o));
    else
        aggiorna(conn, QStringLiteral("TClienti"), colonneCliente(o), id);
    return id;
}

// Brands and device types are only added, never changed.
long long codiceTabella(
    db::Connection& conn, const QString& tabella, const char* colonna, const QString& valore, QSet<QString>& elenco)
{
    const QString nome = QString::fromLatin1(colonna);
    const Value trovato = conn.scalar(
        QStringLiteral("Select Codice From ") + tabella + QStringLiteral(" Where ") + nome + QStringLiteral(" = ? Order By ID"),
        {valore});
    const bool nuovo = trovato.isNull() || trovato.isEmpty();
    // The name is registered also when its row exists already. A name that is registered but still
    // has no row gives 0 and is not inserted again.
    if (GiaElaborato(valore, elenco) || !nuovo)
        return nuovo ? 0 : trovato.toInt();
    const long long codice = prossimoCodice(conn, tabella);
    inserisci(conn, tabella,
        {{QStringLiteral("Codice"), Value(codice)}, {nome, Value(per(tabella.toLatin1().constData(), colonna, valore))}});
    return codice;
}

// Ten digits of hour, minute, second, day and month, then the card number: card 42 at 16:30:05 on
// 7 March gives 163005070342. The number keeps apart the serials of cards written within the same
// second.
QString serialeGenerato(long long numeroScheda)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HHmmssddMM")) + QString::number(numeroScheda);
}

// The principal, the customer, the brand, the device type and the card of one order, in
// one write transaction; the card number taken under the job cards' counter lock.
void scriviOrdine(db::Connection& conn, const OrdineWeb& o, Elenchi& elenchi, long long statoPredefinito, bool soloImei,
    const os::SecretStore& segreti)
{
    // Receives the lists from the transaction's body. If the transaction throws, elenchi stays as
    // it was, so a principal undone with its order does not count as handled and the next order
    // that names it writes it.
    Elenchi dopo;
    conn.writeTransaction([&] {
        // A busy database retries the body: the run's lists change only once it committed.
        Elenchi e = elenchi;
        // The lock first: the lookups below and the card's number are taken under it.
        const long long prossimo = NuovoNumeroScheda(conn);
        const long long codCommittente = committente(conn, o, e);
        const long long idCliente = cliente(conn, o, e);
        const long long codMarca = codiceTabella(conn, QStringLiteral("TMarche"), "Marca", o.marca, e.marche);
        const long long codTipo = codiceTabella(conn, QStringLiteral("TTipiApparecchi"), "TipoApparecchio", o.tipologia, e.tipi);
        const QDate dataOrdine = ConvertiDataWeb(o.dataOrdine);
        const QString numOrd = per("TApparecchi", "NumOrdine", o.numOrd);
        // Number and date together identify an order: the same number on another date finds
        // nothing and becomes a new card. Several matching cards resolve to the lowest ID.
        const auto rs = conn.openRecordset(
            QStringLiteral("Select ID, NumeroScheda From TApparecchi Where NumOrdine = ? and DataOrdine = ? Order By ID"),
            db::CursorType::ForwardOnly, {numOrd, dataOrdine});
        const bool nuova = rs->eof();
        const long long id = nuova ? 0 : rs->value(0).toInt();
        // A card found again keeps the number it has; prossimo serves a new card only.
        const long long numero = nuova ? prossimo : rs->value(1).toInt();
        const auto t = [](const char* c, const QString& v) {
            return std::pair{QString::fromLatin1(c), Value(per("TApparecchi", c, v))};
        };
        // The device's PIN and unlock code are stored sealed, as the job card stores them.
        const auto sigillato = [&](const char* c, const QString& v) {
            // The cut applies to the plain code, since the sealed text must be stored whole to be
            // opened again. An empty code stays empty and is not sealed, so the column still shows
            // that there is none.
            const QString codice = per("TApparecchi", c, v);
            return std::pair{QString::fromLatin1(c), Value(codice.isEmpty() ? codice : segreti.seal(codice))};
        };
        // With soloImei off the shop's text is stored as it came, valid or not. The generated
        // serial needs the card's number, hence this line comes after the lookup.
        const QString seriale = soloImei && !shared::ImeiValido(o.imei) ? serialeGenerato(numero) : o.imei;
        // These columns are written on a new card and on a resend alike, so the shop's latest
        // values replace edits made on the card in the meantime. An amount that does not parse
        // falls back to Currency().
        Colonne colonne = {{QStringLiteral("TipoDocAcquisto"), Value(QStringLiteral("S"))},
            {QStringLiteral("NumeroDocAcquisto"), Value(QStringLiteral("0"))}, {QStringLiteral("DataDocAcquisto"), Value::null()},
            {QStringLiteral("DataOrdine"), Value(dataOrdine)}, {QStringLiteral("NumOrdine"), Value(numOrd)},
            {QStringLiteral("Cod_TipoApparecchio"), Value(codTipo)}, {QStringLiteral("Cod_Marca"), Value(codMarca)},
            {QStringLiteral("Cod_Committente"), Value(codCommittente)}, {QStringLiteral("ID_Cliente"), Value(idCliente)},
            t("Modello", o.modello), t("SerialNumber", seriale), sigillato("CodicePIN", o.pin),
            sigillato("CodiceSblocco", o.sblocco), t("AccessoriConsegnati", o.accessori), t("StatoGenerale", o.statoGenerale),
            t("DifettoSegnalato", o.difetto), t("RiparazioneRichiesta", o.riparazione),
            {QStringLiteral("CostoPreventivo"), Value(Currency::parse(o.importo.trimmed()).value_or(Currency()))}};
        if (nuova) {
            // The repair's own progress is set only on a new card: an order sent again
            // leaves the state, the intake and the dates the shop has reached since.
            const Colonne inizio = {{QStringLiteral("NumeroScheda"), Value(numero)},
                {QStringLiteral("NomeOperatore"), Value(QStringLiteral("___"))},
                {QStringLiteral("NoteInterne"), Value(QString())}, {QStringLiteral("Gruppo"), Value(QStringLiteral("YY"))},
                {QStringLiteral("DataIngresso"), Value(dataOrdine)}, {QStringLiteral("DataRiconsegna"), Value::null()},
                {QStringLiteral("DataRiparazione"), Value::null()}, {QStringLiteral("DataPrevRip"), Value::null()},
                {QStringLiteral("DataPreventivo"), Value::null()},
                {QStringLiteral("DataUltCambiaStato"), Value(QDateTime::currentDateTime())},
                {QStringLiteral("ID_StatoRip"), Value(statoPredefinito)}};
            // Joined so that a single Insert carries both lists; a card never exists with only one
            // half of its columns.
            colonne.insert(colonne.begin(), inizio.begin(), inizio.end());
            inserisci(conn, QStringLiteral("TApparecchi"), colonne);
        } else {
            aggiorna(conn, QStringLiteral("TApparecchi"), colonne, id);
        }
        dopo = std::move(e);
    });
    elenchi = std::move(dopo);
}

} // namespace

OrdineWeb LeggiRecordOrdine(const json& j)
{
    OrdineWeb o;
    o.dataOrdine = campo(j, "ORD_DataOrdine", 8);
    o.numOrd = campo(j, "ORD_NumOrd", 20);
    o.tipologia = campo(j, "ORD_Tipologia", 50);
    o.marca = campo(j, "ORD_Marca", 50);
    o.modello = campo(j, "ORD_Modello", 50);
    o.imei = campo(j, "ORD_CodiceIMEI", 50);
    o.pin = campo(j, "ORD_CodicePIN", 20);
    o.sblocco = campo(j, "ORD_CodiceSblocco", 50);
    o.difetto = campo(j, "ORD_DifettoSegnalato", 254);
    o.riparazione = campo(j, "ORD_RiparazioneRichiesta", 254);
    o.statoGenerale = campo(j, "ORD_StatoGenerale", 254);
    o.accessori = campo(j, "ORD_AccessoriConsegnati", 254);
    o.importo = campo(j, "ORD_ImportoTotale", 50);
    o.comNome = campo(j, "COM_NomeCommittente", 50);
    o.comIndirizzo = campo(j, "COM_Indirizzo", 50);
    o.comCap = campo(j, "COM_Cap", 5);
    o.comCitta = campo(j, "COM_Citta", 30);
    o.comProv = campo(j, "COM_Prov", 2);
    o.comPiva = campo(j, "COM_PIVA", 15);
    o.comTelefono = campo(j, "COM_Telefono", 30);
    o.comEmail = campo(j, "COM_Email", 50);
    o.comAnnotazioni = campo(j, "COM_Annotazioni", 200);
    o.comUtente = campo(j, "COM_Username", 20);
    o.comPassword = campo(j, "COM_Password", 20);
    o.comListino = campo(j, "COM_ListinoVendita");
    o.comModifica = campo(j, "COM_DataOraUltimaModifica", 50);
    o.cliNome = campo(j, "CLI_CognomeNome", 50);
    o.cliIndirizzo = campo(j, "CLI_Indirizzo", 50);
    o.cliCap = campo(j, "CLI_Cap", 5);
    o.cliCitta = campo(j, "CLI_Citta", 50);
    o.cliProv = campo(j, "CLI_Prov", 20);
    o.cliTelefono = campo(j, "CLI_NumeroTelefono", 50);
    o.cliTelFisso = campo(j, "CLI_TelFisso", 50);
    o.cliEmail = campo(j, "CLI_Email", 50);
    o.cliCodFis = campo(j, "CLI_CodFis", 16);
    o.cliPiva = campo(j, "CLI_PIVA", 15);
    o.cliAnnotazioni = campo(j, "CLI_Annotazioni", 250);
    o.cliModifica = campo(j, "CLI_DataOraUltimaModifica", 50);
    // Runs after campo has turned null and "null" into empty texts, so those get the placeholder
    // as well. Left empty, these three would be looked up and inserted as rows with an empty name.
    for (QString* chiave : {&o.tipologia, &o.marca, &o.comUtente})
        if (chiave->isEmpty())
            *chiave = Zeri6;
    return o;
}

// Test and registration happen in one call, so the call changes elenco even where its result alone
// seems to matter. Keys compare exactly: "Mario" and "mario" are two.
bool GiaElaborato(const QString& chiave, QSet<QString>& elenco)
{
    if (elenco.contains(chiave))
        return true;
    elenco.insert(chiave);
    return false;
}

// The result is valid for whatever text comes in, so that the date comparisons and the search for
// a card by its date need no case for an invalid one.
QDate ConvertiDataWeb(const QString& testo)
{
    const QString t = testo.isEmpty() ? QStringLiteral("20000101") : testo.left(8);
    const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : QDate(2000, 1, 1);
}

// conParametro has already opened the query with "ordini=", hence the plain "&" here. The list is
// encoded as one value: "0,A1" travels as "0%2CA1".
QString indirizzoConferma(const QString& script, const QString& ordini, const QString& password)
{
    return conParametro(script, QStringLiteral("ordini=") + urlEncode(ordini)) + QStringLiteral("&password=")
        + urlEncode(password);
}

// The observer is kept by reference and must outlive this object; options and secret store are
// taken over by value.
OrdiniWeb::OrdiniWeb(net::OpzioniHttp http, os::SecretStore segreti, Osservatore& osservatore)
    : http_(std::move(http)), segreti_(std::move(segreti)), osservatore_(osservatore)
{
}

// Opened from the setting at each run and passed on, not kept in a member.
QString OrdiniWeb::password(db::Connection& conn) const
{
    return segreti_.open(shared::LeggiSetting(QStringLiteral("PasswordScripts"), conn));
}

QString OrdiniWeb::ImportaOrdiniWeb(db::Connection& conn)
{
    const QString erroreDownload = QStringLiteral("Errore durante il download dei dati dal sito internet");
    // Cleared first and set only after the confirmation has returned, so an early return or an
    // exception on the way leaves it false.
    riuscito_ = false;
    const QString pwd = password(conn);
    const QString download = shared::LeggiSetting(QStringLiteral("ScriptDownloadOrdini"), conn);
    // The warning goes to the log only; the download follows regardless.
    if (const QString avviso = avvisoInChiaro(download, pwd); !avviso.isEmpty())
        osservatore_.log(avviso);
    json risposta;
    try {
        // A failed request, an answer past LimiteElenchi and text that is no JSON all end in the
        // handler below: the cause is logged, and the caller gets the general message before any
        // row is written.
        const QString testo
            = chiamaScript(QByteArrayLiteral("GET"), download, "password=" + urlEncode(pwd).toLatin1(), http_, LimiteElenchi);
        const QByteArray utf8 = testo.toUtf8();
        risposta = json::parse(utf8.constData(), utf8.constData() + utf8.size());
    } catch (const std::exception& e) {
        osservatore_.log(errorDescription(e));
        return erroreDownload;
    }
    // The order of the tests matters: operator[] with a key throws on an array or a number, and on
    // an object without that key it would add one.
    if (!risposta.is_object() || !risposta.contains("records") || !risposta["records"].is_array())
        return erroreDownload;

    const long long stato = conn.scalar(QStringLiteral("Select ID_StatoRipPredefinito From TImpostazioni Order By ID")).toInt();
    // Text that is no number counts as off, as 0 does; any other number switches the check on.
    const bool soloImei = [&] {
        bool ok = false;
        const double v = shared::LeggiSetting(QStringLiteral("SerialeSoloIMEIValido"), conn).trimmed().toDouble(&ok);
        return ok && v != 0;
    }();
    Elenchi elenchi;
    // Starting from "0" lets each number be appended with a comma in front, and a run without
    // orders still confirms a list that is not empty.
    QString confermati = QStringLiteral("0");
    int elaborati = 0;
    for (const json& r : risposta["records"]) {
        OrdineWeb o;
        try {
            // When this throws, o has received nothing, so the handler takes the order number from
            // the record again, for the log line only. A number that is not a string is logged as
            // empty.
            o = LeggiRecordOrdine(r);
        } catch (const CampoNonValido& e) {
            // The order waits, unconfirmed, until the shop sends it readable.
            o.numOrd = r.is_object() && r.contains("ORD_NumOrd") && r["ORD_NumOrd"].is_string()
                ? QString::fromStdString(r["ORD_NumOrd"].get<std::string>()).left(20).remove(QChar(0))
                : QString();
            osservatore_.log(QStringLiteral("Ordine ") + o.numOrd + QStringLiteral(" scartato: ") + e.description());
            continue;
        }
        // Logs only a VAT number of one or two characters. An order with both codes empty passes
        // without a line; both kinds are written all the same.
        if (senzaChiave(o) && !o.cliPiva.isEmpty())
            osservatore_.log(
                QStringLiteral("L'ordine ") + o.numOrd + QStringLiteral(" non ha un codice fiscale ne' una partita iva"));
        try {
            scriviOrdine(conn, o, elenchi, stato, soloImei, segreti_);
        } catch (const db::DbError& e) {
            // Only a refusal of this one record is absorbed here. Any other database error leaves
            // the method, and with it the run, before the confirmation is sent.
            if (!recordRifiutato(e))
                throw;
            // Written in none of its rows and left unconfirmed: the shop sends it again.
            osservatore_.log(QStringLiteral("Ordine ") + o.numOrd + QStringLiteral(" del ")
                + italian::formatDate(ConvertiDataWeb(o.dataOrdine)) + QStringLiteral(" scartato: ") + e.description());
            continue;
        }
        // Reached only after the transaction has committed, so the shop is told of no order whose
        // card is not stored.
        confermati += QLatin1Char(',') + o.numOrd;
        ++elaborati;
    }
    osservatore_.lasciaScorrere();
    // One request for the whole run, sent even when the list is just "0".
    chiamaScript(QByteArrayLiteral("GET"),
        indirizzoConferma(shared::LeggiSetting(QStringLiteral("ScriptConfermaDownloadOrdini"), conn), confermati, pwd), {},
        http_);
    riuscito_ = true;
    return QStringLiteral("Ordini elaborati: ") + QString::number(elaborati);
}

} // namespace fx::websync
