// The engines of the test fixtures: PostgreSQL is left out only when the developer asks for
// SQLite alone; without the server, or with a server that cannot make the database, a
// PostgreSQL test fails and says how to run it.
#include "testsupport/TestDatabase.h"

#include "platform/db/PgConnection.h"
#include "platform/types/Error.h"
#include "testsupport/BuildPaths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // The old state is saved before the change, and the destructor puts it back even when a failed
    // ASSERT or an exception leaves the test early. Two objects for the same name must nest, since
    // the later one saves what the earlier one set.
    Variabile(const char* name, std::optional<QByteArray> value) : name_(name)
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one. Asking
        // first keeps the two apart: saved_ stays nullopt for an unset variable, which the
        // destructor then removes instead of leaving it empty.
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
    // A copy would restore the variable a second time, at the end of its own scope.
    Variabile(const Variabile&) = delete;
    Variabile& operator=(const Variabile&) = delete;

private:
    // The pointer is kept, not the text, so the name must outlive the object; the tests pass
    // string literals.
    const char* name_;
    std::optional<QByteArray> saved_;
};

struct Esito {
    // Stays -1 when the probe times out or crashes, so neither can be taken for the 0 of a passing
    // run.
    int exitCode = -1;
    QString output;
};

// Runs the probe program with the given engine variables (nullopt: not set) and waits for
// it to end; its standard output and error together.
Esito eseguiSonda(std::optional<QString> server, std::optional<QString> sqliteOnly)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are removed first, so nullopt really means unset in the probe, whatever the
    // environment of this test process holds.
    env.remove(QStringLiteral("FIXORA_TEST_PG"));
    env.remove(QStringLiteral("FIXORA_TEST_SQLITE_ONLY"));
    if (server)
        env.insert(QStringLiteral("FIXORA_TEST_PG"), *server);
    if (sqliteOnly)
        env.insert(QStringLiteral("FIXORA_TEST_SQLITE_ONLY"), *sqliteOnly);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The dot after Probe belongs to the filter: Engines/ProbeTemplate tests do not match it.
    p.start(fx::test::buildPath(FIXORA_ENGINE_PROBE), {QStringLiteral("--gtest_filter=Engines/Probe.*")});
    Esito e;
    // Two minutes, in milliseconds. A probe that could not start also gives false here. After
    // kill() the second wait lets the process end before its output is read and p is destroyed.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        e.output = QStringLiteral("the probe did not end: ") + QString::fromLocal8Bit(p.readAll());
        return e;
    }
    e.output = QString::fromLocal8Bit(p.readAll());
    // exitCode() means something just for a normal exit; a crash is reported as -1.
    e.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return e;
}

// These copy GoogleTest's result lines, spacing included. The part after the last slash is the
// parameter name, which EngineParamName takes from engineName().
const QString kSqliteOk = QStringLiteral("[       OK ] Engines/Probe.OpensItsDatabase/SQLite");
const QString kPgOk = QStringLiteral("[       OK ] Engines/Probe.OpensItsDatabase/PostgreSQL");
const QString kPgFailed = QStringLiteral("[  FAILED  ] Engines/Probe.OpensItsDatabase/PostgreSQL");
const QString kSkipped = QStringLiteral("[  SKIPPED ]");

} // namespace

TEST(EngineList, HoldsPostgreSQLWhetherOrNotTheServerIsSet)
{
    const std::vector<Engine> both{Engine::SQLite, Engine::PostgreSQL};
    // Removed for the whole test: with a developer's own value of 1 the list would be SQLite alone
    // and both comparisons would fail.
    Variabile sqliteOnly("FIXORA_TEST_SQLITE_ONLY", std::nullopt);
    {
        // The inner block ends this object before the next one for the same variable is made, so
        // each of them restores the value it found.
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
    // Values that are set but differ from 1 must leave both engines in the list.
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
        // The constructor has to throw for the test to pass. An exception of another type is not
        // caught below, and GoogleTest reports it as a failure.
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
    // PostgreSQL clients read a host that is an absolute path as the folder of the server's Unix
    // socket. This folder is new and empty, so nothing answers there, even on a machine where a
    // server is running.
    QTemporaryDir noServer;
    ASSERT_TRUE(noServer.isValid());
    Variabile server("FIXORA_TEST_PG",
        QStringLiteral("Provider=PostgreSQL;Host=%1;Port=5432;Database=postgres;User ID=postgres").arg(noServer.path()).toUtf8());
    try {
        TestDatabase database(Engine::PostgreSQL);
        ADD_FAILURE() << "a PostgreSQL database made on a server that does not exist";
    } catch (const fx::Error& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("the PostgreSQL test database was not made"))) << e.what();
        // The message must name the host that was tried, which is this folder.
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
    // A skipped test would leave the exit code at 0, and a run without PostgreSQL would look
    // complete.
    EXPECT_FALSE(e.output.contains(kSkipped)) << e.output.toStdString();
}

