/*
 * Gives each parameterised test its own temporary installation with a newly created SQLite
 * database, open in cn, plus helpers for a second connection and for the TConfig table.
 */
#pragma once
// A fresh database for each test of the shared routines, on each engine.
#include <Connection.h>
#include <TempInstall.h>

#include <gtest/gtest.h>
#include <memory>

namespace fx::test {

class DatabaseDiProva : public ::testing::TestWithParam<db::Engine> {
protected:
    DatabaseDiProva() : cn(db::Connection::create(db::ConnectionString::sqlite(install.databasePath()))) {}
    std::unique_ptr<db::Connection> apriAltra() const { return db::Connection::open(cn->connectionString()); }

    static void creaTConfig(db::Connection& c)
    {
        c.catalog().createTable(QStringLiteral("TConfig"),
                                {{QStringLiteral("ID"), db::ColumnKind::AutoIncrement, 0, {}, false, true},
                                 {QStringLiteral("NomeSetting"), db::ColumnKind::Text, 50},
                                 {QStringLiteral("ValoreSetting"), db::ColumnKind::Memo}});
    }

    // install must stay declared before cn: members are built in this order, so the path exists
    // when the database is created, and destroyed in reverse, so the connection goes first.
    TempInstall install;
    std::unique_ptr<db::Connection> cn;
};

} // namespace fx::test

#define FIXORA_SU_OGNI_MOTORE(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Motori, Fixture, ::testing::Values(fx::db::Engine::SQLite))
