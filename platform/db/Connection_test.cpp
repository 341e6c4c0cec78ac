// Opening, creating and closing SQLite databases; the connection string.
#include "platform/db/PgConnection.h"
#include "testsupport/ServerMutoDiProva.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

// The first string has blanks round keys, '=' and values, a lower-case provider and a key parse()
// does not know, which falls through its branches without an error. The blank inside "/tmp/a b"
// must stay, as trimming touches only the ends.
TEST(ConnectionStringTest, ProviderIgnoresCaseValuesAreTrimmed)
{
    const auto cs
        = ConnectionString::parse(" provider = sqlite ; Data Source = /tmp/a b/FixoraDB.db ;Mode=ReadWrite|Share Deny None;"
                                  "Persist Security Info=True;Jet OLEDB:Engine Type=5");
    EXPECT_EQ(cs.engine, Engine::SQLite);
    EXPECT_EQ(cs.dataSource, "/tmp/a b/FixoraDB.db");
    EXPECT_FALSE(cs.readOnly);
    const auto pg = ConnectionString::parse("Provider=PostgreSQL;Host=/run/pg;Port=5433;Database=fixora;User ID=shop");
    EXPECT_EQ(pg.engine, Engine::PostgreSQL);
    EXPECT_EQ(pg.host, "/run/pg");
    EXPECT_EQ(pg.port, 5433);
    EXPECT_EQ(pg.database, "fixora");
    EXPECT_EQ(pg.user, "shop");
    // An unknown provider is refused while parsing, before any file is looked for.
    EXPECT_THROW(ConnectionString::parse("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"), DbError);
    EXPECT_THROW(ConnectionString::parse("Provider=PostgreSQL;Port=abc"), DbError);
    // A round trip: sqlite() puts the path in quotes because of its ';' and the parser takes them
    // off again.
    EXPECT_EQ(ConnectionString::parse(ConnectionString::sqlite("/tmp/x;y.db")).dataSource, "/tmp/x;y.db");
    EXPECT_TRUE(ConnectionString::parse("Provider=SQLite;Data Source=a.db;Mode=Read").readOnly);
}

// The order matters: the missing file is opened first, its absence is checked next, and only then
// does create() make it.
TEST(SqliteConnectionTest, MissingFileIsAnErrorAndNeverCreated)
{
    test::TempInstall install;
    const QString path = install.databasePath();
    // A try block rather than EXPECT_THROW, because the error's number and text are checked too;
    // ADD_FAILURE is reached only when the open succeeds.
    try {
        Connection::open(ConnectionString::sqlite(path));
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::FileNotFound);
        EXPECT_TRUE(e.description().contains(path));
    }
    // SQLite by default creates a missing file on opening, so the error alone would not prove that
    // nothing was left on the disk.
    EXPECT_FALSE(QFile::exists(path));
    auto created = Connection::create(ConnectionString::sqlite(path));
    EXPECT_TRUE(created->isOpen());
    EXPECT_EQ(created->engine(), Engine::SQLite);
    EXPECT_TRUE(created->catalog().tables().isEmpty());
    EXPECT_EQ(created->scalar("PRAGMA journal_mode").toString(), "wal");
    // The file exists by now, so a second create() must refuse it, while open() on the next line
    // accepts it.
    EXPECT_THROW(Connection::create(ConnectionString::sqlite(path)), DbError);
    EXPECT_TRUE(Connection::open(ConnectionString::sqlite(path))->integrityCheck());
}

