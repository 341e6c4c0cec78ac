/*
 * Puts a catch around the delivery of every event, so that an exception leaving a handler becomes
 * a log line and a box, and the event loop goes on.
 */
#include "shared/programma/Applicazione.h"

#include "platform/types/Error.h"
#include "shared/LogComandi.h"
#include "shared/programma/Errori.h"

#include <stdexcept>

namespace fx::frame {

Applicazione::Applicazione(int& argc, char** argv) : QApplication(argc, argv) { }

bool Applicazione::notify(QObject* destinatario, QEvent* evento)
{
    try {
        return QApplication::notify(destinatario, evento);
    } catch (const std::exception& e) {
        SegnalaErroreSfuggito(e);
    } catch (...) {
        SegnalaErroreSfuggito(std::runtime_error("errore sconosciuto"));
    }
    // Reached only after a failure: the event is reported as not handled.
    return false;
}

void SegnalaErroreSfuggito(const std::exception& e)
{
    const QString descrizione = DescrizioneErrore(e);
    // Logged before the box, so the line does not depend on the user's answer.
    shared::ScriviLogComandi(QStringLiteral("Errore imprevisto ") + QString::number(NumeroErrore(e)) + u' ' + descrizione);
    MostraErrore(Error(NumeroErrore(e), QStringLiteral("Programma"),
        QStringLiteral("Errore imprevisto, l'operazione non è stata completata: ") + descrizione
            + QStringLiteral(". Il programma resta aperto: completare il lavoro nelle altre finestre e chiudere il "
                             "programma.")));
}

} // namespace fx::frame
