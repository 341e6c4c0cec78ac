#include "main/frame/FrameDiProva.h"
#include "main/frame/Manutenzione.h"

#include "platform/db/ValueLimits.h"
#include "platform/schema/LimitiValori.h"
#include "testsupport/Sqlite3Tool.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace fx::frame;
using fx::test::FrameDiProva;

namespace {

class RicostruzioneTest : public FrameDiProva {
protected:
    // Every table's rows as text, ordered by their columns, with their IDs.
    std::map<QString, QStringList> contenuto(fx::db::Connection& c)
    {
        std::map<QString, QStringList> out;
        for (const QString& t : c.catalog().tables()) {
            QStringList righe;
            auto rs = c.openRecordset(QStringLiteral("Select * From [%1]").arg(t));
            for (; !rs->eof(); rs->moveNext()) {
                QStringList campi;
                for (int i = 0; i < rs->fieldCount(); ++i) campi << rs->fieldInfo(i).name + u'=' + rs->value(i).toString();
                campi.sort();
                righe << campi.join(u'|');
            }
            righe.sort();
            out[t] = righe;
        }
        return out;
    }
    // The temporary folder the rebuild is given, and what it holds.
    QString temporanea()
    {
        const QString t = install.path(QStringLiteral("tmp"));
        QDir().mkpath(t);
        return t;
    }
    // Joined, so that a failure shows the names.
    std::string rimasti()
    {
        QStringList out;
        QDirIterator it(
            temporanea(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        return out.join(u'\n').toStdString();
    }
    // The checks of what fits as an older release's database lacks them.
    void togliControlli(fx::db::Connection& c)
    {
        for (const QString& nome : fx::db::presentChecks(c)) c.execute(QStringLiteral("Drop Trigger [%1]").arg(nome));
    }
    const QDateTime adesso{QDate(2026, 12, 15), QTime(10, 0, 0)};
};

} // namespace

TEST_F(RicostruzioneTest, KeepsEveryRowOfEveryTableWithItsId)
{
    cn->execute(QStringLiteral("Insert Into TClienti (ID, NomeCognome) Values (5, 'Rossi')"));
    cn->execute(QStringLiteral("Insert Into TClienti (ID, NomeCognome) Values (9, 'Bianchi')"));
    cn->execute(QStringLiteral("Delete From TClienti Where ID = 5"));
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (77, 'Nokia')"));
    cn->execute(QStringLiteral("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (3, 'GH82')"));
    cn->execute(QStringLiteral("Insert Into TMapColonneImportazione (NomeColonna, NomeCampo) Values ('Modello', 'NOIMPORT')"));
    cn->execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore, PwdOperatore) Values (1, 'admin', 'h')"));
    cn->execute(QStringLiteral("Update TImpostazioni Set VersioneSW = '3.3.3', MessaggioPredefSMS = 'Ciao'"));
    cn->catalog().createTable(QStringLiteral("TArchivioLocale"),
        {{QStringLiteral("ID"), fx::db::ColumnKind::AutoIncrement, 0, {}, false, true},
            {QStringLiteral("Testo"), fx::db::ColumnKind::Memo, 0, {}}});
    cn->execute(QStringLiteral("Insert Into TArchivioLocale (ID, Testo) Values (41, 'riga')"));
    const auto prima = contenuto(*cn);
    cn.reset();

    RicostruisciDatabase(strConn, install.root(), temporanea(), adesso);

    EXPECT_EQ(rimasti(), "");
    cn = fx::db::Connection::open(strConn);
    EXPECT_TRUE(cn->integrityCheck());
    const auto dopo = contenuto(*cn);
    EXPECT_EQ(dopo, prima);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select NomeCognome From TClienti Where ID = 9")).toString(), QStringLiteral("Bianchi"));
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TRicambiScheda")).toInt(), 1);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TMapColonneImportazione")).toInt(), 1);
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Testo From TArchivioLocale Where ID = 41")).toString(), QStringLiteral("riga"));
    // A new row continues after the highest key.
    const long long nuovo = cn->insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Verdi')"));
    EXPECT_GT(nuovo, 9);
    // The copy into Archivi/Backup came first.
    EXPECT_EQ(QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files),
        QStringList({QStringLiteral("FixoraDB.db_2026_12_15_10_0_0")}));
}

