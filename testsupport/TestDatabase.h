#pragma once
// A fresh empty database for one test, in its own temporary installation folder, on SQLite
// or on a new PostgreSQL database of the server whose connection string FIXORA_TEST_PG holds.
// Every test runs on both engines: a PostgreSQL database that cannot be made fails the test,
// and only FIXORA_TEST_SQLITE_ONLY=1 (a developer without a server) leaves PostgreSQL out.
#include "platform/db/Connection.h"
#include "testsupport/TempInstall.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fx::test {

class TestDatabase {
public:
    explicit TestDatabase(db::Engine engine = db::Engine::SQLite);
    // A fresh database that starts as a copy of a template made by modello(): of its file on
    // SQLite, of its database on PostgreSQL (CREATE DATABASE ... TEMPLATE).
    TestDatabase(db::Engine engine, const QString& modello);
    // A PostgreSQL database goes with its fixture (sessions still open on it included).
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    db::Connection& db() const { return *connection_; }
    const QString& connectionString() const { return connectionString_; }
    db::Engine engine() const { return engine_; }
    const TempInstall& install() const { return install_; }
    // A second connection to the same database (another workstation).
    std::unique_ptr<db::Connection> openAnother() const;

    // Statement helpers: run a Jet statement; read every row of a query as values.
    long long exec(const QString& sql, const Params& params = {}) const;
    std::vector<std::vector<Value>> rows(const QString& sql, const Params& params = {}) const;

    // The engines the tests run on: SQLite and PostgreSQL; SQLite alone when the developer
    // asked for it. The list does not depend on FIXORA_TEST_PG, so a run without the server
    // shows its PostgreSQL tests failing instead of leaving them out.
    static std::vector<db::Engine> engines();
    // Those and MariaDB, for the tests of the layer itself whose statements each engine
    // reads (MariaDB takes its own dialect, untranslated; it has no templates).
    static std::vector<db::Engine> allEngines();
    // The engines of allEngines that run on a server (an outage, a silent server).
    static std::vector<db::Engine> servers();
    // PostgreSQL where the tests run on it, for a test of PostgreSQL's own behaviour.
    static std::vector<db::Engine> postgres();
    // MariaDB where the tests run on it, for a test of MariaDB's own behaviour.
    static std::vector<db::Engine> mariadb();
    static bool sqliteOnly();
    // The test server's connection string (FIXORA_TEST_PG); throws, saying how to start the
    // server, when it is not set.
    static QString pgServer();
    // The MariaDB test server's connection string (FIXORA_TEST_MARIADB), as pgServer().
    static QString mariaServer();
    static QString engineName(db::Engine engine);

    // The template called chiave on this engine, for the constructor above. The first process
    // of a run that asks for it has costruisci fill an empty database (given its connection
    // string), under a lock; the others, and later calls, take the finished one. chiave must
    // change whenever what costruisci makes does ([A-Za-z0-9._-]). SQLite templates are files
    // in the build's folder of templates (FIXORA_TEST_TEMPLATES overrides it), PostgreSQL
    // ones databases of the test server.
    static QString modello(db::Engine engine, const QString& chiave, const std::function<void(const QString&)>& costruisci);

private:
    TempInstall install_;
    db::Engine engine_;
    QString connectionString_;
    std::unique_ptr<db::Connection> connection_;
};

// Fixture for tests run once per engine: INSTANTIATE_TEST_SUITE_P(Engines, MyTest,
// testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName()).
// A database that cannot be made throws out of SetUp: the test fails and its body and the
// rest of a derived fixture's SetUp do not run.
class EngineTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
    // The database of the test; a fixture that starts from a template gives its own.
    virtual std::unique_ptr<TestDatabase> nuovoDatabase(db::Engine engine) { return std::make_unique<TestDatabase>(engine); }
    TestDatabase& database() { return *database_; }
    db::Connection& db() { return database_->db(); }

private:
    std::unique_ptr<TestDatabase> database_;
};

struct EngineParamName {
    std::string operator()(const ::testing::TestParamInfo<db::Engine>& info) const
    {
        return TestDatabase::engineName(info.param).toStdString();
    }
};

} // namespace fx::test
