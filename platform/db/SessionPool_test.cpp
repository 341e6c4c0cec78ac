// The process's pool of sessions: what goes back into it, what never does, what it never hands
// out, and the program's end. On SQLite and PostgreSQL; MariaDB's lost session at the end.
#include "platform/db/BatchInsert.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SessionPool.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <latch>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace fx;
using namespace fx::db;
using fx::test::EngineTest;

namespace {

ColumnDef column(const char* name, ColumnKind kind)
{
    return ColumnDef{QString::fromLatin1(name), kind, 0, Value(), false, kind == ColumnKind::AutoIncrement};
}

class SessionPool : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        db().catalog().createTable("TNumeri",
            {column("ID", ColumnKind::AutoIncrement), column("Numero", ColumnKind::Integer),
                column("Processo", ColumnKind::Integer)});
        for (int i = 1; i <= 300; ++i) db().execute("Insert Into TNumeri (Numero) Values (?)", {Value(i)});
    }

    bool server() const { return GetParam() == Engine::PostgreSQL; }
    QString cs() { return database().connectionString(); }
    std::unique_ptr<Connection> open() { return Connection::open(cs()); }
    // The server's process behind a session.
    static long long backend(Connection& c) { return c.scalar("Select pg_backend_pid()").toInt(); }
    // Ends a session as the server's administrator does, and waits until it is gone.
    void terminate(long long pid) { db().scalar(QStringLiteral("Select pg_terminate_backend(%1, 30000)").arg(pid)); }
};

TEST_P(SessionPool, AClosedConnectionsSessionServesTheNextOpen)
{
    auto a = open();
    EXPECT_EQ(a->scalar("Select Count(*) From TNumeri").toInt(), 300);
    const long long first = server() ? backend(*a) : 0;
    EXPECT_EQ(idleSessions(cs()), 0);
    a.reset();
    EXPECT_EQ(idleSessions(cs()), 1);
    auto b = open();
    EXPECT_EQ(idleSessions(cs()), 0);
    if (server()) {
        EXPECT_EQ(backend(*b), first);
    }
    // What another connection wrote meanwhile is seen: the engine tells a kept session of it.
    db().execute("Insert Into TNumeri (Numero) Values (301)");
    EXPECT_EQ(b->scalar("Select Count(*) From TNumeri").toInt(), 301);
}

// On the server: a session it ended while idle. On SQLite: another file put at the same path,
// as a restore or a test does.
TEST_P(SessionPool, ALostSessionIsNeverHandedOutAgain)
{
    auto a = open();
    const long long first = server() ? backend(*a) : 0;
    a.reset();
    ASSERT_EQ(idleSessions(cs()), 1);
    if (server()) {
        terminate(first);
    } else {
        const QString path = database().install().databasePath();
        for (const QString& f : {path, path + "-wal", path + "-shm"}) QFile::remove(f);
        auto other = Connection::create(cs());
        other->execute("Create Table TNumeri (ID INTEGER, Numero INTEGER)");
        other->execute("Insert Into TNumeri (Numero) Values (1)");
    }
    auto b = open();
    if (server()) {
        EXPECT_NE(backend(*b), first);
        EXPECT_EQ(b->scalar("Select Count(*) From TNumeri").toInt(), 300);
    } else {
        EXPECT_EQ(b->scalar("Select Count(*) From TNumeri").toInt(), 1);
    }
}

// Whatever a use may leave on a session: each case leaves it there and closes the connection.
struct Lascito {
    const char* nome;
    bool sqlite, postgres;
    std::function<void(Connection&, std::vector<std::unique_ptr<Recordset>>&)> lascia;
};

PgConnection& pg(Connection& c)
{
    return static_cast<PgConnection&>(c);
}

