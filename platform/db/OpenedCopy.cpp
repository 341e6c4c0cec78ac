/*
 * Opens a copy according to the source connection's engine: SQLite opens the file directly, while
 * any other engine goes through createDatabase, pg_restore and a new PgConnection. The constructor
 * leaves the new database's connection string in restoredDatabase_. The destructor drops that
 * database, or none when the string is empty.
 */
#include "platform/db/OpenedCopy.h"

#include "platform/db/PgConnection.h"

#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace fx::test {

namespace {

db::ConnectionString withDatabase(const db::ConnectionString& server, const QString& database)
{
    db::ConnectionString cs = server;
    cs.database = database;
    // The text is rebuilt along with the field, since the destructor parses it again to find what
    // to drop.
    cs.raw = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                 .arg(cs.host)
                 .arg(cs.port)
                 .arg(database, cs.user);
    return cs;
}

} // namespace

OpenedCopy::OpenedCopy(const db::Connection& source, const QString& file)
{
    if (source.engine() == db::Engine::SQLite) {
        connection_ = db::Connection::open(db::ConnectionString::sqlite(file));
        return;
    }
    static std::atomic<int> counter{0};
    const db::ConnectionString from = db::ConnectionString::parse(source.connectionString());
    // The counter keeps names apart within one process: copies of conta become conta_copia1, then
    // conta_copia2.
    const db::ConnectionString into = withDatabase(from, QStringLiteral("%1_copia%2").arg(from.database).arg(++counter));
    db::PgConnection::createDatabase(into).reset();
    restoredDatabase_ = into.raw;
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pg_restore")),
        {QStringLiteral("--host"), into.host, QStringLiteral("--port"), QString::number(into.port), QStringLiteral("--username"),
            into.user, QStringLiteral("--no-password"), QStringLiteral("--dbname"), into.database, file});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QByteArray why = p.readAllStandardError();
        // The destructor does not run when the constructor throws, so the database is dropped
        // here.
        db::PgConnection::dropDatabase(into);
        throw std::runtime_error("pg_restore of " + file.toStdString() + " failed: " + why.toStdString());
    }
    connection_ = std::make_unique<db::PgConnection>(into);
}

OpenedCopy::~OpenedCopy()
{
    // PostgreSQL refuses to drop a database that still has sessions, so the connection goes first.
    connection_.reset();
    if (restoredDatabase_.isEmpty())
        return;
    try {
        db::PgConnection::dropDatabase(db::ConnectionString::parse(restoredDatabase_));
    } catch (const db::DbError& e) {
        ADD_FAILURE() << "restored copy not dropped: " << e.description().toStdString();
    }
}

} // namespace fx::test
