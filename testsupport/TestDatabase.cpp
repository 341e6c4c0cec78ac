/*
 * Gives each test a database of its own on SQLite, PostgreSQL or MariaDB, and drops it when the
 * test object goes. A database is either created new or copied from a template, which is built
 * once per key and then shared by the processes that use the same template folder or server. Both
 * template builders follow one order: look, lock, look again, build, close the sessions, and only
 * then publish. The server addresses and the choice of engines come from environment variables,
 * read at each call.
 */
#include "testsupport/TestDatabase.h"
#include "testsupport/BuildPaths.h"

#include "platform/db/DbError.h"
#include "platform/db/ExclusiveHold.h"
#include "platform/db/MariaConnection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SessionPool.h"
#include "platform/types/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fx::test {

namespace {

// The server string with Database= replaced by name.
QString onDatabase(const QString& server, const QString& name)
{
    QString cs = server;
    // The match takes the semicolon before the entry with it, in whatever case the key is written:
    // "Host=h;Database=a;Port=5" becomes "Host=h;Port=5", and with the name x the result is
    // "Host=h;Port=5;Database=x".
    static const QRegularExpression database(
        QStringLiteral("(^|;)\\s*Database\\s*=[^;]*"), QRegularExpression::CaseInsensitiveOption);
    cs.replace(database, QString());
    if (!cs.endsWith(u';'))
        cs += u';';
    return cs + QStringLiteral("Database=") + name;
}

// The server string with a database name of its own for this test.
QString freshPgDatabase(const QString& server)
{
    // The process id keeps test programs running side by side apart, the counter the databases
    // within one of them; it is atomic so that two threads cannot draw the same number.
    static std::atomic<int> counter{0};
    return onDatabase(server, QStringLiteral("fixora_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter));
}

// The server's maintenance database, where databases are made and dropped.
db::ConnectionString pgMaintenance()
{
    return db::ConnectionString::parse(onDatabase(TestDatabase::pgServer(), QStringLiteral("postgres")));
}

// The folder outlives the test process, so templates found there are used again by later runs.
QString templateFolder()
{
    return qEnvironmentVariable("FIXORA_TEST_TEMPLATES", buildDir() + QStringLiteral("/test-templates"));
}

// An exclusive lock on a file, across the processes of a run; the system drops it when the
// holder ends, however it ends.
class FileLock {
public:
    explicit FileLock(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        // flock waits here until the present holder lets go; closing the descriptor in the
        // destructor is what releases the lock.
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw Error(Error::Generic, QStringLiteral("TestDatabase"), QStringLiteral("cannot lock %1").arg(path));
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time, and release the lock while the other
    // object still counts on it.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// Returns the path of the template file, calling costruisci only when no file for the key exists.
// An existing file is taken as it is, so a key must stand for one content: a changed costruisci
// needs another key or an emptied folder.
QString sqliteTemplate(const QString& chiave, const std::function<void(const QString&)>& costruisci)
{
    const QString folder = templateFolder();
    const QString file = folder + u'/' + chiave + QStringLiteral(".db");
    // Needs no lock: the file gets this name only by the rename below, so if it exists it is
    // complete.
    if (QFileInfo::exists(file))
        return file;
    if (!QDir().mkpath(folder))
        throw Error(Error::Generic, QStringLiteral("TestDatabase"), QStringLiteral("cannot create %1").arg(folder));
    const FileLock lock(file + QStringLiteral(".lock"));
    // Another process may have finished the template while this one waited for the lock.
    if (QFileInfo::exists(file))
        return file;
    // Made under another name and renamed when complete: a process that stops half-way leaves
    // no template behind, and the rename shows the whole file at once.
    const QString partial = file + QStringLiteral(".part");
    // A leftover of a stopped build would otherwise be taken up as the start of this one.
    QFile::remove(partial);
    const QString cs = db::ConnectionString::sqlite(partial);
    // Only the database itself is wanted here; the connection is closed at once and costruisci
    // opens its own from the string.
    db::Connection::create(cs).reset();
    costruisci(cs);
    // Sessions kept for reuse would still hold the file under its partial name when it is renamed.
    db::dropIdleSessions(cs);
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) != 0)
        throw Error(Error::Generic, QStringLiteral("TestDatabase"), QStringLiteral("cannot rename %1").arg(partial));
    // What stood beside the file under its first name (the writers' gate) goes with it.
    for (const QString& f : db::companionFiles(partial)) QFile::remove(f);
    return file;
}

// Existing is not enough: a database without the template mark is one whose build has not
// finished, and counts as not ready.
bool pgTemplateReady(db::PgConnection& admin, const QString& name)
{
    auto cursor = admin.openCursor(
        QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1 AND datistemplate"), {Value(name)});
    Value count;
    return cursor->next(&count) && count.toInt() > 0;
}

QString pgTemplate(const QString& chiave, const std::function<void(const QString&)>& costruisci)
{
    // Names on the server are at most 63 bytes, in lower case.
    QString name = QStringLiteral("fixora_modello_") + chiave.toLower();
    // The key "Scheda-1" gives fixora_modello_scheda_1. Keys that differ only in case or in
    // replaced characters share a template, and so do those equal in their first 48 characters, as
    // the prefix takes 15 of the 63.
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    name.truncate(63);
    db::PgConnection admin(pgMaintenance());
    if (pgTemplateReady(admin, name))
        return name;
    // One maker per server; the others wait for it however long the making takes.
    admin.runScript(QStringLiteral("SET lock_timeout = 0; SELECT pg_advisory_lock(712013502)"));
    // The maker waited for may have built this very template.
    if (pgTemplateReady(admin, name))
        return name;
    const QString cs = onDatabase(TestDatabase::pgServer(), name);
    const db::ConnectionString parsed = db::ConnectionString::parse(cs);
    // What a maker that stopped half-way left.
    db::PgConnection::dropDatabase(parsed);
    db::PgConnection::createDatabase(parsed).reset();
    costruisci(cs);
    db::dropIdleSessions(cs); // a template is copied only with no session on it
    // The mark of a finished template, which no session may change from now on.
    admin.runScript(QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE true").arg(db::PgConnection::ident(name)));
    admin.runScript(QStringLiteral("SELECT pg_advisory_unlock(712013502)"));
    return name;
}

} // namespace

// Makes an empty database. SQLite's is a file in the temporary installation; on the servers it is
// a database with a fresh name.
TestDatabase::TestDatabase(db::Engine engine) : engine_(engine)
{
    if (engine == db::Engine::SQLite) {
        connectionString_ = db::ConnectionString::sqlite(install_.databasePath());
        connection_ = db::Connection::create(connectionString_);
        return;
    }
    if (engine == db::Engine::MariaDB) {
        static std::atomic<int> counter{0};
        connectionString_ = onDatabase(
            mariaServer(), QStringLiteral("fixora_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter));
    } else {
        connectionString_ = freshPgDatabase(pgServer());
    }
    try {
        connection_ = db::Connection::create(connectionString_);
    } catch (const std::exception& e) {
        // Nothing was made: the destructor must not try to drop it.
        const QString made = connectionString_;
        connectionString_.clear();
        throw Error(errorNumber(e), QStringLiteral("TestDatabase"),
            QStringLiteral("the %1 test database was not made (%2): %3").arg(engineName(engine), made, errorDescription(e)));
    }
}

// Starts from a finished template: modello is what the function modello() returned for the same
// engine, a file path for SQLite and a database name for PostgreSQL.
TestDatabase::TestDatabase(db::Engine engine, const QString& modello) : engine_(engine)
{
    if (engine == db::Engine::MariaDB)
        throw Error(Error::Generic, QStringLiteral("TestDatabase"), QStringLiteral("no templates on MariaDB"));
    if (engine == db::Engine::SQLite) {
        // QFile::copy does not overwrite, which suits a new installation folder where no database
        // stands yet.
        if (!QFile::copy(modello, install_.databasePath()))
            throw Error(
                Error::Generic, QStringLiteral("TestDatabase"), QStringLiteral("cannot copy the template %1").arg(modello));
        // A copy keeps the template's read-only mode when it has one.
        QFile::setPermissions(install_.databasePath(), QFile::ReadOwner | QFile::WriteOwner);
        connectionString_ = db::ConnectionString::sqlite(install_.databasePath());
        // Opened, not created: the copy already holds the database.
        connection_ = db::Connection::open(connectionString_);
        return;
    }
    connectionString_ = freshPgDatabase(pgServer());
    const db::ConnectionString cs = db::ConnectionString::parse(connectionString_);
    try {
        db::PgConnection admin(pgMaintenance());
        // A copy of the files takes half the time of PostgreSQL 15's default, which logs every
        // block of a database this small (the server of the tests does not sync its files).
        static const bool copiaFile = [&admin] {
            auto cursor = admin.openCursor(QStringLiteral("SELECT current_setting('server_version_num')::int"), {});
            Value versione;
            return cursor->next(&versione) && versione.toInt() >= 150000;
        }();
        // Database names cannot be passed as statement parameters, so both are quoted as
        // identifiers.
        admin.runScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2%3")
                            .arg(db::PgConnection::ident(cs.database), db::PgConnection::ident(modello),
                                copiaFile ? QStringLiteral(" STRATEGY FILE_COPY") : QString()));
    } catch (const std::exception& e) {
        const QString made = connectionString_;
        connectionString_.clear();
        throw Error(errorNumber(e), QStringLiteral("TestDatabase"),
            QStringLiteral("the PostgreSQL test database was not made from %1 (%2): %3").arg(modello, made, errorDescription(e)));
    }
    connection_ = db::Connection::open(connectionString_);
}

// Failures to drop are reported as test failures, because an exception leaving a destructor would
// end the program.
TestDatabase::~TestDatabase()
{
    // The test's own session goes first: PostgreSQL does not drop a database that is still in use.
    connection_.reset();
    if (engine_ == db::Engine::SQLite)
        db::dropIdleSessions(connectionString_); // its file goes with the installation
    if (engine_ == db::Engine::SQLite || connectionString_.isEmpty())
        return;
    if (engine_ == db::Engine::MariaDB) {
        try {
            const QString name = db::MariaConnectionString::parse(connectionString_).database;
            // Dropped over a connection made from the server's own string, not from the test
            // database's.
            db::Connection::open(mariaServer())->execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "test database not dropped: " << errorDescription(e).toStdString();
        }
        return;
    }
    try {
        db::PgConnection::dropDatabase(db::ConnectionString::parse(connectionString_));
    } catch (const db::DbError& e) {
        ADD_FAILURE() << "test database not dropped: " << e.description().toStdString();
    }
}

std::unique_ptr<db::Connection> TestDatabase::openAnother() const
{
    return db::Connection::open(connectionString_);
}

long long TestDatabase::exec(const QString& sql, const Params& params) const
{
    return connection_->execute(sql, params);
}

// Copies the whole result out, so the values remain after the recordset is closed; a query without
// rows gives an empty vector.
std::vector<std::vector<Value>> TestDatabase::rows(const QString& sql, const Params& params) const
{
    std::vector<std::vector<Value>> out;
    auto rs = connection_->openRecordset(sql, db::CursorType::ForwardOnly, params);
    for (; !rs->eof(); rs->moveNext()) {
        std::vector<Value> row;
        for (int i = 0; i < rs->fieldCount(); ++i) row.push_back(rs->value(i));
        out.push_back(std::move(row));
    }
    return out;
}

// MariaDB is not among these; a test that covers it takes allEngines(), servers() or mariadb().
std::vector<db::Engine> TestDatabase::engines()
{
    if (sqliteOnly())
        return {db::Engine::SQLite};
    return {db::Engine::SQLite, db::Engine::PostgreSQL};
}

std::vector<db::Engine> TestDatabase::allEngines()
{
    if (sqliteOnly())
        return {db::Engine::SQLite};
    return {db::Engine::SQLite, db::Engine::PostgreSQL, db::Engine::MariaDB};
}

// This list and the two below are filtered from the ones above, so they follow the SQLite-only
// switch and are then empty.
std::vector<db::Engine> TestDatabase::servers()
{
    std::vector<db::Engine> e = allEngines();
    std::erase(e, db::Engine::SQLite);
    return e;
}

std::vector<db::Engine> TestDatabase::postgres()
{
    std::vector<db::Engine> e = engines();
    std::erase(e, db::Engine::SQLite);
    return e;
}

std::vector<db::Engine> TestDatabase::mariadb()
{
    std::vector<db::Engine> e = servers();
    std::erase(e, db::Engine::PostgreSQL);
    return e;
}

// Only the exact value "1" switches it on; "true" or "yes" leaves the servers in.
bool TestDatabase::sqliteOnly()
{
    return qEnvironmentVariable("FIXORA_TEST_SQLITE_ONLY") == QLatin1String("1");
}

// An unset variable and an empty one both throw, so a test that needs the server fails with
// instructions instead of being passed over.
QString TestDatabase::pgServer()
{
    const QString server = qEnvironmentVariable("FIXORA_TEST_PG");
    if (server.isEmpty())
        throw Error(Error::Generic, QStringLiteral("TestDatabase"),
            QStringLiteral("FIXORA_TEST_PG is not set, and the tests run on PostgreSQL too. Run them with ./test.sh "
                           "(it starts a private PostgreSQL server), or start one with "
                           "'. scripts/pgserver.sh; fixora_pg_start' in the shell that runs ctest or the test; "
                           "FIXORA_TEST_SQLITE_ONLY=1 runs SQLite alone."));
    return server;
}

QString TestDatabase::mariaServer()
{
    const QString server = qEnvironmentVariable("FIXORA_TEST_MARIADB");
    if (server.isEmpty())
        throw Error(Error::Generic, QStringLiteral("TestDatabase"),
            QStringLiteral("FIXORA_TEST_MARIADB is not set, and these tests run on MariaDB too. Run them with ./test.sh "
                           "(it starts a private MariaDB server), or start one with "
                           "'. scripts/mariaserver.sh; fixora_maria_start'; FIXORA_TEST_SQLITE_ONLY=1 runs SQLite alone."));
    return server;
}

QString TestDatabase::engineName(db::Engine engine)
{
    switch (engine) {
    case db::Engine::SQLite:
        return QStringLiteral("SQLite");
    case db::Engine::PostgreSQL:
        return QStringLiteral("PostgreSQL");
    case db::Engine::MariaDB:
        return QStringLiteral("MariaDB");
    }
    return QString();
}

// The result goes to the constructor that takes a template, with the same engine.
QString TestDatabase::modello(db::Engine engine, const QString& chiave, const std::function<void(const QString&)>& costruisci)
{
    return engine == db::Engine::SQLite ? sqliteTemplate(chiave, costruisci) : pgTemplate(chiave, costruisci);
}

// The engine is the test's parameter, so one test body runs once for each engine it is
// instantiated with, on a new database each time.
void EngineTest::SetUp()
{
    database_ = nuovoDatabase(GetParam());
}

} // namespace fx::test