TEST_F(RicostruzioneTest, RefusedWhileAnotherConnectionHoldsTheDatabase)
{
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Rossi')"));
    // cn stays open, as another workstation's would.
    try {
        RicostruisciDatabase(strConn, install.root(), temporanea(), adesso);
        FAIL() << "the rebuild ran while the database was open elsewhere";
    } catch (const fx::db::DbError& e) {
        EXPECT_EQ(e.number(), fx::db::DbError::Busy);
        EXPECT_TRUE(e.description().contains(QStringLiteral("non è stato modificato"))) << e.description().toStdString();
    }
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TClienti")).toInt(), 1);
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Bianchi')"));
    EXPECT_EQ(rimasti(), "");
}

// An older release stored values past their columns on SQLite, and a start keeps such rows:
// the rebuild copies them whole, and the rebuilt database checks every later write as before.
TEST_F(RicostruzioneTest, CopiesAnOlderReleasesValuesPastTheirColumnsWholeAndChecksThemAfter)
{
    const QStringList controlli = [&] {
        QStringList c = fx::db::presentChecks(*cn);
        c.sort();
        return c;
    }();
    ASSERT_FALSE(controlli.isEmpty());
    togliControlli(*cn);
    struct Valore {
        const char* tabella;
        const char* colonna;
        fx::Value valore;
    };
    const Valore valori[] = {
        {"TImpostazioni", "UltNumDDT", fx::Value(99999999999LL)},
        {"TApparecchi", "Modello", fx::Value(QString(60, u'M'))},
        {"TClienti", "NomeCognome", fx::Value(QString(51, u'N'))},
        {"TApparecchi", "CostoAddebitato", fx::Value(123456789012.5)},
    };
    cn->execute(QStringLiteral("Insert Into TApparecchi (ID, NumeroScheda) Values (7, 1)"));
    cn->execute(QStringLiteral("Insert Into TClienti (ID, NomeCognome) Values (7, 'x')"));
    for (const Valore& v : valori)
        cn->execute(QStringLiteral("Update %1 Set %2 = ?").arg(QLatin1String(v.tabella), QLatin1String(v.colonna)), {v.valore});
    // A start of this release makes the checks again and keeps the rows.
    fx::schema::assicuraLimitiValori(*cn);
    const auto prima = contenuto(*cn);
    cn.reset();

    RicostruisciDatabase(strConn, install.root(), temporanea(), adesso);

    EXPECT_EQ(rimasti(), "");
    cn = fx::db::Connection::open(strConn);
    EXPECT_EQ(contenuto(*cn), prima);
    for (const Valore& v : valori) {
        SCOPED_TRACE(v.colonna);
        const fx::Value letto
            = cn->scalar(QStringLiteral("Select %1 From %2").arg(QLatin1String(v.colonna), QLatin1String(v.tabella)));
        if (v.valore.type() == fx::Value::Type::Text)
            EXPECT_EQ(letto.toString(), v.valore.toString());
        else
            EXPECT_EQ(letto.toDouble(), v.valore.toDouble());
    }
    QStringList dopo = fx::db::presentChecks(*cn);
    dopo.sort();
    EXPECT_EQ(dopo, controlli);
    try {
        cn->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello) Values (2, ?)"), {QString(51, u'M')});
        ADD_FAILURE() << "an over-long text written into the rebuilt database";
    } catch (const fx::db::DbError& e) {
        EXPECT_EQ(e.number(), fx::db::ValueDoesNotFit);
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"Modello\""))) << e.description().toStdString();
    }
    EXPECT_EQ(cn->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 1);
}

