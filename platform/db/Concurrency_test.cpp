// Several workstations on one database, each a real process, on every engine.
#include "platform/db/Counters.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/LockWait.h"
#include "platform/db/OpenedCopy.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SessionPool.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LavoratoreDiProva.h"
#include "testsupport/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace fx;
using namespace fx::db;
using namespace fx::db::prova;
using fx::test::EngineTest;

namespace {

void createNumbers(Connection& db)
{
    ColumnDef id{"ID", ColumnKind::AutoIncrement, 0, Value(), false, true};
    ColumnDef numero{"Numero", ColumnKind::Integer, 0, Value(), false, false};
    ColumnDef processo{"Processo", ColumnKind::Integer, 0, Value(), false, false};
    ColumnDef nota{"Nota", ColumnKind::Memo, 0, Value(), false, false};
    db.catalog().createTable("TNumeri", {id, numero, processo, nota});
    db.catalog().createIndex({"Numero", "TNumeri", {"Numero"}, false});
}

class Workstations : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        createNumbers(db());
    }
    // What a worker opens: the same database as this test's connection.
    QString target() { return database().connectionString(); }
    std::unique_ptr<QProcess> start(const char* mode, const QStringList& more = {})
    {
        return startWorker(QStringList{QString::fromLatin1(mode), target()} + more);
    }
};

// Eight workstations take "highest + 1" at once.
TEST_P(Workstations, EightProcessesNeverShareANumber)
{
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 8; ++i) workers.push_back(start("number", {QStringLiteral("200")}));
    for (auto& w : workers) {
        ASSERT_TRUE(w->waitForFinished(300000));
        EXPECT_EQ(w->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardError().toStdString();
    }
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri").toInt(), 1600);
    EXPECT_EQ(db().scalar("Select Count(*) From (Select Distinct Numero From TNumeri) t").toInt(), 1600);
    EXPECT_EQ(db().scalar("Select Min(Numero) From TNumeri").toInt(), 1);
    EXPECT_EQ(db().scalar("Select Max(Numero) From TNumeri").toInt(), 1600);
    EXPECT_EQ(db().scalar("Select Count(*) From (Select Distinct Processo From TNumeri) t").toInt(), 8);
}

TEST_P(Workstations, ProcessKilledInATransactionLeavesNothingAndHoldsNoLock)
{
    db().execute("Insert Into TNumeri (Numero) Values (1)");
    auto holder = start("hold");
    waitReady(*holder);
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(10000));
    EXPECT_EQ(holder->exitStatus(), QProcess::CrashExit);

    auto after = database().openAnother();
    EXPECT_TRUE(after->integrityCheck());
    EXPECT_EQ(after->scalar("Select Count(*) From TNumeri").toInt(), 1);
    // The writer lock went with the killed process.
    after->writeTransaction([&] { after->execute("Insert Into TNumeri (Numero) Values (2)"); });
    EXPECT_EQ(db().scalar("Select Max(Numero) From TNumeri").toInt(), 2);
}

