/*
 * Compacts a database and turns each database error into one warning and a false result. The text
 * becomes a connection string, the file is checked for other users, then it is opened, compacted
 * and closed. A file in use is thrown as a Busy error, so it reaches the same handler as the other
 * failures.
 */
#include "shared/Compattazione.h"

#include "shared/Avvisi.h"
#include "shared/ProgrammiAperti.h"

#include "platform/db/Connection.h"
#include "platform/db/ExclusiveHold.h"

#include <QCoreApplication>

namespace fx::shared {

namespace {

const QString ErroreGrave = QStringLiteral("Errore grave durante la compattazione.");

// A file another program keeps open is no fault to call for: what to do instead, naming the
// programs of this computer where the system tells them.
QString cosaFare(const db::ConnectionString& cs)
{
    return ErroreGrave + u' ' + chiTieneIlDatabase(cs.raw);
}

} // namespace

bool CompattaDatabase(const QString& database, Avvisi& avvisi)
{
    QCoreApplication::processEvents();
    // Declared outside the try because the handler needs its engine and raw text.
    db::ConnectionString cs;
    try {
        const bool stringa = database.trimmed().startsWith(QLatin1String("Provider="), Qt::CaseInsensitive);
        cs = db::ConnectionString::parse(stringa ? database : db::ConnectionString::sqlite(database));
        if (db::fileInUse(cs.raw))
            throw db::DbError(db::DbError::Busy,
                QStringLiteral("Impossibile compattare il database: è aperto da un'altra connessione. "
                               "Il file non è stato modificato."));
        auto connessione = db::Connection::open(cs.raw);
        connessione->compact();
        connessione->close();
        return true;
    } catch (const db::DbError& e) {
        // The advice to close programs is for a SQLite file only; Busy from another engine ends
        // with the call for assistance.
        const bool inUso = e.number() == db::DbError::Busy && cs.engine == db::Engine::SQLite;
        avvisi.avvisa(e.description() + QStringLiteral("\r\n")
                + (inUso ? cosaFare(cs) : ErroreGrave + QStringLiteral(" Chiamare assistenza!")),
            Tono::Attenzione);
        return false;
    }
}

} // namespace fx::shared