TEST(EngineProbe, OnAServerThatDoesNotAnswerFailsInsteadOfSkipping)
{
    QTemporaryDir noServer;
    ASSERT_TRUE(noServer.isValid());
    // The second argument is 0 rather than nullopt, so this run also checks that the variable
    // being set does not by itself drop PostgreSQL.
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
    // The leading slash looks for a test's parameter name, so the word PostgreSQL elsewhere in the
    // output does not count.
    EXPECT_FALSE(e.output.contains(QStringLiteral("/PostgreSQL"))) << e.output.toStdString();
}

TEST(EngineProbe, WithTheServerPassesOnBothEngines)
{
    // Skips just on the developer's request. With the server's variable unset, pgServer() below
    // throws and the test fails.
    if (TestDatabase::sqliteOnly())
        GTEST_SKIP() << "FIXORA_TEST_SQLITE_ONLY=1: no PostgreSQL server";
    const Esito e = eseguiSonda(TestDatabase::pgServer(), std::nullopt);
    EXPECT_EQ(e.exitCode, 0) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kSqliteOk)) << e.output.toStdString();
    EXPECT_TRUE(e.output.contains(kPgOk)) << e.output.toStdString();
}

namespace {

// A key no earlier run used: the template is made here.
QString chiaveNuova()
{
    // The process id separates test programs running together, the time separates runs that get
    // the same id, and the counter separates calls within one millisecond:
    // prova-4242-1700000000000-1, then a key ending in -2.
    static int n = 0;
    return QStringLiteral("prova-%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(++n);
}

// Removes a template the test made.
void scarta(Engine engine, const QString& modello)
{
    if (engine == Engine::SQLite) {
        QFile::remove(modello);
        QFile::remove(modello + QStringLiteral(".lock"));
        return;
    }
    // The session goes to the postgres database because PostgreSQL does not drop the database a
    // session is connected to.
    auto server = fx::db::ConnectionString::parse(TestDatabase::pgServer());
    server.database = QStringLiteral("postgres");
    fx::db::PgConnection admin(server);
    const QString name = fx::db::PgConnection::ident(modello);
    // PostgreSQL refuses to drop a database marked as a template, so the mark goes first. The two
    // statements are sent apart because DROP DATABASE cannot run inside a transaction block, and
    // statements sent together share one.
    admin.runScript(QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE false").arg(name));
    admin.runScript(QStringLiteral("DROP DATABASE %1").arg(name));
}

void tabellaProva(const QString& cs)
{
    // The connection is local to this function, so the builder leaves no session behind:
    // PostgreSQL will not copy a template database that others are connected to.
    auto c = fx::db::Connection::open(cs);
    c->execute(QStringLiteral("Create Table Prova (ID Long, Nome Text(20))"));
    c->execute(QStringLiteral("Insert Into Prova (ID, Nome) Values (1, 'modello')"));
}

// The rows as ID=Nome in ID order, such as 1=modello, so a whole table compares with one list.
QStringList nomi(const TestDatabase& d)
{
    QStringList out;
    for (const auto& row : d.rows(QStringLiteral("Select ID, Nome From Prova Order By ID")))
        out << row[0].toString() + u'=' + row[1].toString();
    return out;
}

// Takes the engine alone and no ready database, because the tests themselves decide when the
// template and its copies are made.
class Modello : public ::testing::TestWithParam<Engine> { };

TEST_P(Modello, IsMadeOnceAndEveryCopyIsItsOwn)
{
    const QString chiave = chiaveNuova();
    int fatti = 0;
    const auto costruisci = [&](const QString& cs) {
        ++fatti;
        tabellaProva(cs);
    };
    const QString m = TestDatabase::modello(GetParam(), chiave, costruisci);
    // The same key must give the same template without running costruisci again; fatti, still 1
    // further down, proves it.
    EXPECT_EQ(TestDatabase::modello(GetParam(), chiave, costruisci), m);
    if (GetParam() == Engine::SQLite) {
        // Nothing of the file's first name stays beside it.
        const QFileInfo f(m);
        const QStringList resti = QDir(f.path()).entryList({f.fileName() + QStringLiteral(".part*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(resti.isEmpty()) << resti.join(u' ').toStdString();
    }
    EXPECT_EQ(fatti, 1);
    {
        // Both copies exist before a is changed, so b shows that copies do not share data. c, made
        // after the change, shows that the template did not receive it either.
        TestDatabase a(GetParam(), m);
        TestDatabase b(GetParam(), m);
        EXPECT_NE(a.connectionString(), b.connectionString());
        a.exec(QStringLiteral("Update Prova Set Nome = 'cambiato'"));
        a.exec(QStringLiteral("Insert Into Prova (ID, Nome) Values (2, 'solo a')"));
        EXPECT_EQ(nomi(a), QStringList({QStringLiteral("1=cambiato"), QStringLiteral("2=solo a")}));
        EXPECT_EQ(nomi(b), QStringList({QStringLiteral("1=modello")}));
        TestDatabase c(GetParam(), m);
        EXPECT_EQ(nomi(c), QStringList({QStringLiteral("1=modello")}));
    }
    scarta(GetParam(), m);
}

TEST_P(Modello, LeftHalfMadeIsMadeAgain)
{
    const QString chiave = chiaveNuova();
    // The builder fails after its table and row are written, the hardest case to tell from a
    // finished template. Were the remains accepted, fatti below would be 0; were they filled
    // again, Create Table would find Prova already there.
    EXPECT_THROW(TestDatabase::modello(GetParam(), chiave,
                     [](const QString& cs) {
                         tabellaProva(cs);
                         throw std::runtime_error("stopped half-way");
                     }),
        std::runtime_error);
    int fatti = 0;
    const QString m = TestDatabase::modello(GetParam(), chiave, [&](const QString& cs) {
        ++fatti;
        tabellaProva(cs);
    });
    EXPECT_EQ(fatti, 1);
    {
        TestDatabase d(GetParam(), m);
        EXPECT_EQ(nomi(d), QStringList({QStringLiteral("1=modello")}));
    }
    scarta(GetParam(), m);
}

// GoogleTest reads this list while registering the tests, before their bodies run, so a Variabile
// inside a test does not change it.
INSTANTIATE_TEST_SUITE_P(Engines, Modello, testing::ValuesIn(TestDatabase::engines()), fx::test::EngineParamName());

// Test processes started together, as ctest starts them: one of them makes the template, the
// others wait for it and copy it.
TEST(Modello, IsMadeByOneOfTheProcessesOfARun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString registro = dir.filePath(QStringLiteral("fatti.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString chiave = chiaveNuova();
    env.insert(QStringLiteral("FIXORA_PROBE_TEMPLATE"), chiave);
    env.insert(QStringLiteral("FIXORA_PROBE_LOG"), registro);
    std::vector<std::unique_ptr<QProcess>> sonde;
    // The four probes are all started before the first wait, so that they compete for the same new
    // key; waiting inside this loop would run them one after another.
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(fx::test::buildPath(FIXORA_ENGINE_PROBE), {QStringLiteral("--gtest_filter=Engines/ProbeTemplate.*")});
        sonde.push_back(std::move(p));
    }
    for (auto& p : sonde) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line is expected for each template built. Repeated lines are kept, so an engine built by
    // two probes makes the list too long and the comparison fails.
    QStringList fatti = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Sorted on both sides, because the order in which the engines reach the log depends on the
    // timing of the processes.
    fatti.sort();
    QStringList attesi;
    for (Engine e : TestDatabase::engines()) attesi << TestDatabase::engineName(e);
    attesi.sort();
    EXPECT_EQ(fatti, attesi);
    // Asking again with the same key gives the name of the template to remove. The builder throws,
    // so a template the probes did not finish fails the test instead of being made here.
    for (Engine e : TestDatabase::engines())
        scarta(e, TestDatabase::modello(e, chiave, [](const QString&) { throw std::runtime_error("the probes made it"); }));
}

} // namespace
