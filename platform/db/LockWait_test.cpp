// The notice of a wait for another workstation's lock, for statements outside a transaction and,
// on the server, inside one.
#include "platform/db/LockWait.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteWritersGate.h"
#include "testsupport/ScrittoreSqlite.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace fx;
using namespace fx::db;

namespace {

class LockWaitTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        db().execute(QStringLiteral("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))"));
        db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'uno')"));
    }
    void TearDown() override { setLockWaitHook({}); }
    bool sqlite() const { return GetParam() == Engine::SQLite; }
};

INSTANTIATE_TEST_SUITE_P(Engines, LockWaitTest, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// Another workstation holds what a statement needs: the wait is announced at once and its
// end too, and the statement is done once the other one ends. The cases run one after
// the other on the same connection, so each also shows the previous wait left the next
// one announced as well.
TEST_P(LockWaitTest, AStatementThatWaitsForAnotherWorkstationAnnouncesItsWait)
{
    const struct {
        const char* nome;
        const char* altra; // what the other workstation holds, in a write transaction
        bool conferma; // it commits (otherwise it rolls back) once the wait is announced
        const char* questa; // the statement outside a transaction
        bool attendeSqlite; // one writer at a time; readers never wait for it
        bool attendePg; // a row or a table the other one holds
        const char* verifica;
        const char* atteso;
    } casi[] = {
        {"the same row updated", "Update TProva Set Testo = 'altra' Where ID = 1", true,
            "Update TProva Set Testo = 'questa' Where ID = 1", true, true, "Select Testo From TProva Where ID = 1", "questa"},
        {"a row of the same key inserted", "Insert Into TProva (ID, Testo) Values (2, 'altra')", false,
            "Insert Into TProva (ID, Testo) Values (2, 'questa')", true, true, "Select Testo From TProva Where ID = 2", "questa"},
        {"any other write", "Update TProva Set Testo = 'altra' Where ID = 2", true,
            "Insert Into TProva (ID, Testo) Values (3, 'tre')", true, false, "Select Count(*) From TProva", "3"},
        {"a table the other changes", "Alter Table TProva Add Column Nota TEXT(10)", true, "Select Count(*) From TProva", false,
            true, "Select Count(*) From TProva", "3"},
        {"nothing held", "", true, "Update TProva Set Testo = 'libero' Where ID = 3", false, false,
            "Select Testo From TProva Where ID = 3", "libero"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const auto altra = database().openAnother();
        if (*c.altra) {
            altra->beginWriteTrans();
            altra->execute(QString::fromLatin1(c.altra));
        }
        std::vector<bool> annunci;
        setLockWaitHook([&](bool inAttesa) {
            annunci.push_back(inAttesa);
            // The other workstation ends while this one waits.
            if (inAttesa && altra->inTransaction())
                c.conferma ? altra->commitTrans() : altra->rollbackTrans();
        });
        db().execute(QString::fromLatin1(c.questa));
        setLockWaitHook({});
        const bool attende = sqlite() ? c.attendeSqlite : c.attendePg;
        EXPECT_EQ(annunci, attende ? (std::vector<bool>{true, false}) : std::vector<bool>());
        if (altra->inTransaction())
            altra->commitTrans();
        EXPECT_EQ(db().scalar(QString::fromLatin1(c.verifica)).toString(), QString::fromLatin1(c.atteso));
    }
}

// A write transaction takes the lock at its start: its wait is the one announced.
TEST_P(LockWaitTest, AWriteTransactionAnnouncesTheWaitForItsLockOnce)
{
    const auto altra = database().openAnother();
    altra->beginWriteTrans();
    altra->execute(QStringLiteral("Update TProva Set Testo = 'altra' Where ID = 1"));
    std::vector<bool> annunci;
    setLockWaitHook([&](bool inAttesa) {
        annunci.push_back(inAttesa);
        if (inAttesa && altra->inTransaction())
            altra->commitTrans();
    });
    db().writeTransaction([&] { db().execute(QStringLiteral("Update TProva Set Testo = 'questa' Where ID = 1")); });
    EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Testo From TProva Where ID = 1")).toString(), QStringLiteral("questa"));
}

// The hook reads which database the wait is for while it is told: on SQLite the database's file
// (whose neighbours say who holds it), on a server nothing; after the wait, nothing.
TEST_P(LockWaitTest, TheHookReadsTheDatabaseTheWaitIsFor)
{
    const auto altra = database().openAnother();
    altra->beginWriteTrans();
    altra->execute(QStringLiteral("Update TProva Set Testo = 'altra' Where ID = 1"));
    std::vector<QString> letti;
    setLockWaitHook([&](bool inAttesa) {
        letti.push_back(lockWaitDatabase());
        if (inAttesa && altra->inTransaction())
            altra->commitTrans();
    });
    db().writeTransaction([&] { db().execute(QStringLiteral("Update TProva Set Testo = 'questa' Where ID = 1")); });
    const ConnectionString cs = ConnectionString::parse(database().connectionString());
    const QString atteso = sqlite() ? QFileInfo(cs.dataSource).absoluteFilePath() : QString();
    ASSERT_EQ(letti.size(), 2u);
    EXPECT_EQ(QFileInfo(letti[0]).absoluteFilePath(), atteso) << letti[0].toStdString();
    EXPECT_EQ(letti[1], letti[0]);
    EXPECT_TRUE(lockWaitDatabase().isEmpty());
}

// A statement refused for another reason is not run again, and says what it is.
TEST_P(LockWaitTest, AFailureThatIsNoWaitIsReportedAsItIs)
{
    std::vector<bool> annunci;
    setLockWaitHook([&](bool inAttesa) { annunci.push_back(inAttesa); });
    try {
        db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'doppio')"));
        ADD_FAILURE() << "the duplicate key was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), int(DbError::Constraint));
    }
    EXPECT_TRUE(annunci.empty());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 1);
}

