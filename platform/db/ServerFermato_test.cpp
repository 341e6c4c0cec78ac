// A server stopped and started again under an open connection (the shop's server restarted, or
// unreachable for a while): the commands while it is away fail, each once and saying so, and
// the first command once it is back works on the same connection, with nothing half-written.
// On the program's own server (testsupport/ServerArrestabile.h): the run's shared one serves
// the other tests.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/MariaConnection.h"
#include "platform/db/ServerSilence.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/ServerArrestabile.h"
#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

class ServerStoppedTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        static int numero = 0;
        server_ = &test::ServerArrestabile::di(GetParam());
        stringa_ = server_->stringa(QStringLiteral("fermato_%1").arg(++numero));
        auto nuovo = Connection::create(stringa_);
        nuovo->execute(GetParam() == Engine::PostgreSQL
                ? QStringLiteral("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))")
                : QStringLiteral("CREATE TABLE TProva (ID INT PRIMARY KEY, Testo VARCHAR(20)) ENGINE=InnoDB"));
        nuovo->close();
        db_ = Connection::open(stringa_);
    }
    void TearDown() override
    {
        // A test that failed half-way leaves the server running for the next.
        if (server_ && !server_->attivo())
            server_->avvia();
    }
    // The command fails with a box that asks to repeat it.
    static void fallisce(const std::function<void()>& comando, const char* quando)
    {
        SCOPED_TRACE(quando);
        try {
            comando();
            ADD_FAILURE() << "the command ran with the server stopped";
        } catch (const DbError& e) {
            const QString testo = errorDescription(e);
            EXPECT_TRUE(testo.contains(QStringLiteral("ripetere il comando"), Qt::CaseInsensitive)) << testo.toStdString();
        }
    }
    long long righe() { return Connection::open(stringa_)->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(); }

    test::ServerArrestabile* server_ = nullptr;
    QString stringa_;
    std::unique_ptr<Connection> db_;
};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerStoppedTest);
INSTANTIATE_TEST_SUITE_P(Engines, ServerStoppedTest, testing::ValuesIn(test::TestDatabase::servers()), test::EngineParamName());

// Idle when the server stops: every command fails while it is away (each tries to connect
// again, once), and the first one after it is back works, on the same connection.
TEST_P(ServerStoppedTest, TheFirstCommandAfterTheServerIsBackWorksOnTheSameConnection)
{
    const auto inserisci = [this](int id) {
        db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (?, ?)"), {id, QStringLiteral("riga")});
    };
    inserisci(1);
    server_->ferma();
    fallisce([&] { inserisci(2); }, "first command");
    fallisce([&] { db_->scalar(QStringLiteral("Select Count(*) From TProva")); }, "second command");
    EXPECT_FALSE(db_->isOpen());
    server_->avvia();
    // A read first: a recordset connects again as a command does.
    EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 1);
    EXPECT_TRUE(db_->isOpen());
    inserisci(3);
    auto rs = db_->openRecordset(QStringLiteral("Select ID From TProva Order By ID"));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(0).toInt(), 1);
    rs->moveNext();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(0).toInt(), 3);
}

