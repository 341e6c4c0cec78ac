// Recordsets, values and transactions, on every engine.
#include "platform/types/ComError.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;
using fx::test::EngineTest;

namespace {

// Builds one column definition for createTable(). An AutoIncrement column is also marked as the
// primary key, so the tables below get their key just by listing an ID of that kind. A size of 0
// stands for a kind that takes none.
ColumnDef col(const char* name, ColumnKind kind, int size = 0)
{
    ColumnDef d;
    d.name = QString::fromLatin1(name);
    d.kind = kind;
    d.size = size;
    d.primaryKey = kind == ColumnKind::AutoIncrement;
    return d;
}

// The tests count on exactly three rows with the generated IDs 1, 2 and 3, and many name these IDs
// or the totals that follow from them. A row added here, or a change of order, breaks those
// numbers.
class Recordsets : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ColumnDef nome = col("NomeCognome", ColumnKind::Text, 50);
        // With an empty text as default, a row that leaves NomeCognome out reads back as "" and
        // not as Null; UpdatableAssignsAddsAndDeletes checks this on the row it adds.
        nome.defaultValue = Value(QString());
        db().catalog().createTable("TClienti",
            {col("ID", ColumnKind::AutoIncrement), nome, col("Citta", ColumnKind::Text, 30),
                col("DataNascita", ColumnKind::DateTime), col("Credito", ColumnKind::Money), col("Attivo", ColumnKind::Bit),
                col("Sconto", ColumnKind::Single), col("Note", ColumnKind::Memo), col("Visite", ColumnKind::Integer)});
        // The one row with a date and a Visite. Max(DataNascita) therefore gives this date, and
        // Max(Visite) gives 3.
        db().execute("Insert Into TClienti (NomeCognome, Citta, DataNascita, Credito, Attivo, Sconto, Visite) "
                     "Values ('Rossi', 'Roma', #1980-05-17#, 10.25, True, 0.5, 3)");
        // Citta is the empty text here and Null in the next row, the pair that the Null tests and
        // the sort compare. The lower-case name keeps its case when read back.
        db().execute("Insert Into TClienti (NomeCognome, Citta, Credito, Attivo) Values ('bianchi', '', 0.1, False)");
        // Credito is left out and so is Null: sums on this row need a start value first, and a
        // descending sort puts it last.
        db().execute("Insert Into TClienti (NomeCognome, Citta) Values ('Verdi', Null)");
    }
};

TEST_P(Recordsets, ForwardOnlyReadsRowsByNameIgnoringCase)
{
    auto rs = db().openRecordset("Select ID, NomeCognome, Citta From TClienti Order By ID");
    EXPECT_EQ(rs->recordCount(), -1);
    std::vector<QString> names;
    for (; !rs->eof(); rs->moveNext()) names.push_back(rs->value("nomecognome").toString());
    EXPECT_EQ(names, (std::vector<QString>{"Rossi", "bianchi", "Verdi"}));
    // The loop has left the recordset past its last row, where both reading a field and moving on
    // are errors and not a Null or a silent stop.
    EXPECT_THROW(rs->value(0), DbError);
    EXPECT_THROW(rs->moveNext(), DbError);
    // A forward-only recordset read to its end can still be taken back to its first row, so a
    // second pass needs no new recordset.
    rs->moveFirst();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value("NOMECOGNOME").toString(), "Rossi");
    // The error number matters here and not just the throw, hence the catch; ADD_FAILURE covers
    // the case where nothing is thrown.
    try {
        rs->value("Manca");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), DbError::ItemNotFound);
    }
    // Writing and jumping to the end are both refused, since this cursor only streams its rows.
    EXPECT_THROW(rs->setValue("Citta", Value("x")), DbError);
    EXPECT_THROW(rs->moveLast(), DbError);
}

TEST_P(Recordsets, NullIsDistinctFromTheEmptyText)
{
    auto rs = db().openRecordset("Select Citta From TClienti Order By ID", CursorType::Static);
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->value(0).toString(), "Roma");
    rs->moveNext();
    // The text alone is no proof, so isNull() is asked first: the second row holds an empty text,
    // the third a Null.
    EXPECT_FALSE(rs->value(0).isNull());
    EXPECT_EQ(rs->value(0).toString(), "");
    rs->moveNext();
    EXPECT_TRUE(rs->value(0).isNull());
}

