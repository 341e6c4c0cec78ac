// The web shop's orders: the records as read, the download and confirmation requests,
// the principals, customers, brands and cards an answer leaves, an order sent again, orders
// without a usable customer key (each with a customer of its own, also when two workstations
// take one at once), and the answers that write nothing.
#include "testsupport/CommitInAttesa.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerHttpDiProva.h"
#include "web_sync/OrdiniWeb.h"
#include "web_sync/OsservatoreDiProva.h"
#include "web_sync/ScriptNegozio.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace fx;
using namespace fx::websync;
using nlohmann::json;

namespace {

TEST(RecordOrdine, NullsAreEmptyFieldsAreCutAndEmptyKeysGetTheirPlaceholders)
{
    // JSON null and the text "null" in three casings must all read as empty. Fields the record
    // does not have at all, such as the customer's two codes, must do the same.
    const OrdineWeb o = LeggiRecordOrdine(json::parse(R"({"ORD_Marca": "NULL", "ORD_Tipologia": null,
        "COM_Username": "null", "COM_Prov": "Milano", "ORD_NumOrd": "123456789012345678901234",
        "ORD_DataOrdine": "20260301103000", "CLI_Citta": "nUlL", "COM_ListinoVendita": 2})"));
    EXPECT_EQ(o.marca, QStringLiteral("000000"));
    EXPECT_EQ(o.tipologia, QStringLiteral("000000"));
    EXPECT_EQ(o.comUtente, QStringLiteral("000000"));
    // COM_Prov is two characters wide, so "Milano" keeps its first two letters.
    EXPECT_EQ(o.comProv, QStringLiteral("Mi"));
    // 24 digits sent, 20 kept.
    EXPECT_EQ(o.numOrd, QStringLiteral("12345678901234567890"));
    // The time after the first 8 characters is dropped while reading, before any conversion to a
    // date.
    EXPECT_EQ(o.dataOrdine, QStringLiteral("20260301"));
    EXPECT_EQ(o.cliCitta, QString());
    // The price list comes as a JSON number here and must arrive as its text.
    EXPECT_EQ(o.comListino, QStringLiteral("2"));
    // No placeholder for the customer: such an order is skipped, never given a shared row.
    EXPECT_EQ(o.cliCodFis, QString());
    EXPECT_EQ(o.cliPiva, QString());
    // One key present: the other stays empty.
    const OrdineWeb p = LeggiRecordOrdine(json::parse(R"({"CLI_PIVA": "01234567890"})"));
    EXPECT_EQ(p.cliCodFis, QString());
    EXPECT_EQ(p.cliPiva, QStringLiteral("01234567890"));
}

TEST(RecordOrdine, WebDatesAndTheRunsLists)
{
    EXPECT_EQ(ConvertiDataWeb(QStringLiteral("20260229")), QDate(2000, 1, 1)); // no such day
    // A real leap day, against the one above that does not exist in 2026; the time behind it is
    // ignored.
    EXPECT_EQ(ConvertiDataWeb(QStringLiteral("20240229 10:00")), QDate(2024, 2, 29));
    EXPECT_EQ(ConvertiDataWeb(QString()), QDate(2000, 1, 1));
    // One set across the three calls: the first registers the key, the second finds it, and the
    // third shows that case makes a different key.
    QSet<QString> elenco;
    EXPECT_FALSE(GiaElaborato(QStringLiteral("mario"), elenco));
    EXPECT_TRUE(GiaElaborato(QStringLiteral("mario"), elenco));
    EXPECT_FALSE(GiaElaborato(QStringLiteral("Mario"), elenco));
}

TEST(RecordOrdine, TheConfirmationsAddressFollowsTheScriptsQuery)
{
    // The comma, the space and the "&" each have to be encoded: a bare "&" in the password would
    // end that parameter early. The space becomes %20, not a plus sign.
    const QString coda = QStringLiteral("ordini=0%2CA1&password=p%20w%26");
    // The three shapes a script address can have: without a query it gains a "?", with a trailing
    // "?" it gains nothing, and with a query of its own it gains an "&".
    const std::pair<const char*, QString> casi[] = {{"http://s/c.php", QStringLiteral("http://s/c.php?") + coda},
        {"http://s/c.php?", QStringLiteral("http://s/c.php?") + coda},
        {"http://s/c.php?neg=4", QStringLiteral("http://s/c.php?neg=4&") + coda}};
    for (const auto& [script, atteso] : casi)
        EXPECT_EQ(indirizzoConferma(QString::fromLatin1(script), QStringLiteral("0,A1"), QStringLiteral("p w&")), atteso)
            << script;
}

// Gives each test a database, a key file in a temporary folder, a local HTTP server that plays the
// shop and an observer that collects the log. Tests set an answer through importa, then look at
// the rows left and at the requests the server received.
class Ordini : public fx::test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        ASSERT_TRUE(chiavi.isValid());
        // A default state of 2 lets the tests tell the configured value from a plain 0 or 1 on the
        // new cards.
        database().exec(QStringLiteral("Update TImpostazioni Set ID_StatoRipPredefinito = 2"));
        imposta("ScriptDownloadOrdini", sito.indirizzo() + QStringLiteral("/ordini.php"));
        imposta("ScriptConfermaDownloadOrdini", sito.indirizzo() + QStringLiteral("/conferma.php"));
        // Stored sealed, and with a "&" and a space in it, so that a request is right only if the
        // password was both opened and encoded.
        imposta("PasswordScripts", segreti.seal(QStringLiteral("s3gr&ta x")));
        sito.rispondi("/conferma.php", {200, "ok"});
    }
    // Deletes before it inserts, so a setting can be given again within one test without leaving
    // two rows of the same name.
    void imposta(const char* nome, const QString& valore)
    {
        database().exec(QStringLiteral("Delete From TConfig Where NomeSetting = ?"), {QString::fromLatin1(nome)});
        database().exec(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values (?, ?)"),
            {QString::fromLatin1(nome), valore});
    }
    // Builds a new OrdiniWeb for each call, so that only the database carries anything over from
    // one import to the next. The observer o is shared: its lines add up over the imports of a
    // test.
    QString importa(const QByteArray& risposta, int stato = 200)
    {
        sito.rispondi("/ordini.php", {stato, risposta});
        OrdiniWeb ordini({}, segreti, o);
        return ordini.ImportaOrdiniWeb(db());
    }
    std::vector<std::vector<Value>> righe(const char* sql) { return database().rows(QString::fromLatin1(sql)); }
    long long conta(const char* tabella)
    {
        return database().rows(QStringLiteral("Select Count(*) From ") + QString::fromLatin1(tabella))[0][0].toInt();
    }
    // The list of orders the last confirmation named, decoded.
    QString confermati()
    {
        const auto r = sito.richieste("/conferma.php");
        return r.empty() ? QStringLiteral("<nessuna>") : QUrl::fromPercentEncoding(r.back().parametro("ordini"));
    }

    QTemporaryDir chiavi;
    // Declared after chiavi because its path is taken from that folder, and members are
    // initialised in the order of their declaration.
    os::SecretStore segreti{chiavi.filePath(QStringLiteral("fixora.key"))};
    fx::test::ServerHttpDiProva sito;
    websync::test::OsservatoreDiProva o;
};

