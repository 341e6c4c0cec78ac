// Where the engine ends the whole transaction on its own (a full database, a lost session),
// the failure that did it is what the caller hears: never the undo's own failure after it.
#include "platform/db/PgConnection.h"
#include "platform/db/SpaceLeft.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

class FirstError : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        db().execute(QStringLiteral("CREATE TABLE TPieno (ID INTEGER, Testo MEMO)"));
    }

    // Makes the next large write fail as a full disk would: on SQLite the file may grow by a
    // few pages only; on PostgreSQL the session is ended by another one, as a server restart does.
    void preparaGuasto()
    {
        if (GetParam() == Engine::SQLite) {
            const long long pagine = db().scalar(QStringLiteral("PRAGMA page_count")).toInt();
            db().execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pagine + 4));
        } else {
            const Value pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
            database().openAnother()->execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        }
    }

    // The write that meets it: far more than a few pages.
    void scriviMolto() { db().execute(QStringLiteral("Insert Into TPieno (ID, Testo) Values (1, ?)"), {QString(200000, u'x')}); }

    // What the engine itself says of the failure.
    static const char* parolaDelMotore(Engine e) { return e == Engine::SQLite ? "full" : "terminat"; }
};

TEST_P(FirstError, AFailureThatEndsTheTransactionLeavesTheSavepointUndone)
{
    db().beginWriteTrans();
    db().savepoint(QStringLiteral("prova"));
    preparaGuasto();
    try {
        scriviMolto();
        ADD_FAILURE() << "la scrittura doveva fallire";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.description().contains(QLatin1String(parolaDelMotore(GetParam())), Qt::CaseInsensitive))
            << qPrintable(e.description());
        // Nothing to go on with: the caller passes the failure on.
        EXPECT_FALSE(db().undoSavepoint(QStringLiteral("prova")));
    }
    if (db().inTransaction())
        db().rollbackTrans();
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(FirstError, ARefusalInsideASavepointIsUndoneAndTheTransactionGoesOn)
{
    db().beginWriteTrans();
    db().execute(QStringLiteral("Insert Into TPieno (ID, Testo) Values (1, 'prima')"));
    db().savepoint(QStringLiteral("prova"));
    db().execute(QStringLiteral("Insert Into TPieno (ID, Testo) Values (2, 'dentro')"));
    EXPECT_THROW(db().execute(QStringLiteral("Insert Into TNessuna (ID) Values (3)")), DbError);
    EXPECT_TRUE(db().undoSavepoint(QStringLiteral("prova")));
    db().execute(QStringLiteral("Insert Into TPieno (ID, Testo) Values (4, 'dopo')"));
    db().commitTrans();
    EXPECT_EQ(database().rows(QStringLiteral("Select ID From TPieno Order By ID")),
        (std::vector<std::vector<Value>>{{Value(1)}, {Value(4)}}));
}

TEST_P(FirstError, TheWriteTransactionPassesOnTheFailureNotTheRollbacks)
{
    try {
        db().writeTransaction([&] {
            db().execute(QStringLiteral("Insert Into TPieno (ID, Testo) Values (1, 'prima')"));
            preparaGuasto();
            scriviMolto();
        });
        ADD_FAILURE() << "la transazione doveva fallire";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.description().contains(QLatin1String(parolaDelMotore(GetParam())), Qt::CaseInsensitive))
            << qPrintable(e.description());
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(database().openAnother()->scalar(QStringLiteral("Select Count(*) From TPieno")).toInt(), 0);
}

// A table rebuilt to change a column (SQLite's catalog copies it whole) that meets a full
// database: the engine ends the transaction, and with it the rebuild's savepoint.
TEST(FirstErrorSqlite, ARebuildThatMeetsAFullDatabasePassesOnTheFailureNotItsUndo)
{
    test::TestDatabase database;
    Connection& c = database.db();
    c.execute(QStringLiteral("CREATE TABLE TPieno (ID LONG, Testo MEMO)"));
    for (int i = 0; i < 20; ++i)
        c.execute(QStringLiteral("Insert Into TPieno (ID, Testo) Values (?, ?)"), {Value(i), QString(20000, u'x')});
    const long long pagine = c.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    c.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pagine + 4));
    ColumnDef numero;
    numero.name = QStringLiteral("ID");
    numero.kind = ColumnKind::Single;
    try {
        c.catalog().alterColumn(QStringLiteral("TPieno"), numero);
        ADD_FAILURE() << "la ricostruzione doveva fallire";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("full"), Qt::CaseInsensitive)) << qPrintable(e.description());
        EXPECT_FALSE(e.description().contains(QLatin1String("savepoint"), Qt::CaseInsensitive)) << qPrintable(e.description());
    }
    EXPECT_FALSE(c.inTransaction());
    c.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pagine * 4));
    EXPECT_EQ(c.scalar(QStringLiteral("Select Count(*) From TPieno")).toInt(), 20);
    EXPECT_EQ(c.catalog().columns(QStringLiteral("TPieno")).front().kind, ColumnKind::Integer);
}

// SQLite says "database or disk is full" of a full disk, a full folder of temporary files and
// a file at its limit: the text says which, from the space left.
TEST(FullDatabaseText, SaysWhichFolderIsShortOfSpaceOrThatNoneIs)
{
    constexpr long long MB = 1024 * 1024, GB5 = 5 * 1024 * MB;
    const struct {
        long long databaseFree, temporaryFree, databaseSize;
        const char* starts;
        const char* names;
    } casi[] = {
        {10 * MB, GB5, 20 * MB, "Il disco del database è pieno", "/srv/negozio/Archivi"},
        {GB5, 10 * MB, 20 * MB, "La cartella dei file temporanei /var/tmp è piena", "10,0 MB"},
        {GB5, GB5, 20 * MB, "Il database ha rifiutato la scrittura per mancanza di spazio, ma i dischi non",
            "5,0 GB liberi in /var/tmp"},
        // A large database needs as much again for its copies and journals.
        {900 * MB, GB5, 1000 * MB, "Il disco del database è pieno", "900,0 MB"},
        {-1, -1, 20 * MB, "Il database ha rifiutato", "spazio non noto in /srv/negozio/Archivi"},
    };
    for (const auto& k : casi) {
        const QString t = fullDatabaseText({QStringLiteral("/srv/negozio/Archivi"), k.databaseFree},
            {QStringLiteral("/var/tmp"), k.temporaryFree}, k.databaseSize);
        EXPECT_TRUE(t.startsWith(QString::fromUtf8(k.starts))) << qPrintable(t);
        EXPECT_TRUE(t.contains(QString::fromUtf8(k.names))) << qPrintable(t);
    }
}

// A file that is no database says what to do about it, beside the engine's words.
TEST(SqliteErrors, AFileThatIsNoDatabaseSaysWhatToDo)
{
    test::TempInstall install;
    QFile f(install.databasePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    try {
        Connection::open(ConnectionString::sqlite(install.databasePath()));
        ADD_FAILURE() << "il file è stato aperto";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Il file non è un database valido o è danneggiato.")))
            << qPrintable(e.description());
        EXPECT_TRUE(e.description().contains(QStringLiteral("Ricostruzione Database e Indici"))) << qPrintable(e.description());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FirstError, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
