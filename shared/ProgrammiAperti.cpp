/*
 * Turns the executables that hold the database file into an Italian sentence saying what to close.
 * The overload taking a connection string asks db::programsUsing for the names and passes them to
 * the list overload, which can thus be tested without open files.
 */
#include "shared/ProgrammiAperti.h"

#include "platform/db/ExclusiveHold.h"
#include "shared/TitoliFinestre.h"

namespace fx::shared {

QString nomeSullaFinestra(const QString& eseguibile)
{
    // The comparison is exact, letter case included; a name without an entry in the table is
    // returned unchanged.
    for (const TitoloDelProgramma& t : titoliDeiProgrammi)
        if (eseguibile == QLatin1String(t.eseguibile))
            return QString::fromUtf8(t.titolo);
    return eseguibile;
}

QString chiTieneIlDatabase(const QStringList& eseguibiliQui)
{
    if (eseguibiliQui.isEmpty())
        return QStringLiteral("Il database è aperto su un'altra postazione, o in un'altra finestra di questo programma: "
                              "chiudere Fixora sulle altre postazioni e le altre finestre di questo programma, poi "
                              "riprovare.");
    QStringList nomi;
    for (const QString& e : eseguibiliQui) {
        // Compared by the name shown, so two executables with the same window title are listed
        // once and counted as one for the singular below.
        const QString n = u'«' + nomeSullaFinestra(e) + u'»';
        if (!nomi.contains(n))
            nomi << n;
    }
    // Both places are filled in a single call, so a percent sign in a program's name is not taken
    // for a placeholder.
    return QStringLiteral("Il database è aperto su questo computer da %1: %2 e, se Fixora è aperto anche sulle altre "
                          "postazioni, chiuderlo anche lì, poi riprovare.")
        .arg(nomi.join(QStringLiteral(", ")),
            nomi.size() == 1 ? QStringLiteral("chiudere questo programma") : QStringLiteral("chiudere questi programmi"));
}

QString chiTieneIlDatabase(const QString& connectionString)
{
    return chiTieneIlDatabase(db::programsUsing(connectionString));
}

} // namespace fx::shared