TEST_P(Recordsets, ValuesAreTypedByTheColumnKind)
{
    auto rs = db().openRecordset("Select * From TClienti Where ID = 1", CursorType::Static);
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value("ID").type(), Value::Type::Int);
    EXPECT_EQ(rs->value("DataNascita").type(), Value::Type::DateTime);
    EXPECT_EQ(rs->value("DataNascita").toDateTime(), QDateTime(QDate(1980, 5, 17), QTime(0, 0)));
    EXPECT_EQ(rs->value("Credito").type(), Value::Type::Currency);
    EXPECT_EQ(rs->value("Credito").toCurrency(), Currency::parse("10.25"));
    EXPECT_EQ(rs->value("Attivo").type(), Value::Type::Bool);
    // True counts as -1 when read as a number, as in Visual Basic and Jet, so code that compares a
    // Bit with 1 would fail.
    EXPECT_EQ(rs->value("Attivo").toInt(), -1);
    EXPECT_EQ(rs->value("Sconto").type(), Value::Type::Double);
    EXPECT_EQ(rs->value("Visite").toInt(), 3);
    // Note was never assigned. A Null has the type Null whatever the kind of its column, while
    // fieldInfo() below still reports Memo.
    EXPECT_EQ(rs->value("Note").type(), Value::Type::Null);

    // The lookup ignores case, yet fieldInfo() gives the name as the table was created with it,
    // and the size of 50 set in the fixture.
    const int i = rs->fieldIndex("nomecognome");
    ASSERT_GE(i, 0);
    EXPECT_EQ(rs->fieldInfo(i).name, "NomeCognome");
    EXPECT_EQ(rs->fieldInfo(i).kind, ColumnKind::Text);
    EXPECT_EQ(rs->fieldInfo(i).definedSize, 50);
    EXPECT_EQ(rs->fieldInfo(rs->fieldIndex("ID")).kind, ColumnKind::AutoIncrement);
    EXPECT_EQ(rs->fieldInfo(rs->fieldIndex("Note")).kind, ColumnKind::Memo);
    EXPECT_EQ(rs->fieldInfo(rs->fieldIndex("Credito")).kind, ColumnKind::Money);
}

TEST_P(Recordsets, ExpressionsOverDatesAreDates)
{
    // Max() is an expression and not a table column, so the date type has to survive without a
    // column to take it from.
    const Value latest = db().scalar("Select Max(DataNascita) From TClienti");
    EXPECT_EQ(latest.type(), Value::Type::DateTime);
    EXPECT_EQ(latest.toDateTime(), QDateTime(QDate(1980, 5, 17), QTime(0, 0)));
    // Rows 2 and 3 have no date, and an aggregate over nothing but Nulls is Null, not a zero date.
    EXPECT_TRUE(db().scalar("Select Max(DataNascita) From TClienti Where ID > 1").isNull());
}

TEST_P(Recordsets, MoneyStaysExactToFourDecimals)
{
    // Row 3 starts with a Null Credito, and Null plus an amount stays Null, so the sum needs this
    // 0 to start from.
    db().execute("Update TClienti Set Credito = 0 Where ID = 3");
    // Ten additions of 0.1 must give exactly 1. In binary floating point the same sum ends at
    // 0.9999999999999999, so the comparison below would fail if the amounts went through doubles.
    for (int i = 0; i < 10; ++i)
        db().execute("Update TClienti Set Credito = Credito + ? Where ID = 3", {Value(Currency::parse("0.1").value())});
    EXPECT_EQ(db().scalar("Select Credito From TClienti Where ID = 3").toCurrency(), Currency::fromUnits(1));
    // Counted in ten-thousandths this amount is 12345678901, more than 32 bits hold, and all four
    // decimals must come back.
    db().execute("Update TClienti Set Credito = ? Where ID = 3", {Value(Currency::parse("1234567.8901").value())});
    EXPECT_EQ(db().scalar("Select Credito From TClienti Where ID = 3").toCurrency().toPlainText(), "1234567.8901");
}

// An amount past the range of the currency type is never read as another amount: the server
// refuses to store it; a file written by another program keeps it as the number it is, and
// its use as an amount is refused.
TEST_P(Recordsets, MoneyPastTheRangeIsNeverWrapped)
{
    const QString scrivi = QStringLiteral("Update TClienti Set Credito = ? Where ID = 3");
    // On PostgreSQL the write itself fails, so nothing is stored to read back and the test ends
    // here.
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_THROW(db().execute(scrivi, {Value(1e300)}), DbError);
        return;
    }
    db().execute(scrivi, {Value(1e300)});
    const Value letto = db().scalar(QStringLiteral("Select Credito From TClienti Where ID = 3"));
    // The stored number comes back whole as a double. Only the conversion to an amount fails, and
    // with a ComError, not a DbError, because the statement itself succeeded.
    EXPECT_EQ(letto.toDouble(), 1e300);
    EXPECT_THROW(letto.toCurrency(), ComError);
}

