// Rows sent in batches arrive whole, in order, with their types, on every engine.
#include "platform/db/BatchInsert.h"
#include "platform/db/ValueLimits.h"
#include "testsupport/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

// Sends rows through BatchInsert and reads them back with plain SQL, checking values, order, batch
// limits, rollback and the IDs that insertGetIds returns. The fixture makes the table TRighe
// before each test; tests that need a counter column create a table of their own. The test
// parameter is the engine: Blocchi runs on the engines TestDatabase lists, BlocchiSqlite on SQLite
// alone. add and flush rely on the caller's transaction, so the tests open one around them, while
// insertGetIds is tried both inside a transaction and without one.
class Blocchi : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the flag is read
        // here before db() is used.
        if (HasFatalFailure())
            return;
        db().execute(QStringLiteral("CREATE TABLE TRighe (ID INTEGER, Nome TEXT(50), Giorno DATETIME)"));
    }

    // Counts on the connection that writes, so rows sent inside a still open transaction are
    // counted too.
    long long conta() { return db().scalar(QStringLiteral("Select Count(*) From TRighe")).toInt(); }
};

TEST_P(Blocchi, EveryRowArrivesWithItsValuesWhateverTheBatchSize)
{
    // 0 leaves the size to BatchInsert and 1 sends at each add. With 523 rows, 7 gives 74 full
    // batches and 5 rows left for the flush; 100 gives 5 full batches and 23 left.
    for (const int perIstruzione : {0, 1, 7, 100}) {
        SCOPED_TRACE(perIstruzione);
        // The table outlives each turn of the loop; without this the second turn would count 1046
        // rows.
        db().execute(QStringLiteral("Delete From TRighe"));
        const int righe = 523;
        db().writeTransaction([&] {
            BatchInsert b(db(), QStringLiteral("TRighe"),
                {QStringLiteral("ID"), QStringLiteral("Nome"), QStringLiteral("Giorno")}, perIstruzione);
            // Rows 0, 5, 10 and so on carry a Null name, so Null and text mix within a batch. The
            // apostrophe would end a quoted literal if the value were pasted into the statement.
            for (int i = 0; i < righe; ++i)
                b.add({i, i % 5 == 0 ? Value::null() : Value(QStringLiteral("D'Ale %1").arg(i)), QDate(2020, 1, 1).addDays(i)});
            // Must come before the lambda returns and the transaction commits: the last, partly
            // filled batch is still queued, and sent() reaches 523 only with it.
            b.flush();
            EXPECT_EQ(b.sent(), righe);
        });
        ASSERT_EQ(conta(), righe);
        // The order has to be asked for, since SQL promises none by itself; the loop counter then
        // doubles as the expected ID.
        const auto rs = db().openRecordset(QStringLiteral("Select ID, Nome, Giorno From TRighe Order By ID"));
        for (int i = 0; i < righe; ++i, rs->moveNext()) {
            ASSERT_FALSE(rs->eof());
            EXPECT_EQ(rs->value(0).toInt(), i);
            if (i % 5 == 0)
                EXPECT_TRUE(rs->value(1).isNull());
            else
                EXPECT_EQ(rs->value(1).toString(), QStringLiteral("D'Ale %1").arg(i));
            EXPECT_EQ(rs->value(2).toDateTime().date(), QDate(2020, 1, 1).addDays(i));
        }
    }
}

TEST_P(Blocchi, TextsThatEndAFieldOrARowAndEveryKindArriveAsWritten)
{
    db().execute(QStringLiteral("CREATE TABLE TTipi (ID AUTOINCREMENT PRIMARY KEY, Testo MEMO, Si BIT, Importo MONEY)"));
    // In PostgreSQL's COPY text format a tab ends a field, a line break ends a row, a backslash
    // starts an escape and \N alone means Null, so each of these must be escaped on the way and
    // come back unchanged.
    const QString testi[] = {"a\tb", "riga\nnuova", "ritorno\r", "barra \\ e \\N", "\\N", "", "Nicolò ; ' \""};
    db().writeTransaction([&] {
        BatchInsert b(db(), QStringLiteral("TTipi"),
            {QStringLiteral("ID"), QStringLiteral("Testo"), QStringLiteral("Si"), QStringLiteral("Importo")});
        int id = 10;
        for (const QString& t : testi) {
            ++id;
            // Each value is derived from the ID (11 gives False, 12 gives True), so a value that
            // slipped into a neighbouring row would show.
            b.add({id, t, id % 2 == 0, Currency::fromUnits(id)});
        }
        b.flush();
    });
    const auto rs = db().openRecordset(QStringLiteral("Select ID, Testo, Si, Importo From TTipi Order By ID"));
    int id = 10;
    for (const QString& t : testi) {
        ASSERT_FALSE(rs->eof());
        ++id;
        EXPECT_EQ(rs->value(0).toInt(), id);
        // Compared as std::string, which GoogleTest prints as readable text when the two differ.
        EXPECT_EQ(rs->value(1).toString().toStdString(), t.toStdString());
        EXPECT_EQ(rs->value(2).toBool(), id % 2 == 0);
        EXPECT_EQ(rs->value(3).toCurrency(), Currency::fromUnits(id));
        rs->moveNext();
    }
    // Keys written by the rows move the engine's counter past them.
    EXPECT_EQ(db().insertGetId(QStringLiteral("Insert Into TTipi (Testo) Values ('dopo')")), 18);
}