// A counter's lock taken in bounded steps: a step that finds another workstation's lock gives
// up, untold, and leaves the transaction as it was; once the other one ends, the next takes it
// and the transaction's own wait for a lock is the usual one again.
TEST_P(LockWaitTest, ABoundedWaitForACounterGivesUpUntoldAndLeavesTheTransactionUsable)
{
    int annunci = 0;
    setLockWaitHook([&](bool inAttesa) { annunci += inAttesa ? 1 : 0; });
    const auto altra = database().openAnother();
    altra->beginTrans();
    altra->lockCounter(QStringLiteral("Schede"));
    db().beginTrans();
    db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (2, 'due')"));
    // Only a server's counter lock waits; SQLite's write lock already serialises.
    EXPECT_EQ(db().lockCounterWithin(QStringLiteral("Schede"), 0), sqlite());
    EXPECT_EQ(db().lockCounterWithin(QStringLiteral("Schede"), 1), sqlite());
    db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (3, 'tre')"));
    altra->rollbackTrans();
    EXPECT_TRUE(db().lockCounterWithin(QStringLiteral("Schede"), 1));
    if (!sqlite()) {
        // The steps given up left the transaction's own time-out.
        EXPECT_EQ(db().scalar(QStringLiteral("SHOW lock_timeout")).toString(), "30s");
    }
    db().commitTrans();
    EXPECT_EQ(annunci, 0);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 3);
    // The lock went with the transaction.
    altra->beginTrans();
    EXPECT_TRUE(altra->lockCounterWithin(QStringLiteral("Schede"), 0));
    altra->rollbackTrans();
}