TEST_P(Recordsets, StaticCopyCountsMovesAndSortsWithNullFirst)
{
    auto rs = db().openRecordset("Select ID, Citta, Credito From TClienti", CursorType::Static);
    EXPECT_EQ(rs->recordCount(), 3);
    // Ascending order puts Null before the empty text, and both before "Roma".
    rs->sort("Citta");
    std::vector<QString> order;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        order.push_back(rs->value("Citta").isNull() ? QStringLiteral("<null>") : rs->value("Citta").toString());
    EXPECT_EQ(order, (std::vector<QString>{"<null>", "", "Roma"}));
    // Descending, the credits run 10.25, 0.1, Null, which are the IDs 1, 2 and 3. Null comes last
    // here because the whole order is turned round, and the moves below walk through it from both
    // ends.
    rs->sort("Credito", false);
    rs->moveFirst();
    EXPECT_EQ(rs->value("ID").toInt(), 1);
    rs->moveLast();
    EXPECT_EQ(rs->value("ID").toInt(), 3);
    rs->movePrevious();
    EXPECT_EQ(rs->value("ID").toInt(), 2);
    rs->setAbsolutePosition(0);
    EXPECT_EQ(rs->absolutePosition(), 0);
    // A field that is not in the select cannot be sorted on, and a static copy takes no new rows.
    EXPECT_THROW(rs->sort("Manca"), DbError);
    EXPECT_THROW(rs->addNew(), DbError);
}

TEST_P(Recordsets, StaticSortIgnoresCaseOfAccentedLetters)
{
    db().execute("Insert Into TClienti (NomeCognome) Values ('élite')");
    db().execute("Insert Into TClienti (NomeCognome) Values ('Èlite b')");
    db().execute("Insert Into TClienti (NomeCognome) Values ('zeta')");
    // The condition leaves out the three fixture rows, whose names would otherwise mix into the
    // order.
    auto rs = db().openRecordset("Select NomeCognome From TClienti Where ID > 3", CursorType::Static);
    // By character code the order would be zeta, Èlite b, élite, since z is U+007A, È is U+00C8
    // and é is U+00E9. The expected order needs accented letters placed near their base letter and
    // case ignored. The loop also relies on the recordset standing on its first row after the
    // sort.
    rs->sort("NomeCognome");
    QStringList got;
    for (; !rs->eof(); rs->moveNext()) got << rs->value(0).toString();
    EXPECT_EQ(got.join(u','), QStringLiteral("élite,Èlite b,zeta"));
}

TEST_P(Recordsets, BoundParametersNeverBecomeSql)
{
    // Pasted between quotes, this text would make the condition NomeCognome = 'x' Or '1'='1', true
    // for every row. Bound as a parameter it is only a name that no row has, so the count is 0.
    const QString evil = QStringLiteral("x' Or '1'='1");
    auto rs = db().openRecordset("Select Count(*) From TClienti Where NomeCognome = ?", CursorType::ForwardOnly, {Value(evil)});
    EXPECT_EQ(rs->value(0).toInt(), 0);
    db().execute("Insert Into TClienti (NomeCognome, DataNascita, Attivo) Values (?, ?, ?)",
        {Value(evil), Value(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0))), Value(true)});
    // The date was bound as a value and is searched for as a literal, so both ways must give the
    // same stored form, time of day included.
    auto back
        = db().openRecordset("Select NomeCognome, DataNascita, Attivo From TClienti Where DataNascita = #2024-02-29 13:05:00#");
    ASSERT_FALSE(back->eof());
    EXPECT_EQ(back->value(0).toString(), evil);
    EXPECT_EQ(back->value(2).toInt(), -1);
    // One placeholder and no value is an error; the missing parameter is not taken as Null.
    EXPECT_THROW(db().execute("Select * From TClienti Where ID = ?", {}), DbError);
}

