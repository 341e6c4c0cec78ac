#pragma once
// The satellite programs the main window starts, with the fields of their command lines.
#include "main/frame/Diritti.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fx::frame {

struct Satellite {
    Comando comando;
    QString programma; // file name in SP/
    bool secondoCampoCartella; // the second field is the program folder (else empty)
};

const std::vector<Satellite>& Satelliti();
std::optional<Satellite> SatelliteDelComando(Comando c);

// <program folder>/SP/<program>
QString PercorsoSatellite(const QString& cartellaProgramma, const QString& programma);

// Field 1 the connection string without any password item (a password never goes on a
// command line), field 2 empty or the program folder (no final separator).
QStringList CampiAvvio(const Satellite& s, const QString& strConn, const QString& cartellaProgramma);

} // namespace fx::frame
