// SQLite's sessions beside one another and beside other programs: what a PRAGMA leaves on a
// session never reaches the pool, and the writers' gate waits within the engine's wait.
#include "platform/db/LockWait.h"
#include "platform/db/SessionPool.h"
#include "platform/db/SqliteWritersGate.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LavoratoreDiProva.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/UmaskDiProva.h"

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

// A save behind a program that does not let go (a gate held by a process stopped or hung, a
// write lock held): the save waits once, within the string's time, under one notice, and fails
// once with the Busy message; its body never runs.
TEST_F(SqliteSessions, ASaveBehindAHeldGateOrLockWaitsOnceUnderOneNotice)
{
    const QString breve = cs() + QStringLiteral(";Timeout=300");
    auto c = Connection::open(breve);
    std::vector<bool> annunci;
    setLockWaitHook([&](bool inAttesa) { annunci.push_back(inAttesa); });
    struct Ripristina {
        ~Ripristina() { setLockWaitHook({}); }
    } ripristina;
    for (const bool cancello : {true, false}) {
        SCOPED_TRACE(cancello ? "the writers' gate held by another process" : "the write lock held by another connection");
        std::unique_ptr<QProcess> holder;
        std::unique_ptr<Connection> altra;
        if (cancello) {
            holder = startWorker({QStringLiteral("gate"), database().install().databasePath()});
            waitReady(*holder);
        } else {
            altra = open();
            altra->beginWriteTrans();
        }
        annunci.clear();
        int corpi = 0;
        int rifiuti = 0;
        try {
            c->writeTransaction([&] {
                ++corpi;
                c->execute("Update TProva Set Testo = 'due' Where ID = 1");
            });
        } catch (const DbError& e) {
            ++rifiuti;
            EXPECT_EQ(e.number(), DbError::Busy);
            EXPECT_TRUE(e.description().contains(QStringLiteral("bloccato da un altro utente"))) << e.description().toStdString();
        }
        // One wait: each notice stands for a wait of at most the string's time.
        EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
        EXPECT_EQ(rifiuti, 1);
        EXPECT_EQ(corpi, 0);
        EXPECT_FALSE(c->inTransaction());
        if (holder)
            letGo(*holder);
        if (altra)
            altra->rollbackTrans();
    }
    annunci.clear();
    c->writeTransaction([&] { c->execute("Update TProva Set Testo = 'tre' Where ID = 1"); });
    EXPECT_TRUE(annunci.empty());
    EXPECT_EQ(open()->scalar("Select Testo From TProva Where ID = 1").toString(), QStringLiteral("tre"));
}

// The writers' gate is made with the database's permissions (whatever the umask), so that every
// account that may write the database may take it and ask the idle sessions to leave; a gate an
// earlier release made narrower is widened by its owner.
TEST_F(SqliteSessions, TheWritersGateTakesTheDatabasesPermissions)
{
    const QString cartella = database().install().path(QStringLiteral("Permessi"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    const test::UmaskDiProva umask(077);
    const struct {
        const char* nome;
        mode_t database;
        mode_t cancelloPrima; // 0: none yet
        bool richiesta; // made by a request to leave, else by a write
        mode_t atteso;
    } casi[] = {
        {"a database the group writes", 0664, 0, false, 0664},
        {"a database of its owner alone", 0600, 0, false, 0600},
        {"a database everyone writes", 0666, 0, false, 0666},
        {"made by a request to leave", 0664, 0, true, 0664},
        {"an earlier release's gate", 0664, 0600, false, 0664},
    };
    int n = 0;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = cartella + QStringLiteral("/Permessi%1.db").arg(++n);
        const QString sola = ConnectionString::sqlite(file);
        {
            auto nuova = Connection::create(sola);
            nuova->execute("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))");
        }
        dropIdleSessions(sola);
        const QByteArray percorso = QFile::encodeName(file);
        const QByteArray cancello = QFile::encodeName(writersGatePath(file));
        ::unlink(cancello.constData());
        ASSERT_EQ(::chmod(percorso.constData(), c.database), 0);
        // Another group where this account may give one (the group follows when it can).
        struct stat prima { };
        ASSERT_EQ(::stat(percorso.constData(), &prima), 0);
        (void)!::chown(percorso.constData(), uid_t(-1), prima.st_gid + 1);
        if (c.cancelloPrima) {
            const int fd = ::open(cancello.constData(), O_RDWR | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::fchmod(fd, c.cancelloPrima), 0);
            ::close(fd);
        }
        if (c.richiesta) {
            askIdleSessionsToLeave(file, 1);
        } else {
            auto scrive = Connection::open(sola);
            scrive->writeTransaction([&] { scrive->execute("Insert Into TProva (ID, Testo) Values (1, 'uno')"); });
        }
        dropIdleSessions(sola);
        struct stat db {
        }, gate{};
        ASSERT_EQ(::stat(percorso.constData(), &db), 0);
        ASSERT_EQ(::stat(cancello.constData(), &gate), 0);
        EXPECT_EQ(gate.st_mode & 07777, c.atteso) << std::oct << (gate.st_mode & 07777);
        EXPECT_EQ(gate.st_gid, db.st_gid);
    }
}

} // namespace