// The base order that the tests vary. Some values are chosen for what they trigger: an IMEI of 14
// digits, one short of a valid one; a city longer than its column; an empty VAT number, so that
// the customer is found by tax code; and a principal's date just before the order's.
const char* const Ordine = R"({"ORD_DataOrdine": "20260301", "ORD_NumOrd": "A1", "ORD_Tipologia": "Smartphone",
    "ORD_Marca": "Nokix", "ORD_Modello": "N 10", "ORD_CodiceIMEI": "35209900176148", "ORD_CodicePIN": "1234",
    "ORD_CodiceSblocco": "L-shape", "ORD_DifettoSegnalato": "Display rotto", "ORD_RiparazioneRichiesta": "Display",
    "ORD_StatoGenerale": "Graffi", "ORD_AccessoriConsegnati": "Cover", "ORD_ImportoTotale": "49.90",
    "COM_NomeCommittente": "Negozio dell'Angolo", "COM_Username": "angolo", "COM_Password": "pw", "COM_Prov": "MI",
    "COM_ListinoVendita": "3", "COM_DataOraUltimaModifica": "20260228120000",
    "CLI_CognomeNome": "Rossi Mario", "CLI_CodFis": "RSSMRA80A01F205X", "CLI_PIVA": "", "CLI_NumeroTelefono": "333",
    "CLI_Citta": "Una citta dal nome lungo piu di trenta caratteri", "CLI_DataOraUltimaModifica": "20260228"})";

// Returns the base order with some fields changed, each call on a fresh copy.
json ordine(const json& modifiche = json::object())
{
    json o = json::parse(Ordine);
    // A merge patch removes a field whose new value is null. An override of nullptr therefore
    // tests a field that is absent, while the text "null" tests one that is present.
    o.merge_patch(modifiche);
    return o;
}

// Wraps the orders as the shop does, in an object with a "records" array; an empty list gives a
// valid answer without orders.
QByteArray records(const std::vector<json>& ordini)
{
    return QByteArray::fromStdString(json{{"records", ordini}}.dump());
}

// Follows one order from end to end: the two requests as the server saw them, then each row
// written and the links between them.
TEST_P(Ordini, TheDownloadSendsTheOpenedPasswordAndAnOrderBecomesACard)
{
    EXPECT_EQ(importa(records({ordine()})), QStringLiteral("Ordini elaborati: 1"));
    const auto download = sito.richieste("/ordini.php");
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(download[0].metodo, "GET");
    // The GET carries the password in its body, opened from its sealed form and encoded.
    EXPECT_EQ(download[0].corpo, "password=s3gr%26ta%20x");
    EXPECT_EQ(download[0].intestazione("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(download[0].intestazione("Accept"), "text/plain; charset=UTF-8");
    const auto conferma = sito.richieste("/conferma.php");
    ASSERT_EQ(conferma.size(), 1u);
    EXPECT_EQ(conferma[0].metodo, "GET");
    // The list begins with "0", so one order gives "0,A1", sent with its comma encoded.
    EXPECT_EQ(conferma[0].query, "ordini=0%2CA1&password=s3gr%26ta%20x");
    // "s3gr" holds no character that encoding changes, so the search finds the password in its
    // plain and in its encoded form.
    for (const QString& riga : o.righe) EXPECT_FALSE(riga.contains(QStringLiteral("s3gr"))) << riga.toStdString();

    const auto c = righe("Select ID, Codice, Committente, Utente, Pwd, Prov, ListinoVendita From TCommittenti");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0][1].toInt(), 1); // created here: the first code of the table
    EXPECT_EQ(c[0][2].toString(), QStringLiteral("Negozio dell'Angolo")); // stored as typed
    EXPECT_EQ(c[0][3].toString(), QStringLiteral("angolo"));
    EXPECT_EQ(c[0][6].toInt(), 3);
    const auto cl = righe("Select ID, NomeCognome, CodFis, Citta, NumeroTelefono From TClienti");
    ASSERT_EQ(cl.size(), 1u);
    EXPECT_EQ(cl[0][2].toString(), QStringLiteral("RSSMRA80A01F205X"));
    EXPECT_EQ(cl[0][3].toString(), QStringLiteral("Una citta dal nome lungo piu d")); // cut to 30
    const auto m = righe("Select ID, Codice From TMarche Where Marca = 'Nokix'");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0][1].toInt(), 1);
    const auto t = righe("Select Codice From TTipiApparecchi Where TipoApparecchio = 'Smartphone'");
    ASSERT_EQ(t.size(), 1u);

    // The checks below go by position in this list: a column added in the middle shifts the
    // indexes after it.
    const auto s = righe("Select NumeroScheda, NomeOperatore, Gruppo, DataIngresso, DataOrdine, NumOrdine, ID_StatoRip, "
                         "Cod_Committente, ID_Cliente, Cod_Marca, Cod_TipoApparecchio, SerialNumber, CostoPreventivo, "
                         "TipoDocAcquisto, NumeroDocAcquisto, NoteInterne, CodicePIN, RiparazioneRichiesta From TApparecchi");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][0].toInt(), 1);
    EXPECT_EQ(s[0][1].toString(), QStringLiteral("___"));
    EXPECT_EQ(s[0][2].toString(), QStringLiteral("YY"));
    // On a new card the intake date is the order's date, not the day of the import.
    EXPECT_EQ(s[0][3].toDateTime().date(), QDate(2026, 3, 1));
    EXPECT_EQ(s[0][4].toDateTime().date(), QDate(2026, 3, 1));
    EXPECT_EQ(s[0][5].toString(), QStringLiteral("A1"));
    // The default state set in SetUp.
    EXPECT_EQ(s[0][6].toInt(), 2);
    // Principal, brand and device type are linked by their Codice, the customer by its ID; the
    // four comparisons follow that difference.
    EXPECT_EQ(s[0][7].toInt(), c[0][1].toInt());
    EXPECT_EQ(s[0][8].toInt(), cl[0][0].toInt());
    EXPECT_EQ(s[0][9].toInt(), m[0][1].toInt());
    EXPECT_EQ(s[0][10].toInt(), t[0][0].toInt());
    EXPECT_EQ(s[0][11].toString(), QStringLiteral("35209900176148")); // the check is off
    // The raw value counts ten-thousandths: 49.90 is 499000.
    EXPECT_EQ(s[0][12].toCurrency(), Currency::fromRaw(499000));
    EXPECT_EQ(s[0][13].toString(), QStringLiteral("S"));
    EXPECT_EQ(s[0][14].toString(), QStringLiteral("0"));
    EXPECT_EQ(s[0][15].toString(), QString());
    // Two checks, because either alone would miss something: the column must not hold the plain
    // PIN, and what it holds must open to "1234".
    EXPECT_TRUE(os::SecretStore::isSealed(s[0][16].toString())); // the PIN is stored sealed
    EXPECT_EQ(segreti.open(s[0][16].toString()), QStringLiteral("1234"));
    EXPECT_EQ(s[0][17].toString(), QStringLiteral("Display"));
}