std::vector<Lascito> lasciti()
{
    using Tenuti = std::vector<std::unique_ptr<Recordset>>;
    return {
        {"a transaction", true, true, [](Connection& c, Tenuti&) { c.beginTrans(); }},
        {"a write transaction", true, true, [](Connection& c, Tenuti&) { c.beginWriteTrans(); }},
        // On the server, a close reads the rows a cursor has still to give, which the recordset
        // keeps, and ends the cursor: nothing stays open there.
        {"a cursor still reading", true, false,
            [](Connection& c, Tenuti& tenuti) {
                tenuti.push_back(c.openRecordset("Select Numero From TNumeri Order By Numero", CursorType::ForwardPaged));
            }},
        {"a temporary table", true, true,
            [](Connection& c, Tenuti&) { c.catalog().createTable("tmp_Prova", {column("A", ColumnKind::Integer)}, true); }},
        {"the import's turn", true, true,
            [](Connection& c, Tenuti&) {
                c.beginTrans();
                ASSERT_TRUE(c.lockCounterWithin("CaricaPratiche", 0));
            }},
        {"a block of reserved numbers", false, true,
            [](Connection& c, Tenuti&) {
                c.beginTrans();
                c.numberReservations()->reserve("Numero", 1000, 1099);
                c.commitTrans();
            }},
        {"a session lock", false, true, [](Connection& c, Tenuti&) { pg(c).run("SELECT pg_advisory_lock(4711)"); }},
        {"a session lock taken by a query", false, true,
            [](Connection& c, Tenuti&) { EXPECT_TRUE(c.scalar("Select pg_try_advisory_lock(4711)").toBool()); }},
        {"a role of another", false, true, [](Connection& c, Tenuti&) { pg(c).runScript("SET ROLE pg_monitor"); }},
        {"the session of another role", false, true,
            [](Connection& c, Tenuti&) { pg(c).runScript("SET SESSION AUTHORIZATION pg_monitor"); }},
        {"the session of another role, by a query", false, true,
            [](Connection& c, Tenuti&) { c.scalar("Select set_config('session_authorization', 'pg_monitor', 'false')"); }},
        // The caches kept with the session name tables as its search path finds them.
        {"another search path, by a query", false, true,
            [](Connection& c, Tenuti&) { c.scalar("Select set_config('search_path', 'pg_catalog', 'false')"); }},
        {"a temporary function", false, true,
            [](Connection& c, Tenuti&) {
                pg(c).runScript("CREATE FUNCTION pg_temp.fx_prova() RETURNS int LANGUAGE sql AS 'SELECT 1'");
            }},
        {"a prepared statement", false, true, [](Connection& c, Tenuti&) { pg(c).runScript("PREPARE fx_prova AS SELECT 1"); }},
        {"a cursor kept past its transaction", false, true,
            [](Connection& c, Tenuti&) { pg(c).runScript("DECLARE fx_tenuto CURSOR WITH HOLD FOR SELECT 1"); }},
        {"a channel listened to", false, true, [](Connection& c, Tenuti&) { pg(c).runScript("LISTEN fx_canale"); }},
    };
}

TEST_P(SessionPool, ASessionThatKeepsSomethingOfItsUseNeverGoesBack)
{
    // On a new session, and on one given back once before (whose settings were found its own).
    for (const bool ripresa : {false, true})
        for (const Lascito& caso : lasciti()) {
            if (!(server() ? caso.postgres : caso.sqlite))
                continue;
            SCOPED_TRACE(std::string(caso.nome) + (ripresa ? ", taken again" : ", new"));
            std::vector<std::unique_ptr<Recordset>> tenuti;
            if (ripresa) {
                open()->close();
                ASSERT_EQ(idleSessions(cs()), 1);
            }
            auto c = open();
            const long long used = server() ? backend(*c) : 0;
            caso.lascia(*c, tenuti);
            c->close();
            EXPECT_EQ(idleSessions(cs()), 0);
            // Whatever it held is let go: the turn and the session lock are free for another.
            auto next = open();
            if (server()) {
                EXPECT_NE(backend(*next), used);
            }
            next->beginTrans();
            EXPECT_TRUE(next->lockCounterWithin("CaricaPratiche", 30000));
            next->rollbackTrans();
            if (server()) {
                pg(*next).runScript("SELECT pg_advisory_lock(4711); SELECT pg_advisory_unlock(4711)");
                EXPECT_EQ(next->scalar("Select session_user").toString(), db().scalar("Select session_user").toString());
            }
            EXPECT_FALSE(next->catalog().tableExists("tmp_Prova"));
            EXPECT_EQ(next->scalar("Select Count(*) From TNumeri").toInt(), 300);
            tenuti.clear();
            c.reset();
            next.reset();
            // A session with nothing left on it goes back, so the cases above say something.
            EXPECT_EQ(idleSessions(cs()), 1);
            dropIdleSessions(cs());
        }
}