// What other programs or an older release stored that no writer may store now (a NUL inside a
// text, which the engine lets the sqlite3 tool write; a blob in a text column; a text or a blob
// in a single) stops no rebuild: each row is kept, a text read as the number it writes, and
// what had to change to be kept (the NUL taken out) is told naming the table, row and column.
TEST_F(RicostruzioneTest, KeepsEveryRowAnotherProgramWroteAndNamesWhatItHadToChange)
{
    const struct {
        const char* colonna;
        const char* letterale; // as the sqlite3 tool writes it
        const char* ricostruito; // quote() of the rebuilt value
    } casi[] = {
        {"Descrizione", "'Ro' || char(0) || 'ssi'", "'Rossi'"},
        {"Descrizione", "char(0)", "''"},
        {"Descrizione", "x'6162'", "X'6162'"},
        {"PrzList1", "'1,5'", "1.5"},
        {"PrzList1", "'abc'", "'abc'"},
        {"PrzList1", "x'01'", "X'01'"},
    };
    cn.reset();
    const QString file = install.databasePath();
    QString scrivi = QStringLiteral("BEGIN;");
    // An older release's file lacks the checks; a start of this one makes them over its rows.
    for (const QString& nome : [&] {
             auto c = fx::db::Connection::open(strConn);
             return fx::db::presentChecks(*c);
         }())
        scrivi += QStringLiteral("DROP TRIGGER [%1];").arg(nome);
    int id = 0;
    for (const auto& c : casi)
        scrivi += QStringLiteral("INSERT INTO TPezziSchedario (ID, Codice, %1) VALUES (%2, 'P%2', %3);")
                      .arg(QLatin1String(c.colonna))
                      .arg(++id)
                      .arg(QLatin1String(c.letterale));
    scrivi += QStringLiteral("COMMIT;");
    {
        const auto [codice, uscita] = fx::test::sqlite3Tool(file, scrivi);
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    cn = fx::db::Connection::open(strConn);
    fx::schema::assicuraLimitiValori(*cn);
    cn.reset();

    QStringList note;
    try {
        note = RicostruisciDatabase(strConn, install.root(), temporanea(), adesso);
    } catch (const fx::db::DbError& e) {
        FAIL() << "the rebuild stopped: " << e.description().toStdString();
    }

    EXPECT_EQ(rimasti(), "");
    id = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.letterale);
        const auto [codice, uscita] = fx::test::sqlite3Tool(
            file, QStringLiteral("SELECT quote(%1) FROM TPezziSchedario WHERE ID = %2;").arg(QLatin1String(c.colonna)).arg(++id));
        EXPECT_EQ(codice, 0);
        EXPECT_EQ(uscita, QLatin1String(c.ricostruito));
    }
    EXPECT_EQ(note,
        QStringList({QStringLiteral("Tabella TPezziSchedario, la riga con ID 1: dal campo Descrizione è stato tolto il "
                                    "carattere NUL, che un testo non può contenere."),
            QStringLiteral("Tabella TPezziSchedario, la riga con ID 2: dal campo Descrizione è stato tolto il "
                           "carattere NUL, che un testo non può contenere.")}));
    // The rebuilt file checks every later write.
    EXPECT_NE(
        fx::test::sqlite3Tool(file, QStringLiteral("INSERT INTO TPezziSchedario (Codice, PrzList1) VALUES ('Q', 'abc');")).first,
        0);
}

