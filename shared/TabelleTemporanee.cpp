/*
 * Creates work tables under random numbered names and drops leftover ones. Creation uses the
 * caller's connection, where the table lives; the clean-up opens and closes its own.
 */
#include "shared/TabelleTemporanee.h"

#include "shared/Avvisi.h"

#include "platform/db/Connection.h"

#include <QRandomGenerator>

namespace fx::shared {

QString CreaTabellaTemporanea(db::Connection& connessione, Avvisi& avvisi)
{
    for (int tentativo = 0; tentativo < 500; ++tentativo) {
        // The upper bound is excluded, so the numbers run from 1 to 2000. The attempt to create
        // the table is itself the test whether the name is free.
        const QString nome = QStringLiteral("Temp") + QString::number(QRandomGenerator::global()->bounded(1, 2001));
        try {
            // Private to the connection: two workstations printing at once never meet.
            connessione.catalog().createTable(nome, {}, true);
            return nome;
        } catch (const db::DbError&) {
            // The name is taken: draw another.
        }
    }
    avvisi.avvisa(QStringLiteral("Impossibile creare tabella temporanea."), Tono::Semplice);
    return QString();
}

void CancellaTabelleTemporanee(const QString& stringaConnessione)
{
    auto connessione = db::Connection::open(stringaConnessione);
    // Only the beginning of the name counts, not a number after it: "TempX" is dropped as well,
    // while "tempo1" stays.
    for (const QString& tabella : connessione->catalog().tables())
        if (tabella.startsWith(QLatin1String("Temp"), Qt::CaseSensitive))
            connessione->execute(QStringLiteral("Drop Table ") + tabella);
    connessione->close();
}

} // namespace fx::shared