// Canned answers of the shop and what each leaves.
struct CasoOrdini {
    const char* nome;
    std::vector<json> ordini;
    const char* script; // the confirmation script's path and query
    QByteArray query; // the confirmation's query as sent
    const char* esito;
    QStringList utenti; // principals' usernames
    QStringList clienti; // customers' CodFis/PIVA
    QStringList marche;
    int schede;
};

TEST_P(Ordini, CannedAnswersLeaveTheirRowsAndTheirConfirmation)
{
    // The cases cover an empty answer, placeholders, customers with no code or a short one, the
    // three shapes of the confirmation address and a principal that comes twice in one run. In the
    // last case two orders leave two customers and two cards but one principal.
    const CasoOrdini casi[] = {
        {"empty records", {}, "/conferma.php", "ordini=0&password=s3gr%26ta%20x", "Ordini elaborati: 0", {}, {}, {}, 0},
        {"null strings", {ordine({{"ORD_NumOrd", "N1"}, {"ORD_Marca", "null"}, {"COM_Username", "NULL"}, {"CLI_PIVA", nullptr}})},
            "/conferma.php", "ordini=0%2CN1&password=s3gr%26ta%20x", "Ordini elaborati: 1", {"000000"}, {"RSSMRA80A01F205X/"},
            {"000000"}, 1},
        {"neither tax code nor VAT number", {ordine({{"ORD_NumOrd", "N2"}, {"CLI_CodFis", "null"}, {"CLI_PIVA", nullptr}})},
            "/conferma.php", "ordini=0%2CN2&password=s3gr%26ta%20x", "Ordini elaborati: 1", {"angolo"}, {"/"}, {"Nokix"}, 1},
        {"script ending in a question mark", {ordine()}, "/conferma.php?", "ordini=0%2CA1&password=s3gr%26ta%20x",
            "Ordini elaborati: 1", {"angolo"}, {"RSSMRA80A01F205X/"}, {"Nokix"}, 1},
        {"script with a query", {ordine()}, "/conferma.php?neg=4", "neg=4&ordini=0%2CA1&password=s3gr%26ta%20x",
            "Ordini elaborati: 1", {"angolo"}, {"RSSMRA80A01F205X/"}, {"Nokix"}, 1},
        {"two-character VAT number",
            {ordine({{"ORD_NumOrd", "V1"}, {"CLI_CodFis", ""}, {"CLI_PIVA", "IT"}, {"COM_Username", "altro"},
                 {"ORD_Marca", "Altra"}}),
                ordine({{"ORD_NumOrd", "V2"}, {"CLI_CodFis", ""}, {"CLI_PIVA", "01234567890"}})},
            "/conferma.php", "ordini=0%2CV1%2CV2&password=s3gr%26ta%20x", "Ordini elaborati: 2", {"altro", "angolo"},
            {"/01234567890", "/IT"}, {"Altra", "Nokix"}, 2},
        {"same principal twice in a run",
            {ordine({{"ORD_NumOrd", "P1"}}),
                ordine({{"ORD_NumOrd", "P2"}, {"COM_NomeCommittente", "Secondo"}, {"CLI_CodFis", "BNCLGU70A01F205Y"}})},
            "/conferma.php", "ordini=0%2CP1%2CP2&password=s3gr%26ta%20x", "Ordini elaborati: 2", {"angolo"},
            {"BNCLGU70A01F205Y/", "RSSMRA80A01F205X/"}, {"Nokix"}, 2},
    };
    for (const CasoOrdini& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Each case counts its rows from zero. The device types are not emptied, and no case
        // checks them.
        for (const char* t : {"TApparecchi", "TCommittenti", "TClienti", "TMarche"})
            database().exec(QStringLiteral("Delete From ") + QString::fromLatin1(t));
        sito.rispondi("/conferma.php", {200, "ok"});
        imposta("ScriptConfermaDownloadOrdini", sito.indirizzo() + QString::fromLatin1(caso.script));
        // The server keeps the requests of the earlier cases, so the count is taken before the
        // import and must grow by exactly one.
        const auto prima = sito.richieste("/conferma.php").size();
        EXPECT_EQ(importa(records(caso.ordini)), QString::fromLatin1(caso.esito));
        const auto conferme = sito.richieste("/conferma.php");
        ASSERT_EQ(conferme.size(), prima + 1);
        EXPECT_EQ(conferme.back().query, caso.query);

        QStringList utenti, clienti, marche;
        // Read in sorted order, so the comparison does not depend on the order in which the rows
        // were written.
        for (const auto& r : righe("Select Utente From TCommittenti Order By Utente")) utenti << r[0].toString();
        for (const auto& r : righe("Select CodFis, PIVA From TClienti Order By CodFis, PIVA"))
            clienti << r[0].toString() + u'/' + r[1].toString();
        for (const auto& r : righe("Select Marca From TMarche Order By Marca")) marche << r[0].toString();
        EXPECT_EQ(utenti, caso.utenti);
        EXPECT_EQ(clienti, caso.clienti);
        EXPECT_EQ(marche, caso.marche);
        EXPECT_EQ(conta("TApparecchi"), caso.schede);
    }
}

