// A statement whose undo journal outgrows what the engine keeps in memory goes on in a file:
// its blocks, as large as the threshold, must reach the file whole.
#include "platform/db/SqliteFunctions.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

// Rows enough that one statement over all of them journals several times the threshold.
constexpr int Righe = 4 * StatementJournalInMemory / 400;

void riempi(Connection& c)
{
    c.execute(QStringLiteral("CREATE TABLE TGrande (ID INTEGER PRIMARY KEY, Testo MEMO)"));
    c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO TGrande (ID, Testo) SELECT i, printf('%0400d', i) FROM n"),
        {Value(Righe)});
}

// In one write transaction, as the layer runs them: a row first, so that the statement after
// it needs its own journal, then every row at once. Gives the rows the statement changed.
int aggiornaTutto(Connection& c)
{
    c.writeTransaction([&] {
        c.execute(QStringLiteral("INSERT INTO TGrande (ID, Testo) VALUES (0, 'primo')"));
        c.execute(QStringLiteral("UPDATE TGrande SET Testo = Testo || 'x'"));
    });
    return c.scalar(QStringLiteral("SELECT Count(*) FROM TGrande WHERE Testo LIKE '%x'")).toInt();
}

TEST(GiornaleDelleIstruzioni, AStatementWhoseJournalOutgrowsTheMemoryGoesInWhole)
{
    test::TestDatabase database;
    auto c = database.openAnother();
    riempi(*c);
    EXPECT_EQ(aggiornaTutto(*c), Righe + 1);
}

// A process whose libraries each carry a copy of the layer registers it twice: the second time
// must not lay the layer over itself.
TEST(GiornaleDelleIstruzioni, ASecondRegistrationLeavesOneLayer)
{
    registerJournalFiles();
    test::TestDatabase database;
    auto c = database.openAnother();
    riempi(*c);
    EXPECT_EQ(aggiornaTutto(*c), Righe + 1);
}

} // namespace
