#pragma once
// The message box of a failure in a handler that has no trap of its own: the error's
// number, a blank and its description, with the critical icon; the window stays usable.
#include <QString>
#include <exception>

namespace fx::frame {

void MostraErrore(const std::exception& e);
// The number and description as the start-up error box shows them.
int NumeroErrore(const std::exception& e);
QString DescrizioneErrore(const std::exception& e);

} // namespace fx::frame
