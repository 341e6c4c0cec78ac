#pragma once
// Numbers and dates read and written the way the Italian regional settings do it:
// "," decimal separator, "." thousands separator, dates day/month/year.
// One implementation for the whole suite (text boxes, grids, utility class).
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace fx::italian {

// The locale-aware number reading: surrounding blanks, a leading sign, digits that may
// carry thousands points anywhere in the whole part, one decimal comma and an exponent
// ("1e3", "1,5E-2"). "12.5" reads 125 (the point groups thousands).
std::optional<double> parseNumber(const QString& text);
bool isNumeric(const QString& text);
// The suite's number test for typed amounts and quantities: numeric as above, ending in a
// digit, with fewer than two points ("1.234,5" passes; "1.234.567", "12," and "" do not).
bool isNumber(const QString& text);
// The same reading, exact to four decimals (fifth decimal rounds half away from zero).
std::optional<Currency> parseAmount(const QString& text);

// Day/month/year with "/", "-" or "." between the parts, a one- or two-digit year
// taken as 2000-2029 or 1930-1999, day/month alone in the current year, or year first
// (yyyy-mm-dd); an optional time "hh:mm[:ss]" after a blank. Impossible dates
// (31/02/2024) are refused.
std::optional<QDateTime> parseDateTime(const QString& text);
std::optional<QDate> parseDate(const QString& text);
bool isDate(const QString& text);

// "DD/MM/YYYY".
QString formatDate(const QDate& date);

// A numeric format pattern as the suite writes them: "#,##0.00", "#0.00", "#0",
// "0000", "#,#0.0". A "," among the whole-part placeholders groups thousands with ".";
// "0" after the point is a fixed decimal, "#" an optional one. Rounds half away from
// zero on the value's decimal digits (2.345 gives 2,35).
QString format(double value, const QString& pattern);
QString format(Currency value, const QString& pattern);

// A value as text under the regional settings: 1234.5 gives "1234,5" (no grouping),
// a date "DD/MM/YYYY" (with " HH:MM:SS" when it has a time of day), a Boolean "-1"/"0",
// Null and Empty "".
QString text(const Value& value);

} // namespace fx::italian
