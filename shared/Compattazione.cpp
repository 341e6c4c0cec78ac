#include "Compattazione.h"

#include <Connection.h>
#include <Dialogs.h>

#include <QCoreApplication>

namespace fx::shared {

bool CompattaDatabase(const QString& database)
{
    QCoreApplication::processEvents();
    try {
        const QString stringa = database.trimmed().startsWith(QLatin1String("Provider="), Qt::CaseInsensitive)
                                    ? database
                                    : db::ConnectionString::sqlite(database);
        auto connessione = db::Connection::open(stringa);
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