TEST_P(Recordsets, UpdatableAssignsAddsAndDeletes)
{
    // Row 2 has an empty Citta, which is not Null, so it is included and the count is 2.
    auto rs = db().openRecordset("Select * From TClienti Where Citta Is Not Null Order By ID", CursorType::Updatable);
    ASSERT_EQ(rs->recordCount(), 2);
    rs->setValue("Citta", Value("Napoli"));
    // A text assigned to a date column is read day first: 03/04/1990 becomes 3 April, as the check
    // below shows.
    rs->setValue("DataNascita", Value("03/04/1990"));
    // An assigned value can be read back before update() has written it to the table.
    EXPECT_EQ(rs->value("Citta").toString(), "Napoli");
    rs->update();
    EXPECT_EQ(db().scalar("Select Citta From TClienti Where ID = 1").toString(), "Napoli");
    EXPECT_EQ(
        db().scalar("Select DataNascita From TClienti Where ID = 1").toDateTime(), QDateTime(QDate(1990, 4, 3), QTime(0, 0)));

    rs->addNew();
    rs->setValue("Citta", Value("Bari"));
    // The number 1 goes into a Bit column and comes back as -1, like every true value.
    rs->setValue("Attivo", Value(1));
    rs->update();
    const long long id = rs->lastInsertId();
    // The fixture used the IDs 1 to 3, so the new row gets 4, and the recordset stays on that row
    // after update().
    EXPECT_EQ(id, 4);
    EXPECT_EQ(rs->value("ID").toInt(), id);
    EXPECT_EQ(rs->value("NomeCognome").toString(), "") << "the default fills what was not assigned";
    EXPECT_EQ(db().scalar("Select Attivo From TClienti Where ID = 4").toInt(), -1);
    EXPECT_EQ(rs->recordCount(), 3);

    rs->moveFirst();
    rs->moveNext(); // bianchi
    EXPECT_EQ(rs->value("ID").toInt(), 2);
    rs->deleteCurrent();
    // After the deletion the recordset still stands on the removed row, whose fields cannot be
    // read. moveNext() then goes on to the row after it, the added one with ID 4, without skipping
    // any.
    EXPECT_THROW(rs->value("ID"), DbError);
    rs->moveNext();
    EXPECT_EQ(rs->value("ID").toInt(), 4);
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 3);
    // The generated key cannot be assigned, even on an existing row.
    EXPECT_THROW(rs->setValue("ID", Value(9)), DbError);
}

TEST_P(Recordsets, SingleRowTableOpenedByName)
{
    db().catalog().createTable("TImpostazioni", {col("ID", ColumnKind::AutoIncrement), col("VersioneSW", ColumnKind::Text, 20)});
    db().execute("Insert Into TImpostazioni (VersioneSW) Values ('1.0')");
    auto rs = db().openTable("TImpostazioni");
    ASSERT_EQ(rs->recordCount(), 1);
    rs->setValue("versionesw", Value("3.3.3"));
    rs->update();
    EXPECT_EQ(db().scalar("Select VersioneSW From TImpostazioni").toString(), "3.3.3");
    // The alias is the only name the recordset knows, so the write has to be led back from
    // Versione to the column VersioneSW, in a table that has an alias too.
    auto aliased = db().openRecordset("Select VersioneSW as Versione From TImpostazioni t Where t.ID = 1", CursorType::Updatable);
    aliased->setValue("Versione", Value("4.0"));
    aliased->update();
    EXPECT_EQ(db().scalar("Select VersioneSW From TImpostazioni").toString(), "4.0");
    // A count over two joined tables has no single row to write back to, so opening it as
    // updatable already fails.
    EXPECT_THROW(
        db().openRecordset("Select Count(*) From TImpostazioni t Left Join TClienti c ON c.ID = t.ID", CursorType::Updatable),
        DbError);
}