TEST_P(Blocchi, RowsWaitForAFullBatchOrTheFlushAndRollBackWithTheTransaction)
{
    // Begun by hand because the test counts rows while the transaction is open and then rolls it
    // back.
    db().beginWriteTrans();
    BatchInsert b(db(), QStringLiteral("TRighe"), {QStringLiteral("ID"), QStringLiteral("Nome")}, 10);
    // The tenth add fills the batch and sends it; the last five rows stay queued until the flush,
    // so both counts below stand at 10.
    for (int i = 0; i < 15; ++i) b.add({i, QStringLiteral("x")});
    EXPECT_EQ(b.sent(), 10);
    EXPECT_EQ(conta(), 10);
    b.flush();
    EXPECT_EQ(conta(), 15);
    // One value against two columns. The queue is one flat list of values, so a short row let in
    // would shift the values of the rows after it.
    EXPECT_THROW(b.add({1}), DbError);
    db().rollbackTrans();
    EXPECT_EQ(conta(), 0);
}

TEST_P(Blocchi, AFailingBatchFailsTheCallAndLeavesNoQueue)
{
    db().beginWriteTrans();
    // TRighe has no column Manca, but that shows only when a batch is sent: the first two adds
    // just queue, and the third fills the batch of 3 and throws.
    BatchInsert b(db(), QStringLiteral("TRighe"), {QStringLiteral("ID"), QStringLiteral("Manca")}, 3);
    b.add({1, 2});
    b.add({2, 3});
    EXPECT_THROW(b.add({3, 4}), DbError);
    EXPECT_EQ(b.sent(), 0);
    // The rows of the failed batch are gone from the queue, so this flush has nothing to send; had
    // they stayed, it would send them again and fail again.
    EXPECT_NO_THROW(b.flush());
    db().rollbackTrans();
}

TEST_P(Blocchi, RowsOfACounterTableGetTheirIdsInTheOrderOfTheRows)
{
    db().execute(QStringLiteral("CREATE TABLE TNomi (ID AUTOINCREMENT PRIMARY KEY, Nome TEXT(50))"));
    // The expected IDs are counted from this one, so the test does not depend on where the engine
    // starts its counter.
    const long long prima = db().insertGetId(QStringLiteral("Insert Into TNomi (Nome) Values ('prima')"));
    std::vector<Params> righe;
    for (int i = 0; i < 1234; ++i) righe.push_back({QStringLiteral("Nome %1").arg(i)});
    std::vector<long long> id;
    db().writeTransaction([&] {
        // No rows give no IDs and must not use up a number either, since the next call is expected
        // to start right at prima + 1.
        EXPECT_TRUE(BatchInsert::insertGetIds(db(), QStringLiteral("TNomi"), {QStringLiteral("Nome")}, {}).empty());
        id = BatchInsert::insertGetIds(db(), QStringLiteral("TNomi"), {QStringLiteral("Nome")}, righe);
    });
    ASSERT_EQ(id.size(), righe.size());
    // As inserts one by one would number them.
    for (size_t i = 0; i < id.size(); ++i) EXPECT_EQ(id[i], prima + 1 + qsizetype(i));
    // Leaves out the row inserted first; in ID order, position i must then hold both id[i] and the
    // text of row i.
    const auto rs = db().openRecordset(
        QStringLiteral("Select ID, Nome From TNomi Where ID > ? Order By ID"), CursorType::ForwardOnly, {prima});
    for (size_t i = 0; i < id.size(); ++i, rs->moveNext()) {
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->value(0).toInt(), id[i]);
        EXPECT_EQ(rs->value(1).toString(), QStringLiteral("Nome %1").arg(i));
    }
    EXPECT_TRUE(rs->eof());
    // The counter went past them.
    EXPECT_EQ(db().insertGetId(QStringLiteral("Insert Into TNomi (Nome) Values ('dopo')")), id.back() + 1);
}

