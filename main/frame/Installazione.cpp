#include "main/frame/Installazione.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace fx::frame {

using fx::db::DbError;

QString PercorsoDatabaseIn(const QString& cartellaProgramma)
{
    QString base = QDir::fromNativeSeparators(cartellaProgramma);
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + QStringLiteral("Archivi/FixoraDB.db");
}

Connessione ConnessioneDaInstallazione(const QString& cartellaProgramma)
{
    const QString file = QDir(cartellaProgramma).filePath(QStringLiteral("database.conf"));
    if (!QFile::exists(file)) {
        const QString percorso = PercorsoDatabaseIn(cartellaProgramma);
        return {percorso, fx::db::ConnectionString::sqlite(percorso)};
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(DbError::FileNotFound, QStringLiteral("Impossibile leggere ") + file);
    QString provider, host, port, database, user, dataSource;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString riga = in.readLine().trimmed();
        if (riga.isEmpty() || riga.startsWith(u'#') || riga.startsWith(u';'))
            continue;
        const QString chiave = riga.section(u'=', 0, 0).trimmed().toLower();
        const QString valore = riga.section(u'=', 1).trimmed();
        if (chiave == QLatin1String("provider"))
            provider = valore;
        else if (chiave == QLatin1String("host"))
            host = valore;
        else if (chiave == QLatin1String("port"))
            port = valore;
        else if (chiave == QLatin1String("database"))
            database = valore;
        else if (chiave == QLatin1String("user") || chiave == QLatin1String("user id"))
            user = valore;
        else if (chiave == QLatin1String("data source"))
            dataSource = valore;
        else if (chiave == QLatin1String("password") || chiave == QLatin1String("pwd"))
            throw DbError(DbError::Generic, QStringLiteral("database.conf non deve contenere la password: "
                                                           "usare il file delle password di PostgreSQL (~/.pgpass)."));
    }
    if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        QString s = QStringLiteral("Provider=PostgreSQL;Host=") + host;
        if (!port.isEmpty())
            s += QStringLiteral(";Port=") + port;
        s += QStringLiteral(";Database=") + database;
        if (!user.isEmpty())
            s += QStringLiteral(";User ID=") + user;
        fx::db::ConnectionString::parse(s);
        return {QString(), s};
    }
    if (provider.isEmpty() || provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        const QString percorso = dataSource.isEmpty() ? PercorsoDatabaseIn(cartellaProgramma)
                                                      : QDir(cartellaProgramma).absoluteFilePath(dataSource);
        return {percorso, fx::db::ConnectionString::sqlite(percorso)};
    }
    throw DbError(DbError::Generic, QStringLiteral("Provider sconosciuto in database.conf: ") + provider);
}

} // namespace fx::frame