// Tables with no ID column (the print queue, a settings row): the engine's own row key finds
// the row again, also after an update that moves it, and a row added there can be edited at once.
TEST_P(Recordsets, UpdatableOverATableWithoutId)
{
    ColumnDef copie = col("Copie", ColumnKind::Integer);
    copie.defaultValue = Value(0);
    // Neither column is a key. Both rows also start with the same Copie, so the check on row 8
    // shows that an update reaches its own row alone.
    db().catalog().createTable("TCoda", {col("IDScheda", ColumnKind::Integer), copie});
    db().execute("Insert Into TCoda (IDScheda, Copie) Values (7, 1)");
    db().execute("Insert Into TCoda (IDScheda, Copie) Values (8, 1)");
    auto rs = db().openRecordset("Select * From TCoda Order By IDScheda", CursorType::Updatable);
    ASSERT_EQ(rs->recordCount(), 2);
    rs->setValue("Copie", Value(2));
    rs->update();
    EXPECT_EQ(rs->value("Copie").toInt(), 2);
    rs->setValue("Copie", Value(3));
    rs->update();
    EXPECT_EQ(rs->value("Copie").toInt(), 3) << "the row is found again after its first update";
    EXPECT_EQ(db().scalar("Select Copie From TCoda Where IDScheda = 7").toInt(), 3);
    EXPECT_EQ(db().scalar("Select Copie From TCoda Where IDScheda = 8").toInt(), 1);

    rs->addNew();
    rs->setValue("IDScheda", Value(9));
    rs->update();
    EXPECT_EQ(rs->value("IDScheda").toInt(), 9);
    EXPECT_EQ(rs->value("Copie").toInt(), 0) << "the column's default is read back";
    // The row was added a moment ago and the recordset was not opened again, so this update needs
    // the row key obtained when it was inserted.
    rs->setValue("Copie", Value(5));
    rs->update();
    EXPECT_EQ(db().scalar("Select Copie From TCoda Where IDScheda = 9").toInt(), 5);

    rs->moveFirst();
    rs->deleteCurrent();
    EXPECT_EQ(db().scalar("Select Count(*) From TCoda").toInt(), 2);
    EXPECT_EQ(db().scalar("Select Count(*) From TCoda Where IDScheda = 7").toInt(), 0);
}

// Dates come back as written, the same date again, midnight, the hour that summer time
// skips and the one it repeats included.
TEST_P(Recordsets, DatesReadBackAsWritten)
{
    // The first and third entries are equal with one a second later between them, and the list is
    // written twice, so the same date returns both soon and much later. The date in 1899 is day
    // zero of an OLE Automation date.
    const QDateTime written[] = {
        QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)),
        QDateTime(QDate(2024, 3, 5), QTime(10, 20, 31)),
        QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)),
        QDateTime(QDate(2024, 3, 6), QTime(0, 0)),
        QDateTime(QDate(2024, 3, 31), QTime(2, 30)),
        QDateTime(QDate(2024, 10, 27), QTime(2, 30)),
        QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
        QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59)),
    };
    // The fixture rows go first, so that the rows read by ID match the list one for one.
    db().execute("Delete From TClienti");
    for (int round = 0; round < 2; ++round)
        for (const QDateTime& d : written)
            db().execute("Insert Into TClienti (NomeCognome, DataNascita) Values ('x', ?)", {Value(d)});
    auto rs = db().openRecordset("Select DataNascita From TClienti Order By ID");
    for (int round = 0; round < 2; ++round)
        for (const QDateTime& d : written) {
            ASSERT_FALSE(rs->eof());
            EXPECT_EQ(rs->value(0), Value(d)) << d.toString().toStdString();
            rs->moveNext();
        }
    EXPECT_TRUE(rs->eof());
}

// Texts come back as written, plain ASCII and accented or other letters at any place and
// length.
TEST_P(Recordsets, TextsReadBackAsWrittenWhateverTheirLetters)
{
    // The lengths lie around 8 and 16 characters, with the accented letter first, last or just
    // past 16 plain ones, which are the edges for code that handles several bytes at a time. The
    // emoji takes two UTF-16 units and four UTF-8 bytes.
    const QString written[] = {
        QStringLiteral("a"),
        QStringLiteral("1234567"),
        QStringLiteral("12345678"),
        QStringLiteral("123456789"),
        QStringLiteral("Perché"),
        QStringLiteral("0123456789abcdeè"),
        QStringLiteral("èabcdefghijklmnopq"),
        QStringLiteral("abcdefghijklmnop\u00ff"),
        QString::fromUtf8("日本語 テキスト"),
        QStringLiteral("x\U0001F600y"),
        QString(1000, u'z') + u'\u00e0',
        QString(),
    };
    db().execute("Delete From TClienti");
    // NomeCognome holds 50 characters, so it gets the first 20; only the Memo column gets the long
    // text of 1001 characters whole.
    for (const QString& t : written)
        db().execute("Insert Into TClienti (NomeCognome, Note) Values (?, ?)", {Value(t.left(20)), Value(t)});
    auto rs = db().openRecordset("Select NomeCognome, Note From TClienti Order By ID");
    for (const QString& t : written) {
        ASSERT_FALSE(rs->eof());
        // The last entry is a default-constructed QString, which must still be stored as an empty
        // text and not as Null.
        EXPECT_EQ(rs->value(0).type(), Value::Type::Text);
        EXPECT_EQ(rs->value(0).toString(), t.left(20));
        EXPECT_EQ(rs->value(1).toString(), t);
        rs->moveNext();
    }
    EXPECT_TRUE(rs->eof());
}

