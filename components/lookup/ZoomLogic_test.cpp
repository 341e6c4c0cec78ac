/*
 * Checks the lookup's screen-free rules on fixed inputs, comparing whole results, so a change in
 * spacing or keyword case in the sorted statement fails too.
 */
#include "components/lookup/ZoomLogic.h"

#include <gtest/gtest.h>

using namespace fx::lookup;

TEST(ZoomLogic, SortedStatementReplacesTheTopLevelOrder)
{
    struct Case {
        const char* sql;
        int pos;
        bool asc;
        const char* out;
    };
    // In turn: an order to replace, none at all, look-alikes in brackets and quotes before a real
    // one, an order inside a subquery that must stay, and a word that merely ends in "order".
    const Case cases[] = {
        {"Select ID, Codice, Descrizione, Annotazioni, PrzList1 as [Listino 1] From TPezziSchedario Order by Descrizione", 5,
            true, "Select ID, Codice, Descrizione, Annotazioni, PrzList1 as [Listino 1] From TPezziSchedario Order By 5 ASC"},
        {"Select ID, RagioneSociale From TCentriAss", 2, false, "Select ID, RagioneSociale From TCentriAss Order By 2 DESC"},
        {"Select ID, [Order by] From T Where Nome = 'x order by y' ORDER BY ID", 1, false,
            "Select ID, [Order by] From T Where Nome = 'x order by y' Order By 1 DESC"},
        {"Select ID From T Where ID IN (Select ID From U Order By ID)", 1, true,
            "Select ID From T Where ID IN (Select ID From U Order By ID) Order By 1 ASC"},
        {"Select Reorder by1 From T", 1, true, "Select Reorder by1 From T Order By 1 ASC"},
    };
    for (const Case& c : cases) EXPECT_EQ(sortedStatement(c.sql, c.pos, c.asc), QString::fromUtf8(c.out)) << c.sql;
}

TEST(ZoomLogic, PercentWidths)
{
    EXPECT_TRUE(percentWidths("", 10000).empty());
    // The empty part and "x" give no width but keep their places, so 33 belongs to column 4: 14715
    // * 33 / 100 = 4855.95, rounded to 4856.
    const auto w = percentWidths("10;;x;33", 14715);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], std::make_pair(1, 1472)); // 1471.5 rounds up
    EXPECT_EQ(w[1], std::make_pair(4, 4856));
}

TEST(ZoomLogic, MultipleAnswer)
{
    // Nothing marked gives empty text, without a lone separator.
    EXPECT_EQ(multipleAnswer({}), "");
    EXPECT_EQ(multipleAnswer({"12", "15"}), "12\u00a715\u00a7");
}
