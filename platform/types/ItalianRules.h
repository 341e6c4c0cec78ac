#pragma once
// Rules for amounts, dates and Italian codes that the shared helper routines and the
// utility class both offer under the same names (ArrotondaEuro, FormatCur, VerificaPI,
// ControlloCodFis, FineMeseData, ...). One implementation; the callers add their message
// boxes and errors.
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QDate>
#include <QString>
#include <optional>

namespace fx::rules {

// ArrotondaEuro: to the cent, halves away from zero (the third decimal decides).
Currency roundEuro(Currency amount);
// ArrotondaLire: to a whole number, halves away from zero (the first decimal decides).
Currency roundLire(Currency amount);
// ArrotondaIvaLire: the whole part (towards zero) of the tax plus 0.9 (byExcess) or 0.5.
Currency roundVatLire(Currency tax, bool byExcess);
// EuroLire: times 1936.27, to a whole number. LireEuro: divided by 1936.27, to the cent.
Currency euroToLire(Currency amount);
Currency lireToEuro(Currency amount);
// RestoDivisione: what is left of the dividend after splitting it into divisor parts
// rounded to the cent (single precision, as the callers hold the amounts).
float divisionRemainder(float dividend, float divisor);

// FixPersonale: the whole part of a number (the digits before the decimal comma of its
// Italian text). nullopt when the value is no number or beyond 32 bits.
std::optional<qint32> integerPart(const Value& number);

enum class IntegerTest { Integer, NotInteger, NotNumeric, Overflow };
// IsInteger: whether the value equals its conversion to a 16-bit whole number.
IntegerTest integerTest(const Value& number);

// EAN13ChekDigit: the EAN-13 check digit (0 to 9) of a 12-character code, a character
// that is not a digit counting as 0; -1 when the code is not 12 characters long.
int ean13CheckDigit(const QString& twelve);

// Togli_i_Punti: every "." removed.
QString removePoints(const QString& text);

// FormatCur: grouped with "." and with `decimals` (1 to 4) decimals after ",", taken from
// the amount rounded at the next decimal and cut: 1234.5678 with 2 gives 1.234,56.
QString formatCut(Currency amount, int decimals);

// CodiceArticoloValido: no character an article code must not hold (separators, quotes,
// wildcards, brackets, accented vowels…); the empty code is valid.
bool articleCodeValid(const QString& code);

// VerificaPI: the check digit of an 11-character Italian VAT number.
bool vatNumberValid(const QString& code);

// ControlloCodFis: empty text for a valid fiscal code, otherwise the refusal message
// of the first check that fails.
QString fiscalCodeRefusal(const QString& code);

// FineMeseData: the last day of the date's month.
QDate endOfMonth(const QDate& date);
// MeseEsteso: "Gennaio" ... "Dicembre"; empty text outside 1..12.
QString monthName(int month);

} // namespace fx::rules
