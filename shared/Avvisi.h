#pragma once
// What the shared routines tell or ask the user. They never open a window themselves: a
// program passes the window-side adapter (shared/SuSchermo.h, a message or input box), a
// test one that keeps the messages and gives scripted answers.
#include <QString>

namespace fx::shared {

// The look of a message: a plain box, a warning, a critical failure.
enum class Tono { Semplice, Attenzione, Critico };

class Avvisi {
public:
    virtual ~Avvisi() = default;
    // A message with the title (empty: the program's own).
    virtual void avvisa(const QString& testo, Tono tono, const QString& titolo = QString()) = 0;
    // The text typed in answer to the question, the proposal pre-filled; empty when none.
    virtual QString chiedi(const QString& domanda, const QString& titolo, const QString& proposta) = 0;
};

} // namespace fx::shared