// What the rebuilt database still refuses (a key doubled in a table an older release made
// without it) stops the rebuild naming the table and the row; the live database stays as it
// was and nothing of the work is left in the temporary folder.
TEST_F(RicostruzioneTest, ARowThatCannotBeCopiedIsNamedAndLeavesTheLiveDatabaseAndNoWorkFiles)
{
    cn.reset();
    {
        const auto [codice, uscita] = fx::test::sqlite3Tool(install.databasePath(),
            QStringLiteral("DROP TABLE TMapColonneImportazione;"
                           "CREATE TABLE TMapColonneImportazione (ID INTEGER, NomeColonna VARCHAR(50), NomeCampo VARCHAR(50));"
                           "INSERT INTO TMapColonneImportazione VALUES (4, 'Modello', 'NOIMPORT'), (4, 'Marca', 'NOIMPORT');"));
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    cn = fx::db::Connection::open(strConn);
    const auto prima = contenuto(*cn);
    cn.reset();

    try {
        RicostruisciDatabase(strConn, install.root(), temporanea(), adesso);
        ADD_FAILURE() << "a doubled key copied";
    } catch (const fx::db::DbError& e) {
        EXPECT_TRUE(
            e.description().startsWith(QStringLiteral("Impossibile copiare la riga 2 della tabella TMapColonneImportazione: ")))
            << e.description().toStdString();
    }
    EXPECT_EQ(rimasti(), "");
    cn = fx::db::Connection::open(strConn);
    EXPECT_EQ(contenuto(*cn), prima);
}

TEST_F(RicostruzioneTest, CopiaTuttiIDatiAddsMissingColumns)
{
    cn->catalog().addColumn(QStringLiteral("TMarche"), {QStringLiteral("Extra"), fx::db::ColumnKind::Text, 20, {}});
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca, Extra) Values (1, 'A', 'e')"));
    fx::test::TempInstall altra;
    auto dest = fx::db::Connection::create(fx::db::ConnectionString::sqlite(altra.databasePath()));
    dest->catalog().createTable(QStringLiteral("TMarche"),
        {{QStringLiteral("ID"), fx::db::ColumnKind::AutoIncrement, 0, {}, false, true},
            {QStringLiteral("Codice"), fx::db::ColumnKind::Integer, 0, {}},
            {QStringLiteral("Marca"), fx::db::ColumnKind::Text, 50, {}}});
    dest->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (99, 'seme')"));
    CopiaTuttiIDati(*cn, *dest);
    EXPECT_EQ(dest->scalar(QStringLiteral("Select Count(*) From TMarche")).toInt(),
        cn->scalar(QStringLiteral("Select Count(*) From TMarche")).toInt());
    EXPECT_EQ(dest->scalar(QStringLiteral("Select Extra From TMarche Where Codice = 1")).toString(), QStringLiteral("e"));
    EXPECT_EQ(TabellaConRigheDiverse(*cn, *dest), QString());
    cn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (2, 'B')"));
    EXPECT_EQ(TabellaConRigheDiverse(*cn, *dest), QStringLiteral("TMarche"));
}

namespace {

// The server engines the tests run on: none when the developer runs SQLite alone.
std::vector<fx::db::Engine> motoriServer()
{
    std::vector<fx::db::Engine> out;
    for (const fx::db::Engine e : fx::test::TestDatabase::engines())
        if (e != fx::db::Engine::SQLite)
            out.push_back(e);
    return out;
}

class RicostruzioneServer : public ::testing::TestWithParam<fx::db::Engine> { };
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RicostruzioneServer);
INSTANTIATE_TEST_SUITE_P(Motori, RicostruzioneServer, ::testing::ValuesIn(motoriServer()), fx::test::EngineParamName());

} // namespace

// On a server the rebuild works in place: a copy into Archivi/Backup first, then every index
// built anew (a new file on disk for each) and the tables compacted; no row changes.
TEST_P(RicostruzioneServer, CopiesThenRebuildsEveryIndexInPlace)
{
    fx::test::TestDatabase database(GetParam());
    fx::test::ReporterDiProva reporter;
    fx::schema::creaSchema(database.connectionString(), fx::schema::VersioneCorrente, reporter);
    ASSERT_TRUE(reporter.errori.isEmpty()) << reporter.errori.join(u'\n').toStdString();
    database.exec(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('Rossi', '333')"));
    const QString file = QStringLiteral("Select relfilenode From pg_class Where relname = 'tclienti_numerotelefono'");
    const auto prima = database.rows(file);
    ASSERT_EQ(prima.size(), 1u) << "the index the schema creates";

    const QDateTime adesso(QDate(2026, 12, 15), QTime(10, 0, 0));
    RicostruisciDatabase(database.connectionString(), database.install().root(), database.install().root(), adesso);

    EXPECT_NE(database.rows(file), prima);
    EXPECT_EQ(database.rows(QStringLiteral("Select NomeCognome From TClienti Where NumeroTelefono = '333'")).size(), 1u);
    const QStringList copie = QDir(database.install().path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files);
    ASSERT_EQ(copie.size(), 1);
    EXPECT_GT(QFileInfo(database.install().path(QStringLiteral("Archivi/Backup/")) + copie.front()).size(), 0);
}
