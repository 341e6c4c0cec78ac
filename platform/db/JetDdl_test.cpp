// The Jet dialect's run-time DDL.
#include "platform/db/DbError.h"
#include "platform/db/JetDdl.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

TEST(JetDdl, ColumnsConstraintsAndDefaults)
{
    // Desc is a keyword on the DML side but an ordinary column name here, because name() in the
    // parser takes whatever word it finds.
    const auto c = parseJetDdl(
        "Create Table tmp_X (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY,Desc TEXT(30) WITH COMPRESSION DEFAULT \"\", "
        "Ricavi MONEY DEFAULT 0, Quando DATETIME DEFAULT #2000-01-01#, Si YESNO DEFAULT True, N LONG NOT NULL, M MEMO)");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->op, DdlCommand::Op::CreateTable);
    EXPECT_EQ(c->table, "tmp_X");
    // ASSERT stops the test if the count is off, since the lines below index as far as columns[6].
    ASSERT_EQ(c->columns.size(), 7u);
    EXPECT_EQ(c->columns[0].kind, ColumnKind::AutoIncrement);
    EXPECT_TRUE(c->columns[0].primaryKey);
    EXPECT_EQ(c->columns[1].size, 30);
    EXPECT_EQ(c->columns[1].defaultValue, Value(QString()));
    EXPECT_EQ(c->columns[2].kind, ColumnKind::Money);
    EXPECT_EQ(c->columns[3].defaultValue.toDateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    EXPECT_EQ(c->columns[4].defaultValue, Value(true));
    EXPECT_TRUE(c->columns[5].notNull);
    EXPECT_EQ(c->columns[6].kind, ColumnKind::Memo);

    // PRIMARY KEY already turns the INTEGER column into AutoIncrement, and the AUTOINCREMENT word
    // after it sets the same kind again. TEXT without a length keeps the starting size of 255.
    const auto native = parseJetDdl(
        "CREATE TABLE IF NOT EXISTS TRicambi (`ID` INTEGER PRIMARY KEY AUTOINCREMENT, `Codice` TEXT, `P` REAL, `M` INT)");
    ASSERT_TRUE(native);
    EXPECT_TRUE(native->ifNotExists);
    EXPECT_EQ(native->columns[0].kind, ColumnKind::AutoIncrement);
    EXPECT_EQ(native->columns[1].size, 255);

    // The type word is looked up in its upper-case form, so Text(15) finds the same entry as
    // TEXT(15).
    const auto alter = parseJetDdl("ALTER TABLE TClienti Alter Column PIVA Text(15) With Compression default ''");
    ASSERT_TRUE(alter);
    EXPECT_EQ(alter->op, DdlCommand::Op::AlterColumn);
    EXPECT_EQ(alter->columns[0].size, 15);
    const auto drop = parseJetDdl("DROP INDEX NumeroScheda ON TApparecchi");
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->index.table, "TApparecchi");
    // CREATE followed by neither TABLE nor INDEX gives nullopt instead of an error, which leaves
    // the caller free to treat the statement as DML.
    EXPECT_FALSE(parseJetDdl("Create View V as Select 1"));
    EXPECT_FALSE(parseJetDdl("Create Index X On T (TipoMov, Val(NumDoc))"));
    EXPECT_FALSE(parseJetDdl("Create Unique Index X On T (Numero) Where Numero <> 0"));
    EXPECT_FALSE(parseJetDdl("Select 1"));
    // WHATEVER is not in the type table and Rename is no branch of ALTER TABLE. Both throw,
    // because the statement has already been taken as DDL.
    EXPECT_THROW(parseJetDdl("Create Table T (X WHATEVER)"), DbError);
    EXPECT_THROW(parseJetDdl("Alter Table T Rename To U"), DbError);
}

// A statement cut inside a column's default value is a syntax error, read no further than its end.
TEST(JetDdl, StatementCutInsideADefaultValue)
{
    for (const char* sql : {"ALTER TABLE T ADD COLUMN N LONG DEFAULT -", "ALTER TABLE T ADD COLUMN N LONG DEFAULT +",
             "ALTER TABLE T ADD COLUMN N LONG DEFAULT", "Alter Table T Alter Column N Double Default -;",
             "CREATE TABLE T (N LONG DEFAULT -)", "CREATE TABLE T (N LONG DEFAULT +, M TEXT)",
             "CREATE TABLE T (N LONG DEFAULT)"}) {
        try {
            parseJetDdl(QString::fromLatin1(sql));
            // ADD_FAILURE records the accepted statement and lets the loop go on to the next one.
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), DbError::SyntaxError) << sql;
            EXPECT_TRUE(e.description().contains(QStringLiteral("valore predefinito mancante"))) << e.description().toStdString();
        }
    }
    // The sign and the digits are two tokens: literal() remembers the minus, reads 5 and returns
    // -1 * 5 as a 64-bit integer.
    const auto negativo = parseJetDdl("ALTER TABLE T ADD COLUMN N LONG DEFAULT -5");
    ASSERT_TRUE(negativo);
    EXPECT_EQ(negativo->columns[0].defaultValue, Value(-5LL));
}

} // namespace
