#include "testsupport/TestDatabase.h"

#include "platform/db/DbError.h"
#include "platform/db/PgConnection.h"
#include "platform/types/Error.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <atomic>

namespace fx::test {

namespace {

// The server string with Database= replaced by a name of its own for this test.
QString freshPgDatabase(const QString& server)
{
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("fixora_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    QString cs = server;
    static const QRegularExpression database(QStringLiteral("(^|;)\\s*Database\\s*=[^;]*"), QRegularExpression::CaseInsensitiveOption);
    cs.replace(database, QString());
    if (!cs.endsWith(u';'))
        cs += u';';
    return cs + QStringLiteral("Database=") + name;
}

} // namespace

TestDatabase::TestDatabase(db::Engine engine) : engine_(engine)
{
    if (engine == db::Engine::SQLite) {
        connectionString_ = db::ConnectionString::sqlite(install_.databasePath());
        connection_ = db::Connection::create(connectionString_);
        return;
    }
    connectionString_ = freshPgDatabase(pgServer());
    try {
        connection_ = db::Connection::create(connectionString_);
    } catch (const std::exception& e) {
        // Nothing was made: the destructor must not try to drop it.
        const QString made = connectionString_;
        connectionString_.clear();
        throw Error(errorNumber(e), QStringLiteral("TestDatabase"),
                    QStringLiteral("the PostgreSQL test database was not made (%1): %2").arg(made, errorDescription(e)));
    }
}

TestDatabase::~TestDatabase()
{
    connection_.reset();
    if (engine_ != db::Engine::PostgreSQL || connectionString_.isEmpty())
        return;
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

std::vector<std::vector<Value>> TestDatabase::rows(const QString& sql, const Params& params) const
{
    std::vector<std::vector<Value>> out;
    auto rs = connection_->openRecordset(sql, db::CursorType::ForwardOnly, params);
    for (; !rs->eof(); rs->moveNext()) {
        std::vector<Value> row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row.push_back(rs->value(i));
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<db::Engine> TestDatabase::engines()
{
    if (sqliteOnly())
        return {db::Engine::SQLite};
    return {db::Engine::SQLite, db::Engine::PostgreSQL};
}

bool TestDatabase::sqliteOnly()
{
    return qEnvironmentVariable("FIXORA_TEST_SQLITE_ONLY") == QLatin1String("1");
}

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

QString TestDatabase::engineName(db::Engine engine)
{
    return engine == db::Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

void EngineTest::SetUp()
{
    database_ = std::make_unique<TestDatabase>(GetParam());
}

} // namespace fx::test
