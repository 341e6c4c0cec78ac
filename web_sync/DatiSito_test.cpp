// The snapshot for the web site: its template from the schema description, the rows and
// values it carries, and the upload judged by the site's answer.
#include "platform/schema/Schema.h"
#include "platform/types/ItalianFormat.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerHttpDiProva.h"
#include "web_sync/DatiSito.h"
#include "web_sync/OsservatoreDiProva.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace fx;
using namespace fx::websync;

namespace {

// The rows of a query on an SQLite file, each value as SQLite's own text ("NULL" for none)
// and its storage class.
struct Lettura {
    QStringList testi;
    QList<int> tipi;
};

// Reads through the sqlite3 library directly, not through db::Connection, so the checks see the
// file as any SQLite reader would.
std::vector<Lettura> leggi(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<Lettura> righe;
    // A failed prepare leaves st null, so the loop is skipped and the caller gets no rows instead
    // of a crash.
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        Lettura l;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // The type is asked before sqlite3_column_text, which may convert the value in place
            // and change what the type call returns.
            l.tipi << sqlite3_column_type(st, i);
            l.testi << (sqlite3_column_type(st, i) == SQLITE_NULL
                    ? QStringLiteral("NULL")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
        }
        righe.push_back(l);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return righe;
}

// Column 1 of table_info is the name; the rows come in the order of the table, so the callers can
// compare whole lists.
QStringList colonne(const QString& file, const QString& tabella)
{
    QStringList nomi;
    for (const Lettura& l : leggi(file, QStringLiteral("PRAGMA table_info(") + tabella + QLatin1Char(')'))) nomi << l.testi[1];
    return nomi;
}

// Compares names in order with the schema description itself, so a column added there needs no
// change here; the price list is spelled out because creaModelloOnLine has it as a fixed
// statement.
TEST(ModelloOnLine, HoldsTheSnapshotTablesWithTheSchemaColumnsAndThePriceList)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("SchemaOnLine.db"));
    creaModelloOnLine(file);
    for (const QString& t : tabelleInstantanea()) {
        QStringList attese;
        for (const db::ColumnDef& c : schema::tabella(t).colonneAttuali()) attese << c.name;
        EXPECT_EQ(colonne(file, t), attese) << t.toStdString();
    }
    EXPECT_EQ(colonne(file, QStringLiteral("TRicambi")),
        QStringList({"ID", "Codice", "CodBarre", "Descrizione", "PrzList1", "PrzList2", "PrzList3", "PrzList4", "PrzList5",
            "ID_Marca", "ID_TipoApparecchio"}));
    EXPECT_TRUE(leggi(file, QStringLiteral("Select * From TApparecchi")).empty());
    // An existing file is never overwritten.
    EXPECT_THROW(creaModelloOnLine(file), std::exception);
}

// The arguments are price and rate. At rate 0 the price comes back as it was; at 0.25 the half
// cent of tax goes up, so rounding the tax down would show as 0.27.
TEST(ModelloOnLine, TheVatInclusivePriceIsBroughtToTheCent)
{
    EXPECT_FLOAT_EQ(prezzoIvato(10, 22), 12.2f);
    EXPECT_FLOAT_EQ(prezzoIvato(9.99f, 22), 12.19f); // tax 2.1978 -> 2.20
    EXPECT_FLOAT_EQ(prezzoIvato(0.25f, 10), 0.28f); // tax 0.025 -> 0.03
    EXPECT_FLOAT_EQ(prezzoIvato(5, 0), 5.0f);
}

