/*
 * Pins down the Italian money, number and code rules with worked cases that serve as their
 * specification. The amount tests cover rounding, the lira and euro conversion, and the two text
 * formats. The others check which VAT numbers, article codes and fiscal codes are accepted, and
 * with what refusal text. The calls share no state, so the tests can run in any order.
 */
#include "platform/types/ItalianRules.h"

#include <gtest/gtest.h>

using namespace fx;

namespace {
Currency c(double v)
{
    return Currency::fromDouble(v);
}
} // namespace

TEST(ItalianRules, RoundingFamily)
{
    // Halves go away from zero in both columns: -0.125 gives -0.13 and -12.5 gives -13. Rounding
    // is done in one step: 2.3449 gives 2.34, where passing through 2.345 would give 2.35.
    const struct {
        double in, euro, lire;
    } cases[] = {
        {12.345, 12.35, 12},
        {12.3449, 12.34, 12},
        {-12.345, -12.35, -12},
        {-0.125, -0.13, 0},
        {7.5, 7.5, 8},
        {12.49, 12.49, 12},
        {-12.5, -12.5, -13},
        {-0.555, -0.56, -1},
        {0.995, 1, 1},
        {-0.6, -0.6, -1},
        {2.3449, 2.34, 2},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(rules::roundEuro(c(k.in)), c(k.euro)) << k.in;
        EXPECT_EQ(rules::roundLire(c(k.in)), c(k.lire)) << k.in;
    }
    // With true, a small excess is still dropped (10.05 gives 10) but a tenth already moves up
    // (10.1 gives 11), so this is not a plain ceiling. With false, the half decides.
    EXPECT_EQ(rules::roundVatLire(c(10.05), true), c(10));
    EXPECT_EQ(rules::roundVatLire(c(10.1), true), c(11));
    EXPECT_EQ(rules::roundVatLire(c(10.5), false), c(11));
    EXPECT_EQ(rules::roundVatLire(c(10.49), false), c(10));
    // One euro is 1936.27 lire: the way to lire drops the cents, and the way back returns exactly
    // 1.
    EXPECT_EQ(rules::euroToLire(c(1)), c(1936));
    EXPECT_EQ(rules::lireToEuro(c(1936.27)), c(1));
    // The remainder is the total less the rounded shares: 10 / 3 gives 3.33, three of them make
    // 9.99, and 0.01 is left. 10 / 6 gives 1.67, six make 10.02, hence the negative result.
    EXPECT_FLOAT_EQ(rules::divisionRemainder(10, 3), 0.01f);
    EXPECT_FLOAT_EQ(rules::divisionRemainder(10, 6), -0.02f);
}

TEST(ItalianRules, IntegerPartAndIntegerTest)
{
    // The fraction is cut toward zero, not floored: -0,5 gives 0 and -7.9 gives -7. Texts are read
    // with a decimal comma and grouping points.
    EXPECT_EQ(rules::integerPart(Value(QStringLiteral("3,7"))), 3);
    EXPECT_EQ(rules::integerPart(Value(QStringLiteral("-0,5"))), 0);
    EXPECT_EQ(rules::integerPart(Value(-7.9)), -7);
    EXPECT_EQ(rules::integerPart(Value(QStringLiteral("1.234,5"))), 1234);
    EXPECT_EQ(rules::integerPart(Value(42)), 42);
    // No value comes back both for a text that is no number and for a number too large, so a
    // caller must test before using the result.
    EXPECT_FALSE(rules::integerPart(Value(QStringLiteral("abc"))).has_value());
    EXPECT_FALSE(rules::integerPart(Value(1e12)).has_value());

    EXPECT_EQ(rules::integerTest(Value(3)), rules::IntegerTest::Integer);
    EXPECT_EQ(rules::integerTest(Value(QStringLiteral("3"))), rules::IntegerTest::Integer);
    EXPECT_EQ(rules::integerTest(Value(2.5)), rules::IntegerTest::NotInteger);
    EXPECT_EQ(rules::integerTest(Value(QStringLiteral("2,5"))), rules::IntegerTest::NotInteger);
    EXPECT_EQ(rules::integerTest(Value(QStringLiteral("tre"))), rules::IntegerTest::NotNumeric);
    // The range is that of 16 bits: 40000 is whole but overflows, while -32768, the lowest value,
    // still passes.
    EXPECT_EQ(rules::integerTest(Value(40000)), rules::IntegerTest::Overflow);
    EXPECT_EQ(rules::integerTest(Value(-32768)), rules::IntegerTest::Integer);
}

