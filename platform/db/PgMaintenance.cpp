// The database as a whole on the server: its creation and its drop, the copy (pg_dump), the
// compaction, the indexes rebuilt and the integrity check.
#include "platform/db/PgConnection.h"

#include "platform/db/SessionPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <libpq-fe.h>

namespace fx::db {

namespace {

// The server's own program: on the path, or in the folder of the newest version installed.
QString pgExecutable(const QString& name)
{
    const QString inPath = QStandardPaths::findExecutable(name);
    if (!inPath.isEmpty())
        return inPath;
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString p = root.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return QString();
}

} // namespace

std::unique_ptr<PgConnection> PgConnection::createDatabase(const ConnectionString& cs)
{
    {
        ConnectionString maintenance = cs;
        maintenance.database = QStringLiteral("postgres");
        PgConnection admin(maintenance);
        // UTF-8 with Unicode case rules, so that citext folds accented letters too; the
        // ICU root collation sorts an accented letter next to its base letter, as on SQLite.
        // A server built without ICU gets code-point order.
        const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                              "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                                   .arg(ident(cs.database));
        try {
            admin.runScript(create + QStringLiteral(" LOCALE_PROVIDER icu ICU_LOCALE 'und'"));
        } catch (const DbError& e) {
            if (e.number() == DbError::TableExists)
                throw;
            admin.runScript(create);
        }
    }
    return std::make_unique<PgConnection>(cs);
}

void PgConnection::dropDatabase(const ConnectionString& cs)
{
    pool::dropIdle(pool::placeOf(cs));
    ConnectionString maintenance = cs;
    maintenance.database = QStringLiteral("postgres");
    PgConnection admin(maintenance);
    admin.runScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ident(cs.database)));
}

QStringList PgConnection::connectionArgs() const
{
    QStringList args;
    if (!cs_.host.isEmpty())
        args << QStringLiteral("--host") << cs_.host;
    args << QStringLiteral("--port") << QString::number(cs_.port);
    if (!cs_.user.isEmpty())
        args << QStringLiteral("--username") << cs_.user;
    args << QStringLiteral("--no-password");
    return args;
}

// pg_dump's custom format, taken from one snapshot while the others keep working.
// The password, if any, comes from libpq's password or service file, never from here.
void PgConnection::copyTo(const QString& destinationPath)
{
    const QString pgDump = pgExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        throw DbError(DbError::Generic, QStringLiteral("Il programma pg_dump non è installato"));
    if (QFileInfo::exists(destinationPath))
        throw DbError(DbError::Generic, QStringLiteral("Il file di destinazione esiste già: ") + destinationPath);
    QProcess dump;
    dump.setProgram(pgDump);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(connectTimeoutOf(cs_)));
    dump.setProcessEnvironment(ambiente);
    // The dialect's functions belong to the program, not to the data: the first connection to a
    // restored copy installs them, so the copy restores into a database the program created.
    dump.setArguments(connectionArgs() << QStringLiteral("--format=custom") << QStringLiteral("--exclude-schema=fixora_funzioni")
                                       << QStringLiteral("--file") << destinationPath << QStringLiteral("--dbname")
                                       << cs_.database);
    dump.start();
    const bool finished = dump.waitForFinished(-1);
    if (!finished || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        QFile::remove(destinationPath);
        const QString detail = QString::fromUtf8(dump.readAllStandardError()).trimmed();
        throw DbError(DbError::Generic,
            QStringLiteral("Copia del database non riuscita: ") + (detail.isEmpty() ? dump.errorString() : detail));
    }
}

void PgConnection::compact()
{
    if (inTransaction())
        throw DbError(DbError::Busy, QStringLiteral("La compattazione non può avvenire dentro una transazione"));
    runScript(QStringLiteral("VACUUM ANALYZE"));
}

// Table by table, which needs only the ownership of the tables (a whole schema or database
// needs the ownership of those).
void PgConnection::rebuildIndexes()
{
    if (inTransaction())
        throw DbError(DbError::Busy, QStringLiteral("La ricostruzione degli indici non può avvenire dentro una transazione"));
    pg::Result tables = run(QStringLiteral("SELECT c.oid::regclass::text FROM pg_class c WHERE c.relkind = 'r' "
                                           "AND c.relnamespace = current_schema()::regnamespace"));
    for (int i = 0; i < PQntuples(tables.get()); ++i)
        run(QStringLiteral("REINDEX TABLE ") + QString::fromUtf8(PQgetvalue(tables.get(), i, 0)));
    compact();
}

// Every table is read whole, and every B-tree index is checked against its table when
// the server's administrator has installed the amcheck extension in the database (it is
// not installed from here: only a superuser may, and a dump holding it would need one
// to restore).
bool PgConnection::integrityCheck()
{
    if (inTransaction())
        return false;
    try {
        pg::Result tables = run(QStringLiteral("SELECT c.oid::regclass::text FROM pg_class c WHERE c.relkind = 'r' "
                                               "AND c.relnamespace = current_schema()::regnamespace"));
        for (int i = 0; i < PQntuples(tables.get()); ++i)
            run(QStringLiteral("SELECT count(*) FROM ") + QString::fromUtf8(PQgetvalue(tables.get(), i, 0)));
        pg::Result amcheck = run(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'amcheck'"));
        if (PQntuples(amcheck.get()) > 0) {
            run(QStringLiteral("SELECT bt_index_check(i.indexrelid, true) "
                               "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                               "JOIN pg_am a ON a.oid = c.relam "
                               "WHERE a.amname = 'btree' AND c.relnamespace = current_schema()::regnamespace"));
        }
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace fx::db
