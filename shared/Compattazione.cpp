#include "shared/Compattazione.h"

#include "shared/Avvisi.h"

#include "platform/db/Connection.h"
#include "platform/db/ExclusiveHold.h"

#include <QCoreApplication>

namespace fx::shared {

bool CompattaDatabase(const QString& database, Avvisi& avvisi)
{
    QCoreApplication::processEvents();
    try {
        const bool stringa = database.trimmed().startsWith(QLatin1String("Provider="), Qt::CaseInsensitive);
        const db::ConnectionString cs = db::ConnectionString::parse(stringa ? database : db::ConnectionString::sqlite(database));
        if (db::fileInUse(cs.raw))
            throw db::DbError(db::DbError::Busy,
                QStringLiteral("Impossibile compattare il database: è aperto da un'altra connessione. "
                               "Il file non è stato modificato."));
        auto connessione = db::Connection::open(cs.raw);
        connessione->compact();
        connessione->close();
        return true;
    } catch (const db::DbError& e) {
        avvisi.avvisa(e.description() + QStringLiteral("\r\nErrore grave durante la compattazione. Chiamare assistenza!"),
            Tono::Attenzione);
        return false;
    }
}

} // namespace fx::shared
