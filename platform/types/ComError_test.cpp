/*
 * Checks how text typed by a user becomes a whole number, a key or a date literal, and how
 * unusable text is turned away. The readings meet bad text in three ways: wholeNumber,
 * wholeNumber32 and dateLiteral raise a ComError carrying the source name the caller passed,
 * tryWholeNumber returns an empty optional, and keyOfTag returns 0. The raising ones are checked
 * through one shared helper, while a table runs every text through four number rules side by side.
 */
#include "platform/types/ComError.h"
#include "platform/types/SqlText.h"
#include "platform/types/TypedText.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace fx;

namespace {

// The number, source and text a typed value that is not the one asked for raises.
template <class F> void expectTypeMismatch(F call, const char* source)
{
    try {
        call();
        // Reached only when the call returned normally. The handler below takes only ComError, so
        // an exception of another type leaves the helper and fails the test as well.
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::TypeMismatch);
        EXPECT_EQ(e.source(), QString::fromLatin1(source));
        EXPECT_EQ(e.description(), "Tipo non corrispondente");
    }
}

} // namespace

TEST(TypedText, WholeNumbersAllowBlanksAndRefuseTheRest)
{
    EXPECT_EQ(wholeNumber(QStringLiteral(" 42 "), QStringLiteral("X")), 42);
    EXPECT_EQ(wholeNumber(QStringLiteral("-7"), QStringLiteral("X")), -7);
    // The comma in "1,5" is refused here, although the rounding rules in the table below accept
    // it.
    for (const char* text : {"", "abc", "1,5", "12a"})
        expectTypeMismatch([&] { wholeNumber(QString::fromLatin1(text), QStringLiteral("Modulo")); }, "Modulo");
}

// One row per text, one column per way the suite reads a whole number: digits alone on the
// full 64 bits (the transport documents' card numbers and quantities), digits alone up to 18
// of them (the job list's filters and tags), an Italian number rounded into a Long (the parts
// grid's quantities, the settings' Long boxes) or into an Integer (the settings' Integer
// boxes).
TEST(TypedText, EachReadingOfAWholeNumberKeepsItsRoundingAndRange)
{
    using D = WholeNumberRule::Decimals;
    // The order is tied to the columns of letto: the loop pairs regole[r] with letto[r], so a rule
    // moved or added here needs the same change in every row.
    const WholeNumberRule regole[] = {
        {},
        {.minimum = -999'999'999'999'999'999, .maximum = 999'999'999'999'999'999},
        WholeNumberRule::within<qint32>(D::Rounded),
        WholeNumberRule::within<qint16>(D::Rounded),
    };
    // A refused text is an empty optional, which compares unequal to a text read as 0.
    constexpr std::optional<long long> no;
    // In the two rounding columns halves go to the even neighbour (1,5 and 2,5 both give 2, 3,5
    // gives 4) and a dot is dropped as a grouping sign, so 1.5 reads as 15. The range applies
    // after rounding: 32767,4 still fits 16 bits, 32767,5 becomes 32768 and does not. Leading
    // zeros don't count towards the 18 digits of the second rule.
    const struct Caso {
        const char16_t* testo;
        std::optional<long long> letto[4];
    } casi[] = {
        {u"12", {12, 12, 12, 12}},
        {u" 7 ", {7, 7, 7, 7}},
        {u"\t-3", {-3, -3, -3, -3}},
        {u"+5", {5, 5, 5, 5}},
        {u"007", {7, 7, 7, 7}},
        {u"-0", {0, 0, 0, 0}},
        {u"", {no, no, no, no}},
        {u"  ", {no, no, no, no}},
        {u"abc", {no, no, no, no}},
        {u"12a", {no, no, no, no}},
        {u"1 2", {no, no, no, no}},
        {u"0x10", {no, no, no, no}},
        {u"-", {no, no, no, no}},
        {u"1,5", {no, no, 2, 2}},
        {u"2,5", {no, no, 2, 2}},
        {u"3,5", {no, no, 4, 4}},
        {u"-2,5", {no, no, -2, -2}},
        {u"2,6", {no, no, 3, 3}},
        {u"0,4", {no, no, 0, 0}},
        {u"1.5", {no, no, 15, 15}},
        {u"1.000", {no, no, 1000, 1000}},
        {u"1e3", {no, no, 1000, 1000}},
        {u"1,5E1", {no, no, 15, 15}},
        {u"12,", {no, no, 12, 12}},
        {u"1e300", {no, no, no, no}},
        {u"5\n", {5, 5, no, no}},
        {u"\u00a05\u00a0", {5, 5, no, no}},
        {u"\u0663", {no, no, 3, 3}},
        {u"32767", {32767, 32767, 32767, 32767}},
        {u"32767,4", {no, no, 32767, 32767}},
        {u"32767,5", {no, no, 32768, no}},
        {u"32768", {32768, 32768, 32768, no}},
        {u"-32768", {-32768, -32768, -32768, -32768}},
        {u"-32769", {-32769, -32769, -32769, no}},
        {u"2147483647", {2147483647, 2147483647, 2147483647, no}},
        {u"2147483647,5", {no, no, no, no}},
        {u"2147483648", {2147483648, 2147483648, no, no}},
        {u"-2147483648", {-2147483648, -2147483648, -2147483648, no}},
        {u"-2147483649", {-2147483649, -2147483649, no, no}},
        {u"999999999999999999", {999999999999999999, 999999999999999999, no, no}},
        {u"-999999999999999999", {-999999999999999999, -999999999999999999, no, no}},
        {u"0000000000000000001", {1, 1, 1, 1}},
        {u"1000000000000000000", {1000000000000000000, no, no, no}},
        {u"9223372036854775807", {9223372036854775807, no, no, no}},
        {u"-9223372036854775808", {std::numeric_limits<long long>::min(), no, no, no}},
        {u"9223372036854775808", {no, no, no, no}},
        {u"9223372036854775807,0", {no, no, no, no}},
    };
    // EXPECT_EQ doesn't stop the test, so one run reports each failing pair of text and rule.
    for (const Caso& c : casi)
        for (std::size_t r = 0; r < std::size(regole); ++r)
            EXPECT_EQ(tryWholeNumber(QString::fromUtf16(c.testo), regole[r]), c.letto[r])
                << QString::fromUtf16(c.testo).toStdString() << " / rule " << r;
}