// A new database file (and the log files SQLite makes beside it) is for its owner only.
TEST(SqliteConnectionTest, NewFileIsForItsOwnerOnly)
{
    test::TempInstall install;
    const QString path = install.databasePath();
    auto c = Connection::create(ConnectionString::sqlite(path));
    // A write is needed for the log file to hold something, and c stays open through the checks
    // because SQLite removes the log when the last connection closes.
    c->execute("Create Table T (ID INTEGER)");
    const QFileDevice::Permissions altri
        = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString& f : {path, path + "-wal"}) {
        ASSERT_TRUE(QFile::exists(f)) << f.toStdString();
        EXPECT_TRUE(QFile::permissions(f) & QFile::ReadOwner) << f.toStdString();
        // The mask joins the group's and the others' bits, so a single one of them set makes the
        // check fail.
        EXPECT_FALSE(QFile::permissions(f) & altri) << f.toStdString();
    }
}

// Closing a connection writes the log into the file and empties it, also while another
// connection (another program of the shop) keeps the database open.
TEST(SqliteConnectionTest, CloseCheckpointsAndTruncatesTheLog)
{
    test::TempInstall install;
    const QString path = install.databasePath();
    // The connection is a temporary: it is closed at the end of this statement, before the next
    // one opens the file.
    Connection::create(ConnectionString::sqlite(path))->execute("Create Table T (ID INTEGER, Testo TEXT)");
    // Held to the end of the test. Were the inner connection the last one, SQLite would delete the
    // log, and QFileInfo gives size 0 for a missing file too, so the check for an emptied log
    // would prove nothing.
    auto resta = Connection::open(ConnectionString::sqlite(path));
    {
        auto c = Connection::open(ConnectionString::sqlite(path));
        for (int i = 0; i < 200; ++i) c->execute("Insert Into T (ID, Testo) Values (?, ?)", {i, QString(200, u'x')});
        // Shows that the log has content before the close; otherwise the 0 after the block could
        // be there from the start.
        EXPECT_GT(QFileInfo(path + "-wal").size(), 0);
    }
    EXPECT_EQ(QFileInfo(path + "-wal").size(), 0);
    // The file alone holds the rows: a copy of it made by hand now is whole.
    const QString copia = install.path("Archivi/copia.db");
    // Only the main file is copied, without its log, so rows still waiting in the log would be
    // missing from the count of 200.
    ASSERT_TRUE(QFile::copy(path, copia));
    EXPECT_EQ(Connection::open(ConnectionString::sqlite(copia))->scalar("Select Count(*) From T").toInt(), 200);
    EXPECT_EQ(resta->scalar("Select Count(*) From T").toInt(), 200);
}

// Closing with an empty log leaves the log as it is: the other connections are told of no
// change, which would make them drop their caches; a write they are told of.
TEST(SqliteConnectionTest, ClosingWithAnEmptyLogTellsTheOthersNoChange)
{
    test::TempInstall install;
    const QString path = install.databasePath();
    Connection::create(ConnectionString::sqlite(path))->execute("Create Table T (ID INTEGER)");
    // One connection is kept for all the readings: SQLite's data_version has meaning only when
    // compared on the same connection, where it changes after another connection's commit.
    const auto guarda = Connection::open(ConnectionString::plainSqlite(path));
    const int prima = guarda->scalar("PRAGMA data_version").toInt();
    // Each turn opens, reads and closes without writing, so the close finds nothing to move into
    // the file.
    for (int i = 0; i < 3; ++i) Connection::open(ConnectionString::sqlite(path))->scalar("Select Count(*) From T");
    EXPECT_EQ(guarda->scalar("PRAGMA data_version").toInt(), prima);
    // The counter-check: a real write must change the number, which shows that the equality above
    // was not due to a reading that never moves.
    Connection::open(ConnectionString::sqlite(path))->execute("Insert Into T (ID) Values (1)");
    EXPECT_NE(guarda->scalar("PRAGMA data_version").toInt(), prima);
}