// A loop over one recordset that reads another and writes on the same connection, as the
// programs' loops do: every row of each comes, the writes land, the first sees its own rows.
TEST_P(Recordsets, RecordsetsReadInterleavedWithStatementsBetween)
{
    for (int i = 0; i < 40; ++i)
        db().execute(
            "Insert Into TClienti (NomeCognome, Visite) Values (?, ?)", {Value(QStringLiteral("Cliente %1").arg(i)), Value(i)});
    auto a = db().openRecordset("Select ID, NomeCognome From TClienti Order By ID");
    // The second recordset runs through the same table from the other end, so its IDs must be
    // those of the first in reverse.
    auto b = db().openRecordset("Select ID, Visite From TClienti Order By ID Desc");
    std::vector<long long> idsA, idsB;
    for (; !a->eof(); a->moveNext()) {
        idsA.push_back(a->value(0).toInt());
        // Citta is neither selected nor sorted on by the two open recordsets, so this write cannot
        // change what they should return. The 43 rows are the 40 added and the 3 of the fixture.
        db().execute("Update TClienti Set Citta = 'Letto' Where ID = ?", {a->value(0)});
        if (!b->eof()) {
            idsB.push_back(b->value(0).toInt());
            b->moveNext();
        }
        // A third recordset is opened while the two outer ones are still being read, and must find
        // the very row the outer loop stands on.
        auto inner = db().openRecordset("Select NomeCognome From TClienti Where ID = ?", CursorType::ForwardOnly, {a->value(0)});
        ASSERT_FALSE(inner->eof());
        EXPECT_EQ(inner->value(0), a->value(1));
    }
    for (; !b->eof(); b->moveNext()) idsB.push_back(b->value(0).toInt());
    ASSERT_EQ(idsA.size(), 43u);
    std::vector<long long> reversed(idsA.rbegin(), idsA.rend());
    EXPECT_EQ(idsB, reversed);
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti Where Citta = 'Letto'").toInt(), 43);
}

// A recordset begun and left before its end does not hold the connection.
TEST_P(Recordsets, ARecordsetLeftHalfReadFreesTheConnection)
{
    for (int i = 0; i < 30; ++i) db().execute("Insert Into TClienti (NomeCognome) Values ('Altro')");
    {
        // The inner block ends the recordset's life after its second row of 33, before the write
        // transaction begins.
        auto rs = db().openRecordset("Select ID From TClienti Order By ID");
        rs->moveNext();
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->value(0).toInt(), 2);
    }
    db().beginWriteTrans();
    db().execute("Delete From TClienti Where NomeCognome = 'Altro'");
    db().commitTrans();
    auto again = db().openRecordset("Select ID From TClienti Order By ID");
    // moveFirst() is called here from the middle of the rows, not from the end, and must still
    // give ID 1.
    again->moveNext();
    again->moveFirst();
    EXPECT_EQ(again->value(0).toInt(), 1);
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 3);
}

TEST_P(Recordsets, InsertGetIdOnTheSameConnection)
{
    const long long a = db().insertGetId("Insert Into TClienti (NomeCognome) Values ('Nuovo')");
    // A second connection takes ID 5 between the two inserts. The first connection must report its
    // own 4 and 6, not the latest ID in the table.
    auto other = database().openAnother();
    other->execute("Insert Into TClienti (NomeCognome) Values ('Altro')");
    const long long b = db().insertGetId("Insert Into TClienti (NomeCognome) Values (?)", {Value("Terzo")});
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(db().scalar("Select NomeCognome From TClienti Where ID = ?", {Value(b)}).toString(), "Terzo");
}

TEST_P(Recordsets, TransactionsCommitRollBackAndNest)
{
    db().beginTrans();
    db().execute("Delete From TClienti Where ID = 3");
    db().rollbackTrans();
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 3);

    db().beginTrans();
    db().execute("Delete From TClienti Where ID = 3");
    // A transaction begun inside another is a level of its own: its rollback brings back row 2
    // only, the outer one stays open, and its commit removes row 3, which leaves 2 rows.
    db().beginTrans();
    db().execute("Delete From TClienti Where ID = 2");
    db().rollbackTrans();
    EXPECT_TRUE(db().inTransaction());
    db().commitTrans();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 2);

    db().beginWriteTrans();
    // Everything deleted after the savepoint returns, while the transaction goes on and can still
    // be committed.
    db().savepoint("prima");
    db().execute("Delete From TClienti");
    db().rollbackToSavepoint("prima");
    db().releaseSavepoint("prima");
    db().commitTrans();
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 2);
    EXPECT_THROW(db().commitTrans(), DbError);
}

