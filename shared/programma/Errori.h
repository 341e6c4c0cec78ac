#pragma once
// The one way a window shows a failure: the error's number, a blank and its description,
// with the critical icon; the window stays usable. Intercetta is the trap of a handler's
// body that has no trap of its own.
#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace fx::frame {

void MostraErrore(const std::exception& e);
// How many failures the display has shown in this process so far: a load that caught and showed
// its own failure has failed all the same.
int ErroriMostrati();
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

// The one way a window loads. The load has failed when it threw (the failure is then shown) or
// when it showed a failure itself (a handler it ran trapped one): one box either way.
//
// A window that saves what it shows: after a failed load it is disabled at once and closes as
// soon as the event loop runs (a close inside its show would leave exec()'s loop running with the
// window hidden), so what it did not load is never saved over the stored record. True when it
// loaded; its opener then skips what follows the window (a row refreshed), which would fail a
// second time for the same command.
bool CaricaOChiudi(QWidget& finestra, const std::function<void()>& carica);
// A list, which saves nothing of what it shows: after a failed load it stays, empty, and its next
// command opens the connection again (its connection owner). True when it loaded.
bool CaricaOLasciaVuota(const std::function<void()>& carica);

} // namespace fx::frame