// Fills a source database with cases for the export's rules: cards inside and outside three
// months, a card without customer, a customer without cards, secrets, texts with apostrophe, line
// break and backslash, a Null, and one article. Tests get the expected IDs from the members.
class Instantanea : public fx::test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Taken once and used for both the card dates and the export, so a run across midnight
        // stays consistent.
        oggi = QDate::currentDate();
        auto& d = database();
        // Four secrets with recognisable values beside a user name that has to travel, so blanking
        // too much shows as well as too little.
        d.exec(QStringLiteral(
            "Update TImpostazioni Set PasswordProtezione = 'segreta', smsPassword = 'gw1', PasswordInfoBip = 'gw2', "
            "smsAPIID = 'chiave', smsUserName = 'negozio', OnLineUltimiMesi = 3"));
        // The first customer has a time of midnight and the second 10:22:33, so the tests see a
        // date written with and without its time.
        rossi = db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome, Citta, Annotazioni, DataOraUltimaModifica) "
                                                "Values ('Vero', 'L''Aquila', ?, ?)"),
            {QStringLiteral("riga uno\r\nriga due \\ fine"), QDateTime(QDate(2019, 5, 3), QTime(0, 0))});
        bianchi
            = db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome, DataOraUltimaModifica) Values ('Bianchi', ?)"),
                {QDateTime(QDate(2019, 5, 3), QTime(10, 22, 33))});
        db().insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Senza schede')"));
        // With three months, cards 1, 2, 3 and 5 go and 4 stays. Two cards of the first customer
        // must still give one customer row, and card 5 has customer 0, so adds none.
        recente = scheda(1, oggi.addDays(-10), rossi);
        scheda(2, oggi.addDays(-5), rossi);
        scheda(3, oggi.addMonths(-2), bianchi);
        scheda(4, oggi.addMonths(-4), bianchi); // beyond three months
        scheda(5, oggi.addDays(-1), 0);
        d.exec(QStringLiteral(
            "Update TApparecchi Set CostoAddebitato = 12.5, isInGaranzia = True, Modello = Null, CodicePIN = '1234', "
            "CodiceSblocco = 'X9' Where NumeroScheda = 1"));
        d.exec(QStringLiteral(
            "Insert Into TCommittenti (Codice, Committente, Utente, Pwd) Values (7, 'Telefonia Srl', 'tel', 'pw7')"));
        d.exec(QStringLiteral(
            "Insert Into TPezziSchedario (Codice, CodBarre, Descrizione, PrzList1, PrzList2, AliqIvaVendita, ID_Marca, "
            "ID_TipoApparecchio) Values ('DSP''1', '800', 'Display', 10, 0, 22, 3, 2)"));
    }
    long long scheda(int numero, const QDate& ingresso, long long cliente)
    {
        return db().insertGetId(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, ID_Cliente, Modello) Values (?, ?, ?, 'M')"),
            {numero, ingresso, cliente});
    }
    // Gives a new empty snapshot at a fixed path; the old file is removed because
    // creaModelloOnLine throws on an existing one.
    QString modello()
    {
        const QString file = cartella.filePath(QStringLiteral("FixoraOnLine.db"));
        QFile::remove(file);
        creaModelloOnLine(file);
        return file;
    }
    // Leaves the site address and the base folder empty: esportaDati does not read them. The tests
    // that upload fill them in perSito().
    OpzioniDati opzioni(bool listino = false)
    {
        OpzioniDati d;
        d.mesi = 3;
        d.listino = listino;
        d.oggi = oggi;
        return d;
    }

    QTemporaryDir cartella;
    QDate oggi;
    long long rossi = 0;
    long long bianchi = 0;
    long long recente = 0;
    websync::test::OsservatoreDiProva o;
};

TEST_P(Instantanea, CarriesTheRecentCardsTheirCustomersAndTheCodeTables)
{
    const QString file = modello();
    esportaDati(db(), file, opzioni(), o);
    EXPECT_EQ(leggi(file, QStringLiteral("Select NumeroScheda From TApparecchi Order By NumeroScheda")).size(), 4u);
    const auto clienti = leggi(file, QStringLiteral("Select ID, NomeCognome From TClienti Order By ID"));
    // Two rows although three cards name them: one customer per ID, and none for customer 0 or
    // without cards.
    ASSERT_EQ(clienti.size(), 2u);
    EXPECT_EQ(clienti[0].testi[0], QString::number(rossi));
    EXPECT_EQ(clienti[1].testi[0], QString::number(bianchi));
    EXPECT_EQ(leggi(file, QStringLiteral("Select Count(*) From TStatoRip"))[0].testi[0],
        database().rows(QStringLiteral("Select Count(*) From TStatoRip"))[0][0].toString());
    const auto comm = leggi(file, QStringLiteral("Select Codice, Committente, Utente, Pwd From TCommittenti"));
    ASSERT_EQ(comm.size(), 1u);
    EXPECT_EQ(comm[0].testi, QStringList({"7", "Telefonia Srl", "tel", "pw7"}));
    // The status is rewritten at each row, so what remains is the count of the last table in the
    // list; the price list, which comes after, writes none.
    EXPECT_EQ(o.operazione,
        QStringLiteral("Record: ")
            + QString::number(leggi(file, QStringLiteral("Select Count(*) From TTipiApparecchi"))[0].testi[0].toInt())
            + QStringLiteral(" di TTipiApparecchi"));

    // Months 0: only cards after today, none here; their customers follow them.
    OpzioniDati zero = opzioni();
    // The limit becomes today, and the newest card is from yesterday. The same file is used again,
    // so the earlier rows must vanish.
    zero.mesi = 0;
    esportaDati(db(), file, zero, o);
    EXPECT_TRUE(leggi(file, QStringLiteral("Select * From TApparecchi")).empty());
    EXPECT_TRUE(leggi(file, QStringLiteral("Select * From TClienti")).empty());
}