TEST_P(Recordsets, ThreeLevelsEachUndoTheirOwnWorkAndTheInnerLevelsWork)
{
    db().beginTrans();
    db().execute("Delete From TClienti Where ID = 1");
    db().beginWriteTrans();
    db().execute("Delete From TClienti Where ID = 2");
    db().beginTrans();
    db().execute("Delete From TClienti Where ID = 3");
    // The third level commits, but only into the second. When the second rolls back, rows 2 and 3
    // both return and the count goes from 0 to 2; row 1 stays deleted by the first level.
    db().commitTrans();
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 0);
    db().rollbackTrans();
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 2);
    // A new second level can start after the rollback. Row 3 goes for good once both levels
    // commit, which leaves row 2 alone.
    db().beginTrans();
    db().execute("Delete From TClienti Where ID = 3");
    db().commitTrans();
    db().commitTrans();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 1);
    EXPECT_THROW(db().rollbackTrans(), DbError);
    // The levels start again from the first after a whole transaction.
    db().writeTransaction([&] { db().writeTransaction([&] { db().execute("Delete From TClienti"); }); });
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 0);
}

TEST_P(Recordsets, WriteTransactionRollsBackOnAnyFailure)
{
    // The exception is not a DbError, so the rollback must not depend on the kind of error, and
    // the caller must receive the same type that was thrown.
    EXPECT_THROW(db().writeTransaction([&] {
        db().execute("Delete From TClienti");
        throw std::runtime_error("interrotto");
    }),
        std::runtime_error);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 3);
    db().writeTransaction([&] {
        // The highest Visite is read and the next one written within one transaction: 3 in row 1
        // gives 4 for row 2.
        const long long next = db().scalar("Select Max(Visite) From TClienti").toInt() + 1;
        db().execute("Update TClienti Set Visite = ? Where ID = 2", {Value(next)});
    });
    EXPECT_EQ(db().scalar("Select Visite From TClienti Where ID = 2").toInt(), 4);
}

TEST_P(Recordsets, AWriteTransactionCancelledByItsBodyRollsBackWithoutAnError)
{
    // Cancel has to come first: it leaves all 3 rows for the second pass, where Commit removes row
    // 3 and leaves 2.
    for (const TransactionEnd fine : {TransactionEnd::Cancel, TransactionEnd::Commit}) {
        const TransactionEnd esito = db().writeTransaction([&] {
            db().execute("Delete From TClienti Where ID = 3");
            return fine;
        });
        EXPECT_EQ(esito, fine);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), fine == TransactionEnd::Cancel ? 3 : 2);
    }
    // Inside an open transaction a cancel undoes only the body's own work.
    db().beginTrans();
    // Rows 1 and 2 are left at this point. The outer transaction deletes row 2, the cancelled body
    // gets row 1 back, and the commit leaves 1 row.
    db().execute("Delete From TClienti Where ID = 2");
    db().writeTransaction([&] {
        db().execute("Delete From TClienti");
        return TransactionEnd::Cancel;
    });
    EXPECT_TRUE(db().inTransaction());
    db().commitTrans();
    EXPECT_EQ(db().scalar("Select Count(*) From TClienti").toInt(), 1);
}

