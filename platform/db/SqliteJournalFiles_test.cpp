// The journals the engine keeps in memory up to a threshold go on in a file past it: a
// statement's, and the TEMP database's rollback journal. Their blocks, as large as the
// threshold, must reach the file whole.
#include "platform/db/SqliteFunctions.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

// Rows enough that one statement over all of them journals several times the threshold.
constexpr int Righe = 4 * StatementJournalInMemory / 400;

// Every row has a key of its own: a statement that changes the keys may fail at any row, so the
// engine keeps its journal to undo it alone.
void riempi(Connection& c)
{
    c.execute(QStringLiteral("CREATE TABLE TGrande (ID INTEGER PRIMARY KEY, Chiave LONG, Testo MEMO)"));
    c.execute(QStringLiteral("CREATE UNIQUE INDEX Chiave ON TGrande (Chiave)"));
    c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO TGrande (ID, Chiave, Testo) SELECT i, i, printf('%0400d', i) FROM n"),
        {Value(Righe)});
}

// In one write transaction, as the layer runs them: a row first, so that the statement after
// it needs its own journal, then every row at once, its key changed as given, then a last row.
void aggiornaTutto(Connection& c, const QString& nuovaChiave)
{
    c.writeTransaction([&] {
        c.execute(QStringLiteral("INSERT INTO TGrande (ID, Chiave, Testo) VALUES (0, 0, 'primo')"));
        try {
            c.execute(QStringLiteral("UPDATE TGrande SET Testo = Testo || 'x', Chiave = %1 WHERE ID > 0").arg(nuovaChiave));
        } catch (const DbError& e) {
            // Refused at its last row: undone alone, after its journal went to its file and back.
            EXPECT_TRUE(e.description().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)) << qPrintable(e.description());
        }
        c.execute(QStringLiteral("INSERT INTO TGrande (ID, Chiave, Testo) VALUES (-1, -1, 'ultimo')"));
    });
}

int cambiate(Connection& c)
{
    return c.scalar(QStringLiteral("SELECT Count(*) FROM TGrande WHERE Testo LIKE '%x'")).toInt();
}
int righe(Connection& c)
{
    return c.scalar(QStringLiteral("SELECT Count(*) FROM TGrande")).toInt();
}

TEST(GiornaleDelleIstruzioni, AStatementWhoseJournalOutgrowsTheMemoryGoesInWhole)
{
    test::TestDatabase database;
    auto c = database.openAnother();
    riempi(*c);
    aggiornaTutto(*c, QStringLiteral("-Chiave - 1"));
    EXPECT_EQ(cambiate(*c), Righe);
    EXPECT_EQ(righe(*c), Righe + 2);
}

TEST(GiornaleDelleIstruzioni, AStatementRefusedAtItsLastRowIsUndoneFromItsFile)
{
    test::TestDatabase database;
    auto c = database.openAnother();
    riempi(*c);
    // The last row takes the key of the row before them, which it meets only at the end.
    aggiornaTutto(*c, QStringLiteral("CASE WHEN ID = %1 THEN 0 ELSE -Chiave - 1 END").arg(Righe));
    EXPECT_EQ(cambiate(*c), 0);
    EXPECT_EQ(righe(*c), Righe + 2);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Count(*) FROM TGrande WHERE Chiave = ID")).toInt(), Righe + 2);
}

// The TEMP database's journal keeps in memory what the statements' does: a TEMP table changed
// by more than that in one transaction goes on in its file.
TEST(GiornaleDelleIstruzioni, ATemporaryTableChangedPastTheMemoryGoesInWhole)
{
    test::TestDatabase database;
    auto c = database.openAnother();
    c->execute(QStringLiteral("CREATE TEMP TABLE TProvvisoria (ID INTEGER PRIMARY KEY, Testo TEXT)"));
    c->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO TProvvisoria (ID, Testo) SELECT i, printf('%0400d', i) FROM n"),
        {Value(Righe)});
    // Filled from empty, the table needed no journal; changed now, every page of it goes in.
    c->writeTransaction([&] {
        c->execute(QStringLiteral("UPDATE TProvvisoria SET Testo = Testo || 'x'"));
        c->execute(QStringLiteral("DELETE FROM TProvvisoria WHERE ID % 2 = 0"));
    });
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Count(*) FROM TProvvisoria WHERE Testo LIKE '%x'")).toInt(), Righe - Righe / 2);
}

} // namespace
