/*
 * Pins down the Italian reading and writing of numbers, amounts, dates and values. Most tests run
 * a table of inputs with expected results through one function and print the input when a row
 * fails. Readers are checked first for acceptance and then for the value, because a refused text
 * has no value to compare. The number and amount tests cover the same grammar from different
 * sides: plain reading, the stricter typed-amount test, and the limits of the currency type.
 */
#include "platform/types/ItalianFormat.h"

#include <gtest/gtest.h>

namespace it = fx::italian;
using fx::Currency;
using fx::Value;

TEST(ItalianFormat, ReadsNumbersAsTheRegionalSettings)
{
    struct Case {
        const char* in;
        bool ok;
        // Ignored in rows where ok is false; the zeros there only fill the column.
        double v;
    };
    const Case cases[] = {
        {"12", true, 12},
        {"1.234,5", true, 1234.5},
        {"12.5", true, 125}, // the point groups thousands
        {"1.2.3", true, 123},
        {" 12", true, 12},
        {"-0,25", true, -0.25},
        {"+3", true, 3},
        {"1e3", true, 1000},
        {"1,5E-2", true, 0.015},
        {",5", true, 0.5},
        {"12,", true, 12},
        {"", false, 0},
        {" ", false, 0},
        {"12-", false, 0},
        {"1,2,3", false, 0},
        {"abc", false, 0},
        {"1e", false, 0},
        {"12a", false, 0},
    };
    for (const Case& c : cases) {
        const auto v = it::parseNumber(QString::fromUtf8(c.in));
        // ASSERT ends the test at a wrong acceptance, so the dereference below cannot touch an
        // empty optional. Later rows are then not run.
        ASSERT_EQ(v.has_value(), c.ok) << c.in;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.v) << c.in;
        }
    }
}

// Several rows differ on purpose from the reading test above: "12,", "12-" and "12 " do not end in
// a digit, and "1.2.3" has two points although parseNumber accepts it. "abc1" ends in a digit and
// fails only as a number.
TEST(ItalianFormat, NumberTestOfTypedAmounts)
{
    struct Case {
        const char* in;
        bool ok;
    };
    const Case cases[] = {
        {"12", true},
        {"1.234,5", true},
        {" 12", true},
        {"1e3", true},
        {"12.5", true},
        {"1.234.567", false},
        {"1.2.3", false},
        {"12,", false},
        {"12-", false},
        {"", false},
        {"abc1", false},
        {"12 ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(it::isNumber(QString::fromUtf8(c.in)), c.ok) << c.in;
}

TEST(ItalianFormat, AmountsAreExact)
{
    // Compared as text with all four decimals, so no floating-point tolerance can hide a lost
    // digit.
    EXPECT_EQ(it::parseAmount("1.234,56")->toPlainText(), "1234.5600");
    // The fifth decimal is exactly 5, the halfway case, and must round up to one ten-thousandth.
    EXPECT_EQ(it::parseAmount("0,00005")->toPlainText(), "0.0001");
    EXPECT_EQ(it::parseAmount("2e2")->toPlainText(), "200.0000");
    EXPECT_FALSE(it::parseAmount("x").has_value());
    // Beyond the range of the currency type: refused, never wrapped.
    EXPECT_EQ(it::parseAmount("922.337.203.685.477,5807")->toPlainText(), "922337203685477.5807");
    // With an exponent the number is a double: refused only past the range as well.
    EXPECT_EQ(it::parseAmount("9,22e14")->toPlainText(), "922000000000000.0000");
    // The first text is one ten-thousandth above the largest amount accepted above. The exponent
    // forms cover the route through a double, on both sides of zero.
    for (const char* t : {"922.337.203.685.477,5808", "999.999.999.999.999", "-922337203685478", "1e300", "9,3e14", "-9,3e14"})
        EXPECT_FALSE(it::parseAmount(QString::fromLatin1(t)).has_value()) << t;
}

TEST(ItalianFormat, Dates)
{
    struct Case {
        const char* in;
        bool ok;
        // Expected date, compared only when ok is true.
        int y, m, d;
    };
    // Covers the three separators, one- and two-digit parts, year first, and both centuries. The
    // refused rows include days missing from the calendar, a lone number, and a valid date spoiled
    // by its time.
    const Case cases[] = {
        {"05/03/2024", true, 2024, 3, 5},
        {"5-3-2024", true, 2024, 3, 5},
        {"5.3.24", true, 2024, 3, 5},
        {"1/1/99", true, 1999, 1, 1},
        {"2024-03-05", true, 2024, 3, 5},
        {"29/02/2024", true, 2024, 2, 29},
        {"31/02/2024", false, 0, 0, 0},
        {"29/02/2023", false, 0, 0, 0},
        {"13/13/2024", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"abc", false, 0, 0, 0},
        {"12", false, 0, 0, 0},
        {"01/01/2000 10:30", true, 2000, 1, 1},
        {"01/01/2000 25:00", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto v = it::parseDate(QString::fromUtf8(c.in));
        ASSERT_EQ(v.has_value(), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(*v, QDate(c.y, c.m, c.d)) << c.in;
        }
    }
    // The expected year comes from the clock, because a date without a year takes the current one.
    EXPECT_EQ(it::parseDate("3/4")->year(), QDate::currentDate().year());
    EXPECT_EQ(it::parseDateTime("01/01/2000 10:30:15")->time(), QTime(10, 30, 15));
}

TEST(ItalianFormat, Patterns)
{
    struct Case {
        double v;
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {12.5, "#,##0.00", "12,50"},
        {2.345, "#,##0.00", "2,35"},
        {-2.345, "#,##0.00", "-2,35"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {0, "#,##0.00", "0,00"},
        {-0.001, "#,##0.00", "0,00"},
        {999.995, "#,##0.00", "1.000,00"},
        {2.6, "#0", "3"},
        {12.5, "#0.00", "12,50"},
        {1234.5, "#0.00", "1234,50"},
        {22, "#,#0.0", "22,0"},
        {7, "0000", "0007"},
        {1.2996, "#,##0.000", "1,300"},
        {1234.5678, "#,##0.00000", "1.234,56780"},
        {1.5, "0.##", "1,5"},
        {1.0, "0.##", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(it::format(c.v, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.out)) << c.v << " " << c.pattern;
    // Covers the amount overload, where the sign is taken from the raw integer instead of a
    // double.
    EXPECT_EQ(it::format(Currency::parse("1234.5")->operator-(), "#,##0.00"), "-1.234,50");
    // An exact half: rounding to even would give 0,12, so this fixes the direction away from zero.
    EXPECT_EQ(it::format(Currency::parse("0.125").value(), "#,##0.00"), "0,13");
}

TEST(ItalianFormat, ValuesAsText)
{
    EXPECT_EQ(it::text(Value(1234.5)), "1234,5");
    EXPECT_EQ(it::text(Value(Currency::parse("12.5").value())), "12,5");
    EXPECT_EQ(it::text(Value(42)), "42");
    // True is written as -1, not 1.
    EXPECT_EQ(it::text(Value(true)), "-1");
    EXPECT_EQ(it::text(Value(false)), "0");
    EXPECT_EQ(it::text(Value::null()), "");
    // A date without a time of day prints no midnight.
    EXPECT_EQ(it::text(Value(QDate(2024, 3, 5))), "05/03/2024");
    EXPECT_EQ(it::text(Value(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 1)))), "05/03/2024 09:07:01");
    EXPECT_EQ(it::text(Value("testo")), "testo");
}