TEST_P(Recordsets, ErrorsCarryNumberDescriptionAndStatement)
{
    struct Case {
        const char* sql;
        int number;
    };
    // An unclosed text and a date with month 13 both count as syntax errors, like a malformed
    // select, not as bad values.
    const Case cases[] = {
        {"Select * From TNonEsiste", DbError::NoSuchTable},
        {"Select Manca From TClienti", DbError::NoSuchColumn},
        {"Select From Where", DbError::SyntaxError},
        {"Select * From TClienti Where Nome = 'aperto", DbError::SyntaxError},
        {"Select * From TClienti Where DataNascita = #2024-13-45#", DbError::SyntaxError},
    };
    for (const Case& c : cases) {
        try {
            db().execute(QString::fromLatin1(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const DbError& e) {
            // The wording of a description can differ between engines, so only the number is
            // compared and the description just has to be there.
            EXPECT_EQ(e.number(), c.number) << c.sql << ": " << e.description().toStdString();
            EXPECT_FALSE(e.description().isEmpty());
            EXPECT_EQ(e.sql().isEmpty(), false) << c.sql;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Recordsets, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// Updatable recordsets in statements every engine reads as they stand, MariaDB included
// (its statements are not translated, so the layer's own must be in its dialect too).
class UpdatableEveryEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // MariaDB gets the table in its own dialect, the other engines in Jet's. Both forms must
        // keep the same columns and defaults, since the tests below are shared.
        db().execute(GetParam() == Engine::MariaDB
                ? "CREATE TABLE TArticoli (ID INT AUTO_INCREMENT PRIMARY KEY, Descrizione VARCHAR(40) DEFAULT '', Prezzo "
                  "DECIMAL(19,4), Scorta INT DEFAULT 0)"
                : "Create Table TArticoli (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Descrizione TEXT(40) DEFAULT '', "
                  "Prezzo MONEY, Scorta INTEGER DEFAULT 0)");
        db().execute(
            "Insert Into TArticoli (Descrizione, Prezzo, Scorta) Values (?, ?, ?)", {Value("Vetro"), Value(12), Value(3)});
        db().execute(
            "Insert Into TArticoli (Descrizione, Prezzo, Scorta) Values (?, ?, ?)", {Value("Cover"), Value(5), Value(1)});
    }
};

TEST_P(UpdatableEveryEngine, AssignsAddsAndDeletes)
{
    // Both rows have a Scorta above 0. The row added later gets the default 0 and falls outside
    // this condition, yet it stays in the recordset and can be read there.
    auto rs = db().openRecordset("Select * From TArticoli Where Scorta > ? Order By ID", CursorType::Updatable, {Value(0)});
    ASSERT_EQ(rs->recordCount(), 2);
    rs->setValue("Descrizione", Value("Vetro temperato"));
    rs->update();
    EXPECT_EQ(rs->value("Descrizione").toString(), "Vetro temperato");
    EXPECT_EQ(db().scalar("Select Descrizione From TArticoli Where ID = 1").toString(), "Vetro temperato");
    EXPECT_EQ(db().scalar("Select Descrizione From TArticoli Where ID = 2").toString(), "Cover");

    rs->addNew();
    rs->setValue("Prezzo", Value(7));
    rs->update();
    // Two rows were inserted in the set-up, so the generated ID is 3.
    EXPECT_EQ(rs->lastInsertId(), 3);
    EXPECT_EQ(rs->value("ID").toInt(), 3);
    EXPECT_EQ(rs->value("Scorta").toInt(), 0) << "the column's default is read back";
    EXPECT_EQ(rs->value("Prezzo").toCurrency(), Currency::fromDouble(7));

    rs->moveFirst();
    rs->deleteCurrent();
    EXPECT_EQ(db().scalar("Select Count(*) From TArticoli").toInt(), 2);
    EXPECT_EQ(db().scalar("Select Count(*) From TArticoli Where ID = 1").toInt(), 0);
}

TEST_P(UpdatableEveryEngine, ATableOpenedByNameAndAnAliasedSelect)
{
    auto rs = db().openTable("TArticoli");
    ASSERT_EQ(rs->recordCount(), 2);
    // The table is opened without an order, so this test expects the last row to be the one with
    // ID 2.
    rs->moveLast();
    rs->setValue("scorta", Value(9));
    rs->update();
    EXPECT_EQ(db().scalar("Select Scorta From TArticoli Where ID = 2").toInt(), 9);
    auto aliased = db().openRecordset("Select Scorta As Pezzi From TArticoli a Where a.ID = 1", CursorType::Updatable);
    ASSERT_EQ(aliased->recordCount(), 1);
    aliased->setValue("Pezzi", Value(4));
    aliased->update();
    // After the update the value is still read under the alias, while the statement below finds it
    // in the real column.
    EXPECT_EQ(aliased->value("Pezzi").toInt(), 4);
    EXPECT_EQ(db().scalar("Select Scorta From TArticoli Where ID = 1").toInt(), 4);
}

// This suite runs on allEngines(), the one above on engines(), because its statements need no
// translation.
INSTANTIATE_TEST_SUITE_P(
    Engines, UpdatableEveryEngine, testing::ValuesIn(fx::test::TestDatabase::allEngines()), fx::test::EngineParamName());

} // namespace
