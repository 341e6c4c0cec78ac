/*
 * Fixes the exact SQL text produced for filters, amounts, dates and quoted texts, since a
 * statement built from these pieces depends on each character.
 */
#include "platform/types/SqlText.h"

#include <gtest/gtest.h>

using namespace fx;

TEST(SqlText, QuoteFilterTurnsEveryApostropheIntoABackquoteAndNothingElse)
{
    EXPECT_EQ(sqltext::quoteFilter(QStringLiteral("l'ufficio dell'anno")), QStringLiteral("l`ufficio dell`anno"));
    EXPECT_EQ(sqltext::quoteFilter(QString()), QString());
    EXPECT_EQ(sqltext::quoteFilter(QStringLiteral(" C:\\dati \"x\" ")), QStringLiteral(" C:\\dati \"x\" "));
}

TEST(SqlText, AmountWritesOnlyTheSignificantDecimalsWithAPoint)
{
    // Raw amounts count ten-thousandths: 12345000 is 1234.5, and 1 is the smallest step, 0.0001.
    // The row for 1000 guards the zeros of the whole part when the decimals are trimmed.
    const struct {
        std::int64_t raw;
        const char* text;
    } cases[] = {
        {12345000, "1234.5"},
        {120000, "12"},
        {-2500, "-0.25"},
        {0, "0"},
        {10000000, "1000"},
        {1, "0.0001"},
        {-12345678, "-1234.5678"},
    };
    for (const auto& c : cases) EXPECT_EQ(sqltext::amount(Currency::fromRaw(c.raw)), QString::fromLatin1(c.text)) << c.raw;
}

TEST(SqlText, EnglishDateFromItalianDateTexts)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"05/03/2024", "5-Mar-2024"},
        {"31/12/2025 18:30:00", "31-Dec-2025"},
        {"1/2/2025", "1-Feb-2025"},
    };
    // The "?" stands in for a refused text, so such a row fails with a readable difference.
    for (const auto& c : cases)
        EXPECT_EQ(sqltext::englishDate(QString::fromLatin1(c.in)).value_or(QStringLiteral("?")), QString::fromLatin1(c.out))
            << c.in;
    EXPECT_FALSE(sqltext::englishDate(QStringLiteral("domani")).has_value());
    // Well formed, but February has no day 31: the calendar is checked, not just the pattern.
    EXPECT_FALSE(sqltext::englishDate(QStringLiteral("31/02/2024")).has_value());
}

TEST(SqlText, LiteralsOfTheSuitesOwnStatements)
{
    EXPECT_EQ(sqltext::dateLiteral(QDate(2024, 3, 5)), QStringLiteral("#2024-03-05#"));
    // Two apostrophes become four, plus the two that enclose them: six. The backslash is left
    // single.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "''"},
        {"DDT", "'DDT'"},
        {"D'Amico", "'D''Amico'"},
        {"''", "''''''"},
        {"a\\b", "'a\\b'"},
    };
    for (const auto& c : cases) EXPECT_EQ(sqltext::textLiteral(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}