long long nextNumero(Connection& c)
{
    long long n = 0;
    c.writeTransaction([&] { n = nextNumber(c, QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero")); });
    return n;
}

// A save meanwhile on another connection, numbered as every save is: possible only where
// writers go on beside one another.
long long saveElsewhere(test::TestDatabase& database)
{
    auto other = database.openAnother();
    long long n = 0;
    other->writeTransaction([&] {
        n = nextNumber(*other, QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero"));
        other->execute("Insert Into TNumeri (Numero) Values (?)", {Value(n)});
    });
    return n;
}

TEST_P(Workstations, ReservedNumbersGoToNoOtherSaveAndComeBackWhenUnused)
{
    const bool beside = GetParam() == Engine::PostgreSQL; // SQLite: one writer at a time
    db().execute("Insert Into TNumeri (Numero) Values (5)");
    const auto reserve = [&](long long count, bool saveMeanwhile, TransactionEnd end) {
        long long first = 0;
        long long saved = 0;
        const TransactionEnd got = writeWithReservedNumbers(
            db(), QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero"), count, [&](long long f) {
                first = f;
                for (long long i = 0; i < count; ++i) db().execute("Insert Into TNumeri (Numero) Values (?)", {Value(f + i)});
                if (saveMeanwhile)
                    saved = saveElsewhere(database());
                return end;
            });
        EXPECT_EQ(got, end);
        return std::pair{first, saved};
    };

    const auto [first, saved] = reserve(3, beside, TransactionEnd::Commit);
    EXPECT_EQ(first, 6);
    if (beside) {
        EXPECT_EQ(saved, 9) << "the save took a number past the block, without waiting for its rows";
    }
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri Where Numero Between 6 And 8").toInt(), 3);
    const long long next = beside ? 10 : 9;
    EXPECT_EQ(nextNumero(db()), next);

    // A cancelled block comes back; a failing one too, its error told.
    reserve(4, false, TransactionEnd::Cancel);
    EXPECT_EQ(nextNumero(db()), next);
    EXPECT_THROW(writeWithReservedNumbers(db(), QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero"), 2,
                     [&](long long f) -> TransactionEnd {
                         db().execute("Insert Into TNumeri (Numero) Values (?)", {Value(f)});
                         throw DbError(DbError::Generic, QStringLiteral("riga rifiutata"));
                     }),
        DbError);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri Where Numero >= ?", {Value(next)}).toInt(), 0);
    EXPECT_EQ(nextNumero(db()), next);

    if (beside) {
        // A number taken past a block keeps the unused block a gap: never given twice.
        const auto [f, s] = reserve(2, true, TransactionEnd::Cancel);
        EXPECT_EQ(f, next);
        EXPECT_EQ(s, next + 2);
        EXPECT_EQ(nextNumero(db()), next + 3);
    }
}

TEST_P(Workstations, AProcessKilledWhileWritingReservedRowsLeavesNoneOfThem)
{
    auto writer = start("reserve");
    waitReady(*writer);
    const bool beside = GetParam() == Engine::PostgreSQL;
    if (beside) {
        EXPECT_EQ(saveElsewhere(database()), 1001);
    }
    writer->kill();
    ASSERT_TRUE(writer->waitForFinished(10000));
    EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);

    auto after = database().openAnother();
    EXPECT_EQ(after->scalar("Select Count(*) From TNumeri Where Numero <= 1000").toInt(), 0);
    // On the server the killed block stays unused once a save went past it; SQLite took none.
    EXPECT_EQ(nextNumero(*after), beside ? 1002 : 1);
}

// The block of a killed import counts no more: the next save takes the number after the
// highest stored, not after the block.
TEST_P(Workstations, AKilledImportLeavesNoBlockBehind)
{
    db().execute("Insert Into TNumeri (Numero) Values (5)");
    auto writer = start("reserve");
    waitReady(*writer);
    writer->kill();
    ASSERT_TRUE(writer->waitForFinished(10000));
    EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);
    if (GetParam() == Engine::PostgreSQL)
        // The server ends a session whose client is gone on its own time: this waits for it.
        static_cast<PgConnection&>(db()).run(QStringLiteral("SELECT pg_terminate_backend(pid, 30000) FROM pg_stat_activity "
                                                            "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    EXPECT_EQ(nextNumero(db()), 6);
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri").toInt(), 1);
}

// A save that comes while an import commits is numbered past the import's rows: the import is
// held just before its commit (under the writers' lock) until the save waits for it.
TEST_P(Workstations, ASaveDuringAnImportsCommitTakesTheNumberPastItsRows)
{
    db().execute("Insert Into TNumeri (Numero) Values (5)");
    auto importer = database().openAnother();
    std::promise<void> atCommit;
    std::promise<void> goOn;
    const std::shared_future<void> proceed = goOn.get_future().share();
    std::mutex m;
    bool released = false;
    const auto release = [&] {
        const std::lock_guard<std::mutex> l(m);
        if (!released) {
            released = true;
            goOn.set_value();
        }
    };
    long long first = 0;
    std::string failure;
    std::thread import([&] {
        try {
            writeWithReservedNumbers(
                *importer, QStringLiteral("Numero"), QStringLiteral("TNumeri"), QStringLiteral("Numero"), 3,
                [&](long long f) {
                    first = f;
                    for (long long i = 0; i < 3; ++i)
                        importer->execute("Insert Into TNumeri (Numero) Values (?)", {Value(f + i)});
                    return TransactionEnd::Commit;
                },
                [&] {
                    atCommit.set_value();
                    proceed.wait();
                });
        } catch (const DbError& e) {
            failure = e.description().toStdString();
        }
    });
    atCommit.get_future().wait();
    bool waited = false;
    setLockWaitHook([&](bool waiting) {
        if (waiting) {
            waited = true;
            release();
        }
    });
    long long saved = 0;
    try {
        saved = saveElsewhere(database());
    } catch (const DbError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    setLockWaitHook({});
    release();
    import.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(waited) << "the save read the numbers while the import committed";
    EXPECT_EQ(first, 6);
    EXPECT_EQ(saved, 9);
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri").toInt(), 5);
    EXPECT_EQ(db().scalar("Select Count(*) From (Select Distinct Numero From TNumeri) t").toInt(), 5);
}

TEST_P(Workstations, CopyWhileAnotherProcessWritesHoldsWholeTransactions)
{
    auto writer = start("write");
    waitReady(*writer);
    const QString extension = GetParam() == Engine::SQLite ? QStringLiteral("db") : QStringLiteral("dump");
    for (int i = 0; i < 3; ++i) {
        const QString file = database().install().path(QStringLiteral("Archivi/Backup/copia%1.%2").arg(i).arg(extension));
        db().copyTo(file);
        const test::OpenedCopy copy(db(), file);
        EXPECT_TRUE(copy.db().integrityCheck());
        const long long rows = copy.db().scalar("Select Count(*) From TNumeri").toInt();
        EXPECT_GE(rows, 50);
        EXPECT_EQ(rows % 50, 0) << "a copy holds whole transactions only";
    }
    writer->kill();
    writer->waitForFinished(10000);
}

// Another program of the suite opened and closed the database and runs on, its session idle
// in its pool: the maintenance finds it in no way, within the engine's usual wait. On the
// server an idle session holds no lock the compaction or the rebuild waits for.
TEST_P(Workstations, AnotherProgramsIdleSessionStandsInNoMaintenancesWay)
{
    db().close();
    auto idle = start("idle");
    waitReady(*idle);
    if (GetParam() == Engine::SQLite) {
        EXPECT_FALSE(fileInUse(target()));
        EXPECT_NO_THROW(holdExclusive(target()));
    }
    auto c = Connection::open(target());
    EXPECT_NO_THROW(c->compact());
    EXPECT_NO_THROW(c->rebuildIndexes());
    c->close();
    if (GetParam() == Engine::SQLite) {
        // Once the maintenance's own connection is closed, the file is free to hold again.
        EXPECT_FALSE(fileInUse(target()));
        auto hold = holdExclusive(target());
        hold->snapshotTo(database().install().path(QStringLiteral("Archivi/fotografia.db")));
    }
    idle->closeWriteChannel();
    EXPECT_TRUE(idle->waitForFinished(30000));
    EXPECT_EQ(idle->exitCode(), 0) << idle->readAllStandardError().toStdString();
    EXPECT_EQ(Connection::open(target())->scalar("Select Count(*) From TNumeri").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Workstations, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// The SQLite file itself: a compaction refused while another process writes leaves it as it was.
class SqliteFile : public ::testing::Test {
protected:
    void SetUp() override { createNumbers(db()); }
    Connection& db() { return database_.db(); }
    QByteArray fileHash() const
    {
        QFile f(database_.install().databasePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    test::TestDatabase database_{Engine::SQLite};
};

TEST_F(SqliteFile, CompactionFailsAndLeavesTheFileWhileAnotherWrites)
{
    db().execute("Insert Into TNumeri (Numero) Values (1)");
    auto holder = startWorker({QStringLiteral("hold"), database_.install().databasePath()});
    waitReady(*holder);
    const QByteArray before = fileHash();
    try {
        db().compact();
        ADD_FAILURE() << "compaction succeeded while another process writes";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Busy);
        EXPECT_TRUE(e.description().contains(QStringLiteral("compattare")));
    }
    EXPECT_EQ(fileHash(), before);
    holder->kill();
    holder->waitForFinished(10000);
    db().compact();
    EXPECT_TRUE(db().integrityCheck());
    EXPECT_EQ(db().scalar("Select Count(*) From TNumeri").toInt(), 1);
}

// The writers' gate beside the file: a try without waiting for the write lock fails while
// another connection waits for the lock (held at the start of its wait, the lock free), not
// only while one holds it, and passes once the waiting writers are done. Where the gate cannot
// be had (a link into a folder that is not there) the write lock alone decides.
TEST_F(SqliteFile, ATryWithoutWaitingFailsWhileAnotherWriterWaitsForTheWriteLock)
{
    const QString gate = database_.install().databasePath() + QStringLiteral("-scritture");
    const struct {
        const char* name;
        bool transaction; // the writers begin a write transaction, else write outside one
        int writers;
        bool gate;
    } cases[] = {
        {"a write transaction's start", true, 1, true},
        {"a write outside a transaction", false, 1, true},
        {"two writers at once", true, 2, true},
        {"no gate", true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sessions opened with the gate there or not.
        dropIdleSessions(database_.connectionString());
        if (!c.gate) {
            ASSERT_TRUE(QFile::remove(gate) || !QFile::exists(gate));
            ASSERT_TRUE(QFile::link(QStringLiteral("/non-esiste/scritture"), gate));
        }
        db().execute("Delete From TNumeri");
        auto holder = database_.openAnother();
        auto trier = database_.openAnother();
        holder->beginWriteTrans();
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::thread::id> writerThreads;
        int waiting = 0;
        bool letGo = false;
        setLockWaitHook([&](bool starts) {
            std::unique_lock l(m);
            if (!starts || std::ranges::find(writerThreads, std::this_thread::get_id()) == writerThreads.end())
                return;
            ++waiting;
            cv.notify_all();
            cv.wait(l, [&] { return letGo; });
        });
        std::string failure;
        std::vector<std::thread> writers;
        for (int i = 0; i < c.writers; ++i)
            writers.emplace_back([&, i] {
                {
                    std::lock_guard l(m);
                    writerThreads.push_back(std::this_thread::get_id());
                }
                try {
                    auto writer = database_.openAnother();
                    if (c.transaction)
                        writer->beginWriteTrans();
                    writer->execute("Insert Into TNumeri (Numero) Values (?)", {Value(i + 1)});
                    if (c.transaction)
                        writer->commitTrans();
                } catch (const DbError& e) {
                    std::lock_guard l(m);
                    failure += e.description().toStdString();
                }
            });
        {
            std::unique_lock l(m);
            cv.wait(l, [&] { return waiting == c.writers; });
        }
        EXPECT_FALSE(trier->tryBeginWriteTrans()) << "while another holds the lock";
        holder->commitTrans();
        // The lock is free, the writers have not taken it yet.
        const bool during = trier->tryBeginWriteTrans();
        EXPECT_EQ(during, !c.gate);
        if (during)
            trier->rollbackTrans();
        EXPECT_FALSE(trier->inTransaction());
        {
            std::lock_guard l(m);
            letGo = true;
        }
        cv.notify_all();
        for (std::thread& t : writers) t.join();
        setLockWaitHook({});
        EXPECT_EQ(failure, "");
        EXPECT_EQ(db().scalar("Select Count(*) From TNumeri").toInt(), c.writers);
        EXPECT_TRUE(trier->tryBeginWriteTrans()) << "once the writers are done";
        trier->rollbackTrans();
        if (!c.gate) {
            holder.reset();
            trier.reset();
            dropIdleSessions(database_.connectionString());
            QFile::remove(gate);
        }
    }
}

// A program that uses the file while the maintenance asks is not stopped: the request is
// refused, after the engine's wait, and the program's work goes on.
TEST_F(SqliteFile, AConnectionInUseStillMakesTheFileInUseAfterTheWait)
{
    const QString breve = database_.connectionString() + QStringLiteral(";Timeout=200");
    auto holder = startWorker({QStringLiteral("hold"), database_.install().databasePath()});
    waitReady(*holder);
    db().close();
    EXPECT_TRUE(fileInUse(breve));
    EXPECT_THROW(holdExclusive(breve), DbError);
    holder->kill();
    holder->waitForFinished(10000);
    EXPECT_FALSE(fileInUse(breve));
}

} // namespace
