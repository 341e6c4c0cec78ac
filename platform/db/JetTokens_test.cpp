// The Jet dialect's tokens: literals and names, the date forms.
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/JetTokens.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::db;

namespace {

TEST(JetTokenizer, LiteralsAndNamesKeepTheirContent)
{
    const auto t = tokenizeJet("Select [Listino 1], 'It''s [x] #1#' & \"a\"\"b\" From T Where D = #2024-01-05# And p = ?");
    // Indexes up to 11 are read below, so a shorter result has to stop the test here instead of
    // reading past the vector.
    ASSERT_GE(t.size(), 14u);
    EXPECT_EQ(t[1].kind, TokKind::Ident);
    EXPECT_EQ(t[1].text, "Listino 1");
    EXPECT_EQ(t[3].kind, TokKind::String);
    EXPECT_EQ(t[3].text, "It's [x] #1#");
    EXPECT_EQ(t[5].kind, TokKind::String);
    EXPECT_EQ(t[5].text, "a\"b");
    EXPECT_EQ(t[11].kind, TokKind::Date);
    EXPECT_EQ(t[11].text, "2024-01-05");
    EXPECT_EQ(t.back().kind, TokKind::Param);
    // The last two entries show that unbalanced parentheses are refused as well as open literals.
    // The translator relies on this when it follows partner indexes without testing them.
    for (const char* bad : {"Select 'open", "Select [open", "Select #2024", "Select (1", "Select 1)"})
        EXPECT_THROW(tokenizeJet(QString::fromLatin1(bad)), DbError) << bad;
}

TEST(JetDates, TheFormsTheHelpersProduce)
{
    struct Case {
        const char* text;
        bool italian;
        const char* expected;
    };
    // An empty expected text means the form is refused. The text 05/03/2024 appears twice to show
    // that the day-first flag alone decides between 5 March 2024 and no date.
    const Case cases[] = {
        {"2024-03-05", false, "2024-03-05 00:00:00"},
        {"2024/3/5", false, "2024-03-05 00:00:00"},
        {"5-Mar-2024", false, "2024-03-05 00:00:00"},
        {"31-dec-2025", false, "2025-12-31 00:00:00"},
        {"5-March-2024", false, "2024-03-05 00:00:00"},
        {"2024-03-05 18:30:15", false, "2024-03-05 18:30:15"},
        {"5-Mar-2024 7:05", false, "2024-03-05 07:05:00"},
        {"05/03/2024", true, "2024-03-05 00:00:00"},
        {"05/03/2024", false, ""},
        {"2024-02-30", false, ""},
        {"5-Mrz-2024", false, ""},
        {"2024-03-05 25:00", false, ""},
        {"oggi", false, ""},
    };
    for (const Case& c : cases) {
        const auto d = parseJetDate(QString::fromLatin1(c.text), c.italian);
        // A refused date becomes a null QString, which compares equal to the empty expected text.
        EXPECT_EQ(d ? canonicalDateText(*d) : QString(), QString::fromLatin1(c.expected)) << c.text;
    }
}

} // namespace