// As inserts one by one would: a key once given, to a row deleted since, is not given again.
TEST_P(Blocchi, TheIdsOfRowsGoPastTheKeysOfRowsDeletedBefore)
{
    db().execute(QStringLiteral("CREATE TABLE TNomi (ID AUTOINCREMENT PRIMARY KEY, Nome TEXT(50))"));
    long long ultimo = 0;
    for (int i = 0; i < 5; ++i) ultimo = db().insertGetId(QStringLiteral("Insert Into TNomi (Nome) Values ('prima')"));
    // With the keys 1 to 5 this deletes 3, 4 and 5. The highest key left is 2, so IDs worked out
    // from the rows present would start at 3 instead of 6.
    db().execute(QStringLiteral("Delete From TNomi Where ID > ?"), {ultimo - 3});
    std::vector<long long> id;
    db().writeTransaction([&] {
        id = BatchInsert::insertGetIds(db(), QStringLiteral("TNomi"), {QStringLiteral("Nome")},
            {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
    });
    EXPECT_EQ(id, (std::vector<long long>{ultimo + 1, ultimo + 2, ultimo + 3}));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Nome From TNomi Where ID = ?"), {ultimo + 2}).toString(), QStringLiteral("b"));
}

// A row refused takes back the rows of the same call before it, inside the caller's
// transaction (which goes on with what it wrote) and outside one.
TEST_P(Blocchi, ARefusedRowLeavesNoRowOfItsCall)
{
    // Nome holds 5 characters, and "troppo" below has 6.
    const TableDef nomi{QStringLiteral("TNomi"),
        {ColumnDef{QStringLiteral("ID"), ColumnKind::AutoIncrement, 0, Value{}, true, true},
            ColumnDef{QStringLiteral("Nome"), ColumnKind::Text, 5}},
        {}};
    db().catalog().createTable(nomi.name, nomi.columns);
    // SQLite does not enforce the length declared for a text column, so the refusal has to come
    // from these checks.
    enforceLimits(db(), nomi);
    const std::vector<Params> righe{{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("troppo")}};
    const auto nomiScritti = [&] {
        QStringList n;
        for (const auto& r : database().rows(QStringLiteral("Select Nome From TNomi Order By ID"))) n << r[0].toString();
        return n;
    };
    db().writeTransaction([&] {
        db().execute(QStringLiteral("Insert Into TNomi (Nome) Values ('prima')"));
        // The error is caught inside the lambda, so the transaction goes on to the next insert and
        // its commit.
        try {
            BatchInsert::insertGetIds(db(), nomi.name, {QStringLiteral("Nome")}, righe);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), ValueDoesNotFit) << e.description().toStdString();
        }
        // PostgreSQL refuses further statements after an error until a rollback, so this insert
        // works only if the call went back to its savepoint.
        db().execute(QStringLiteral("Insert Into TNomi (Nome) Values ('dopo')"));
    });
    EXPECT_EQ(nomiScritti(), (QStringList{QStringLiteral("prima"), QStringLiteral("dopo")}));
    // Without a caller's transaction the call opens its own, which must be closed again when the
    // error leaves it.
    EXPECT_THROW(BatchInsert::insertGetIds(db(), nomi.name, {QStringLiteral("Nome")}, righe), DbError);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(nomiScritti(), (QStringList{QStringLiteral("prima"), QStringLiteral("dopo")}));
}

// A fixture with its own name, because GoogleTest binds parameters to a suite by name; this one is
// given SQLite alone.
class BlocchiSqlite : public Blocchi { };

// SQLite: the first row's insert takes the write lock and the transaction keeps it to its end,
// so no other workstation writes between that row's ID and the IDs the other rows take after it;
// one that writes after the commit takes the next.
TEST_P(BlocchiSqlite, NoOtherWriterComesBetweenTheFirstIdAndTheOthers)
{
    db().execute(QStringLiteral("CREATE TABLE TNomi (ID AUTOINCREMENT PRIMARY KEY, Nome TEXT(50))"));
    const auto altra = database().openAnother();
    std::vector<Params> righe;
    for (int i = 0; i < 250; ++i) righe.push_back({QStringLiteral("Nome %1").arg(i)});
    // A plain beginTrans, not beginWriteTrans: the lock must come from the first insert, which is
    // what the test observes.
    db().beginTrans();
    // Nothing written yet: the lock is free.
    ASSERT_TRUE(altra->tryBeginWriteTrans());
    // Gives the lock back, or the inserts on the first connection would find it taken.
    altra->rollbackTrans();
    const std::vector<long long> id = BatchInsert::insertGetIds(db(), QStringLiteral("TNomi"), {QStringLiteral("Nome")}, righe);
    EXPECT_FALSE(altra->tryBeginWriteTrans()) << "another workstation could write among the rows";
    db().commitTrans();
    ASSERT_EQ(id.size(), righe.size());
    for (size_t i = 1; i < id.size(); ++i) EXPECT_EQ(id[i], id[0] + qsizetype(i));
    // Works only after the commit above has released the lock; the total is then 250 rows plus
    // this one.
    EXPECT_EQ(altra->insertGetId(QStringLiteral("Insert Into TNomi (Nome) Values ('altrove')")), id.back() + 1);
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TNomi")).toInt(), 251);
}

// The prefix can serve both lines, since GoogleTest joins it to the suite name: Motori/Blocchi and
// Motori/BlocchiSqlite.
INSTANTIATE_TEST_SUITE_P(Motori, Blocchi, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
INSTANTIATE_TEST_SUITE_P(Motori, BlocchiSqlite, ::testing::Values(Engine::SQLite), test::EngineParamName());

} // namespace
