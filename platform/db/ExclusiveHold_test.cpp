// The in-use probe and the exclusive hold of the maintenance, on the real engines.
#include "platform/db/ExclusiveHold.h"

#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

using namespace fx;
using namespace fx::db;

namespace {

class ExclusiveHoldTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        db().execute(QStringLiteral("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))"));
        db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'uno')"));
    }
    // The file held on purpose: a short wait before the refusal.
    QString cs() { return database().connectionString() + QStringLiteral(";Timeout=200"); }
    bool sqlite() const { return GetParam() == Engine::SQLite; }
};

TEST_P(ExclusiveHoldTest, AnOpenConnectionMakesTheFileInUse)
{
    if (sqlite()) {
        EXPECT_TRUE(fileInUse(cs()));
        db().close();
        EXPECT_FALSE(fileInUse(cs()));
    } else {
        // The server lets maintenance run beside other sessions.
        EXPECT_FALSE(fileInUse(cs()));
    }
}

TEST_P(ExclusiveHoldTest, TheHoldIsRefusedAtOnceWhileAnotherConnectionHasTheFile)
{
    try {
        auto hold = holdExclusive(cs());
        ADD_FAILURE() << "the hold was granted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), sqlite() ? int(DbError::Busy) : int(DbError::NotSupported));
        EXPECT_FALSE(e.description().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ExclusiveHoldTest, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// A write that finds the lock of another workstation announces its wait at once, and its
// end; a free lock announces nothing.
TEST_P(ExclusiveHoldTest, AWaitForAnotherWorkstationsWriteIsAnnounced)
{
    const auto altra = database().openAnother();
    altra->beginWriteTrans();
    altra->lockCounter(QStringLiteral("Schede"));
    altra->execute(QStringLiteral("Update TProva Set Testo = 'altra' Where ID = 1"));
    std::vector<bool> annunci;
    setLockWaitHook([&](bool inAttesa) {
        annunci.push_back(inAttesa);
        // The other workstation finishes while this one waits.
        if (inAttesa && altra->inTransaction())
            altra->rollbackTrans();
    });
    struct Ripristina {
        ~Ripristina() { setLockWaitHook({}); }
    } ripristina;
    db().writeTransaction([&] {
        db().lockCounter(QStringLiteral("Schede"));
        db().execute(QStringLiteral("Update TProva Set Testo = 'questa' Where ID = 1"));
    });
    EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Testo From TProva Where ID = 1")).toString(), QStringLiteral("questa"));

    annunci.clear();
    db().writeTransaction([&] { db().lockCounter(QStringLiteral("Schede")); });
    EXPECT_TRUE(annunci.empty());
}

// The file itself: what a server has no counterpart of.
class SqliteHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db().execute(QStringLiteral("Create Table TProva (ID LONG CONSTRAINT ID PRIMARY KEY, Testo TEXT(20))"));
        db().execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (1, 'uno')"));
    }
    Connection& db() { return database_.db(); }
    test::TestDatabase& database() { return database_; }
    QString cs() { return database_.connectionString() + QStringLiteral(";Timeout=200"); }

private:
    test::TestDatabase database_{Engine::SQLite};
};

TEST_F(SqliteHoldTest, WhileHeldTheFileIsInUseAndAfterwardsItIsFree)
{
    db().close();
    {
        auto hold = holdExclusive(cs());
        EXPECT_TRUE(fileInUse(cs()));
        EXPECT_THROW(holdExclusive(cs()), DbError);
    }
    EXPECT_FALSE(fileInUse(cs()));
    EXPECT_EQ(Connection::open(cs())->scalar(QStringLiteral("Select Testo From TProva Where ID = 1")).toString(),
        QStringLiteral("uno"));
}

TEST_F(SqliteHoldTest, TheSnapshotAndTheReplacementCarryTheWholeDatabase)
{
    db().close();
    const QString copia = database().install().path(QStringLiteral("copia.db"));
    {
        auto hold = holdExclusive(cs());
        hold->snapshotTo(copia);
    }
    {
        auto altra = Connection::open(ConnectionString::sqlite(copia));
        EXPECT_EQ(altra->scalar(QStringLiteral("Select Testo From TProva Where ID = 1")).toString(), QStringLiteral("uno"));
        altra->execute(QStringLiteral("Insert Into TProva (ID, Testo) Values (2, 'due')"));
        altra->close();
    }
    {
        auto hold = holdExclusive(cs());
        hold->replaceWith(copia);
    }
    auto live = Connection::open(cs());
    EXPECT_EQ(live->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 2);
    EXPECT_TRUE(live->integrityCheck());
}

TEST_F(SqliteHoldTest, AMissingFileIsNotFoundAndNeverCreated)
{
    const QString mancante = database().install().path(QStringLiteral("Archivi/Manca.db"));
    EXPECT_FALSE(fileInUse(ConnectionString::sqlite(mancante)));
    try {
        holdExclusive(ConnectionString::sqlite(mancante));
        ADD_FAILURE() << "a missing file was held";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), int(DbError::FileNotFound));
    }
    EXPECT_FALSE(QFile::exists(mancante));
}

} // namespace