// The port is that of a local test server that leaves the client without an answer, so the only
// way out of open() is its own time-out. The message must name the limit in seconds, the host with
// its port, and what the operator can do.
TEST(PgConnectionTest, ServerThatNeverAnswersGivesUpWithAClearMessage)
{
    fx::test::ServerMutoDiProva muto;
    // 2 seconds is the least that the parser accepts for Connect Timeout, which keeps the test
    // short.
    const QString cs
        = QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=fixora;User ID=negozio;Connect Timeout=2")
              .arg(muto.port());
    // A steady clock, so that a change of the system's time during the wait cannot upset the
    // measure.
    const auto inizio = std::chrono::steady_clock::now();
    try {
        Connection::open(cs);
        ADD_FAILURE() << "connected";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::ServerSilent);
        EXPECT_TRUE(e.description().contains(QStringLiteral("non risponde entro 2 secondi"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("127.0.0.1:%1").arg(muto.port())));
        // Each command opens its connection again: repeating it is what to do, not a restart.
        EXPECT_TRUE(e.description().contains(QStringLiteral("ripetere il comando"))) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("riavviare"))) << e.description().toStdString();
    }
    // It gave up rather than waiting for ever, after one attempt: no second one in plain text
    // after the SSL one, each with a time-out of its own.
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(60));
    EXPECT_EQ(muto.connessioni(), 1);
}

// The default applies when the key is absent, and the key is found in lower case too. The refused
// values lie on both sides of the range 2 to 600, plus one that is no number; the error comes from
// parse() itself.
TEST(ConnectionStringTest, ConnectTimeoutDefaultsToTenSeconds)
{
    EXPECT_EQ(connectTimeoutOf(ConnectionString::parse("Provider=PostgreSQL;Host=h;Database=d")), 10);
    EXPECT_EQ(connectTimeoutOf(ConnectionString::parse("Provider=PostgreSQL;Host=h;Database=d;connect timeout=5")), 5);
    for (const char* v : {"0", "1", "abc", "601"})
        EXPECT_THROW(ConnectionString::parse(QStringLiteral("Provider=PostgreSQL;Connect Timeout=") + QLatin1String(v)), DbError)
            << v;
}

// The file exists, so this is not the missing-file case: its 4096 bytes lack SQLite's header.
// SQLite reads the header at the first access rather than when the handle is opened, so open() has
// to touch the content to fail here.
TEST(SqliteConnectionTest, NotADatabase)
{
    test::TempInstall install;
    const QString path = install.writeFile("Archivi/FixoraDB.db", QByteArray(4096, 'x'));
    EXPECT_THROW(Connection::open(ConnectionString::sqlite(path)), DbError);
}

// The counts follow from one another: one row inserted, that row doubled by the Insert from Select
// (1 affected, 2 in the table), then both updated. The Select must give 0 although SQLite's own
// change counter still holds the 2 of the Update.
TEST(SqliteConnectionTest, ExecuteCountsRowsAndClosesCleanly)
{
    test::TestDatabase t;
    t.exec("Create Table TMarche (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Marca TEXT(50))");
    EXPECT_EQ(t.exec("Insert Into TMarche (Marca) Values ('a')"), 1);
    EXPECT_EQ(t.exec("Insert Into TMarche (Marca) Select Marca From TMarche"), 1);
    EXPECT_EQ(t.exec("Update TMarche Set Marca = 'b'"), 2);
    EXPECT_EQ(t.exec("Select * From TMarche"), 0);
    // Opened before the close and read after it: a static recordset must hold its rows itself by
    // then.
    auto rs = t.db().openRecordset("Select * From TMarche", CursorType::Static);
    t.db().refreshCache();
    t.db().close();
    EXPECT_FALSE(t.db().isOpen());
    EXPECT_EQ(rs->recordCount(), 2) << "a static copy outlives its connection";
    try {
        t.db().execute("Select 1");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Closed);
    }
}