// A VAT number of two characters is no key: the order is logged and gets a customer of its own.
TEST_P(Ordini, AnOrderWithoutAUsableCustomerKeyIsLoggedAndBecomesACard)
{
    // With the tax code emptied and a VAT number of two characters, the order has no usable key,
    // yet it is counted like any other.
    EXPECT_EQ(importa(records({ordine({{"ORD_NumOrd", "V1"}, {"CLI_CodFis", ""}, {"CLI_PIVA", "IT"}})})),
        QStringLiteral("Ordini elaborati: 1"));
    // The log must name the order, so that the shop can complete the customer's data by hand.
    EXPECT_TRUE(o.righe.contains(QStringLiteral("L'ordine V1 non ha un codice fiscale ne' una partita iva")))
        << o.righe.join(u'|').toStdString();
    // Missing codes are no reason to hold the order back: it is confirmed.
    EXPECT_EQ(confermati(), QStringLiteral("0,V1"));
    const auto cl = righe("Select ID, NomeCognome, PIVA From TClienti");
    ASSERT_EQ(cl.size(), 1u);
    EXPECT_EQ(cl[0][1].toString(), QStringLiteral("Rossi Mario"));
    // Too short to serve as a key, the VAT number is still stored as it was sent.
    EXPECT_EQ(cl[0][2].toString(), QStringLiteral("IT"));
    // The card must point to the row just made, not merely to some customer.
    EXPECT_EQ(righe("Select ID_Cliente From TApparecchi Where NumOrdine = 'V1'")[0][0].toInt(), cl[0][0].toInt());
}

TEST_P(Ordini, AnOrderSentAgainUpdatesItsCardAndKeepsTheRepairsProgress)
{
    // The first import creates the card that the rest of the test changes and sends again.
    ASSERT_EQ(importa(records({ordine()})), QStringLiteral("Ordini elaborati: 1"));
    const QDateTime cambio(QDate(2026, 3, 5), QTime(16, 30));
    // Stands for the work done in the shop between the two deliveries. Each value differs from
    // what a new card gets, so a resend that wrote the starting columns again would show.
    database().exec(QStringLiteral("Update TApparecchi Set ID_StatoRip = 3, DataIngresso = ?, DataUltCambiaStato = ?, "
                                   "DataRiparazione = ?, NomeOperatore = 'Anna', NoteInterne = 'chiamare'"),
        {QDate(2026, 3, 2), cambio, QDate(2026, 3, 5)});

    // The same number and date with a new model and a new amount: those two must change on the
    // card.
    ASSERT_EQ(importa(records({ordine({{"ORD_Modello", "N 11"}, {"ORD_ImportoTotale", "59.5"}})})),
        QStringLiteral("Ordini elaborati: 1"));
    const auto s = righe("Select NumeroScheda, Modello, CostoPreventivo, ID_StatoRip, DataIngresso, DataUltCambiaStato, "
                         "DataRiparazione, NomeOperatore, NoteInterne From TApparecchi");
    // One row with the number 1 shows that the resend updated the card instead of adding a second.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0][0].toInt(), 1);
    EXPECT_EQ(s[0][1].toString(), QStringLiteral("N 11"));
    // 59.5 in ten-thousandths.
    EXPECT_EQ(s[0][2].toCurrency(), Currency::fromRaw(595000));
    // From here on the shop's own values must have survived: state, dates, operator and internal
    // notes.
    EXPECT_EQ(s[0][3].toInt(), 3);
    EXPECT_EQ(s[0][4].toDateTime().date(), QDate(2026, 3, 2));
    EXPECT_EQ(s[0][5].toDateTime(), cambio);
    EXPECT_EQ(s[0][6].toDateTime().date(), QDate(2026, 3, 5));
    EXPECT_EQ(s[0][7].toString(), QStringLiteral("Anna"));
    EXPECT_EQ(s[0][8].toString(), QStringLiteral("chiamare"));
    // Another date with the same number is another order.
    ASSERT_EQ(importa(records({ordine({{"ORD_DataOrdine", "20260401"}})})), QStringLiteral("Ordini elaborati: 1"));
    EXPECT_EQ(conta("TApparecchi"), 2);
    // The new card takes the next number, since the highest so far is 1.
    EXPECT_EQ(righe("Select Max(NumeroScheda) From TApparecchi")[0][0].toInt(), 2);
}

TEST_P(Ordini, AnExistingPrincipalKeepsItsCodeAndIsWrittenOnlyWhenTheShopsDateIsNewer)
{
    // Code 77 is far from what a new row would get, so a principal created or renumbered by
    // mistake cannot pass unnoticed.
    database().exec(QStringLiteral("Insert Into TCommittenti (Codice, Committente, Utente, DataOraUltimaModifica) "
                                   "Values (77, 'Vecchio', 'angolo', ?)"),
        {QDate(2026, 3, 1)});
    importa(records({ordine()})); // the shop's date 2026-02-28 is older
    auto c = righe("Select Codice, Committente From TCommittenti");
    ASSERT_EQ(c.size(), 1u);
    // The name is untouched, but the card still has to be linked to the principal, as the next
    // check shows.
    EXPECT_EQ(c[0][1].toString(), QStringLiteral("Vecchio"));
    EXPECT_EQ(righe("Select Cod_Committente From TApparecchi")[0][0].toInt(), 77);

    // The same order again, now with the principal's date equal to the stored day. A new run
    // starts with empty lists, so the username does not count as handled.
    importa(records({ordine({{"COM_DataOraUltimaModifica", "20260301"}})})); // the same day: written
    c = righe("Select Codice, Committente, DataOraUltimaModifica From TCommittenti");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0][0].toInt(), 77);
    EXPECT_EQ(c[0][1].toString(), QStringLiteral("Negozio dell'Angolo"));
    // The row takes the day of the import, not the date sent by the shop.
    EXPECT_EQ(c[0][2].toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(righe("Select Cod_Committente From TApparecchi")[0][0].toInt(), 77);
}