// Inside a transaction a statement on the server has the whole wait from its start.
class LockWaitInTransaction : public LockWaitTest { };

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LockWaitInTransaction);
INSTANTIATE_TEST_SUITE_P(
    Engines, LockWaitInTransaction, testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

// A save's statement that waits for a row another workstation holds is announced once, and
// ends once the other one has; a statement that is only slow is not announced; a counter's
// wait, which announces itself, is one notice too.
TEST_P(LockWaitInTransaction, AStatementThatWaitsForAnotherWorkstationIsAnnouncedOnce)
{
    const auto altra = database().openAnother();
    std::vector<bool> annunci;
    setLockWaitHook([&](bool inAttesa) {
        annunci.push_back(inAttesa);
        if (inAttesa && altra->inTransaction())
            altra->commitTrans();
    });
    // A transaction that is no save's (a save's start would wait for it first).
    altra->beginTrans();
    altra->execute(QStringLiteral("Update TProva Set Testo = 'altra' Where ID = 1"));
    int corpi = 0;
    db().writeTransaction([&] {
        ++corpi;
        db().execute(QStringLiteral("Update TProva Set Testo = 'questa' Where ID = 1"));
    });
    EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
    EXPECT_EQ(corpi, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Testo From TProva Where ID = 1")).toString(), QStringLiteral("questa"));

    annunci.clear();
    db().writeTransaction([&] { static_cast<PgConnection&>(db()).runScript(QStringLiteral("SELECT pg_sleep(0.6)")); });
    EXPECT_TRUE(annunci.empty());

    // The counter's wait is told before its statement runs; the statement's own look finds the
    // same wait (kept here past the notice's time, then given up by the server).
    setLockWaitHook([&](bool inAttesa) { annunci.push_back(inAttesa); });
    altra->beginTrans();
    altra->lockCounter(QStringLiteral("Schede"));
    EXPECT_THROW(db().writeTransaction([&] {
        static_cast<PgConnection&>(db()).runScript(QStringLiteral("SET LOCAL lock_timeout = 3000"));
        db().lockCounter(QStringLiteral("Schede"));
    }),
        DbError);
    EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
    altra->rollbackTrans();
}

// A wait told and over (the other workstation kept its row) fails once with the Busy message:
// the save is not tried again, which would wait as long again each time, unannounced.
TEST_P(LockWaitInTransaction, AWaitToldAndOverIsNotWaitedAgain)
{
    const auto altra = database().openAnother();
    // A transaction that is no save's (a save's start would wait for it first).
    altra->beginTrans();
    altra->execute(QStringLiteral("Update TProva Set Testo = 'altra' Where ID = 1"));
    std::vector<bool> annunci;
    setLockWaitHook([&](bool inAttesa) { annunci.push_back(inAttesa); });
    int corpi = 0;
    try {
        db().writeTransaction([&] {
            ++corpi;
            // The whole wait made short: past the notice's time, the server gives up.
            static_cast<PgConnection&>(db()).runScript(QStringLiteral("SET LOCAL lock_timeout = 3000"));
            db().execute(QStringLiteral("Update TProva Set Testo = 'questa' Where ID = 1"));
        });
        ADD_FAILURE() << "the row another workstation holds was written";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Busy) << e.description().toStdString();
    }
    EXPECT_EQ(corpi, 1);
    EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
    EXPECT_FALSE(db().inTransaction());
    altra->rollbackTrans();
    db().writeTransaction([&] { db().execute(QStringLiteral("Update TProva Set Testo = 'poi' Where ID = 1")); });
    EXPECT_EQ(db().scalar(QStringLiteral("Select Testo From TProva Where ID = 1")).toString(), QStringLiteral("poi"));
}

// On SQLite the connection string's Timeout is the wait for another workstation's lock: at 0
// a write another one blocks fails at once, untold; with a short one the wait is announced and
// its end told, and the write fails as busy once it is over. The string's wait holds for a
// session taken again from the pool too, whatever the one that gave it back had.
TEST(SqliteLockWait, TheConnectionStringsTimeoutIsTheWait)
{
    EXPECT_EQ(sqliteLockWaitMs(ConnectionString::parse(ConnectionString::sqlite(QStringLiteral("/tmp/x.db")))), 5000);
    EXPECT_EQ(sqliteLockWaitMs(ConnectionString::parse(
                  ConnectionString::sqlite(QStringLiteral("/tmp/x.db")) + QStringLiteral(";timeout=100"))),
        100);
    for (const char* v : {"-1", "abc", "600001"})
        EXPECT_THROW(ConnectionString::parse(
                         ConnectionString::sqlite(QStringLiteral("/tmp/x.db")) + QStringLiteral(";Timeout=") + QLatin1String(v)),
            DbError)
            << v;

    test::TestDatabase base(Engine::SQLite);
    base.exec(QStringLiteral("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))"));
    const auto altra = base.openAnother();
    altra->beginWriteTrans();
    altra->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'altra')"));
    for (const int ms : {0, 50, 0}) {
        SCOPED_TRACE(ms);
        std::vector<bool> annunci;
        setLockWaitHook([&](bool inAttesa) { annunci.push_back(inAttesa); });
        const auto questa = Connection::open(base.connectionString() + QStringLiteral(";Timeout=%1").arg(ms));
        try {
            questa->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (2, 'questa')"));
            ADD_FAILURE() << "written past another workstation's lock";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), int(DbError::Busy));
        }
        setLockWaitHook({});
        EXPECT_EQ(annunci, ms == 0 ? std::vector<bool>() : (std::vector<bool>{true, false}));
    }
    altra->commitTrans();
    EXPECT_EQ(base.db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 1);
}