TEST(TypedText, A32BitWholeNumberRefusesWhatALongCannotHold)
{
    EXPECT_EQ(wholeNumber32(QStringLiteral(" 2147483647"), QStringLiteral("X")), 2147483647);
    // Written as a subtraction because 2147483648 doesn't fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(wholeNumber32(QStringLiteral("-2147483648 "), QStringLiteral("X")), -2147483647 - 1);
    // The first two lie one step outside the range on either side.
    for (const char* text : {"2147483648", "-2147483649", "99999999999", "", "1.5"})
        expectTypeMismatch([&] { wholeNumber32(QString::fromLatin1(text), QStringLiteral("Modulo")); }, "Modulo");
}

TEST(TypedText, ATagGivesTheKeyChosenOrNone)
{
    EXPECT_EQ(keyOfTag(QStringLiteral("15")), 15);
    EXPECT_EQ(keyOfTag(QStringLiteral(" 3 ")), 3);
    // A null string and a text that is no number both give 0 without an error, so the result alone
    // doesn't tell them apart.
    EXPECT_EQ(keyOfTag(QString()), 0);
    EXPECT_EQ(keyOfTag(QStringLiteral("x")), 0);
}

TEST(TypedText, ADateTypedInItalianBecomesTheStatementLiteral)
{
    // The day comes first in the typed text, so 5/3 is the fifth of March, and the literal pads
    // both parts to two digits.
    EXPECT_EQ(sqltext::dateLiteral(QStringLiteral("5/3/2024"), QStringLiteral("X")), "#2024-03-05#");
    expectTypeMismatch([] { sqltext::dateLiteral(QStringLiteral("32/13/2024"), QStringLiteral("Elenco")); }, "Elenco");
}