TEST_P(SessionPool, TwoConnectionsNeverShareASession)
{
    constexpr int kThreads = 4;
    // Idle sessions to take, fewer than the threads.
    {
        auto a = open();
        auto b = open();
    }
    ASSERT_EQ(idleSessions(cs()), 2);
    std::latch opened(kThreads), written(kThreads);
    std::mutex oneWriter;
    std::vector<long long> mine(kThreads), seen(kThreads), sessions(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto c = Connection::open(cs());
            opened.arrive_and_wait();
            {
                const std::lock_guard one(oneWriter);
                mine[size_t(t)] = c->insertGetId("Insert Into TNumeri (Numero) Values (?)", {Value(1000 + t)});
            }
            written.arrive_and_wait();
            // The session's own: the key of its last insert, the server's process.
            seen[size_t(t)] = c->scalar(server() ? "Select lastval()" : "Select last_insert_rowid()").toInt();
            sessions[size_t(t)] = server() ? backend(*c) : t;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mine, seen);
    EXPECT_EQ(std::set<long long>(sessions.begin(), sessions.end()).size(), size_t(kThreads));
    EXPECT_EQ(idleSessions(cs()), std::min(kThreads, poolLimits().perConnectionString));
}

TEST_P(SessionPool, IdleSessionsAreBounded)
{
    const PoolLimits before = poolLimits();
    PoolLimits two = before;
    two.perConnectionString = 2;
    setPoolLimits(two);
    {
        std::vector<std::unique_ptr<Connection>> many;
        for (int i = 0; i < 5; ++i) many.push_back(open());
    }
    EXPECT_EQ(idleSessions(cs()), 2);
    setPoolLimits(before);
}

// A test or the maintenance that drops a database, or holds its file alone, finds no idle
// session of this program in its way.
TEST_P(SessionPool, IdleSessionsGiveWayToWhatNeedsTheDatabaseAlone)
{
    open().reset();
    ASSERT_EQ(idleSessions(cs()), 1);
    if (!server()) {
        database().db().close();
        EXPECT_FALSE(fileInUse(cs()));
        EXPECT_NO_THROW(holdExclusive(cs()));
        return;
    }
    // Without FORCE, the server refuses to drop a database another session is on.
    const ConnectionString where = ConnectionString::parse(cs());
    ConnectionString other = where;
    other.database = where.database + QStringLiteral("_altro");
    other.raw = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                    .arg(where.host)
                    .arg(where.port)
                    .arg(other.database, where.user);
    Connection::create(other.raw).reset();
    ASSERT_EQ(idleSessions(other.raw), 1);
    dropIdleSessions(other.raw);
    EXPECT_EQ(idleSessions(other.raw), 0);
    ConnectionString maintenance = where;
    maintenance.database = QStringLiteral("postgres");
    EXPECT_NO_THROW(PgConnection(maintenance).runScript(QStringLiteral("DROP DATABASE ") + PgConnection::ident(other.database)));
}

// Whether a process has ended, waited for without a sleep (a descriptor of the process).
bool ended(long long pid)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd wait{fd, POLLIN, 0};
    const bool gone = ::poll(&wait, 1, 30000) == 1;
    ::close(fd);
    return gone;
}

// A program that opened and closed its connections and exits leaves no session on the server,
// though another process still holds its sockets; on SQLite the file alone holds its rows.
TEST_P(SessionPool, TheProgramsEndLeavesNoSessionOnTheServer)
{
    QProcess program;
    program.setProgram(test::buildPath(FIXORA_DB_WORKER));
    program.setArguments({QStringLiteral("pool"), cs()});
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    std::vector<long long> sessions;
    for (const QByteArray& p : program.readAllStandardOutput().trimmed().split(' '))
        if (p.toLongLong() > 0)
            sessions.push_back(p.toLongLong());
    if (server()) {
        ASSERT_FALSE(sessions.empty());
        for (long long pid : sessions) EXPECT_TRUE(ended(pid)) << pid;
        for (long long pid : sessions)
            EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From pg_stat_activity Where pid = %1").arg(pid)).toInt(), 0);
    } else {
        const QString path = database().install().databasePath();
        EXPECT_EQ(QFileInfo(path + "-wal").size(), 0);
        const QString copia = database().install().path("Archivi/copia.db");
        ASSERT_TRUE(QFile::copy(path, copia));
        EXPECT_EQ(Connection::open(ConnectionString::sqlite(copia))->scalar("Select Count(*) From TNumeri").toInt(), 304);
    }
    program.closeWriteChannel();
}