// On SQLite a write waits for as long as the writer before it makes progress, and its bound
// (the string's lock wait) counts from the last progress seen: a long transaction that keeps
// writing, a program that commits in turns without a pause (the sqlite3 tool, another release),
// and a workstation of the suite that begins again at once. Each holds the write lock from
// before the wait until three bounds after it was told; the suite's own gives the waiter its
// turn before it ends. A holder that makes no progress is refused (TheConnectionStringsTimeout...).
TEST(SqliteLockWait, AWriteWaitsPastItsBoundWhileTheWriterBeforeItMakesProgress)
{
    enum class Altra { Spills, CommitsInTurns, SuiteCommitsInTurns };
    const struct {
        const char* nome;
        Altra altra;
        bool primaDellaFine; // the waiter writes before the other has done
    } casi[] = {
        {"a long transaction that writes", Altra::Spills, false},
        {"another program committing in turns", Altra::CommitsInTurns, false},
        {"a workstation of the suite committing in turns", Altra::SuiteCommitsInTurns, true},
    };
    constexpr int attesaMs = 400;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        test::TestDatabase base(Engine::SQLite);
        base.exec(QStringLiteral("Create Table TProva (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Chi TEXT(10), Dati MEMO)"));
        const QByteArray file = QFile::encodeName(ConnectionString::parse(base.connectionString()).dataSource);
        std::promise<void> annunciata;
        std::optional<test::ScrittoreSqlite> programma;
        std::thread suite;
        if (c.altra == Altra::SuiteCommitsInTurns) {
            std::promise<void> presa;
            suite = std::thread([&] {
                const auto cn = base.openAnother();
                cn->beginWriteTrans();
                presa.set_value();
                annunciata.get_future().wait();
                const auto fino = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * attesaMs);
                while (std::chrono::steady_clock::now() < fino) {
                    cn->execute(QStringLiteral("Insert Into TProva (Chi) Values ('altra')"));
                    cn->commitTrans();
                    cn->beginWriteTrans();
                }
                cn->commitTrans();
            });
            presa.get_future().wait();
        } else {
            programma.emplace(file,
                c.altra == Altra::Spills ? test::ScrittoreSqlite::Modo::UnaTransazione
                                         : test::ScrittoreSqlite::Modo::ConfermeDiSeguito,
                std::chrono::milliseconds(3 * attesaMs));
        }
        std::vector<bool> annunci;
        // The other's waits for its own turns are told on its thread.
        const auto questoThread = std::this_thread::get_id();
        setLockWaitHook([&](bool inAttesa) {
            if (std::this_thread::get_id() != questoThread)
                return;
            annunci.push_back(inAttesa);
            if (!inAttesa)
                return;
            if (programma)
                programma->parti();
            else
                annunciata.set_value();
        });
        const auto questa = Connection::open(base.connectionString() + QStringLiteral(";Timeout=%1").arg(attesaMs));
        EXPECT_NO_THROW(questa->execute(QStringLiteral("Insert Into TProva (Chi) Values ('questa')")));
        setLockWaitHook({});
        if (programma)
            programma->finisci();
        else
            suite.join();
        EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
        EXPECT_EQ(base.db().scalar(QStringLiteral("Select Count(*) From TProva Where Chi = 'questa'")).toInt(), 1);
        const bool prima = base.db()
                               .scalar(QStringLiteral("Select Count(*) From TProva Where Chi = 'altra' And ID > (Select ID "
                                                      "From TProva Where Chi = 'questa')"))
                               .toInt()
            > 0;
        if (c.primaDellaFine) {
            EXPECT_TRUE(prima) << "the waiter had no turn while the other began again";
        }
    }
}

