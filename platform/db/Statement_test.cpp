// A statement built piece by piece keeps its values in the order of its "?" marks.
#include "platform/db/Statement.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <vector>

using namespace fx;
using namespace fx::db;

namespace {

// Pieces with no value, one and two are chained, so a value put in the wrong place or lost shows
// up in the comparison of the whole list.
TEST(StatementTest, PiecesKeepTheirValuesInTheOrderOfTheirMarks)
{
    Statement s{QStringLiteral("Select * From T Where True")};
    s.andWhere(QStringLiteral("A = ?"), {Value("x")}).add(QStringLiteral(" and B = 3"));
    s.add(Statement{QStringLiteral(" and C Like ? and D = ?"), {Value("y%"), Value(7)}});
    EXPECT_EQ(s.sql, QStringLiteral("Select * From T Where True and A = ? and B = 3 and C Like ? and D = ?"));
    EXPECT_EQ(s.params, (Params{"x", "y%", 7}));

    // The right side's values follow the left's, as its text does: 1 stays with the first mark and
    // 2 with the second.
    const Statement joined = Statement{QStringLiteral("Where ?"), {Value(1)}} + Statement{QStringLiteral(" or ?"), {Value(2)}};
    EXPECT_EQ(joined.sql, QStringLiteral("Where ? or ?"));
    EXPECT_EQ(joined.params, (Params{1, 2}));
    EXPECT_TRUE(Statement().empty());
    EXPECT_FALSE(joined.empty());
}

class Statements : public test::EngineTest { };

TEST_P(Statements, ATypedTextIsAValueOnEveryEngine)
{
    db().execute(QStringLiteral("CREATE TABLE TNomi (ID INTEGER, Nome TEXT(50))"));
    // The count is read before each insert, so the rows get 1, 2 and 3 in the list's order; the
    // quote in D'Ale goes in as a bound value.
    for (const char* n : {"D'Ale", "Rossi", "Dante"})
        db().execute(QStringLiteral("Insert Into TNomi (ID, Nome) Values (?, ?)"),
            {Value(db().scalar(QStringLiteral("Select Count(*) From TNomi")).toInt() + 1), Value(n)});
    Statement s{QStringLiteral("Select ID From TNomi Where True")};
    // Spliced into the text, the second value would close its literal and make 1=1 a condition of
    // its own, letting Rossi through; bound, it is a name no row has, so 1 and 3 remain.
    s.andWhere(QStringLiteral("Nome Like ?"), {Value("D%")}).andWhere(QStringLiteral("Nome <> ?"), {Value("' or 1=1 or '")});
    s.add(QStringLiteral(" Order By ID"));
    std::vector<long long> ids;
    const auto rs = db().openRecordset(s.sql, CursorType::ForwardOnly, s.params);
    for (; !rs->eof(); rs->moveNext()) ids.push_back(rs->value(0).toInt());
    EXPECT_EQ(ids, (std::vector<long long>{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Statements, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
