#pragma once
// The failure of a component call as it crosses a library boundary: the error number,
// the source that raised it and the description the caller shows.
#include "platform/types/Error.h"

namespace fx {

class ComError : public Error {
public:
    // Numbers of the runtime errors the components raise.
    enum Code {
        InvalidCall = 5, // "Chiamata di routine o argomento non validi."
        Overflow = 6,
        TypeMismatch = 13,
        FileNotFound = 53,
        InputPastEnd = 62,
        PathFileAccess = 75,
        PathNotFound = 76,
    };

    using Error::Error;
};

} // namespace fx
