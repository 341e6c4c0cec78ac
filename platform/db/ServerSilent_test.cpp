// A server that stops answering in the middle of a statement (its process stopped, the network
// gone) while its sockets stay open: the program asks whether to wait on instead of freezing,
// and giving up leaves nothing half-written. The server is reached through a relay that falls
// silent on request.
#include "platform/db/ServerSilence.h"

#include "platform/db/Connection.h"
#include "platform/db/MariaConnection.h"
#include "platform/db/PgConnection.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

class ServerSilentTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<test::TestDatabase>(GetParam());
        QString stringa;
        if (GetParam() == Engine::PostgreSQL) {
            const ConnectionString cs = ConnectionString::parse(database_->connectionString());
            const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
            relay_ = std::make_unique<test::RelaySospendibile>(cartella_.path() + presa, cs.host + presa);
            stringa = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                          .arg(cartella_.path())
                          .arg(cs.port)
                          .arg(cs.database, cs.user);
            db().execute(QStringLiteral("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))"));
        } else {
            const QString presa = MariaConnectionString::parse(database_->connectionString()).socket;
            relay_ = std::make_unique<test::RelaySospendibile>(cartella_.filePath(QStringLiteral("relay.sock")), presa);
            stringa = QString(database_->connectionString()).replace(presa, cartella_.filePath(QStringLiteral("relay.sock")));
            db().execute(QStringLiteral("CREATE TABLE TProva (ID INT PRIMARY KEY, Testo VARCHAR(20)) ENGINE=InnoDB"));
        }
        db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'uno')"));
        silenziosa_ = Connection::open(stringa);
        setServerSilenceLimit(std::chrono::milliseconds{200});
    }
    void TearDown() override
    {
        setServerSilenceHook({});
        setServerSilenceLimit(std::chrono::seconds{60});
    }
    Connection& db() { return database_->db(); }

    QTemporaryDir cartella_;
    std::unique_ptr<test::TestDatabase> database_;
    std::unique_ptr<test::RelaySospendibile> relay_;
    std::unique_ptr<Connection> silenziosa_;
};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerSilentTest);
INSTANTIATE_TEST_SUITE_P(Engines, ServerSilentTest, testing::ValuesIn(test::TestDatabase::servers()), test::EngineParamName());