INSTANTIATE_TEST_SUITE_P(Engines, SessionPool, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// What a session has of its own on the server alone: PostgreSQL's.
class PgSessionPool : public SessionPool { };

// The engine among those of the run, or none (a run on SQLite alone).
std::vector<Engine> alone(Engine engine)
{
    std::vector<Engine> e;
    for (const Engine each : test::TestDatabase::allEngines())
        if (each == engine)
            e.push_back(each);
    return e;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PgSessionPool);
INSTANTIATE_TEST_SUITE_P(Engines, PgSessionPool, testing::ValuesIn(alone(Engine::PostgreSQL)), test::EngineParamName());

// The settings a use may change, its own among them, as the session shows them. A custom
// setting's name outlives its value on the server (current_setting gives '' where a new session
// gives Null, as after RESET within one session): its value is what must not reach the next use.
QStringList settingsOf(Connection& c)
{
    QStringList s;
    for (const char* name : {"search_path", "work_mem", "statement_timeout", "DateStyle", "lock_timeout", "jit",
             "client_min_messages", "standard_conforming_strings"})
        s << c.scalar(QStringLiteral("Select current_setting('%1')").arg(QLatin1String(name))).toString();
    s << c.scalar("Select current_setting('fx.probe', 'true')").toString();
    return s;
}

// Whatever a use sets on its session, by any call of the layer or by the database's own code (a
// function, a view, a rule, a trigger), is undone when the connection closes: the session goes
// back and the next use finds it as it opened.
struct Impostazione {
    const char* nome;
    const char* crea; // what the database has during the use, and its removal after it
    const char* elimina;
    std::function<void(Connection&)> usa;
    std::function<void(Connection&)> poi = {}; // more of what the next use must find
};

std::vector<Impostazione> impostazioni()
{
    const auto primaRiga = [](Connection& c, const char* sql, CursorType cursore) {
        auto rs = c.openRecordset(sql, cursore);
        ASSERT_FALSE(rs->eof());
        rs->value(0);
    };
    return {
        {"a query", nullptr, nullptr, [](Connection& c) { c.scalar("Select set_config('work_mem', '77MB', 'false')"); }},
        {"a forward-only recordset", nullptr, nullptr,
            [=](Connection& c) { primaRiga(c, "Select set_config('work_mem', '77MB', 'false')", CursorType::ForwardOnly); }},
        {"a paged recordset", nullptr, nullptr,
            [=](Connection& c) {
                primaRiga(c, "Select set_config('statement_timeout', '1234', 'false') From TNumeri", CursorType::ForwardPaged);
            }},
        {"a recordset read whole", nullptr, nullptr,
            [=](Connection& c) { primaRiga(c, "Select set_config('work_mem', '77MB', 'false')", CursorType::Static); }},
        {"a custom setting", nullptr, nullptr, [](Connection& c) { c.scalar("Select set_config('fx.probe', 'leak', 'false')"); }},
        {"a statement", nullptr, nullptr, [](Connection& c) { c.execute("Set work_mem = '7MB'"); }},
        {"one of its own settings changed", nullptr, nullptr, [](Connection& c) { pg(c).runScript("SET DateStyle = 'German'"); }},
        {"one of its own settings lost", nullptr, nullptr, [](Connection& c) { pg(c).runScript("RESET jit"); }},
        {"all its settings lost", nullptr, nullptr, [](Connection& c) { pg(c).runScript("DISCARD ALL"); }},
        {"a function",
            "CREATE FUNCTION fx_imposta() RETURNS text LANGUAGE sql AS $$ SELECT set_config('work_mem', '7MB', false) $$",
            "DROP FUNCTION fx_imposta()",
            [](Connection& c) { EXPECT_EQ(c.scalar("Select fx_imposta()").toString(), QStringLiteral("7MB")); }},
        {"a view", "CREATE VIEW fx_vista AS SELECT set_config('work_mem', '77MB', false) AS w", "DROP VIEW fx_vista",
            [](Connection& c) { EXPECT_EQ(c.scalar("Select w From fx_vista").toString(), QStringLiteral("77MB")); }},
        {"a rule", "CREATE RULE fx_regola AS ON INSERT TO tnumeri DO ALSO SELECT set_config('statement_timeout', '1234', false)",
            "DROP RULE fx_regola ON tnumeri", [](Connection& c) { c.execute("Insert Into TNumeri (Numero) Values (500)"); }},
        {"a trigger, rows through a batch",
            "CREATE FUNCTION fx_scatto() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM set_config('work_mem', '77MB', "
            "false); RETURN NEW; END $$; CREATE TRIGGER fx_scatto BEFORE INSERT ON tnumeri FOR EACH ROW EXECUTE FUNCTION "
            "fx_scatto()",
            "DROP FUNCTION fx_scatto() CASCADE",
            [](Connection& c) {
                c.writeTransaction([&] {
                    BatchInsert righe(c, "TNumeri", {"Numero"});
                    for (int i = 0; i < 3; ++i) righe.add({Value(600 + i)});
                    righe.flush();
                });
            }},
        {"a sequence's last value", nullptr, nullptr,
            [](Connection& c) {
                EXPECT_GT(c.insertGetId("Insert Into TNumeri (Numero) Values (700)"), 0);
                EXPECT_GT(c.scalar("Select lastval()").toInt(), 0);
            },
            [](Connection& c) { EXPECT_THROW(c.scalar("Select lastval()"), DbError); }},
    };
}

TEST_P(PgSessionPool, WhatAUseSetsIsUndoneWhenItsConnectionCloses)
{
    const QStringList opened = settingsOf(*open());
    ASSERT_EQ(opened.first(), QStringLiteral("\"$user\", public"));
    // On a new session, and on one given back once before.
    for (const bool ripresa : {false, true})
        for (const Impostazione& caso : impostazioni()) {
            SCOPED_TRACE(std::string(caso.nome) + (ripresa ? ", taken again" : ", new"));
            if (caso.crea)
                pg(db()).runScript(caso.crea);
            dropIdleSessions(cs());
            if (ripresa)
                open()->close();
            auto c = open();
            const long long used = backend(*c);
            caso.usa(*c);
            c->close();
            EXPECT_EQ(idleSessions(cs()), 1);
            auto next = open();
            EXPECT_EQ(backend(*next), used);
            EXPECT_EQ(settingsOf(*next), opened);
            EXPECT_GE(next->scalar("Select Count(*) From TNumeri").toInt(), 300);
            if (caso.poi)
                caso.poi(*next);
            next.reset();
            if (caso.elimina)
                pg(db()).runScript(caso.elimina);
        }
}

// The server ended the session a window keeps open: its next command runs on a new one.
TEST_P(PgSessionPool, TheFirstStatementAfterTheServerEndedAKeptSessionRuns)
{
    auto kept = open();
    const long long first = backend(*kept);
    terminate(first);
    EXPECT_EQ(kept->scalar("Select Count(*) From TNumeri").toInt(), 300);
    EXPECT_TRUE(kept->isOpen());
    EXPECT_NE(backend(*kept), first);
    // Inside a transaction nothing is replaced unseen: the transaction's work is gone and says so.
    kept->beginTrans();
    kept->execute("Insert Into TNumeri (Numero) Values (999)");
    terminate(backend(*kept));
    try {
        kept->execute("Insert Into TNumeri (Numero) Values (1000)");
        ADD_FAILURE() << "the lost transaction went on";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Closed) << e.description().toStdString();
    }
    kept->rollbackTrans();
    EXPECT_EQ(kept->scalar("Select Count(*) From TNumeri Where Numero >= 999").toInt(), 0);
}

class MariaSession : public testing::TestWithParam<Engine> { };

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MariaSession);
INSTANTIATE_TEST_SUITE_P(Engines, MariaSession, testing::ValuesIn(alone(Engine::MariaDB)), test::EngineParamName());

// MariaDB keeps no pool, but a connection the server ended is no longer open.
TEST_P(MariaSession, AConnectionTheServerEndedIsNoLongerOpen)
{
    test::TestDatabase base(GetParam());
    auto c = Connection::open(base.connectionString());
    const long long id = c->scalar("SELECT CONNECTION_ID()").toInt();
    base.db().execute(QStringLiteral("KILL %1").arg(id));
    EXPECT_THROW(c->scalar("SELECT 1"), DbError);
    EXPECT_FALSE(c->isOpen());
    // What a caller that reopens a closed connection then does works.
    c = Connection::open(base.connectionString());
    EXPECT_EQ(c->scalar("SELECT 1").toInt(), 1);
}

} // namespace
