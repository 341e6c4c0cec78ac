#pragma once
// What the schema upgrade tells the operator: the progress window and the error boxes.
// The main program shows them on screen; the command-line tool and the tests record them.
#include <QString>

namespace fx::schema {

class ReporterAggiornamento {
public:
    virtual ~ReporterAggiornamento() = default;

    // The progress window appears with its title.
    virtual void mostra(const QString& titolo) = 0;
    virtual void passoInCorso(const QString& operazione) = 0;
    virtual void passoCompletato(const QString& lavoro) = 0;
    // A message box with the critical icon; the upgrade goes on after it.
    virtual void errore(const QString& titolo, const QString& testo) = 0;
    // The progress window goes away, also when the upgrade stops on a failure.
    virtual void chiudi() = 0;
};

} // namespace fx::schema