// Silent in the middle of a transaction: the operator gives up at the question, the statement
// fails saying so in Italian, the session is ended, and the transaction's rows are neither there
// nor locked for the other workstations. Once the server answers again, the same connection's
// next command works, a write transaction included.
TEST_P(ServerSilentTest, GivingUpEndsTheSessionLeavesNothingHalfWrittenAndTheNextCommandWorks)
{
    int domande = 0;
    setServerSilenceHook([&](int) {
        ++domande;
        return false;
    });
    silenziosa_->beginWriteTrans();
    silenziosa_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (2, 'a metà')"));
    silenziosa_->execute(QStringLiteral("Update TProva Set Testo = 'bloccata' Where ID = 1"));
    relay_->sospendi();
    try {
        silenziosa_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (3, 'mai')"));
        ADD_FAILURE() << "the statement ended without an answer";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::ServerSilent);
        EXPECT_TRUE(e.description().contains(QStringLiteral("non risponde"))) << e.description().toStdString();
    }
    EXPECT_EQ(domande, 1);
    EXPECT_FALSE(silenziosa_->isOpen());
    EXPECT_FALSE(silenziosa_->inTransaction());
    relay_->riprendi();
    // The row the abandoned transaction held is free as soon as the server sees the session end.
    EXPECT_EQ(db().execute(QStringLiteral("Update TProva Set Testo = 'libera' Where ID = 1")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 1);
    EXPECT_EQ(silenziosa_->scalar(QStringLiteral("Select Testo From TProva Where ID = 1")).toString(), QStringLiteral("libera"));
    silenziosa_->writeTransaction(
        [&] { silenziosa_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (4, 'dopo')")); });
    EXPECT_TRUE(silenziosa_->isOpen());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 2);
    EXPECT_EQ(domande, 1);
}

// Waiting on at the question, the statement ends with its answer once the server speaks
// again: a count, the rows of a recordset, a statement with parameters.
TEST_P(ServerSilentTest, WaitingOnGetsTheAnswerOnceTheServerSpeaksAgain)
{
    for (int i = 2; i <= 5; ++i) db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (%1, 'riga')").arg(i));
    int domande = 0;
    setServerSilenceHook([&](int) {
        ++domande;
        relay_->riprendi();
        return true;
    });
    relay_->sospendi();
    EXPECT_EQ(silenziosa_->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 5);
    EXPECT_EQ(domande, 1);

    relay_->sospendi();
    auto righe = silenziosa_->openRecordset(QStringLiteral("Select ID From TProva Order By ID"));
    int lette = 0;
    for (; !righe->eof(); righe->moveNext()) ++lette;
    EXPECT_EQ(lette, 5);
    EXPECT_EQ(domande, 2);

    relay_->sospendi();
    EXPECT_EQ(silenziosa_->execute(QStringLiteral("Update TProva Set Testo = ? Where ID > ?"), {QStringLiteral("nuovo"), 3}), 2);
    EXPECT_EQ(domande, 3);
    EXPECT_TRUE(silenziosa_->isOpen());
}

// Pages of a list are PostgreSQL's alone: MariaDB reads a paged list whole.
class ServerSilentPagesTest : public ServerSilentTest { };

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerSilentPagesTest);
INSTANTIATE_TEST_SUITE_P(
    Engines, ServerSilentPagesTest, testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

// A paged list asks the server for each page: a silence there is asked about as any other.
// Waited on, every row comes; given up, the read fails saying so and the session is ended; the
// recordset read or dropped afterwards waits for nothing and leaves the next session alone.
TEST_P(ServerSilentPagesTest, APagedListAsksAtTheSilenceBetweenItsPages)
{
    static_cast<PgConnection&>(db()).runScript(
        QStringLiteral("INSERT INTO tprova (id, testo) SELECT n, 'riga' FROM generate_series(2, 5000) n"));
    const QString lista = QStringLiteral("Select ID From TProva Order By ID");
    bool attendi = true;
    int domande = 0;
    setServerSilenceHook([&](int) {
        ++domande;
        if (attendi)
            relay_->riprendi();
        return attendi;
    });
    {
        auto righe = silenziosa_->openRecordset(lista, CursorType::ForwardPaged);
        relay_->sospendi();
        int lette = 0;
        for (; !righe->eof(); righe->moveNext()) EXPECT_EQ(righe->value(0).toInt(), ++lette);
        EXPECT_EQ(lette, 5000);
        EXPECT_EQ(domande, 1);
    }

    attendi = false;
    auto righe = silenziosa_->openRecordset(lista, CursorType::ForwardPaged);
    relay_->sospendi();
    int lette = 0;
    try {
        for (; !righe->eof(); righe->moveNext()) ++lette;
        ADD_FAILURE() << "the list ended without an answer";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::ServerSilent);
    }
    EXPECT_GT(lette, 0);
    EXPECT_LT(lette, 5000);
    EXPECT_EQ(domande, 2);
    EXPECT_FALSE(silenziosa_->isOpen());
    relay_->riprendi();
    // The next session takes a transaction of its own: the old list's cursor is not looked for
    // on it, and its end commits nothing of it.
    silenziosa_->beginWriteTrans();
    silenziosa_->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (6000, 'in corso')"));
    EXPECT_THROW(righe->moveNext(), DbError);
    righe.reset();
    EXPECT_EQ(domande, 2);
    silenziosa_->rollbackTrans();
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TProva Where ID = 6000")).toInt(), 0);
    EXPECT_EQ(silenziosa_->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 5000);
}

// The server does not end a MariaDB statement when its client goes away, as PostgreSQL does.
class ServerSilentMariaTest : public ServerSilentTest { };

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerSilentMariaTest);
INSTANTIATE_TEST_SUITE_P(
    Engines, ServerSilentMariaTest, testing::ValuesIn(test::TestDatabase::mariadb()), test::EngineParamName());

// A statement that would run long, given up at the question, is ended on the server with its
// session: it runs no more, and the row its transaction held is free at once for the next
// program, which would otherwise wait for it past its own lock wait.
TEST_P(ServerSilentMariaTest, AStatementGivenUpIsEndedOnTheServer)
{
    int domande = 0;
    setServerSilenceHook([&](int) {
        ++domande;
        return false;
    });
    const long long sessione = silenziosa_->scalar(QStringLiteral("SELECT CONNECTION_ID()")).toInt();
    silenziosa_->beginWriteTrans();
    silenziosa_->execute(QStringLiteral("UPDATE TProva SET Testo = 'presa' WHERE ID = 1"));
    try {
        silenziosa_->scalar(QStringLiteral("SELECT SLEEP(120)"));
        ADD_FAILURE() << "the statement ended without an answer";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::ServerSilent);
    }
    EXPECT_EQ(domande, 1);
    EXPECT_EQ(db().execute(QStringLiteral("UPDATE TProva SET Testo = 'libera' WHERE ID = 1")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ? AND INFO IS NOT NULL"),
                      {sessione})
                  .toInt(),
        0);
    EXPECT_EQ(silenziosa_->scalar(QStringLiteral("SELECT Testo FROM TProva WHERE ID = 1")).toString(), QStringLiteral("libera"));
    EXPECT_EQ(domande, 1);
}

} // namespace