TEST_P(Ordini, OnlyTheFirstOrderOfARunWritesItsPrincipalAndCustomer)
{
    // The second order carries dates in 2099, so by date alone it would win over the row just
    // written. Only the run's lists keep the first order's names in place.
    importa(records({ordine({{"ORD_NumOrd", "P1"}}),
        ordine({{"ORD_NumOrd", "P2"}, {"COM_NomeCommittente", "Secondo"}, {"COM_DataOraUltimaModifica", "20991231"},
            {"CLI_CognomeNome", "Altro nome"}, {"CLI_DataOraUltimaModifica", "20991231"}})}));
    const auto c = righe("Select Codice, Committente From TCommittenti");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0][1].toString(), QStringLiteral("Negozio dell'Angolo"));
    const auto cl = righe("Select NomeCognome From TClienti");
    ASSERT_EQ(cl.size(), 1u);
    EXPECT_EQ(cl[0][0].toString(), QStringLiteral("Rossi Mario"));
    // Not being written again does not mean not being linked: both cards must carry the same
    // principal's code.
    const auto s = righe("Select Cod_Committente From TApparecchi Order By NumOrdine");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0][0].toInt(), c[0][0].toInt());
    EXPECT_EQ(s[1][0].toInt(), c[0][0].toInt());
}

