// The grid filled from the database layer's recordsets, on every engine the tests have.
#include "platform/ui/Grid.h"

#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using fx::ui::Grid;

namespace {

// Every test starts from a table of two records: the first has a value in each field, the second a
// False flag and a null date, so both the filled and the empty form of a cell can be read back.
class GridFill : public fx::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        using fx::db::ColumnDef;
        using fx::db::ColumnKind;
        auto col = [](const char* name, ColumnKind kind, int size = 0) {
            ColumnDef d;
            d.name = QString::fromLatin1(name);
            d.kind = kind;
            d.size = size;
            d.primaryKey = kind == ColumnKind::AutoIncrement;
            return d;
        };
        db().catalog().createTable("TSmsOut",
            {col("ID", ColumnKind::AutoIncrement), col("Destinatario", ColumnKind::Text, 30), col("Inviato", ColumnKind::Bit),
                col("DataInvioSms", ColumnKind::DateTime), col("Costo", ColumnKind::Money)});
        db().execute("Insert Into TSmsOut (Destinatario, Inviato, DataInvioSms, Costo) Values ('3331234567', True, #2024-03-05 "
                     "10:30:00#, 0.12)");
        db().execute(
            "Insert Into TSmsOut (Destinatario, Inviato, DataInvioSms, Costo) Values ('3337654321', False, Null, 1234.5)");
    }
};

} // namespace

TEST_P(GridFill, CopiesTheRowsAsRegionalTexts)
{
    Grid g;
    auto rs
        = db().openRecordset("Select ID, Destinatario, Inviato, DataInvioSms as [Data Invio], Costo From TSmsOut Order By ID");
    g.fillFromRecordset(*rs);
    // Two records plus the heading row make 3; five fields plus the selector column make 6.
    ASSERT_EQ(g.rows(), 3);
    ASSERT_EQ(g.cols(), 6);
    EXPECT_EQ(g.textMatrix(0, 4), "Data Invio");
    EXPECT_EQ(g.textMatrix(1, 2), "3331234567");
    EXPECT_EQ(g.textMatrix(1, 3), "-1");
    EXPECT_EQ(g.textMatrix(2, 3), "0");
    EXPECT_EQ(g.textMatrix(1, 4), "05/03/2024 10:30:00");
    EXPECT_EQ(g.textMatrix(2, 4), "");
    EXPECT_EQ(g.textMatrix(1, 5), "0,12");
    EXPECT_EQ(g.textMatrix(2, 5), "1234,5");

    // The grid keeps its copy: rows go and come without the database.
    rs.reset();
    g.removeItem(1);
    // The leading tab leaves column 0 empty, so "9" lands in column 1 and "nuovo" in column 2.
    // Inserting at row 1 pushes the remaining record down to row 2.
    g.addItem("\t9\tnuovo\t0\t\t0", 1);
    EXPECT_EQ(g.textMatrix(1, 2), "nuovo");
    EXPECT_EQ(g.textMatrix(2, 2), "3337654321");
}

TEST_P(GridFill, LongListsArriveInBatches)
{
    // With the two records of SetUp this makes seven, so batches of three arrive as 3, 3 and 1.
    // "100" to "104" stand in rows 3 to 7.
    for (int i = 0; i < 5; ++i)
        db().execute("Insert Into TSmsOut (Destinatario, Inviato) Values (?, False)", {QString::number(100 + i)});
    Grid g;
    auto rs = db().openRecordset("Select ID, Destinatario From TSmsOut Order By ID");
    EXPECT_TRUE(g.fillFromRecordset(*rs, 3));
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.textMatrix(0, 2), "Destinatario");
    g.selectRows(1, 3);
    EXPECT_TRUE(g.appendFromRecordset(*rs, 3));
    EXPECT_EQ(g.rows(), 7);
    EXPECT_EQ(g.textMatrix(4, 2), "101");
    // The rows selected before the append are still selected after it.
    EXPECT_EQ(g.selectedRows(), 3);
    EXPECT_FALSE(g.appendFromRecordset(*rs, 3));
    EXPECT_EQ(g.rows(), 8);
    EXPECT_EQ(g.textMatrix(7, 2), "104");
    // Appending from an exhausted recordset adds no row and returns false again.
    EXPECT_FALSE(g.appendFromRecordset(*rs, 3));
    EXPECT_EQ(g.rows(), 8);
}

INSTANTIATE_TEST_SUITE_P(Engines, GridFill, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());
