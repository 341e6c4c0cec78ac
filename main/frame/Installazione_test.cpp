#include "main/frame/Installazione.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

#include "testsupport/TempInstall.h"
#include <gtest/gtest.h>

using namespace fx::frame;

TEST(Installazione, DatabasePathBelowTheProgramFolder)
{
    EXPECT_EQ(PercorsoDatabaseIn(QStringLiteral("/opt/fixora")), QStringLiteral("/opt/fixora/Archivi/FixoraDB.db"));
    EXPECT_EQ(PercorsoDatabaseIn(QStringLiteral("/")), QStringLiteral("/Archivi/FixoraDB.db"));
}

TEST(Installazione, WithoutSettingFileTheSQLiteFile)
{
    fx::test::TempInstall inst;
    const Connessione c = ConnessioneDaInstallazione(inst.root());
    EXPECT_EQ(c.percorsoDatabase, inst.databasePath());
    const auto cs = fx::db::ConnectionString::parse(c.stringa);
    EXPECT_EQ(cs.engine, fx::db::Engine::SQLite);
    EXPECT_EQ(cs.dataSource, inst.databasePath());
}

TEST(Installazione, SettingFileNamesAServer)
{
    fx::test::TempInstall inst;
    inst.writeFile(QStringLiteral("database.conf"),
                   "# server del negozio\nProvider = PostgreSQL\nHost=192.168.1.10\nPort=5433\nDatabase=fixora\nUser=negozio\n");
    const Connessione c = ConnessioneDaInstallazione(inst.root());
    EXPECT_TRUE(c.percorsoDatabase.isEmpty());
    const auto cs = fx::db::ConnectionString::parse(c.stringa);
    EXPECT_EQ(cs.engine, fx::db::Engine::PostgreSQL);
    EXPECT_EQ(cs.host, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(cs.port, 5433);
    EXPECT_EQ(cs.database, QStringLiteral("fixora"));
    EXPECT_EQ(cs.user, QStringLiteral("negozio"));
}

TEST(Installazione, SettingFileErrors)
{
    for (const char* testo : {"Provider=PostgreSQL\nHost=x\nDatabase=f\nPassword=segreta\n", "Provider=Access\n"}) {
        fx::test::TempInstall inst;
        inst.writeFile(QStringLiteral("database.conf"), testo);
        EXPECT_THROW(ConnessioneDaInstallazione(inst.root()), fx::db::DbError) << testo;
    }
}