// Stopped inside a transaction: the statement that meets it fails, the caller's rollback ends
// the transaction without a second error, and the next transaction, once the server is back,
// commits on the same connection with nothing of the first one.
TEST_P(ServerStoppedTest, ATransactionTheStopEndedLeavesNothingAndTheNextOneCommits)
{
    db_->beginWriteTrans();
    db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'a metà')"));
    server_->ferma();
    fallisce([&] { db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (2, 'mai')")); }, "in the transaction");
    EXPECT_NO_THROW(db_->rollbackTrans());
    EXPECT_FALSE(db_->inTransaction());
    server_->avvia();
    db_->writeTransaction([&] { db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (3, 'dopo')")); });
    EXPECT_EQ(righe(), 1);
    EXPECT_EQ(db_->scalar(QStringLiteral("Select ID From TProva")).toInt(), 3);
}

// A connection the program closed stays closed, whatever the server did meanwhile.
TEST_P(ServerStoppedTest, AConnectionClosedWhileTheServerWasAwayStaysClosed)
{
    server_->ferma();
    fallisce([&] { db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'mai')")); }, "stopped");
    db_->close();
    server_->avvia();
    try {
        db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (2, 'mai')"));
        ADD_FAILURE() << "a closed connection ran a statement";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::Closed);
    }
    EXPECT_EQ(righe(), 0);
}

// A list's rows on PostgreSQL come from a cursor of the server in pages, or streamed: MariaDB
// reads a list whole.
class ServerStoppedListsTest : public ServerStoppedTest { };

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerStoppedListsTest);
INSTANTIATE_TEST_SUITE_P(
    Engines, ServerStoppedListsTest, testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

// A list left half-read when the server stops, whatever is done with it once the server is
// back: reading on a paged one gives the rows that had come and then one error, dropping it
// waits for nothing, and the next command works on the same connection. In a transaction the caller's
// rollback ends it first, with nothing written.
TEST_P(ServerStoppedListsTest, AConnectionWithAListHalfReadComesBackAfterTheServer)
{
    enum class Poi { Comando, LeggeOltre, Lascia };
    const struct {
        const char* nome;
        CursorType tipo;
        bool transazione;
        Poi poi;
    } casi[] = {
        {"paged, next command", CursorType::ForwardPaged, false, Poi::Comando},
        {"paged, read on", CursorType::ForwardPaged, false, Poi::LeggeOltre},
        {"paged, dropped", CursorType::ForwardPaged, false, Poi::Lascia},
        {"paged in a transaction, read on", CursorType::ForwardPaged, true, Poi::LeggeOltre},
        {"paged in a transaction, dropped", CursorType::ForwardPaged, true, Poi::Lascia},
        {"paged in a transaction, next command", CursorType::ForwardPaged, true, Poi::Comando},
        {"streamed, next command", CursorType::ForwardOnly, false, Poi::Comando},
        {"streamed, dropped", CursorType::ForwardOnly, false, Poi::Lascia},
    };
    constexpr int totale = 3000;
    db_->writeTransaction([&] {
        for (int id = 1; id <= totale; ++id)
            db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (?, 'riga')"), {id});
    });
    int dopo = totale;
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        if (caso.transazione) {
            db_->beginWriteTrans();
            db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (?, 'mai')"), {dopo + 1});
        }
        auto lista = db_->openRecordset(QStringLiteral("Select ID From TProva Order By ID"), caso.tipo);
        for (int i = 1; i < 500; ++i) lista->moveNext();
        ASSERT_EQ(lista->value(0).toInt(), 500);
        server_->ferma();
        server_->avvia();
        if (caso.transazione) {
            fallisce([&] { db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (?, 'mai')"), {dopo + 2}); },
                "in the transaction");
            EXPECT_NO_THROW(db_->rollbackTrans());
        }
        if (caso.poi == Poi::LeggeOltre) {
            int errori = 0;
            int lette = 500;
            try {
                for (lista->moveNext(); !lista->eof(); lista->moveNext()) ++lette;
            } catch (const DbError& e) {
                ++errori;
                EXPECT_EQ(e.number(), DbError::Closed) << e.description().toStdString();
            }
            EXPECT_EQ(errori, 1);
            EXPECT_LT(lette, totale);
            EXPECT_NO_THROW(lista->moveNext()) << "one error for the dead list";
            EXPECT_TRUE(lista->eof());
        }
        if (caso.poi == Poi::Lascia)
            lista.reset();
        ++dopo;
        db_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (?, 'dopo')"), {dopo});
        EXPECT_TRUE(db_->isOpen());
        EXPECT_EQ(db_->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), dopo);
        lista.reset();
        EXPECT_EQ(righe(), dopo) << "nothing of a transaction the stop ended";
    }
}

// A MariaDB session given up is ended on the server by its number (KILL), which a server started
// again hands out anew from the first.
class ServerRestartedMariaTest : public ServerStoppedTest { };

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerRestartedMariaTest);
INSTANTIATE_TEST_SUITE_P(
    Engines, ServerRestartedMariaTest, testing::ValuesIn(test::TestDatabase::mariadb()), test::EngineParamName());

// The server goes silent under a long statement (its network gone, through a relay), and while
// the "server not answering" question stands it is restarted and another program's session
// gets the old session's number. "No" at the question ends no session of the new server: the
// other program's goes on, however long the question stood.
TEST_P(ServerRestartedMariaTest, GivingUpAfterARestartEndsNoOtherProgramsSession)
{
    QTemporaryDir cartella;
    const QString presa = MariaConnectionString::parse(stringa_).socket;
    const QString ponte = cartella.filePath(QStringLiteral("relay.sock"));
    test::RelaySospendibile relay(ponte, presa);
    auto silenziosa = Connection::open(QString(stringa_).replace(presa, ponte));
    const long long sessione = silenziosa->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toInt();
    const auto uptime = [](Connection& c) {
        return c
            .scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'UPTIME'"))
            .toInt();
    };
    std::unique_ptr<Connection> altra; // the other program's, on the server started again
    int domande = 0;
    setServerSilenceLimit(std::chrono::milliseconds{200});
    setServerSilenceHook([&](int) {
        ++domande;
        relay.sospendi();
        server_->ferma();
        server_->avvia();
        // The other program connects until its session has the number of the one given up.
        for (long long numero = 0; numero < sessione;) {
            altra = Connection::open(stringa_);
            numero = altra->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toInt();
        }
        EXPECT_EQ(altra->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toInt(), sessione)
            << "the server started again gave the number to no session";
        // The question stands until the new server has run longer than the silences counted.
        while (uptime(*altra) < 1) altra->scalar(QStringLiteral("SELECT SLEEP(0.1)"));
        relay.riprendi();
        return false;
    });
    try {
        silenziosa->scalar(QStringLiteral("SELECT SLEEP(120)"));
        ADD_FAILURE() << "the statement ended without an answer";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::ServerSilent);
    }
    setServerSilenceHook({});
    setServerSilenceLimit(std::chrono::seconds{60});
    EXPECT_EQ(domande, 1);
    ASSERT_TRUE(altra);
    try {
        EXPECT_EQ(altra->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toInt(), sessione);
    } catch (const DbError& e) {
        ADD_FAILURE() << "the other program's session was ended: " << e.description().toStdString();
    }
    // The one given up connects again for its next command.
    EXPECT_EQ(silenziosa->scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

} // namespace
