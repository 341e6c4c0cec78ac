#pragma once
// The pieces of SQL text the suite composes by hand: the quote filter for text literals,
// the amount literal and the date literal in the form #d-Mon-yyyy#. One implementation
// for the shared routines (SostituisciApici, ValutaPerSQL, DataInglese) and the utility
// class (SqlSafe, DataInglese).
#include "platform/types/Currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace fx::sqltext {

// Every apostrophe becomes a backquote; nothing else changes.
QString quoteFilter(const QString& text);

// The amount as the Italian settings write it without grouping, "," turned into ".":
// 1234.5 gives 1234.5, -0.25 gives -0.25, 12 gives 12.
QString amount(Currency value);

// Day without leading zero, English month abbreviation, four-digit year: 5-Mar-2024.
QString englishDate(const QDate& date);
// The same from a date text read by the Italian rules (a time part is dropped);
// nullopt when the text is no date.
std::optional<QString> englishDate(const QString& dateText);

// The date literal of the suite's own statements: #yyyy-MM-dd#.
QString dateLiteral(const QDate& date);
// A text compared as typed: in apostrophes, each apostrophe doubled.
QString textLiteral(const QString& text);

} // namespace fx::sqltext
