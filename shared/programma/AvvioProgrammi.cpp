/*
 * Starts another program through a replaceable function, or through os::startProgram while none is
 * set.
 */
#include "shared/programma/AvvioProgrammi.h"

#include "platform/os/Launch.h"

namespace fx::frame {

namespace {

Avviatore& avviatore()
{
    static Avviatore a;
    return a;
}

} // namespace

void impostaAvviatore(Avviatore a)
{
    avviatore() = std::move(a);
}

QString avviaProgramma(const QString& programma, const QStringList& campi, const QString& cartellaLavoro)
{
    QString errore;
    // A replacement set by impostaAvviatore is not told cartellaLavoro.
    const bool avviato
        = avviatore() ? avviatore()(programma, campi, &errore) : os::startProgram(programma, campi, &errore, cartellaLavoro);
    if (avviato)
        return QString();
    // Empty text means success to the caller, so a failure without a reason gets one here.
    return errore.isEmpty() ? QStringLiteral("Impossibile avviare ") + programma : errore;
}

} // namespace fx::frame
