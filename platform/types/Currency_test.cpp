#include "platform/types/ComError.h"
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using fx::Currency;
using fx::Value;

TEST(Currency, ParseAndPrint)
{
    struct Case {
        const char* in;
        const char* plain;
        bool ok;
    };
    const Case cases[] = {
        {"12.5", "12.5000", true},
        {"-0.25", "-0.2500", true},
        {"1234", "1234.0000", true},
        {"0.00005", "0.0001", true}, // fifth decimal rounds half up
        {"0.00004", "0.0000", true},
        {"1,5", "", false},
        {"", "", false},
        {"abc", "", false},
    };
    for (const Case& c : cases) {
        const auto v = Currency::parse(QString::fromLatin1(c.in));
        ASSERT_EQ(v.has_value(), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(v->toPlainText(), QString::fromLatin1(c.plain)) << c.in;
        }
    }
}

// The range of the currency type ends at 922337203685477.5807: beyond it a text is refused,
// never wrapped into another amount.
TEST(Currency, AmountsOutsideTheRangeAreRefused)
{
    struct Case {
        const char* in;
        const char* plain;
    };
    const Case cases[] = {
        {"922337203685477.5807", "922337203685477.5807"},
        {"-922337203685477.5807", "-922337203685477.5807"},
        {"922337203685477.5808", nullptr},
        {"922337203685477.9999", nullptr},
        {"922337203685477.58075", nullptr}, // rounds up past the end
        {"922337203685478", nullptr},
        {"999999999999999", nullptr},
        {"99999999999999999999999", nullptr},
    };
    for (const Case& c : cases) {
        const auto v = Currency::parse(QString::fromLatin1(c.in));
        ASSERT_EQ(v.has_value(), c.plain != nullptr) << c.in << " -> " << (v ? v->toPlainText().toStdString() : "");
        if (c.plain) {
            EXPECT_EQ(v->toPlainText(), QString::fromLatin1(c.plain)) << c.in;
        }
    }
}

// A whole number as an amount: inside the range the same amount, past it refused, never wrapped.
TEST(Currency, WholeNumbersPastTheRangeAreRefusedAsAmounts)
{
    const std::int64_t max = std::numeric_limits<std::int64_t>::max() / Currency::Scale;
    EXPECT_EQ(Value(max).toCurrency().toPlainText(), "922337203685477.0000");
    EXPECT_EQ(Value(-max).toCurrency().toPlainText(), "-922337203685477.0000");
    EXPECT_THROW(Value(max + 1).toCurrency(), fx::ComError);
    EXPECT_THROW(Value(std::numeric_limits<std::int64_t>::min()).toCurrency(), fx::ComError);
}

TEST(Currency, RoundingHalfAwayFromZero)
{
    EXPECT_EQ(Currency::parse("2.675")->rounded(2).toPlainText(), "2.6800");
    EXPECT_EQ(Currency::parse("-2.675")->rounded(2).toPlainText(), "-2.6800");
    EXPECT_EQ(Currency::parse("2.6749")->rounded(2).toPlainText(), "2.6700");
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).toPlainText(), "0.3000");
}

// A double becomes an amount only inside the range: past it, infinite or not a number it is
// refused (ComError Overflow), never turned into 0 or a wrapped amount. Near the end of the
// range a double is only exact to an eighth, so the amount is the double's, to that step.
TEST(Currency, DoublesOutsideTheRangeAreRefused)
{
    const double max = double(std::numeric_limits<std::int64_t>::max()) / Currency::Scale;
    const struct {
        const char* nome;
        double in;
        std::optional<double> atteso; // nullopt: refused
        double passo;
    } casi[] = {
        {"zero", 0.0, 0.0, 0},
        {"an amount", 1234.5678, 1234.5678, 0},
        {"half a ten-thousandth rounds away from zero", 0.00005, 0.0001, 0},
        {"below zero too", -0.00005, -0.0001, 0},
        {"less than half", 0.000049, 0.0, 0},
        {"the largest double inside", 922337203685477.5, 922337203685477.5, 0.125},
        {"the lowest double inside", -922337203685477.5, -922337203685477.5, 0.125},
        {"the end of the range, which as a double lies past it", max, std::nullopt, 0},
        {"one past the end", 922337203685478.5807, std::nullopt, 0},
        {"one before the start", -922337203685477.5808 - 1, std::nullopt, 0},
        {"the start's own double, which parse refuses too", -max, std::nullopt, 0},
        {"far past", 1e300, std::nullopt, 0},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt, 0},
        {"minus infinite", -std::numeric_limits<double>::infinity(), std::nullopt, 0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const auto provato = Currency::tryFromDouble(c.in);
        if (!c.atteso) {
            EXPECT_FALSE(provato.has_value()) << provato->toPlainText().toStdString();
            try {
                Currency::fromDouble(c.in);
                ADD_FAILURE() << "accepted";
            } catch (const fx::ComError& e) {
                EXPECT_EQ(e.number(), fx::ComError::Overflow);
                EXPECT_TRUE(e.description().contains(QStringLiteral("fuori dall'intervallo")));
            }
            continue;
        }
        ASSERT_TRUE(provato.has_value());
        EXPECT_EQ(Currency::fromDouble(c.in), *provato);
        // Same sign, and the amount the double is: nothing wrapped.
        EXPECT_EQ(provato->raw() < 0, *c.atteso < 0);
        if (c.passo == 0)
            EXPECT_EQ(*provato, Currency::fromRaw(std::llround(*c.atteso * Currency::Scale)));
        else
            EXPECT_NEAR(provato->toDouble(), *c.atteso, c.passo);
    }
}

// A value read from elsewhere as a double is an amount only inside the range.
TEST(Value, ADoublePastTheRangeIsNoAmount)
{
    EXPECT_EQ(Value(12.5).toCurrency(), Currency::parse("12.5").value());
    EXPECT_THROW(Value(1e300).toCurrency(), fx::ComError);
    EXPECT_THROW(Value(std::numeric_limits<double>::quiet_NaN()).toCurrency(), fx::ComError);
}

TEST(Value, NullIsNotEmptyText)
{
    EXPECT_TRUE(Value::null().isNull());
    EXPECT_FALSE(Value(QString()).isNull());
    EXPECT_TRUE(Value().isEmpty());
    EXPECT_EQ(Value(true).toInt(), -1);
    EXPECT_EQ(Value(true).toString(), "-1");
    EXPECT_EQ(Value(Currency::parse("3.5").value()).toString(), "3.5");
    EXPECT_EQ(Value(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0))).toString(), "2024-02-29 13:05:00");
    EXPECT_EQ(Value("2024-02-29 13:05:00").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0)));
}

// The raw values at both ends (a MONEY cell read back holds any of them) print without wrapping.
TEST(Currency, TheEndsOfTheRawRangePrintAsPlainText)
{
    EXPECT_EQ(Currency::fromRaw(std::numeric_limits<std::int64_t>::min()).toPlainText(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(Currency::fromRaw(std::numeric_limits<std::int64_t>::max()).toPlainText(), QStringLiteral("922337203685477.5807"));
}