TEST_P(Ordini, AnExistingBrandIsUsedAsItIsAndTheCustomerIsFoundByVatNumber)
{
    // Code 12 would not be the next code of an empty table, so finding it on the card proves that
    // the existing brand was used.
    database().exec(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (12, 'Nokix')"));
    // The stored date of 2030 is later than the order's 2026-02-28, so this row may be found but
    // not written.
    database().exec(QStringLiteral("Insert Into TClienti (NomeCognome, PIVA, DataOraUltimaModifica) Values ('Ditta', "
                                   "'01234567890', ?)"),
        {QDate(2030, 1, 1)});
    // Without a tax code the search falls back to the VAT number.
    importa(records({ordine({{"CLI_CodFis", ""}, {"CLI_PIVA", "01234567890"}})}));
    EXPECT_EQ(conta("TMarche"), 1);
    EXPECT_EQ(righe("Select Cod_Marca From TApparecchi")[0][0].toInt(), 12);
    const auto cl = righe("Select ID, NomeCognome From TClienti");
    ASSERT_EQ(cl.size(), 1u);
    EXPECT_EQ(cl[0][1].toString(), QStringLiteral("Ditta")); // its stored date is later
    // The card has to point to the existing customer, although nothing was written to it.
    EXPECT_EQ(righe("Select ID_Cliente From TApparecchi")[0][0].toInt(), cl[0][0].toInt());
}

TEST_P(Ordini, ASerialThatIsNoValidImeiIsReplacedWhenTheSettingIsOn)
{
    imposta("SerialeSoloIMEIValido", QStringLiteral("1"));
    // A card numbered 41 makes the next two 42 and 43, so the number at the end of the generated
    // serial can be recognised.
    database().exec(QStringLiteral("Insert Into TApparecchi (NumeroScheda, NomeOperatore) Values (41, 'Anna')"));
    // The base order has 14 digits and fails the check; the second order's 15 digits pass it.
    importa(records({ordine(), ordine({{"ORD_NumOrd", "A2"}, {"ORD_CodiceIMEI", "352099001761481"}})}));
    // The condition leaves out card 41, which was inserted without an order number.
    const auto s = righe("Select NumOrdine, SerialNumber From TApparecchi Where NumOrdine <> '' Order By NumOrdine");
    ASSERT_EQ(s.size(), 2u);
    // Ten digits of time and date, whose value depends on the clock, then the card number 42.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{10}42$")).match(s[0][1].toString()).hasMatch())
        << s[0][1].toString().toStdString();
    EXPECT_EQ(s[1][1].toString(), QStringLiteral("352099001761481")); // a valid IMEI stays
}

TEST_P(Ordini, AnswersThatAreNoOrdersWriteAndConfirmNothing)
{
    // Five ways to be no list of orders: a server error, an empty body, an object without
    // "records", "records" that is no array, and JSON that is no object.
    const std::pair<QByteArray, int> casi[]
        = {{"Errore interno", 500}, {"", 200}, {R"({"ordini": []})", 200}, {R"({"records": 5})", 200}, {"[1, 2]", 200}};
    for (const auto& [risposta, stato] : casi) {
        EXPECT_EQ(importa(risposta, stato), QStringLiteral("Errore durante il download dei dati dal sito internet"))
            << risposta.toStdString();
    }
    // A port where no server is expected, so that the connection itself fails rather than the
    // answer. The caller must see the same message.
    imposta("ScriptDownloadOrdini", QStringLiteral("http://127.0.0.1:1/ordini.php"));
    OrdiniWeb ordini({}, segreti, o);
    EXPECT_EQ(ordini.ImportaOrdiniWeb(db()), QStringLiteral("Errore durante il download dei dati dal sito internet"));
    // The server's list covers all the imports above, so one check shows that none of them was
    // confirmed.
    EXPECT_TRUE(sito.richieste("/conferma.php").empty());
    EXPECT_EQ(conta("TApparecchi"), 0);
    EXPECT_EQ(conta("TCommittenti"), 0);
}

TEST_P(Ordini, AnOlderPlainPasswordIsSentAsItIs)
{
    // Stored without sealing: opening it must return the text unchanged.
    imposta("PasswordScripts", QStringLiteral("chiara"));
    importa(records({}));
    EXPECT_EQ(sito.richieste("/ordini.php").back().corpo, "password=chiara");
}

// Each order without tax codes has a customer of its own, found again through its card when
// the shop sends the order again; rows already there, keyless ones too, are never written.
TEST_P(Ordini, OrdersWithoutTaxCodesGetACustomerEachAndNeverOverwriteAnotherPersonsRow)
{
    // A row left by an earlier release's placeholder, holding a real person's data, and a
    // customer typed in the shop without codes.
    const QString zeri = QStringLiteral("000000000000000");
    // The zeros fill both codes. They are an ordinary key for the search, and an order with empty
    // codes must not be led to this row.
    database().exec(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono, CodFis, PIVA) Values ('Verdi Anna', "
                                   "'3479999999', ?, ?)"),
        {zeri, zeri});
    // Both codes are empty here: a search by the empty text would find this row, which is what the
    // orders below must not do.
    database().exec(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono, CodFis, PIVA) Values ('Bianchi Ugo', "
                                   "'3330000000', '', '')"));
    const char* const clientiSql = "Select ID, NomeCognome, NumeroTelefono, CodFis, PIVA, DataOraUltimaModifica From TClienti "
                                   "Order By ID";
    // A snapshot of the two rows, compared field by field after the import.
    const auto prima = righe(clientiSql);
    // Builds an order without either code: one is empty, the other removed by the patch. The date
    // of 2099 would favour writing if any existing row were matched by mistake.
    const auto senzaCodici = [](const char* numero, const char* nome, const char* telefono) {
        return ordine({{"ORD_NumOrd", numero}, {"CLI_CodFis", ""}, {"CLI_PIVA", nullptr}, {"CLI_CognomeNome", nome},
            {"CLI_NumeroTelefono", telefono}, {"CLI_DataOraUltimaModifica", "20991231"}});
    };
    // Two orders without codes and one with a tax code in the same run, to show that the two paths
    // do not disturb each other.
    const QString esito = importa(records({senzaCodici("S1", "Neri Luca", "3201111111"),
        senzaCodici("S2", "Gialli Eva", "3202222222"), ordine({{"ORD_NumOrd", "S3"}})}));
    EXPECT_EQ(esito, QStringLiteral("Ordini elaborati: 3"));
    EXPECT_EQ(confermati(), QStringLiteral("0,S1,S2,S3"));
    // With both codes empty no line is logged; that line is for a VAT number that is present but
    // too short.
    EXPECT_FALSE(o.righe.join(u'|').contains(QStringLiteral("non ha un codice fiscale"))) << o.righe.join(u'|').toStdString();
    const auto dopo = righe(clientiSql);
    // Two rows from before and one for each of the three orders.
    ASSERT_EQ(dopo.size(), 5u);
    // The rows are sorted by ID and new IDs come after the old ones, so the first two of the new
    // list are the two of the snapshot.
    for (std::size_t i = 0; i < prima.size(); ++i)
        for (std::size_t k = 0; k < prima[i].size(); ++k)
            EXPECT_EQ(dopo[i][k].toString(), prima[i][k].toString()) << i << "/" << k;
    // Gives name, phone and ID of an order's customer as one text. The ID shows later whether the
    // card still points to the same row. An order with no card, or with more than one, gives an
    // empty text and fails the checks.
    const auto clienteDi = [&](const char* numero) {
        const auto r = database().rows(
            QStringLiteral("Select TClienti.NomeCognome, TClienti.NumeroTelefono, TClienti.ID From TApparecchi Inner Join "
                           "TClienti ON TClienti.ID = TApparecchi.ID_Cliente Where NumOrdine = ?"),
            {QString::fromLatin1(numero)});
        return r.size() == 1u ? r[0][0].toString() + u'/' + r[0][1].toString() + u'#' + r[0][2].toString() : QString();
    };
    const QString s1 = clienteDi("S1");
    const QString s2 = clienteDi("S2");
    EXPECT_TRUE(s1.startsWith(QStringLiteral("Neri Luca/3201111111#"))) << s1.toStdString();
    EXPECT_TRUE(s2.startsWith(QStringLiteral("Gialli Eva/3202222222#"))) << s2.toStdString();
    EXPECT_TRUE(clienteDi("S3").startsWith(QStringLiteral("Rossi Mario/")));

    // Sent again, with other data: the same cards and customers, nothing added or rewritten.
    const auto primaDelReinvio = righe(clientiSql);
    // S1 returns with another name and phone, which must not reach its customer; S2 returns
    // unchanged. Both count as processed and are confirmed again.
    ASSERT_EQ(importa(records({senzaCodici("S1", "Neri Luca Bis", "3209999999"), senzaCodici("S2", "Gialli Eva", "3202222222")})),
        QStringLiteral("Ordini elaborati: 2"));
    EXPECT_EQ(confermati(), QStringLiteral("0,S1,S2"));
    const auto dopoIlReinvio = righe(clientiSql);
    ASSERT_EQ(dopoIlReinvio.size(), primaDelReinvio.size());
    for (std::size_t i = 0; i < primaDelReinvio.size(); ++i)
        for (std::size_t k = 0; k < primaDelReinvio[i].size(); ++k)
            EXPECT_EQ(dopoIlReinvio[i][k].toString(), primaDelReinvio[i][k].toString()) << i << "/" << k;
    // Equal with the ID included: the card was not moved to a new customer.
    EXPECT_EQ(clienteDi("S1"), s1);
    EXPECT_EQ(clienteDi("S2"), s2);
    // S1, S2 and S3: the resend added no card.
    EXPECT_EQ(conta("TApparecchi"), 3);
}

// Two workstations take the same keyless order at once: the second waits for the first one's
// lock, then finds its card and its customer.
TEST_P(Ordini, TwoWorkstationsTakingOneKeylessOrderMakeOneCardAndOneCustomer)
{
    // One keyless order, the same answer for both workstations.
    const QByteArray risposta = records({ordine({{"ORD_NumOrd", "K1"}, {"CLI_CodFis", ""}, {"CLI_PIVA", ""}})});
    sito.rispondi("/ordini.php", {200, risposta});
    // A second connection to the same database plays the other workstation.
    const auto altra = database().openAnother();
    // The other workstation has written the order and not yet committed.
    altra->beginWriteTrans();
    OrdiniWeb suAltra({}, segreti, o);
    // Runs inside the write transaction opened just before, so its rows and its lock are still
    // pending when the second import begins.
    ASSERT_EQ(suAltra.ImportaOrdiniWeb(*altra), QStringLiteral("Ordini elaborati: 1"));
    // Set up before the second import starts, since that one cannot proceed while the other
    // connection holds the lock.
    fx::test::CommitInAttesa attesa(*altra);
    OrdiniWeb suQuesta({}, segreti, o);
    const QString esito = suQuesta.ImportaOrdiniWeb(db());
    EXPECT_EQ(esito, QStringLiteral("Ordini elaborati: 1"));
    EXPECT_EQ(attesa.annunci, (std::vector<bool>{true, false}));
    // Both imports reported one order processed, yet there is one card: the second found the first
    // one's and updated it.
    EXPECT_EQ(conta("TApparecchi"), 1);
    EXPECT_EQ(conta("TClienti"), 1);
    // The card left after both runs points to the only customer.
    EXPECT_EQ(righe("Select ID_Cliente From TApparecchi")[0][0].toInt(), righe("Select ID From TClienti")[0][0].toInt());
}

