/*
 * Ties commands of the main window to separate programs and prepares what is needed to start them.
 * A caller looks the command up, then builds the program's path from its name and the command-line
 * fields from the whole entry; nothing is started here. The table is built once, at the first
 * call.
 */
#include "main/frame/Satelliti.h"

#include "platform/db/ConnectionString.h"

#include <QDir>

namespace fx::frame {

const std::vector<Satellite>& Satelliti()
{
    static const std::vector<Satellite> elenco = {
        {Comando::DocumentiTrasporto, QStringLiteral("BolleViaggio"), false},
        {Comando::PuntiRiparazione, QStringLiteral("PuntiRiparazione"), false},
        {Comando::Committenti, QStringLiteral("Committenti"), false},
        {Comando::Vettori, QStringLiteral("Vettori"), false},
        {Comando::TransitiCellulari, QStringLiteral("TransitiCellulari"), false},
        {Comando::Fornitori, QStringLiteral("Fornitori"), false},
        {Comando::CollaudiFinali, QStringLiteral("CollaudiFinali"), false},
        {Comando::TipiApparecchi, QStringLiteral("FamiglieDispositivi"), false},
        {Comando::ParametriPosta, QStringLiteral("ParametriPosta"), false},
        {Comando::ImportaSchedeDaCSV, QStringLiteral("CaricaPratiche"), false},
        {Comando::RicambiMovim, QStringLiteral("PezziCarichi"), false},
        {Comando::SchedeMaterialiRicambi, QStringLiteral("PezziSchedario"), false},
        {Comando::UpdateDatabase, QStringLiteral("FixoraWeb"), true},
    };
    return elenco;
}

std::optional<Satellite> SatelliteDelComando(Comando c)
{
    // Returns a copy of the first match; a command without a program gives nullopt.
    for (const Satellite& s : Satelliti())
        if (s.comando == c)
            return s;
    return std::nullopt;
}

QString PercorsoSatellite(const QString& cartellaProgramma, const QString& programma)
{
    return QDir(cartellaProgramma).filePath(QStringLiteral("SP/") + programma);
}

QStringList CampiAvvio(const Satellite& s, const QString& strConn, const QString& cartellaProgramma)
{
    QString cartella = QDir::cleanPath(cartellaProgramma);
    // A lone "/" is kept: chopping it would leave an empty field, which stands for no folder.
    // "/opt/fixora/" becomes "/opt/fixora".
    if (cartella.size() > 1 && cartella.endsWith(u'/'))
        cartella.chop(1);
    // The list has two entries even when the second is empty, so the positions stay fixed.
    return {db::ConnectionString::withoutPassword(strConn), s.secondoCampoCartella ? cartella : QString()};
}

} // namespace fx::frame
