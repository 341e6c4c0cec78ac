#pragma once
// The failure of a component call as it crosses a library boundary: the error number,
// the source that raised it and the description the caller shows.
#include "platform/types/Error.h"

namespace fx {

class ComError : public Error {
public:
    // Numbers of the runtime errors the components raise.
    enum Code {
        InvalidCall = 5,        // "Chiamata di routine o argomento non validi."
        Overflow = 6,
        TypeMismatch = 13,
        FileNotFound = 53,
        InputPastEnd = 62,
        PathFileAccess = 75,
        PathNotFound = 76,
    };

    using Error::Error;
};

// Error 13 "Tipo non corrispondente" from `source`: a text that is not the number or the
// date the call needs.
[[noreturn]] inline void throwTypeMismatch(const QString& source)
{
    throw ComError(ComError::TypeMismatch, source, QStringLiteral("Tipo non corrispondente"));
}

// A text as a whole number, blanks around it allowed; "Tipo non corrispondente" from
// `source` when it is none.
long long wholeNumber(const QString& text, const QString& source);
// The Tag of a lookup box as the key of the row chosen: 0 (no choice) for any text that
// is no whole number.
long long keyOfTag(const QString& tag);

} // namespace fx