TEST_P(Ordini, AFieldThatIsNoScalarSkipsItsOrderUnconfirmed)
{
    // A value nested 100 levels deep in place of the model's text.
    json profondo = 1;
    for (int i = 0; i < 100; ++i) profondo = json{{"a", profondo}};
    // 200000 levels take about 1.2 MB, well below the download's limit, so it is the field that
    // must be refused and not the answer as a whole.
    const QByteArray annidato = QByteArray("{\"a\":").repeated(200000) + "1" + QByteArray("}").repeated(200000);
    QByteArray risposta = records({ordine({{"ORD_NumOrd", "B1"}}), ordine({{"ORD_NumOrd", "B2"}, {"ORD_Modello", profondo}}),
        ordine({{"ORD_NumOrd", "B3"}, {"CLI_CognomeNome", "SEGNAPOSTO"}})});
    // The deep text is swapped in after the dump, so the test itself never has to build or write
    // out a JSON value of that depth.
    risposta.replace("\"SEGNAPOSTO\"", annidato);
    EXPECT_EQ(importa(risposta), QStringLiteral("Ordini elaborati: 1"));
    // Only B1 is confirmed: the two orders that could not be read stay out, and neither stops the
    // run.
    EXPECT_EQ(confermati(), QStringLiteral("0,B1"));
    // The line names both the order and the field, although reading stopped before the order was
    // complete.
    EXPECT_TRUE(o.righe.contains(QStringLiteral("Ordine B2 scartato: il campo ORD_Modello non è un valore semplice")))
        << o.righe.join(u'|').toStdString();
    EXPECT_TRUE(o.righe.contains(QStringLiteral("Ordine B3 scartato: il campo CLI_CognomeNome non è un valore semplice")));
    EXPECT_EQ(righe("Select NumOrdine From TApparecchi").size(), 1u);
}

// An order with a value its column cannot hold is set aside unconfirmed, named in the log with
// its number and date; none of its rows is written, and the orders after it are taken and
// confirmed.
TEST_P(Ordini, AnOrderWithAValueItsColumnRefusesIsSetAsideAndTheOthersAreConfirmed)
{
    // One refused value, with the log line it must produce.
    struct Caso {
        const char* nome;
        json campi;
        QString nota;
    };
    // The order's date 20260301 as the log writes it. It appears only for orders refused while
    // writing.
    const QString dove = QStringLiteral("Ordine R1 del 01/03/2026 scartato: ");
    // The numbers sit at or beyond the first value refused: 2147483648 is one past the largest
    // 32-bit integer. The NUL is different: it is caught while reading, so its line has no date.
    // The explicit length of 2 keeps that character in the string.
    const Caso casi[] = {
        {"price list past 32 bits", {{"COM_ListinoVendita", "99999999999"}},
            dove
                + QStringLiteral("il numero ricevuto (99.999.999.999) è fuori dai limiti del campo ListinoVendita (tabella "
                                 "TCommittenti)")},
        {"price list one past its column", {{"COM_ListinoVendita", "2147483648"}},
            dove
                + QStringLiteral("il numero ricevuto (2.147.483.648) è fuori dai limiti del campo ListinoVendita (tabella "
                                 "TCommittenti)")},
        {"amount past what an amount holds", {{"ORD_ImportoTotale", "999999999999.50"}},
            dove
                + QStringLiteral("il numero ricevuto (999.999.999.999,5) è fuori dai limiti del campo CostoPreventivo (tabella "
                                 "TApparecchi)")},
        {"amount at the first one past the limit", {{"ORD_ImportoTotale", "100000000000"}},
            dove
                + QStringLiteral("il numero ricevuto (100.000.000.000) è fuori dai limiti del campo CostoPreventivo (tabella "
                                 "TApparecchi)")},
        {"a NUL in the model", {{"ORD_Modello", std::string("N\0", 2) + "10"}},
            QStringLiteral("Ordine R1 scartato: il campo ORD_Modello contiene il carattere nullo (codice 0), che il database "
                           "non può conservare")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"TApparecchi", "TCommittenti", "TClienti", "TMarche"})
            database().exec(QStringLiteral("Delete From ") + QString::fromLatin1(t));
        // The log is emptied too, so a line left by the previous case cannot satisfy this one.
        o = {};
        // The refused order's principal, customer and brand are its own: none of them may stay.
        json rifiutato = ordine({{"ORD_NumOrd", "R1"}, {"COM_Username", "rifiutato"}, {"CLI_CodFis", "VRDLGU70A01F205Z"},
            {"ORD_Marca", "Rifiutata"}});
        rifiutato.merge_patch(c.campi);
        // The orders around it at their columns' edges: taken whole.
        EXPECT_EQ(importa(records({ordine({{"ORD_NumOrd", "A1"}, {"COM_ListinoVendita", "2147483647"}}), rifiutato,
                      ordine({{"ORD_NumOrd", "A2"}, {"ORD_ImportoTotale", "99999999999.99"}})})),
            QStringLiteral("Ordini elaborati: 2"));
        EXPECT_TRUE(o.righe.contains(c.nota)) << o.righe.join(u'|').toStdString();
        // R1 is missing from the list, so the shop still holds it as not taken.
        EXPECT_EQ(confermati(), QStringLiteral("0,A1,A2"));
        QStringList ordini;
        for (const auto& r : righe("Select NumOrdine From TApparecchi Order By NumOrdine")) ordini << r[0].toString();
        EXPECT_EQ(ordini, QStringList({QStringLiteral("A1"), QStringLiteral("A2")}));
        // In the cases with a refused amount these rows had already been written when the card
        // failed, so only undoing the whole transaction removes them.
        EXPECT_TRUE(righe("Select ID From TCommittenti Where Utente = 'rifiutato'").empty());
        EXPECT_TRUE(righe("Select ID From TClienti Where CodFis = 'VRDLGU70A01F205Z'").empty());
        EXPECT_TRUE(righe("Select ID From TMarche Where Marca = 'Rifiutata'").empty());
        // A2 names the same principal with price list 3, but comes later in the same run, so A1's
        // value stays.
        EXPECT_EQ(righe("Select ListinoVendita From TCommittenti Where Utente = 'angolo'")[0][0].toInt(), 2147483647);
        EXPECT_EQ(righe("Select CostoPreventivo From TApparecchi Where NumOrdine = 'A2'")[0][0].toCurrency(),
            *Currency::parse(QStringLiteral("99999999999.99")));
    }
}

