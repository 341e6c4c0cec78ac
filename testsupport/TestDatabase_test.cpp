// The engines of the test fixtures: PostgreSQL is left out only when the developer asks for
// SQLite alone; without the server, or with a server that cannot make the database, a
// PostgreSQL test fails and says how to run it.
#include "testsupport/TestDatabase.h"

#include "platform/types/Error.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using fx::db::Engine;
using fx::test::TestDatabase;

namespace {

// Sets (or, with nullopt, removes) an environment variable for the scope of one test.
class Variabile {
public:
    Variabile(const char* name, std::optional<QByteArray> value) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            saved_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~Variabile()
    {
        if (saved_)
            qputenv(name_, *saved_);
        else
            qunsetenv(name_);
    }
    Variabile(const Variabile&) = delete;
    Variabile& operator=(const Variabile&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

struct Esito {
    int exitCode = -1;
    QString output;
};

// Runs the probe program with the given engine variables (nullopt: not set) and waits for
// it to end; its standard output and error together.
Esito eseguiSonda(std::optional<QString> server, std::optional<QString> sqliteOnly)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIXORA_TEST_PG"));
    env.remove(QStringLiteral("FIXORA_TEST_SQLITE_ONLY"));
    if (server)
        env.insert(QStringLiteral("FIXORA_TEST_PG"), *server);
    if (sqliteOnly)
        env.insert(QStringLiteral("FIXORA_TEST_SQLITE_ONLY"), *sqliteOnly);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(FIXORA_ENGINE_PROBE), {});
    Esito e;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        e.output = QStringLiteral("the probe did not end: ") + QString::fromLocal8Bit(p.readAll());
        return e;
    }
    e.output = QString::fromLocal8Bit(p.readAll());
    e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return e;
}

const QString kSqliteOk = QStringLiteral("[       OK ] Engines/Probe.OpensItsDatabase/SQLite");
const QString kPgOk = QStringLiteral("[       OK ] Engines/Probe.OpensItsDatabase/PostgreSQL");
const QString kPgFailed = QStringLiteral("[  FAILED  ] Engines/Probe.OpensItsDatabase/PostgreSQL");
const QString kSkipped = QStringLiteral("[  SKIPPED ]");

} // namespace

TEST(EngineList, HoldsPostgreSQLWhetherOrNotTheServerIsSet)
{
    const std::vector<Engine> both{Engine::SQLite, Engine::PostgreSQL};
    Variabile sqliteOnly("FIXORA_TEST_SQLITE_ONLY", std::nullopt);
    {
        Variabile server("FIXORA_TEST_PG", std::nullopt);
        EXPECT_EQ(TestDatabase::engines(), both);
    }
    Variabile server("FIXORA_TEST_PG", QByteArray("Provider=PostgreSQL;Host=/tmp;Port=5432;Database=postgres"));
    EXPECT_EQ(TestDatabase::engines(), both);
}

TEST(EngineList, IsSQLiteAloneOnlyWhenTheDeveloperAsksWithOne)
{
    Variabile server("FIXORA_TEST_PG", std::nullopt);
    {
        Variabile sqliteOnly("FIXORA_TEST_SQLITE_ONLY", QByteArray("1"));
        EXPECT_TRUE(TestDatabase::sqliteOnly());
        EXPECT_EQ(TestDatabase::engines(), std::vector<Engine>{Engine::SQLite});
    }
    for (const char* other : {"0", "", "yes"}) {
        Variabile sqliteOnly("FIXORA_TEST_SQLITE_ONLY", QByteArray(other));
        EXPECT_FALSE(TestDatabase::sqliteOnly()) << other;
        EXPECT_EQ(TestDatabase::engines().size(), 2u) << other;
    }
}

TEST(PostgreSQLTestDatabase, WithoutTheServerThrowsSayingHowToRun)
{
    Variabile server("FIXORA_TEST_PG", std::nullopt);
    try {
        TestDatabase database(Engine::PostgreSQL);
        ADD_FAILURE() << "a PostgreSQL database made without a server";
    } catch (const fx::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("FIXORA_TEST_PG is not set"))) << e.what();
        EXPECT_TRUE(e.description().contains(QStringLiteral("./test.sh"))) << e.what();
        EXPECT_TRUE(e.description().contains(QStringLiteral("fixora_pg_start"))) << e.what();
        EXPECT_TRUE(e.description().contains(QStringLiteral("FIXORA_TEST_SQLITE_ONLY=1"))) << e.what();
    }
}

TEST(PostgreSQLTestDatabase, ThatTheServerCannotMakeThrows)
{
    QTemporaryDir noServer;
    ASSERT_TRUE(noServer.isValid());
    Variabile server("FIXORA_TEST_PG",
                     QStringLiteral("Provider=PostgreSQL;Host=%1;Port=5432;Database=postgres;User ID=postgres").arg(noServer.path()).toUtf8());
    try {
        TestDatabase database(Engine::PostgreSQL);
        ADD_FAILURE() << "a PostgreSQL database made on a server that does not exist";
    } catch (const fx::Error& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("the PostgreSQL test database was not made"))) << e.what();
        EXPECT_TRUE(e.description().contains(noServer.path())) << e.what();
    }
}

TEST(EngineProbe, RunByHandWithoutTheServerFailsItsPostgreSQLTest)
{
    const Esito e = eseguiSonda(std::nullopt, std::nullopt);
    EXPECT_NE(e.exitCode, 0) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kSqliteOk)) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kPgFailed)) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(QStringLiteral("FIXORA_TEST_PG is not set"))) << e.output.toStdString();
    EXPECT_FALSE(e.output.contains(kSkipped)) << e.output.toStdString();
}

TEST(EngineProbe, OnAServerThatDoesNotAnswerFailsInsteadOfSkipping)
{
    QTemporaryDir noServer;
    ASSERT_TRUE(noServer.isValid());
    const Esito e = eseguiSonda(
        QStringLiteral("Provider=PostgreSQL;Host=%1;Port=5432;Database=postgres;User ID=postgres").arg(noServer.path()),
        QStringLiteral("0"));
    EXPECT_NE(e.exitCode, 0) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kSqliteOk)) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kPgFailed)) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(QStringLiteral("the PostgreSQL test database was not made"))) << e.output.toStdString();
    EXPECT_FALSE(e.output.contains(kSkipped)) << e.output.toStdString();
}

TEST(EngineProbe, WithSQLiteAloneRunsNoPostgreSQLTestAndPasses)
{
    const Esito e = eseguiSonda(std::nullopt, QStringLiteral("1"));
    EXPECT_EQ(e.exitCode, 0) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kSqliteOk)) << e.output.toStdString();
    EXPECT_FALSE(e.output.contains(QStringLiteral("/PostgreSQL"))) << e.output.toStdString();
}

TEST(EngineProbe, WithTheServerPassesOnBothEngines)
{
    if (TestDatabase::sqliteOnly())
        GTEST_SKIP() << "FIXORA_TEST_SQLITE_ONLY=1: no PostgreSQL server";
    const Esito e = eseguiSonda(TestDatabase::pgServer(), std::nullopt);
    EXPECT_EQ(e.exitCode, 0) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kSqliteOk)) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kPgOk)) << e.output.toStdString();
}
