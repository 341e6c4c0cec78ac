#pragma once
// What the operator typed, read as the calls need it: a whole number, the key a lookup
// box's Tag holds, a date as a statement literal. A text that is none raises error 13
// "Tipo non corrispondente" from the caller's source.
#include "platform/types/ComError.h"

#include <QDate>
#include <QString>

namespace fx {

[[noreturn]] inline void throwTypeMismatch(const QString& source)
{
    throw ComError(ComError::TypeMismatch, source, QStringLiteral("Tipo non corrispondente"));
}

// Blanks around the number allowed.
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
