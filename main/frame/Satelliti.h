#pragma once
// The satellite programs the main window starts, with the fields of their command lines.
#include "main/frame/Diritti.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace fx::frame {

struct Satellite {
    Comando comando;
    QString programma;            // file name in SP/
    bool secondoCampoCartella;    // the second field is the program folder (else empty)
};

const std::vector<Satellite>& Satelliti();
std::optional<Satellite> SatelliteDelComando(Comando c);

// <program folder>/SP/<program>
QString PercorsoSatellite(const QString& cartellaProgramma, const QString& programma);

// Field 1 the connection string without any password item (a password never goes on a
// command line), field 2 empty or the program folder (no final separator).
QStringList CampiAvvio(const Satellite& s, const QString& strConn, const QString& cartellaProgramma);

// The start of another program, detached, with its fields, from cartellaLavoro when one is
// given. Tests put a stand-in in place of the real start (empty: the real one).
using Avviatore = std::function<bool(const QString& programma, const QStringList& campi, QString* errore)>;
void impostaAvviatore(Avviatore a);
// Returns why the program did not start, empty once it has. A window tells it with
// frame::avviaProgrammaOAvvisa (main/frame/AvvioSP.h).
QString avviaProgramma(const QString& programma, const QStringList& campi, const QString& cartellaLavoro = QString());

} // namespace fx::frame
