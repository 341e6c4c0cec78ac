#include "shared/Compattazione.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <sqlite3.h>

namespace fx::shared {

namespace {

// Whether another connection, of this process or another, holds the SQLite file: a
// connection in WAL mode keeps a shared lock on it, so an exclusive lock is refused.
bool fileInUso(const QString& percorso)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return false;   // the open through the database layer reports why
    }
    sqlite3_busy_timeout(h, 0);
    const int rc = sqlite3_exec(h, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

} // namespace

bool CompattaDatabase(const QString& database)
{
    QCoreApplication::processEvents();
    try {
        const bool stringa = database.trimmed().startsWith(QLatin1String("Provider="), Qt::CaseInsensitive);
        const db::ConnectionString cs = db::ConnectionString::parse(stringa ? database : db::ConnectionString::sqlite(database));
        if (cs.engine == db::Engine::SQLite && fileInUso(cs.dataSource))
            throw db::DbError(db::DbError::Busy,
                              QStringLiteral("Impossibile compattare il database: è aperto da un'altra connessione. "
                                             "Il file non è stato modificato."));
        auto connessione = db::Connection::open(cs.raw);
        connessione->compact();
        connessione->close();
        return true;
    } catch (const db::DbError& e) {
        ui::MsgBox(e.description() + QStringLiteral("\r\nErrore grave durante la compattazione. Chiamare assistenza!"),
                   ui::OkOnly | ui::Exclamation);
        return false;
    }
}

} // namespace fx::shared
