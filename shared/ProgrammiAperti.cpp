#include "shared/ProgrammiAperti.h"

#include "platform/db/ExclusiveHold.h"

#include <QHash>

namespace fx::shared {

QString nomeSullaFinestra(const QString& eseguibile)
{
    // The title of each program's first window.
    static const QHash<QString, QString> nomi{
        {QStringLiteral("Fixora"), QStringLiteral("Fixora")},
        {QStringLiteral("PezziSchedario"), QStringLiteral("Schede Materiali Ricambi")},
        {QStringLiteral("BolleViaggio"), QStringLiteral("Elenco Documenti di Trasporto")},
        {QStringLiteral("VistaPratica"), QStringLiteral("Scheda Apparecchio")},
        {QStringLiteral("PezziCarichi"), QStringLiteral("Documenti di Movimentazione Ricambi")},
        {QStringLiteral("CaricaPratiche"), QStringLiteral("CaricaPratiche da file CSV")},
        {QStringLiteral("FixoraWeb"), QStringLiteral("Fixora Web Update")},
        {QStringLiteral("TransitiCellulari"), QStringLiteral("Movimentazione apparecchiature")},
        {QStringLiteral("ParametriPosta"), QStringLiteral("ParametriPosta")},
        {QStringLiteral("Committenti"), QStringLiteral("Committenti/Rivenditori")},
        {QStringLiteral("PuntiRiparazione"), QStringLiteral("Centri di Assistenza Esterni")},
        {QStringLiteral("Fornitori"), QStringLiteral("Fornitori")},
        {QStringLiteral("Vettori"), QStringLiteral("Vettori")},
        {QStringLiteral("FamiglieDispositivi"), QStringLiteral("Categorie Apparecchi")},
        {QStringLiteral("Destinazioni"), QStringLiteral("Gestione Destinazioni")},
        {QStringLiteral("CollaudiFinali"), QStringLiteral("CollaudiFinali")},
        {QStringLiteral("Modulo_Accettazione1"), QStringLiteral("Ricevuta Accettazione 1")},
        {QStringLiteral("Modulo_Riconsegna1"), QStringLiteral("Ricevuta Riconsegna 1")},
    };
    return nomi.value(eseguibile, eseguibile);
}

QString chiTieneIlDatabase(const QStringList& eseguibiliQui)
{
    if (eseguibiliQui.isEmpty())
        return QStringLiteral("Il database è aperto su un'altra postazione, o in un'altra finestra di questo programma: "
                              "chiudere Fixora sulle altre postazioni e le altre finestre di questo programma, poi "
                              "riprovare.");
    QStringList nomi;
    for (const QString& e : eseguibiliQui) {
        const QString n = u'«' + nomeSullaFinestra(e) + u'»';
        if (!nomi.contains(n))
            nomi << n;
    }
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
