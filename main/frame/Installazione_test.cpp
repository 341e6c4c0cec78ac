#include "main/frame/Installazione.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

#include "testsupport/TempInstall.h"
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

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

// Only a true first start creates the database; an empty file, or a missing one where the
// installation has been used, is refused with what to do.
TEST(Installazione, EmptyDatabaseOnlyOnATrueFirstStart)
{
    const struct {
        const char* caso;
        std::function<void(const fx::test::TempInstall&)> prepara;
        bool crea;
        const char* messaggio;
    } casi[] = {
        {"primo avvio", [](const fx::test::TempInstall&) {}, true, ""},
        {"file presente",
            [](const fx::test::TempInstall& i) { i.writeFile(QStringLiteral("Archivi/FixoraDB.db"), "SQLite format 3"); }, false,
            ""},
        {"file vuoto", [](const fx::test::TempInstall& i) { i.writeFile(QStringLiteral("Archivi/FixoraDB.db"), ""); }, false,
            "è vuoto (lunghezza zero)"},
        {"copie senza database",
            [](const fx::test::TempInstall& i) { i.writeFile(QStringLiteral("Archivi/Backup/FixoraDB.db_2026_1_1_1_1_1"), "x"); },
            false, "è già stata usata"},
        {"registro senza Archivi",
            [](const fx::test::TempInstall& i) {
                QDir(i.path(QStringLiteral("Archivi"))).removeRecursively();
                i.writeFile(QStringLiteral("logcmd.txt"), "01/01/2026 | x\n");
            },
            false, "La cartella"},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        fx::test::TempInstall install;
        k.prepara(install);
        if (QString::fromUtf8(k.messaggio).isEmpty()) {
            EXPECT_EQ(DaCreareAlPrimoAvvio(install.root(), install.databasePath()), k.crea);
            continue;
        }
        try {
            DaCreareAlPrimoAvvio(install.root(), install.databasePath());
            ADD_FAILURE() << "accepted";
        } catch (const fx::db::DbError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(k.messaggio))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("Backup"))) << e.description().toStdString();
        }
    }
}
