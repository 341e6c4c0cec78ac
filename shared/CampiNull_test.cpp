/*
 * Runs EliminaCampiNull on a small table, on every engine the test support lists, and reads the
 * rows back to see what was stored. The fixture creates the table in the engine's dialect with two
 * rows that the tests pick by ID: the first Null in all but its key, the second with numbers and
 * texts filled in. The tests cover a record to complete, a record whose values must survive, and a
 * recordset opened forward-only.
 */
#include "shared/CampiNull.h"

#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::shared;

class NullFieldsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // MariaDB takes its own dialect; its yes/no is a tiny integer, which the record's rules
        // count as a number.
        db().execute(GetParam() == db::Engine::MariaDB
                ? QStringLiteral("CREATE TABLE TProva (ID INT AUTO_INCREMENT PRIMARY KEY, Numero INT, Peso FLOAT, "
                                 "Importo DECIMAL(19,4), Nome VARCHAR(20), Note TEXT, Data DATETIME, Flag TINYINT(1))")
                : QStringLiteral("Create Table TProva (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Numero INTEGER, "
                                 "Peso SINGLE, Importo MONEY, Nome TEXT(20), Note MEMO, Data DATETIME, Flag BIT)"));
        // Flag is given as Null explicitly, and the columns left out declare no default, so they
        // are Null too. This must stay the first insert, because the tests look for this row as ID
        // 1.
        db().execute(QStringLiteral("Insert Into TProva (Flag) Values (Null)"));
        // Data and Flag are left out, so this row has Nulls beside its values.
        db().execute(QStringLiteral("Insert Into TProva (Numero, Peso, Importo, Nome, Note) Values (5, 1.5, 2, 'x', 'y')"));
    }
};

TEST_P(NullFieldsTest, NumbersBecomeZeroTextsEmptyAndTheRecordIsSaved)
{
    auto rs = db().openRecordset(QStringLiteral("Select * From TProva Where ID = 1"), fx::db::CursorType::Updatable);
    EliminaCampiNull(*rs);
    // The row is read through another connection, so the checks see what was saved and not the
    // edited record in memory.
    auto letto = database().openAnother()->openRecordset(QStringLiteral("Select * From TProva Where ID = 1"));
    ASSERT_FALSE(letto->eof());
    EXPECT_EQ(letto->value(QStringLiteral("Numero")), Value(0));
    EXPECT_EQ(letto->value(QStringLiteral("Peso")).toDouble(), 0.0);
    EXPECT_FALSE(letto->value(QStringLiteral("Peso")).isNull());
    EXPECT_EQ(letto->value(QStringLiteral("Importo")).toCurrency(), Currency());
    EXPECT_FALSE(letto->value(QStringLiteral("Importo")).isNull());
    EXPECT_EQ(letto->value(QStringLiteral("Nome")), Value(QString()));
    EXPECT_EQ(letto->value(QStringLiteral("Note")), Value(QString()));
    EXPECT_TRUE(letto->value(QStringLiteral("Data")).isNull());
    if (GetParam() == db::Engine::MariaDB) {
        ASSERT_FALSE(letto->value(QStringLiteral("Flag")).isNull()) << "a TINYINT(1) is a tiny integer";
        EXPECT_EQ(letto->value(QStringLiteral("Flag")).toInt(), 0);
    } else {
        EXPECT_TRUE(letto->value(QStringLiteral("Flag")).isNull());
    }
}

TEST_P(NullFieldsTest, ARecordWhoseOnlyNullIsADateIsLeftAlone)
{
    auto rs = db().openRecordset(QStringLiteral("Select * From TProva Where ID = 2"), fx::db::CursorType::Updatable);
    EliminaCampiNull(*rs);
    auto letto = db().openRecordset(QStringLiteral("Select Numero, Nome, Data From TProva Where ID = 2"));
    EXPECT_EQ(letto->value(QStringLiteral("Numero")), Value(5));
    EXPECT_EQ(letto->value(QStringLiteral("Nome")), Value(QStringLiteral("x")));
    EXPECT_TRUE(letto->value(QStringLiteral("Data")).isNull());
}

TEST_P(NullFieldsTest, ARecordsetThatCannotBeWrittenRaisesNothing)
{
    // This is the row that the updatable recordset fills in; here the refusal must stay inside the
    // call and Numero must still be Null in the table.
    auto rs = db().openRecordset(QStringLiteral("Select * From TProva Where ID = 1"), fx::db::CursorType::ForwardOnly);
    EXPECT_NO_THROW(EliminaCampiNull(*rs));
    EXPECT_TRUE(db().scalar(QStringLiteral("Select Numero From TProva Where ID = 1")).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Engines, NullFieldsTest, ::testing::ValuesIn(fx::test::TestDatabase::allEngines()), fx::test::EngineParamName());
