// SQLite's sessions beside one another and beside other programs: what a PRAGMA leaves on a
// session never reaches the pool, and the writers' gate waits within the engine's wait.
#include "platform/db/LavoratoreDiProva.h"
#include "platform/db/LockWait.h"
#include "platform/db/SessionPool.h"
#include "platform/db/SqliteWritersGate.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fx;
using namespace fx::db;
using namespace fx::db::prova;

namespace {

class SqliteSessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        base_ = std::make_unique<test::TestDatabase>(Engine::SQLite);
        base_->db().execute("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))");
        base_->db().execute("Insert Into TProva (ID, Testo) Values (1, 'uno')");
    }
    QString cs() const { return base_->connectionString(); }
    std::unique_ptr<Connection> open() const { return Connection::open(cs()); }
    test::TestDatabase& database() { return *base_; }

private:
    std::unique_ptr<test::TestDatabase> base_;
};

// A statement on one of the layer's paths.
struct Via {
    const char* nome;
    std::function<void(Connection&, const QString&)> esegui;
};

std::vector<Via> vie()
{
    return {
        {"execute", [](Connection& c, const QString& sql) { c.execute(sql); }},
        {"scalar", [](Connection& c, const QString& sql) { c.scalar(sql); }},
        {"a forward-only recordset", [](Connection& c, const QString& sql) { c.openRecordset(sql)->eof(); }},
        {"a paged recordset", [](Connection& c, const QString& sql) { c.openRecordset(sql, CursorType::ForwardPaged)->eof(); }},
        {"a static recordset", [](Connection& c, const QString& sql) { c.openRecordset(sql, CursorType::Static)->eof(); }},
    };
}

// A setting a PRAGMA changes, and how the next use would find it: a query whose answer the
// change alters (a fresh session's answer is the one to find).
struct Impostazione {
    const char* pragma;
    const char* lettura;
};

const Impostazione impostazioni[] = {
    {"PRAGMA query_only = 1", "PRAGMA query_only"},
    {"PRAGMA synchronous = OFF", "PRAGMA synchronous"},
    {"PRAGMA locking_mode = EXCLUSIVE", "PRAGMA locking_mode"},
    {"PRAGMA case_sensitive_like = 1", "Select Count(*) From TProva Where Testo Like 'UNO'"},
    {"PRAGMA journal_mode = DELETE", "PRAGMA journal_mode"},
    {"PRAGMA foreign_keys = ON", "PRAGMA foreign_keys"},
    {"PRAGMA recursive_triggers = 1", "PRAGMA recursive_triggers"},
    {"PRAGMA reverse_unordered_selects = 1", "PRAGMA reverse_unordered_selects"},
    {"PRAGMA legacy_alter_table = 1", "PRAGMA legacy_alter_table"},
    {"PRAGMA temp_store = MEMORY", "PRAGMA temp_store"},
    {"PRAGMA cache_size = 17", "PRAGMA cache_size"},
    {"PRAGMA busy_timeout = 0", "PRAGMA busy_timeout"},
    {"PRAGMA ignore_check_constraints = 1", "PRAGMA ignore_check_constraints"},
    {"PRAGMA automatic_index(0)", "PRAGMA automatic_index"},
};

TEST_F(SqliteSessions, ASessionAPragmaChangedNeverGoesBack)
{
    database().db().close();
    std::vector<QString> nuove;
    for (const Impostazione& i : impostazioni) nuove.push_back(open()->scalar(i.lettura).toString());
    dropIdleSessions(cs());
    // On a new session, and on one given back before.
    for (const bool ripresa : {false, true})
        for (const Via& via : vie())
            for (size_t n = 0; n < std::size(impostazioni); ++n) {
                const Impostazione& i = impostazioni[n];
                SCOPED_TRACE(std::string(i.pragma) + " through " + via.nome + (ripresa ? ", taken again" : ", new"));
                if (ripresa) {
                    open()->close();
                    ASSERT_EQ(idleSessions(cs()), 1);
                }
                auto c = open();
                via.esegui(*c, QString::fromLatin1(i.pragma));
                c->close();
                EXPECT_EQ(idleSessions(cs()), 0);
                auto next = open();
                EXPECT_EQ(next->scalar(i.lettura).toString(), nuove[n]);
                // Nothing of it stands in the way of the next write.
                next->execute("Update TProva Set Testo = 'uno' Where ID = 1");
                next->close();
                // A session with nothing left on it goes back, so the cases above say something.
                EXPECT_EQ(idleSessions(cs()), 1);
                dropIdleSessions(cs());
            }
}

