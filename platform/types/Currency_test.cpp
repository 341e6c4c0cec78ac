#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <gtest/gtest.h>

using fx::Currency;
using fx::Value;

TEST(Currency, ParseAndPrint)
{
    struct Case { const char* in; const char* plain; bool ok; };
    const Case cases[] = {
        {"12.5", "12.5000", true},
        {"-0.25", "-0.2500", true},
        {"1234", "1234.0000", true},
        {"0.00005", "0.0001", true},      // fifth decimal rounds half up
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

TEST(Currency, RoundingHalfAwayFromZero)
{
    EXPECT_EQ(Currency::parse("2.675")->rounded(2).toPlainText(), "2.6800");
    EXPECT_EQ(Currency::parse("-2.675")->rounded(2).toPlainText(), "-2.6800");
    EXPECT_EQ(Currency::parse("2.6749")->rounded(2).toPlainText(), "2.6700");
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).toPlainText(), "0.3000");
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
