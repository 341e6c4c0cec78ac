#pragma once
// A fresh accounting database on the private MariaDB server for each test (scripts/
// mariaserver.sh, FIXORA_TEST_MARIADB), with the schema fixture loaded, dropped afterwards.
// A missing server fails the test; only FIXORA_TEST_SQLITE_ONLY=1 skips it.
#include "accounting/BusinessUtils.h"
#include "platform/db/Connection.h"
#include "platform/types/ComError.h"

#include <gtest/gtest.h>

namespace fx::test {

class MariaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The connection string of this test's database.
    const QString& cs() const { return cs_; }
    // The test's own connection, for arranging rows and reading them back.
    db::Connection& db() { return *db_; }
    long long insert(const QString& sql, const Params& params = {}) { return db_->insertGetId(sql, params); }
    Value one(const QString& sql, const Params& params = {}) { return db_->scalar(sql, params); }
    // The string of the server alone, without a database.
    static QString server();

    std::unique_ptr<BusinessUtils> bu;

private:
    QString cs_;
    QString name_;
    std::unique_ptr<db::Connection> db_;
};

} // namespace fx::test
