#pragma once
// What the operator typed, read as the calls need it: a whole number, the key a lookup
// box's Tag holds, a date as a statement literal. A text that is none raises error 13
// "Tipo non corrispondente" from the caller's source.
#include "platform/types/ComError.h"

#include <QDate>
#include <QString>
#include <limits>
#include <optional>

namespace fx {

[[noreturn]] inline void throwTypeMismatch(const QString& source)
{
    throw ComError(ComError::TypeMismatch, source, QStringLiteral("Tipo non corrispondente"));
}

// How a typed text reads as a whole number: with or without decimals, and the range the
// value must fall in (a Long's, an Integer's, a key's).
struct WholeNumberRule {
    enum class Decimals {
        Refused, // digits alone with their sign: "1,5" and "1e3" are no whole number
        Rounded, // any Italian number, to the nearest whole number, halves to even
    };
    Decimals decimals = Decimals::Refused;
    long long minimum = std::numeric_limits<long long>::min();
    long long maximum = std::numeric_limits<long long>::max();

    // The range of the type the value is held in.
    template <class T> static constexpr WholeNumberRule within(Decimals d = Decimals::Refused)
    {
        return {d, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    }
};

// Blanks around the number allowed; nullopt for a text that is no whole number by the rule
// or falls outside its range.
std::optional<long long> tryWholeNumber(const QString& text, const WholeNumberRule& rule = {});
// The same, "Tipo non corrispondente" when the text is none.
long long wholeNumber(const QString& text, const QString& source);
// The same held in 32 bits (a Long): a number past that range is no match either.
qint32 wholeNumber32(const QString& text, const QString& source);
// The Tag of a lookup box (or a code chosen) as the row's key: 0 (no choice) for any text
// that is no whole number.
long long keyOfTag(const QString& tag);
// A date typed by the Italian rules, for a bound value.
QDate typedDate(const QString& text, const QString& source);

namespace sqltext {
// A date typed by the Italian rules as the literal of the suite's own statements,
// #yyyy-MM-dd#.
QString dateLiteral(const QString& dateText, const QString& source);
} // namespace sqltext

} // namespace fx