// The same Select text runs before and after each change of the table, so a statement kept from an
// earlier run would show the old columns: 2 at first, 3 after this connection's change, 4 after
// another connection's.
TEST(SqliteConnectionTest, CachedStatementsFollowSchemaChanges)
{
    test::TestDatabase t;
    t.exec("Create Table TMarche (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Marca TEXT(50))");
    t.exec("Insert Into TMarche (Marca) Values ('a')");
    EXPECT_EQ(t.rows("Select * From TMarche").front().size(), 2u);
    t.exec("Alter Table TMarche Add Column Codice INTEGER DEFAULT 7");
    const auto rows = t.rows("Select * From TMarche");
    ASSERT_EQ(rows.front().size(), 3u);
    // The row was inserted before the column existed, so its 7 comes from the column's default.
    EXPECT_EQ(rows.front()[2].toInt(), 7);
    // This change comes from a second connection, so the first one is not told of it by any
    // statement of its own.
    auto other = t.openAnother();
    other->execute("Alter Table TMarche Add Column Quando DATETIME");
    other->execute("Update TMarche Set Quando = #2024-01-02#");
    EXPECT_EQ(t.rows("Select * From TMarche").front().size(), 4u);
    // The date written as #2024-01-02# must equal the plain text '2024-01-02': a date without a
    // time is stored without one.
    EXPECT_EQ(t.db().scalar("Select Count(*) From TMarche Where Quando = '2024-01-02'").toInt(), 1);
}

TEST(SqliteConnectionTest, CopyToANewFile)
{
    test::TestDatabase t;
    t.exec("Create Table TMarche (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Marca TEXT(50))");
    t.exec("Insert Into TMarche (Marca) Values ('Nokia')");
    const QString copy = t.install().path("Archivi/Backup/copia.db");
    t.db().copyTo(copy);
    auto c = Connection::open(ConnectionString::sqlite(copy));
    EXPECT_EQ(c->scalar("Select Marca From TMarche").toString(), "Nokia");
    // The declared length of TEXT(50) must survive the copy, not just the rows.
    EXPECT_EQ(c->catalog().columnSize("TMarche", "Marca"), 50);
    EXPECT_THROW(t.db().copyTo(copy), DbError) << "an existing file is never overwritten";
    // With this connection's own transaction open the compaction is refused; after the rollback
    // the same call succeeds and the row is still there.
    t.db().beginTrans();
    EXPECT_THROW(t.db().compact(), DbError);
    t.db().rollbackTrans();
    t.db().compact();
    EXPECT_EQ(t.db().scalar("Select Count(*) From TMarche").toInt(), 1);
}

// Checks the stored form, as another program reading the file would meet it: the date is text in
// year-month-day order, so #5-Mar-2024 10:00:00# becomes "2024-03-05 10:00:00", and True is -1 as
// in Jet, not SQLite's 1.
TEST(SqliteConnectionTest, TheEngineToolReadsTheFile)
{
    test::TestDatabase t;
    t.exec("Create Table T (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, D DATETIME, B BIT, M MONEY, S TEXT(10))");
    t.exec("Insert Into T (D, B, M, S) Values (#5-Mar-2024 10:00:00#, True, 1.5, 'x')");
    const auto r = t.rows("Select typeof(D), D, B, M From T");
    EXPECT_EQ(r.front()[0].toString(), "text");
    EXPECT_EQ(r.front()[1].toString(), "2024-03-05 10:00:00");
    EXPECT_EQ(r.front()[2].toInt(), -1);
}

} // namespace

// UCase turns each character into its one capital, or keeps it: "ß" and "ﬁ" stay, so an
// update through it never makes a text longer than its column.
TEST(SqliteConnectionTest, UCaseKeepsTheTextsLength)
{
    // Full Unicode capitals, as QString::toUpper gives, would make "SS" of "ß" and "FI" of the
    // ligature, and the 12 characters would become 14. The "é" shows that letters outside ASCII
    // are still raised where one capital exists.
    test::TestDatabase t;
    EXPECT_EQ(t.db().scalar(QStringLiteral("Select UCase(?)"), {Value(QStringLiteral("Straße ﬁne é"))}).toString(),
        QStringLiteral("STRAßE ﬁNE É"));
}