TEST_P(Ordini, NewBrandsTypesAndPrincipalsTakeTheNextFreeCode)
{
    // Codes edited away from the IDs, as the editors allow.
    database().exec(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (7, 'Alfa')"));
    // Each table starts from a different code, so a code taken from the wrong table would show.
    database().exec(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (5, 'Tablet')"));
    database().exec(QStringLiteral("Insert Into TCommittenti (Codice, Committente, Utente) Values (40, 'Vecchio', 'vecchio')"));
    // The second order brings a new brand, type, principal and customer, so that each counter
    // moves twice within one run.
    importa(records({ordine({{"ORD_NumOrd", "C1"}}),
        ordine({{"ORD_NumOrd", "C2"}, {"ORD_Marca", "Beta"}, {"ORD_Tipologia", "Orologio"}, {"COM_Username", "nuovo"},
            {"CLI_CodFis", "BNCLGU70A01F205Y"}})}));
    // From 7 the brands go on to 8 and 9; in the same way the types go from 5 to 6 and 7, the
    // principals from 40 to 41 and 42.
    EXPECT_EQ(righe("Select Codice From TMarche Where Marca = 'Nokix'")[0][0].toInt(), 8);
    EXPECT_EQ(righe("Select Codice From TMarche Where Marca = 'Beta'")[0][0].toInt(), 9);
    EXPECT_EQ(righe("Select Codice From TTipiApparecchi Where TipoApparecchio = 'Smartphone'")[0][0].toInt(), 6);
    EXPECT_EQ(righe("Select Codice From TTipiApparecchi Where TipoApparecchio = 'Orologio'")[0][0].toInt(), 7);
    EXPECT_EQ(righe("Select Codice From TCommittenti Where Utente = 'angolo'")[0][0].toInt(), 41);
    EXPECT_EQ(righe("Select Codice From TCommittenti Where Utente = 'nuovo'")[0][0].toInt(), 42);
    // Sorted by order number: C1 first, then C2. Each card must carry the codes checked above.
    const auto s = righe("Select Cod_Marca, Cod_TipoApparecchio, Cod_Committente From TApparecchi Order By NumOrdine");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0][0].toInt(), 8);
    EXPECT_EQ(s[0][1].toInt(), 6);
    EXPECT_EQ(s[0][2].toInt(), 41);
    EXPECT_EQ(s[1][0].toInt(), 9);
    EXPECT_EQ(s[1][1].toInt(), 7);
    EXPECT_EQ(s[1][2].toInt(), 42);
    // An empty table starts from 1.
    database().exec(QStringLiteral("Delete From TMarche"));
    // Only the brands were emptied, so Gamma restarts at 1 while type and principal are found as
    // they are.
    importa(records({ordine({{"ORD_NumOrd", "C3"}, {"ORD_Marca", "Gamma"}})}));
    EXPECT_EQ(righe("Select Codice From TMarche Where Marca = 'Gamma'")[0][0].toInt(), 1);
}

TEST_P(Ordini, AnEndlessAnswerFailsTheDownloadWithItsLimit)
{
    // 9 << 20 repeats of two bytes make 18 MB, just past the limit of 16. The text is well-formed
    // JSON, so only its size can make it fail.
    EXPECT_EQ(importa("{\"records\": [" + QByteArray("1,").repeated(9 << 20) + "1]}"),
        QStringLiteral("Errore durante il download dei dati dal sito internet"));
    // The caller gets the general message; the limit is named in the log. On failure only the
    // start of the log is printed.
    EXPECT_TRUE(o.righe.join(u'|').contains(QStringLiteral("La risposta del server supera il limite di 16 MB")))
        << o.righe.join(u'|').left(300).toStdString();
    // Neither a confirmation nor a card: the run ended at the download.
    EXPECT_EQ(confermati(), QStringLiteral("<nessuna>"));
    EXPECT_EQ(conta("TApparecchi"), 0);
}

TEST(Indirizzi, APlainHttpAddressThatCarriesASecretIsAWarning)
{
    struct Caso {
        const char* url;
        const char* segreto;
        bool avviso;
    };
    // A warning needs three things together: plain http in any casing, a secret to carry and a
    // host that is not the local machine. Each of the last three cases lacks one of them.
    const Caso casi[] = {
        {"http://negozio.example/ordini.php?x=1", "Segreto77", true},
        {"HTTP://negozio.example/api", "Chiave77", true},
        {"https://negozio.example/ordini.php", "pw", false},
        {"http://negozio.example/ordini.php", "", false},
        {"http://127.0.0.1:8080/ordini.php", "pw", false},
    };
    for (const Caso& c : casi) {
        const QString a = avvisoInChiaro(QString::fromLatin1(c.url), QString::fromLatin1(c.segreto));
        EXPECT_EQ(!a.isEmpty(), c.avviso) << c.url;
        // The text is checked only where a warning is expected; elsewhere it must be empty. The
        // query is left out of the address shown.
        if (c.avviso) {
            EXPECT_TRUE(a.startsWith(QStringLiteral("Attenzione: l'indirizzo "))) << a.toStdString();
            EXPECT_FALSE(a.contains(QStringLiteral("x=1")));
            EXPECT_FALSE(a.contains(QString::fromLatin1(c.segreto) + u' ')); // the secret is never shown
        }
    }
}

// Runs each TEST_P above once for every engine that engines() returns. The plain TEST cases use no
// database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, Ordini, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