// Writers that wait mark it on the gate: another connection sees them, its own mark is no other's,
// and the mark goes with the wait.
TEST(SqliteLockWait, TheWaitersMarkTheGateForAsLongAsTheyWait)
{
    test::TestDatabase base(Engine::SQLite);
    const QString path = ConnectionString::parse(base.connectionString()).dataSource;
    WritersGate attende, arriva;
    attende.use(writersGatePath(path));
    arriva.use(writersGatePath(path));
    EXPECT_FALSE(arriva.othersWaiting());
    {
        const QByteArray file = QFile::encodeName(path);
        TurnWait wait(attende, file.constData(), 1000, false);
        ASSERT_TRUE(wait.pause());
        EXPECT_TRUE(arriva.othersWaiting());
        EXPECT_FALSE(attende.othersWaiting());
    }
    EXPECT_FALSE(arriva.othersWaiting());
}

// Said once by one thread, waited for by others.
struct Segnale {
    std::promise<void> p;
    std::shared_future<void> f = p.get_future().share();
    std::atomic<bool> detto = false;
    void di()
    {
        if (!detto.exchange(true))
            p.set_value();
    }
};

// The queue's tests: a table of who wrote, another workstation's write transaction open (it holds
// the turn), and the connection string of this program's writers, with their wait.
struct CodaDiScrittori {
    explicit CodaDiScrittori(int attesaMs = 600000) : cs(base.connectionString() + QStringLiteral(";Timeout=%1").arg(attesaMs))
    {
        base.exec(QStringLiteral("Create Table TProva (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Chi TEXT(10))"));
        altra->beginWriteTrans();
    }
    test::TestDatabase base{Engine::SQLite};
    const QString cs;
    const std::unique_ptr<Connection> altra = base.openAnother();
};

// The turn is handed over by the holder's end, not found by a timer: a writer that waits for a
// workstation's write transaction blocks for its turn, is woken by the commit, and writes at
// its first try then (no pause between tries). Its wait is long: no bound could end it here.
TEST(SqliteLockWait, TheHoldersCommitHandsTheTurnToTheWriterThatWaits)
{
    CodaDiScrittori coda;
    coda.altra->execute(QStringLiteral("Insert Into TProva (Chi) Values ('altra')"));
    std::vector<TurnStep> passi;
    std::promise<void> bloccata;
    std::thread::id attende;
    setTurnHook([&](TurnStep passo) {
        if (std::this_thread::get_id() != attende)
            return;
        passi.push_back(passo);
        if (passi.size() == 1)
            bloccata.set_value();
    });
    const auto questa = Connection::open(coda.cs);
    std::promise<void> pronta;
    std::thread scrittrice([&] {
        pronta.get_future().wait();
        questa->execute(QStringLiteral("Insert Into TProva (Chi) Values ('questa')"));
    });
    attende = scrittrice.get_id();
    pronta.set_value();
    bloccata.get_future().wait();
    EXPECT_EQ(coda.base.db().scalar(QStringLiteral("Select Count(*) From TProva Where Chi = 'questa'")).toInt(), 0);
    coda.altra->commitTrans();
    scrittrice.join();
    setTurnHook({});
    EXPECT_EQ(passi, (std::vector<TurnStep>{TurnStep::Blocks, TurnStep::Handed}));
    EXPECT_EQ(coda.base.db().scalar(QStringLiteral("Select Count(*) From TProva Where Chi = 'questa'")).toInt(), 1);
}

