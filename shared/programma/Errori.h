#pragma once
// The one way a window shows a failure: the error's number, a blank and its description,
// with the critical icon; the window stays usable. Intercetta is the trap of a handler's
// body that has no trap of its own.
#include <QString>
#include <exception>
#include <utility>

namespace fx::frame {

void MostraErrore(const std::exception& e);
// The number and description as the message boxes show them (fx::Error's own, otherwise
// the generic number and the exception's text).
int NumeroErrore(const std::exception& e);
QString DescrizioneErrore(const std::exception& e);

// Runs a handler's body; a failure is shown with MostraErrore. True when it ran through.
template <class Corpo> bool Intercetta(Corpo&& corpo)
{
    try {
        std::forward<Corpo>(corpo)();
        return true;
    } catch (const std::exception& e) {
        MostraErrore(e);
        return false;
    }
}

} // namespace fx::frame