// The statement's text found in the session's cache is the one a setting of its own ran.
TEST_F(SqliteSessions, APragmaTheLayerRanItselfIsStillNoticedFromTheSameText)
{
    database().db().close();
    open()->execute("PRAGMA synchronous = FULL");
    EXPECT_EQ(idleSessions(cs()), 0);
    open()->close();
    ASSERT_EQ(idleSessions(cs()), 1);
    auto c = open();
    c->execute("PRAGMA synchronous = FULL");
    c->close();
    EXPECT_EQ(idleSessions(cs()), 0);
}

// What reads or checks, and the catalog's own work (its rebuild sets a pragma and restores it),
// leave the session fit for the pool.
TEST_F(SqliteSessions, APragmaThatOnlyReadsOrChecksLeavesTheSessionFit)
{
    database().db().close();
    const std::vector<std::function<void(Connection&)>> usi = {
        [](Connection& c) { c.scalar("PRAGMA query_only"); },
        [](Connection& c) { c.openRecordset("PRAGMA table_info(TProva)")->eof(); },
        [](Connection& c) { c.openRecordset("Select name From pragma_table_info('TProva')")->eof(); },
        [](Connection& c) { EXPECT_TRUE(c.integrityCheck()); },
        [](Connection& c) { c.catalog().columns("TProva"); },
        [](Connection& c) { c.catalog().dropColumn("TProva", "Testo"); },
    };
    for (size_t n = 0; n < usi.size(); ++n) {
        SCOPED_TRACE(n);
        auto c = open();
        usi[n](*c);
        c->close();
        EXPECT_EQ(idleSessions(cs()), 1);
        dropIdleSessions(cs());
    }
    EXPECT_EQ(open()->scalar("PRAGMA legacy_alter_table").toInt(), 0);
}