TEST_P(Instantanea, ValuesAreWrittenAsTheSiteReadsThemByTheirColumnsKind)
{
    const QString file = modello();
    esportaDati(db(), file, opzioni(), o);
    const auto c
        = leggi(file, QStringLiteral("Select NomeCognome, Citta, Annotazioni, DataOraUltimaModifica From TClienti Order By ID"));
    ASSERT_EQ(c.size(), 2u);
    // "Vero" in a text column stays a text.
    EXPECT_EQ(c[0].testi[0], QStringLiteral("Vero"));
    // The storage class shows that the column's kind, not the word, decided: "Vero" is also
    // Italian for true.
    EXPECT_EQ(c[0].tipi[0], SQLITE_TEXT);
    EXPECT_EQ(c[0].testi[1], QStringLiteral("L`Aquila"));
    EXPECT_EQ(c[0].testi[2], QStringLiteral("riga uno<br>riga due \\\\ fine"));
    EXPECT_EQ(c[0].testi[3], QStringLiteral("03/05/2019"));
    EXPECT_EQ(c[1].testi[3], QStringLiteral("03/05/2019 10:22:33"));

    const auto a = leggi(file,
        QStringLiteral("Select CostoAddebitato, isInGaranzia, isRiconsegnato, Modello, ID_Cliente, DataRiconsegna "
                       "From TApparecchi Where ID = ")
            + QString::number(recente));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].testi[0], QStringLiteral("12.5"));
    EXPECT_EQ(a[0].tipi[0], SQLITE_FLOAT);
    EXPECT_EQ(a[0].testi[1], QStringLiteral("1"));
    EXPECT_EQ(a[0].testi[2], QStringLiteral("0"));
    EXPECT_EQ(a[0].testi[3], QString()); // a Null text
    // An empty text and not a Null, which leggi() would give as "NULL"; the storage class confirms
    // it.
    EXPECT_EQ(a[0].tipi[3], SQLITE_TEXT);
    EXPECT_EQ(a[0].testi[4], QString::number(rossi));
    EXPECT_EQ(a[0].testi[5], QString()); // a missing date

    const auto i = leggi(file,
        QStringLiteral("Select PasswordProtezione, smsPassword, PasswordInfoBip, smsAPIID, smsUserName, "
                       "OnLineUltimiMesi From TImpostazioni"));
    ASSERT_EQ(i.size(), 1u);
    EXPECT_EQ(i[0].testi, QStringList({"", "", "", "", "negozio", "3"}));

    // The device's PIN and unlock code never leave the shop.
    const auto p = leggi(file, QStringLiteral("Select CodicePIN, CodiceSblocco From TApparecchi Where NumeroScheda = 1"));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].testi, QStringList({"", ""}));
}

TEST_P(Instantanea, ThePriceListIsVatInclusiveAndEmptyWithItsSwitchOff)
{
    const QString file = modello();
    esportaDati(db(), file, opzioni(true), o);
    const auto r = leggi(file,
        QStringLiteral("Select Codice, CodBarre, Descrizione, PrzList1, PrzList2, ID_Marca, ID_TipoApparecchio "
                       "From TRicambi"));
    ASSERT_EQ(r.size(), 1u);
    // 10 plus 2.20 of tax is 12.2, without a tail from single precision. "0.0" is how SQLite
    // writes a REAL zero as text, so a whole number there would read "0".
    EXPECT_EQ(r[0].testi, QStringList({"DSP`1", "800", "Display", "12.2", "0.0", "3", "2"}));
    esportaDati(db(), file, opzioni(false), o);
    EXPECT_TRUE(leggi(file, QStringLiteral("Select * From TRicambi")).empty());
}

