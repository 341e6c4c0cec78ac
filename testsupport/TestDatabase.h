#pragma once
// A fresh empty database for one test, in its own temporary installation folder, on SQLite
// or, when FIXORA_TEST_PG holds a server's connection string, on a new PostgreSQL database.
#include "platform/db/Connection.h"
#include "testsupport/TempInstall.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fx::test {

class TestDatabase {
public:
    explicit TestDatabase(db::Engine engine = db::Engine::SQLite);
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

    // The engines the tests run on: SQLite always, PostgreSQL when FIXORA_TEST_PG is set.
    static std::vector<db::Engine> engines();
    static QString engineName(db::Engine engine);

private:
    TempInstall install_;
    db::Engine engine_;
    QString connectionString_;
    std::unique_ptr<db::Connection> connection_;
};

// Fixture for tests run once per engine: INSTANTIATE_TEST_SUITE_P(Engines, MyTest,
// testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName()).
// An engine whose backend is not built yet is skipped.
class EngineTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;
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
