#pragma once
// The start of another program of the suite, detached, with the fields of its command line.
#include <QString>
#include <QStringList>
#include <functional>

namespace fx::frame {

// The start of another program, detached, with its fields, from cartellaLavoro when one is
// given. Tests put a stand-in in place of the real start (empty: the real one).
using Avviatore = std::function<bool(const QString& programma, const QStringList& campi, QString* errore)>;
void impostaAvviatore(Avviatore a);
// Returns why the program did not start, empty once it has. A window tells it with
// frame::avviaProgrammaOAvvisa (shared/programma/AvvioSP.h).
QString avviaProgramma(const QString& programma, const QStringList& campi, const QString& cartellaLavoro = QString());

} // namespace fx::frame