TEST_P(Instantanea, AnOlderTemplateGetsTheColumnsAndTablesItLacks)
{
    const QString file = cartella.filePath(QStringLiteral("Vecchio.db"));
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &s), SQLITE_OK);
    // This template has one table, without the Codice column. The export must add the column to
    // TMarche and create the other tables, among them the price list.
    ASSERT_EQ(sqlite3_exec(s, "CREATE TABLE TMarche (ID INTEGER PRIMARY KEY, Marca TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(s);
    database().exec(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (5, 'Nokia')"));
    esportaDati(db(), file, opzioni(), o);
    const auto m = leggi(file, QStringLiteral("Select Codice, Marca From TMarche Where Codice = 5"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testi, QStringList({"5", "Nokia"}));
    EXPECT_EQ(leggi(file, QStringLiteral("Select Count(*) From TApparecchi"))[0].testi[0], QStringLiteral("4"));
}

// The whole step against the fake site: web cards, export, upload.
class Caricamento : public Instantanea {
protected:
    void SetUp() override
    {
        Instantanea::SetUp();
        // The site's answer is an array with true first and the cards after it. The card is dated
        // today, so once inserted it lies within the three months and must appear in the snapshot.
        sito.rispondi("/getSchedeInserite.php",
            {200,
                R"([true, {"Seriale": "WEB1", "Modello": "Dal sito", "DataInserimento": ")"
                    + oggi.toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + "\"}]"});
        // Returns risposta as it stands when the request arrives, so a test can change the answer
        // between uploads; the received file is kept for inspection.
        sito.gestisci("/uploader.php", [this](const fx::test::RichiestaRicevuta& r) {
            caricato = r.campoModulo("uploadedfile");
            return risposta;
        });
    }
    // The base folder is the test installation, which has no template unless the test puts one
    // there, so the snapshot normally comes from the schema description.
    OpzioniDati perSito()
    {
        OpzioniDati d = opzioni();
        d.indirizzoBase = sito.indirizzo();
        d.cartellaBase = database().install().root();
        return d;
    }
    // leggi() needs a file on disk, so the received bytes are written to one; QFile closes it on
    // return, before the caller reads.
    QString salvaCaricato()
    {
        const QString f = cartella.filePath(QStringLiteral("Caricato.db"));
        QFile out(f);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(caricato);
        return f;
    }

    fx::test::ServerHttpDiProva sito;
    SitoWeb web;
    fx::test::RispostaDiProva risposta{200, "The file FixoraOnLine.db has been uploaded"};
    QByteArray caricato;
};

TEST_P(Caricamento, TheUploadedFileHoldsTheWebCardsAndTheData)
{
    DatiSito dati(web, o);
    dati.AggiornaDatiSito(db(), perSito());
    ASSERT_FALSE(caricato.isEmpty());
    const QString f = salvaCaricato();
    const auto web1 = leggi(f, QStringLiteral("Select Modello, NomeOperatore From TApparecchi Where SerialNumber = 'WEB1'"));
    ASSERT_EQ(web1.size(), 1u);
    EXPECT_EQ(web1[0].testi, QStringList({"Dal sito", "_"}));
    // The four recent cards and the one taken from the site, which shows that it was inserted
    // before the export.
    EXPECT_EQ(leggi(f, QStringLiteral("Select Count(*) From TApparecchi"))[0].testi[0], QStringLiteral("5"));
    const QString fine = QStringLiteral("Database Aggiornato Correttamente su ") + sito.indirizzo();
    EXPECT_EQ(o.righe.mid(o.righe.size() - 3),
        QStringList({QStringLiteral("Schede scaricate: 1 - Inserite: 1"), QStringLiteral("Dati pronti per upload"), fine}));
    EXPECT_EQ(o.operazione, fine);

    // The snapshot is this program's own file, in a folder no other user can read.
    const QFileInfo info(dati.fileInstantanea());
    EXPECT_EQ(info.fileName(), QStringLiteral("FixoraOnLine.db"));
    // Holds because `dati` is still alive; its temporary folder goes with it.
    EXPECT_TRUE(info.exists());
    EXPECT_NE(info.absolutePath(), QDir::tempPath());
    EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
        QFileDevice::Permissions());
}

TEST_P(Caricamento, TheInstalledTemplateIsCopiedWhenPresent)
{
    // A template with one more table the site uses: the snapshot is made from it.
    const QString modelloInstallato = database().install().path(QStringLiteral("Archivi/SchemaOnLine.db"));
    creaModelloOnLine(modelloInstallato);
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(modelloInstallato).constData(), &s), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(s, "CREATE TABLE Sito (Pagina TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(s);
    DatiSito dati(web, o);
    dati.AggiornaDatiSito(db(), perSito());
    // The export leaves tables outside its own list alone, so a table only the template has
    // reaches the site.
    EXPECT_EQ(colonne(salvaCaricato(), QStringLiteral("Sito")), QStringList({"Pagina"}));
}

TEST_P(Caricamento, ARefusedUploadIsAFailure)
{
    const QString errore = QStringLiteral("Errore durante il caricamento su ");
    struct Caso {
        fx::test::RispostaDiProva risposta;
        bool riuscito;
    };
    // The 500 and 403 rows fail by status alone: "Internal Server Error" has a capital E, so the
    // text rule does not match it. An empty text with status 200 is a success.
    const Caso casi[] = {
        {{200, "Upload Failed"}, false}, {{200, "There was an error uploading the file"}, false},
        {{500, "Internal Server Error"}, false}, {{403, ""}, false}, {{200, ""}, true},
        {{201, "Error? no: Ok"}, true}, // the rule reads "error" and "Failed" as written
    };
    for (const Caso& c : casi) {
        risposta = c.risposta;
        o = {};
        DatiSito dati(web, o);
        dati.AggiornaDatiSito(db(), perSito());
        const QString atteso = (c.riuscito ? QStringLiteral("Database Aggiornato Correttamente su ") : errore) + sito.indirizzo();
        EXPECT_EQ(o.righe.last(), atteso) << c.risposta.corpo.constData();
        EXPECT_EQ(o.operazione, atteso) << c.risposta.corpo.constData();
    }
    // The site gone: the transport failure is logged before the result.
    o = {};
    // The file is real and nothing is expected to listen on port 1, so the failure is the
    // connection's own.
    EXPECT_FALSE(DatiSito(web, o).CaricaFileSulSito(modello(), QStringLiteral("http://127.0.0.1:1")));
    ASSERT_GE(o.righe.size(), 2);
    EXPECT_TRUE(o.righe[o.righe.size() - 2].startsWith(QStringLiteral("Errore di comunicazione con il sito: ")));
    EXPECT_EQ(o.righe.last(), errore + QStringLiteral("http://127.0.0.1:1"));
}

// A card whose value its column refuses is set aside: the cards after it are taken and the
// snapshot goes up with them.
TEST_P(Caricamento, ACardTheDatabaseRefusesIsSetAsideAndTheSnapshotIsUploaded)
{
    const QByteArray giorno = oggi.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    // 3000000000 is above 2147483647, the largest 32-bit signed number, so the first card's value
    // does not fit its column. The second is sound and must not suffer from the first.
    sito.rispondi("/getSchedeInserite.php",
        {200,
            R"([true, {"Seriale": "WEB1", "CodMarca": 3000000000, "DataInserimento": ")" + giorno
                + R"("}, {"Seriale": "WEB2", "Modello": "Dopo", "DataInserimento": ")" + giorno + R"("}])"});
    DatiSito dati(web, o);
    EXPECT_TRUE(dati.AggiornaDatiSito(db(), perSito()));
    ASSERT_FALSE(caricato.isEmpty());
    const QString f = salvaCaricato();
    EXPECT_EQ(leggi(f, QStringLiteral("Select Modello From TApparecchi Where SerialNumber = 'WEB2'")).size(), 1u);
    EXPECT_TRUE(leggi(f, QStringLiteral("Select Modello From TApparecchi Where SerialNumber = 'WEB1'")).empty());
    // The log line names the card by position, serial and date, and gives the number with Italian
    // thousands points, the column and the table.
    EXPECT_TRUE(o.righe.contains(QStringLiteral("Scheda 1 del sito (seriale WEB1, inserita il ") + italian::formatDate(oggi)
        + QStringLiteral(") scartata: il numero ricevuto (3.000.000.000) è fuori dai limiti del campo Cod_Marca (tabella "
                         "TApparecchi)")))
        << o.righe.join(u'|').toStdString();
    EXPECT_TRUE(o.righe.contains(QStringLiteral("Schede scaricate: 2 - Inserite: 1")));
}

TEST_P(Caricamento, AnUnreadableAnswerForTheWebCardsStopsTheStepBeforeTheUpload)
{
    // A page that is not JSON, and below an empty array, valid JSON without the leading true: both
    // must end the step before the upload.
    sito.rispondi("/getSchedeInserite.php", {200, "<html>manutenzione</html>"});
    DatiSito dati(web, o);
    dati.AggiornaDatiSito(db(), perSito());
    EXPECT_TRUE(sito.richieste("/uploader.php").empty());
    EXPECT_FALSE(o.righe.contains(QStringLiteral("Dati pronti per upload")));
    sito.rispondi("/getSchedeInserite.php", {200, "[]"});
    dati.AggiornaDatiSito(db(), perSito());
    EXPECT_TRUE(sito.richieste("/uploader.php").empty());
}

// Each fixture needs its own line: gtest does not pass an instantiation on to a derived class. The
// ModelloOnLine tests use no source database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, Instantanea, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());
INSTANTIATE_TEST_SUITE_P(Engines, Caricamento, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