TEST(ItalianRules, PointsAndCutFormat)
{
    EXPECT_EQ(rules::removePoints(QStringLiteral("1.234.567,5")), QStringLiteral("1234567,5"));
    // Neither a plain cut nor a plain rounding: 1234.5678 ends in 56 where rounding would give 57,
    // yet 1.2996 gives 1,30 where a cut would give 1,29.
    EXPECT_EQ(rules::formatCut(c(1234.5678), 2), QStringLiteral("1.234,56"));
    EXPECT_EQ(rules::formatCut(c(1.2996), 2), QStringLiteral("1,30"));
    EXPECT_EQ(rules::formatCut(c(-1234567.1), 1), QStringLiteral("-1.234.567,1"));
    EXPECT_EQ(rules::formatCut(c(0.1234), 4), QStringLiteral("0,1234"));
}

TEST(ItalianRules, VatNumber)
{
    // The last digit is a check: digits in even places are doubled, less 9 when past 9, and the
    // sum must be a multiple of ten. Here 19 + 11 = 30; ending in 8 makes it 31.
    EXPECT_TRUE(rules::vatNumberValid(QStringLiteral("00743110157")));
    EXPECT_FALSE(rules::vatNumberValid(QStringLiteral("00743110158")));
    EXPECT_TRUE(rules::vatNumberValid(QStringLiteral("12345678903")));
    EXPECT_FALSE(rules::vatNumberValid(QStringLiteral("0074311015")));
    EXPECT_FALSE(rules::vatNumberValid(QStringLiteral("007431101577")));
}

TEST(ItalianRules, ArticleCodeRefusesSeparatorsQuotesAndAccents)
{
    // An empty code passes, and so does a capital accented letter, while the small one below is
    // refused.
    for (const char* ok : {"", "ABC-123_x.Y", "\u00C0BC", "#1@=!"})
        EXPECT_TRUE(rules::articleCodeValid(QString::fromUtf8(ok))) << ok;
    for (const char* no : {"AB,1", "A B", "A'B", "A\"B", "A/B", "A*B", "A(B", "A;B", "perch\u00E9", "\u00B0C", "\u00A3"})
        EXPECT_FALSE(rules::articleCodeValid(QString::fromUtf8(no))) << no;
}

TEST(ItalianRules, FiscalCodeRefusals)
{
    // An empty refusal means the code is accepted. The wrong month and day rows also carry a check
    // letter that no longer fits, so they show that month and day are reported first. Day 31 moves
    // the check letter from S to T. The lower-case row passes the letter tests and stops at the
    // month.
    const struct {
        const char* code;
        const char16_t* refusal;
    } cases[] = {
        {"RSSMRA85T10A562S", u""},
        {"BNCLRA80A41H501D", u""}, // a woman: day 41
        {"VRDGPP80A71F205E", u""}, // day 71
        {"RSSMRA85T31A562T", u""}, // day 31
        {"RSSMRA85T10A562", u"Non sono 16 caratteri."},
        {"RSS4RA85T10A562S", u"Il 4° carattere non è una lettera"},
        {"RSSMRAX5T10A562S", u"Il 7° carattere non è un numero"},
        {"RSSMRA8XT10A562S", u"L' 8° carattere non è un numero"},
        {"RSSMRA85TX0A562S", u"Il 10° carattere non è un numero"},
        {"RSSMRA85T1XA562S", u"L' 11° carattere non è un numero"},
        {"RSSMRA85F10A562S", u"Il 9° carattere non è un codice del mese valido"},
        {"rssmra85t10a562s", u"Il 9° carattere non è un codice del mese valido"},
        {"RSSMRA85T32A562S", u"Il 10° e l' 11° carattere non sono un giorno valido"},
        {"RSSMRA85T72A562S", u"Il 10° e l' 11° carattere non sono un giorno valido"},
        {"RSSMRA85T10A562X", u"Il 16° carattere non è un Codice di controllo valido\rdovrebbe essere -S-"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(rules::fiscalCodeRefusal(QString::fromLatin1(k.code)), QString::fromUtf16(k.refusal)) << k.code;
}

TEST(ItalianRules, EndOfMonthAndMonthNames)
{
    EXPECT_EQ(rules::endOfMonth(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(rules::endOfMonth(QDate(2023, 12, 31)), QDate(2023, 12, 31));
    EXPECT_EQ(rules::monthName(3), QStringLiteral("Marzo"));
    EXPECT_EQ(rules::monthName(0), QString());
    EXPECT_EQ(rules::monthName(13), QString());
}

TEST(ItalianRules, Ean13CheckDigitCountsANonDigitAsZero)
{
    // Weights 1 and 3 alternate from the left: 20 + 3 * 23 = 89, and 1 brings it to the next
    // multiple of ten.
    EXPECT_EQ(rules::ean13CheckDigit(QStringLiteral("400638133393")), 1);
    // The same code with its last digit (3, counted three times) as a letter: 9 less.
    EXPECT_EQ(rules::ean13CheckDigit(QStringLiteral("40063813339X")), 0);
    // Eleven or thirteen characters give -1, which no check digit can be.
    EXPECT_EQ(rules::ean13CheckDigit(QStringLiteral("40063813339")), -1);
    EXPECT_EQ(rules::ean13CheckDigit(QStringLiteral("4006381333931")), -1);
}