// A copy and a compaction, each closed and its sessions dropped, leave in the database's folder
// the database, the copy and the writers' gate the writes went through: no log, no shared
// memory, nothing of a name the copy was taken under.
TEST_F(SqliteSessions, TheCopyAndTheCompactionLeaveNoFileBehind)
{
    const QString cartella = database().install().path(QStringLiteral("Sola"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/FixoraDB.db");
    const QString sola = ConnectionString::sqlite(file);
    const auto presenti
        = [&] { return QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(); };
    {
        auto c = Connection::create(sola);
        c->execute("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))");
        c->execute("Insert Into TProva (ID, Testo) Values (1, 'uno')");
        c->copyTo(cartella + QStringLiteral("/copia.db"));
        c->compact();
    }
    dropIdleSessions(sola);
    EXPECT_EQ(presenti(), "FixoraDB.db FixoraDB.db-scritture copia.db");
    EXPECT_EQ(Connection::open(ConnectionString::sqlite(cartella + QStringLiteral("/copia.db")))
                  ->scalar("Select Testo From TProva Where ID = 1")
                  .toString(),
        QStringLiteral("uno"));
    dropIdleSessions(ConnectionString::sqlite(cartella + QStringLiteral("/copia.db")));
    EXPECT_EQ(presenti(), "FixoraDB.db FixoraDB.db-scritture copia.db");
}

// While another program's request for the file stands, a connection closed gives its session
// up instead of keeping it.
TEST_F(SqliteSessions, ASessionClosedWhileAnotherProgramAsksForTheFileIsNotKept)
{
    database().db().close();
    const QString path = database().install().databasePath();
    open()->close();
    ASSERT_EQ(idleSessions(cs()), 1);
    askIdleSessionsToLeave(path, 60000);
    // This program's own idle session is asked too: its pool watches the gate.
    auto c = open();
    c->execute("Update TProva Set Testo = 'due' Where ID = 1");
    c->close();
    EXPECT_EQ(idleSessions(cs()), 0);
    EXPECT_EQ(open()->scalar("Select Testo From TProva Where ID = 1").toString(), QStringLiteral("due"));
}

// The engine's counters of a use (the last insert's key, the rows changed) stay with it: the next
// use of the session answers them as a new session does, and counts its own from there.
TEST_F(SqliteSessions, APooledSessionAnswersTheLastInsertAndTheChangesAsANewOne)
{
    database().db().close();
    const struct {
        const char* lettura;
        long long dopoUnInserimento; // after the next use's one insert, of ID 50
    } contatori[] = {
        {"Select Last_Insert_Id()", 50},
        {"Select total_changes()", 1},
        {"Select changes()", 1},
    };
    for (const auto& c : contatori) {
        SCOPED_TRACE(c.lettura);
        dropIdleSessions(cs());
        auto nuova = open();
        const long long suNuova = nuova->scalar(c.lettura).toInt();
        EXPECT_EQ(suNuova, 0);
        nuova->execute("Insert Into TProva (ID, Testo) Values (40, 'quaranta')");
        nuova->execute("Update TProva Set Testo = 'uno' Where ID In (1, 40)");
        EXPECT_GT(nuova->scalar(c.lettura).toInt(), 0);
        nuova->close();
        ASSERT_EQ(idleSessions(cs()), 1);
        auto ripresa = open();
        EXPECT_EQ(idleSessions(cs()), 0);
        EXPECT_EQ(ripresa->scalar(c.lettura).toInt(), suNuova);
        ripresa->execute("Insert Into TProva (ID, Testo) Values (50, 'cinquanta')");
        EXPECT_EQ(ripresa->scalar(c.lettura).toInt(), c.dopoUnInserimento);
        ripresa->execute("Delete From TProva Where ID In (40, 50)");
        ripresa->close();
    }
}

// A process stopped or hung while it held the writers' gate: a write waits for it no longer
// than for the write lock, says so as that wait does, and fails as that wait fails; once the
// gate is free the write goes through.
TEST_F(SqliteSessions, AWriteWaitsForTheWritersGateWithinTheEnginesTimeAndSaysSo)
{
    const QString breve = cs() + QStringLiteral(";Timeout=300");
    auto c = Connection::open(breve);
    auto holder = startWorker({QStringLiteral("gate"), database().install().databasePath()});
    waitReady(*holder);
    std::vector<bool> annunci;
    setLockWaitHook([&](bool inAttesa) { annunci.push_back(inAttesa); });
    struct Ripristina {
        ~Ripristina() { setLockWaitHook({}); }
    } ripristina;
    const std::vector<std::pair<const char*, std::function<void()>>> scritture = {
        {"a write outside a transaction", [&] { c->execute("Update TProva Set Testo = 'due' Where ID = 1"); }},
        {"a write transaction's start", [&] { c->beginWriteTrans(); }},
        {"a save", [&] { c->writeTransaction([&] { c->execute("Update TProva Set Testo = 'tre' Where ID = 1"); }); }},
    };
    for (const auto& [nome, scrivi] : scritture) {
        SCOPED_TRACE(nome);
        annunci.clear();
        try {
            scrivi();
            ADD_FAILURE() << "the write went through the gate another process holds";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), DbError::Busy);
            EXPECT_TRUE(e.description().contains(QStringLiteral("bloccato da un altro utente"))) << e.description().toStdString();
        }
        ASSERT_FALSE(annunci.empty());
        for (size_t i = 0; i < annunci.size(); ++i) EXPECT_EQ(annunci[i], i % 2 == 0);
        EXPECT_FALSE(c->inTransaction());
    }
    letGo(*holder);
    annunci.clear();
    c->writeTransaction([&] { c->execute("Update TProva Set Testo = 'quattro' Where ID = 1"); });
    EXPECT_TRUE(annunci.empty());
    EXPECT_EQ(open()->scalar("Select Testo From TProva Where ID = 1").toString(), QStringLiteral("quattro"));
}

} // namespace