// A writer that comes while another waits takes its turn after it, even where the turn is free
// when it comes: the one before is held just before it blocks for the turn (its place taken, its
// mark set), after the holder's commit. The newcomer blocks behind it, and writes after it.
TEST(SqliteLockWait, AWriterThatComesWhileAnotherWaitsWritesAfterIt)
{
    CodaDiScrittori coda;
    std::promise<void> primaInCoda, vaiPrima, dopoInCoda;
    std::atomic<bool> dopoDetta = false;
    // Blocked behind the first, or (the fault) written without waiting.
    const auto dopoArrivata = [&] {
        if (!dopoDetta.exchange(true))
            dopoInCoda.set_value();
    };
    std::atomic<std::thread::id> prima, dopo;
    std::atomic<int> blocchiPrima = 0;
    setTurnHook([&](TurnStep passo) {
        if (passo != TurnStep::Blocks)
            return;
        if (std::this_thread::get_id() == prima.load() && ++blocchiPrima == 1) {
            primaInCoda.set_value();
            vaiPrima.get_future().wait();
        } else if (std::this_thread::get_id() == dopo.load()) {
            dopoArrivata();
        }
    });
    const auto scrittrice = [&](const char* chi, std::atomic<std::thread::id>& io, std::promise<void>& via) {
        return std::thread([&, chi] {
            io = std::this_thread::get_id();
            via.set_value();
            Connection::open(coda.cs)->execute(QStringLiteral("Insert Into TProva (Chi) Values (?)"), {QString::fromLatin1(chi)});
            if (&io == &dopo)
                dopoArrivata();
        });
    };
    std::promise<void> viaPrima, viaDopo;
    std::thread a = scrittrice("prima", prima, viaPrima);
    viaPrima.get_future().wait();
    primaInCoda.get_future().wait();
    coda.altra->commitTrans();
    std::thread b = scrittrice("dopo", dopo, viaDopo);
    viaDopo.get_future().wait();
    dopoInCoda.get_future().wait();
    vaiPrima.set_value();
    a.join();
    b.join();
    setTurnHook({});
    EXPECT_LT(coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'prima'")).toInt(),
        coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'dopo'")).toInt());
}

// A holder that came through the queue calls the writer behind it as its commit begins: that
// writer, woken then, is trying for the turn while the commit still runs (woken only once the
// turn is left, it would leave the file idle for as long as its wake takes), and writes after
// it. The holder is held at its call until the writer behind it says it is trying.
TEST(SqliteLockWait, AHoldersCommitCallsTheWriterBehindIt)
{
    CodaDiScrittori coda;
    Segnale primaInCoda, primaScrive, vaiPrima, dopoInCoda, dopoProva;
    std::atomic<std::thread::id> prima, dopo;
    std::atomic<bool> chiamata = false, provavaPrimaDelCommit = false;
    setTurnHook([&](TurnStep passo) {
        const auto io = std::this_thread::get_id();
        if (io == prima.load() && passo == TurnStep::Blocks)
            primaInCoda.di();
        else if (io == prima.load() && passo == TurnStep::Calls) {
            chiamata = true;
            // Bounded only so that the fault fails instead of hanging.
            provavaPrimaDelCommit = dopoProva.f.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
        } else if (io == dopo.load() && passo == TurnStep::Blocks)
            dopoInCoda.di();
        else if (io == dopo.load() && passo == TurnStep::Next)
            dopoProva.di();
    });
    std::thread a([&] {
        prima = std::this_thread::get_id();
        const auto c = Connection::open(coda.cs);
        c->beginWriteTrans();
        c->execute(QStringLiteral("Insert Into TProva (Chi) Values ('prima')"));
        primaScrive.di();
        vaiPrima.f.wait();
        c->commitTrans();
    });
    primaInCoda.f.wait();
    coda.altra->commitTrans();
    primaScrive.f.wait();
    std::thread b([&] {
        dopo = std::this_thread::get_id();
        Connection::open(coda.cs)->execute(QStringLiteral("Insert Into TProva (Chi) Values ('dopo')"));
    });
    dopoInCoda.f.wait();
    vaiPrima.di();
    a.join();
    b.join();
    setTurnHook({});
    EXPECT_TRUE(chiamata);
    EXPECT_TRUE(provavaPrimaDelCommit);
    EXPECT_LT(coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'prima'")).toInt(),
        coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'dopo'")).toInt());
    EXPECT_EQ(coda.base.db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 2);
}

// A writer whose yield, while it tries for its turn, gave the processor away for long (other work
// takes the processors: trying on would take the holder's time) blocks for its turn, and for its
// next turns it does not try at all: behind a holder that calls it at its commit it blocks again
// for the turn. The slow yield is made by holding the writer in it; the holder is held at its
// call until then.
TEST(SqliteLockWait, AWriterWhoseYieldFoundTheProcessorsTakenBlocksForItsNextTurns)
{
    CodaDiScrittori coda;
    Segnale primaInCoda, primaScrive, vaiPrima, lentaInCoda, lentaRese, lentaScritta, vaiSeconda, secondaInCoda, terzaInCoda,
        terzaScrive, vaiTerza;
    std::atomic<std::thread::id> prima, lenta, terza;
    std::atomic<int> giro = 1, proveAlPrimo = 0, proveAlSecondo = 0;
    setTurnHook([&](TurnStep passo) {
        const auto io = std::this_thread::get_id();
        if (io == prima.load() && passo == TurnStep::Blocks)
            primaInCoda.di();
        else if (io == prima.load() && passo == TurnStep::Calls)
            (void)lentaRese.f.wait_for(std::chrono::minutes(1)); // bounded only so that a fault fails
        else if (io == terza.load() && passo == TurnStep::Blocks)
            terzaInCoda.di();
        else if (io == lenta.load() && passo == TurnStep::Next)
            ++(giro == 1 ? proveAlPrimo : proveAlSecondo);
        else if (io == lenta.load() && passo == TurnStep::Blocks)
            (giro == 1 ? lentaInCoda : secondaInCoda).di();
        else if (io == lenta.load() && passo == TurnStep::Yields && giro == 1 && !lentaRese.detto) {
            // The processor given to other work: its time passes here.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lentaRese.di();
        }
    });
    // A write transaction of its own, held before its commit until told.
    const auto scrittrice = [&](std::atomic<std::thread::id>& io, const char* chi, Segnale& scrive, Segnale& vai) {
        return std::thread([&, chi] {
            io = std::this_thread::get_id();
            const auto c = Connection::open(coda.cs);
            c->beginWriteTrans();
            c->execute(QStringLiteral("Insert Into TProva (Chi) Values (?)"), {QString::fromLatin1(chi)});
            scrive.di();
            vai.f.wait();
            c->commitTrans();
        });
    };
    std::thread a = scrittrice(prima, "prima", primaScrive, vaiPrima);
    primaInCoda.f.wait();
    coda.altra->commitTrans();
    primaScrive.f.wait();
    std::thread w([&] {
        lenta = std::this_thread::get_id();
        const auto c = Connection::open(coda.cs);
        c->execute(QStringLiteral("Insert Into TProva (Chi) Values ('lenta 1')"));
        lentaScritta.di();
        vaiSeconda.f.wait();
        c->execute(QStringLiteral("Insert Into TProva (Chi) Values ('lenta 2')"));
    });
    lentaInCoda.f.wait();
    vaiPrima.di();
    a.join();
    prima = std::thread::id(); // a thread's id may be given again to the next one
    lentaScritta.f.wait();
    // Round two: a holder that came through the queue, and the same writer behind it.
    giro = 2;
    coda.altra->beginWriteTrans();
    std::thread b = scrittrice(terza, "terza", terzaScrive, vaiTerza);
    terzaInCoda.f.wait();
    coda.altra->commitTrans();
    terzaScrive.f.wait();
    vaiSeconda.di();
    secondaInCoda.f.wait();
    vaiTerza.di();
    b.join();
    w.join();
    setTurnHook({});
    EXPECT_TRUE(lentaRese.detto);
    EXPECT_EQ(proveAlPrimo, 1);
    EXPECT_EQ(proveAlSecondo, 0);
    EXPECT_EQ(coda.base.db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 4);
    EXPECT_LT(coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'prima'")).toInt(),
        coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'lenta 1'")).toInt());
    EXPECT_LT(coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'terza'")).toInt(),
        coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'lenta 2'")).toInt());
}

// A writer's notice is told before it takes its place in the queue: the time the notice takes
// (a window the window manager maps) holds up nobody. One held in its notice, the turn free, and
// the next writer takes the turn at once, without blocking behind it.
TEST(SqliteLockWait, AWritersNoticeHoldsUpNobody)
{
    CodaDiScrittori coda;
    std::promise<void> nellAvviso, riparti;
    std::atomic<bool> ripartita = false;
    const auto fallaRipartire = [&] {
        if (!ripartita.exchange(true))
            riparti.set_value();
    };
    std::atomic<std::thread::id> avvisa;
    setLockWaitHook([&](bool inAttesa) {
        if (inAttesa && std::this_thread::get_id() == avvisa.load()) {
            nellAvviso.set_value();
            riparti.get_future().wait();
        }
    });
    const auto questoThread = std::this_thread::get_id();
    std::atomic<bool> bloccata = false;
    setTurnHook([&](TurnStep passo) {
        if (passo == TurnStep::Blocks && std::this_thread::get_id() == questoThread) {
            bloccata = true;
            fallaRipartire();
        }
    });
    std::promise<void> via;
    std::thread primo([&] {
        avvisa = std::this_thread::get_id();
        via.set_value();
        Connection::open(coda.cs)->execute(QStringLiteral("Insert Into TProva (Chi) Values ('avvisa')"));
    });
    via.get_future().wait();
    nellAvviso.get_future().wait();
    coda.altra->commitTrans();
    Connection::open(coda.cs)->execute(QStringLiteral("Insert Into TProva (Chi) Values ('dopo')"));
    fallaRipartire();
    primo.join();
    setTurnHook({});
    setLockWaitHook({});
    EXPECT_FALSE(bloccata);
    EXPECT_LT(coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'dopo'")).toInt(),
        coda.base.db().scalar(QStringLiteral("Select ID From TProva Where Chi = 'avvisa'")).toInt());
}

// A writer held in the queue (a program stopped while it waited) does not stop those behind it:
// once the turn has stood free, with no progress, for a quarter of the wait's bound, the writer
// behind it passes it and writes, well within its bound; the one held writes once let go.
TEST(SqliteLockWait, AWriterStoppedInTheQueueIsPassed)
{
    CodaDiScrittori coda(4000);
    std::promise<void> fermaInCoda, riparti;
    std::atomic<std::thread::id> ferma;
    std::atomic<int> blocchi = 0;
    setTurnHook([&](TurnStep passo) {
        if (passo == TurnStep::Blocks && std::this_thread::get_id() == ferma.load() && ++blocchi == 1) {
            fermaInCoda.set_value();
            riparti.get_future().wait();
        }
    });
    std::promise<void> via;
    std::thread fermata([&] {
        ferma = std::this_thread::get_id();
        via.set_value();
        Connection::open(coda.cs)->execute(QStringLiteral("Insert Into TProva (Chi) Values ('ferma')"));
    });
    via.get_future().wait();
    fermaInCoda.get_future().wait();
    coda.altra->commitTrans();
    EXPECT_NO_THROW(Connection::open(coda.cs)->execute(QStringLiteral("Insert Into TProva (Chi) Values ('dopo')")));
    EXPECT_EQ(coda.base.db().scalar(QStringLiteral("Select Count(*) From TProva Where Chi = 'ferma'")).toInt(), 0);
    riparti.set_value();
    fermata.join();
    setTurnHook({});
    EXPECT_EQ(coda.base.db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 2);
}

// A -wal written again from its start by the next writer after a checkpoint keeps its size and
// its file: its time alone shows the writer's progress.
TEST(SqliteLockWait, AWalRestartedAtTheSameSizeIsProgress)
{
    test::TestDatabase base(Engine::SQLite);
    base.exec(QStringLiteral("Create Table TProva (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Dati MEMO)"));
    const QByteArray file = QFile::encodeName(ConnectionString::parse(base.connectionString()).dataSource);
    const QByteArray wal = file + "-wal";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.constData(), &db), SQLITE_OK);
    const auto run = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
    ASSERT_EQ(run("INSERT INTO TProva (Dati) VALUES (zeroblob(40000))"), SQLITE_OK);
    int frames = -1, backfilled = -2;
    ASSERT_EQ(sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &backfilled), SQLITE_OK);
    ASSERT_EQ(frames, backfilled);
    struct stat before { };
    ASSERT_EQ(::stat(wal.constData(), &before), 0);
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, wal.constData(), longAgo, 0), 0);
    WritersProgress progress(file);
    ASSERT_EQ(run("INSERT INTO TProva (Dati) VALUES ('corto')"), SQLITE_OK);
    struct stat after { };
    ASSERT_EQ(::stat(wal.constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(progress.moved());
    EXPECT_FALSE(progress.moved());
    sqlite3_close(db);
}

} // namespace
