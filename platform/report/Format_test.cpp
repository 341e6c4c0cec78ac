/*
 * Checks formatValue against one table of values, patterns and expected texts.
 */
#include "platform/report/Format.h"

#include <gtest/gtest.h>

using fx::Currency;
using fx::Value;
using fx::report::formatValue;

namespace {

struct Case {
    Value value;
    const char* format;
    const char* expected;
};

TEST(ReportFormat, FormatsValuesWithItalianSeparators)
{
    // Raw currency counts ten-thousandths: 12345678 is 1234.5678 and rounds to 1.234,57, while
    // -25000 is -2,50. The upper-case pattern shows that case does not count in dates, and the
    // 09:07 row that "mm" means minutes after "hh". Null and Empty print nothing under any of the
    // patterns tried.
    const Case cases[] = {
        {Value(Currency::fromUnits(1250)), "#,##0.00", "1.250,00"},
        {Value(Currency::fromRaw(12345678)), "#,##0.00", "1.234,57"},
        {Value(Currency::fromRaw(-25000)), "#,##0.00", "-2,50"},
        {Value(1250.5), "#0.00", "1250,50"},
        {Value(0.0), "#,##0.00", "0,00"},
        {Value(1234567), "#,##0", "1.234.567"},
        {Value(QStringLiteral("1.250,5")), "#,##0.00", "1.250,50"},
        {Value(QDate(2024, 3, 5)), "dd/mm/yyyy", "05/03/2024"},
        {Value(QDateTime(QDate(2024, 12, 31), QTime(9, 7))), "DD/MM/YYYY", "31/12/2024"},
        {Value(QDateTime(QDate(2024, 12, 31), QTime(9, 7))), "dd/mm/yyyy hh:mm", "31/12/2024 09:07"},
        {Value(QDate(2024, 3, 5)), "", "05/03/2024"},
        {Value(QStringLiteral("testo")), "#,##0.00", "testo"},
        {Value(QStringLiteral("testo")), "", "testo"},
        {Value::null(), "#,##0.00", ""},
        {Value::null(), "dd/mm/yyyy", ""},
        {Value(), "", ""},
    };
    // The message names the pattern and the value, since a failure in a loop does not tell which
    // row it came from.
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromLatin1(c.format)).toStdString(), c.expected)
            << "format " << c.format << " of " << c.value.toString().toStdString();
}

} // namespace
