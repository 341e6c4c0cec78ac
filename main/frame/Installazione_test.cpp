#include "main/frame/Installazione.h"

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"
#include "platform/os/Settings.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/Schema.h"

#include "testsupport/ReporterDiProva.h"
#include "testsupport/TempInstall.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QScopeGuard>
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

// A password is refused wherever the file holds it, also behind a ";" on another item's line.
TEST(Installazione, SettingFileRefusesAPasswordHiddenInAnotherLine)
{
    for (const char* riga : {"Password=segreta", "pwd = segreta", "User=negozio;Password=segreta", "User=negozio ; PWD=segreta",
             "Host=x;Password=segreta", "Database=f;;password=segreta;"}) {
        fx::test::TempInstall inst;
        inst.writeFile(QStringLiteral("database.conf"), QByteArray("Provider=PostgreSQL\nHost=x\nDatabase=f\n") + riga + '\n');
        try {
            ConnessioneDaInstallazione(inst.root());
            ADD_FAILURE() << "accepted: " << riga;
        } catch (const fx::db::DbError& e) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("database.conf non deve contenere la password")))
                << riga << ": " << e.description().toStdString();
        }
    }
    // The items of one line are read as lines of their own.
    fx::test::TempInstall inst;
    inst.writeFile(QStringLiteral("database.conf"), "Provider=PostgreSQL;Host=h;Port=5433\nDatabase=f;User=negozio\n");
    const auto cs = fx::db::ConnectionString::parse(ConnessioneDaInstallazione(inst.root()).stringa);
    EXPECT_EQ(cs.host, QStringLiteral("h"));
    EXPECT_EQ(cs.port, 5433);
    EXPECT_EQ(cs.user, QStringLiteral("negozio"));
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
        const fx::os::SettingsStore impostazioni(install.path(QStringLiteral("registro.ini")));
        k.prepara(install);
        if (QString::fromUtf8(k.messaggio).isEmpty()) {
            EXPECT_EQ(DaCreareAlPrimoAvvio(install.root(), install.databasePath(), impostazioni), k.crea);
            continue;
        }
        try {
            DaCreareAlPrimoAvvio(install.root(), install.databasePath(), impostazioni);
            ADD_FAILURE() << "accepted";
        } catch (const fx::db::DbError& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(k.messaggio))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("Backup"))) << e.description().toStdString();
        }
    }
}

// The settings store remembers a database that was made or found: with no copies and no command
// log, a missing file or Archivi folder is refused all the same; another installation's record
// does not count.
TEST(Installazione, DatabaseOnceInUseIsNeverMadeAgain)
{
    fx::test::TempInstall install;
    fx::test::TempInstall altra;
    fx::os::SettingsStore impostazioni(install.path(QStringLiteral("registro.ini")));
    ASSERT_TRUE(DaCreareAlPrimoAvvio(install.root(), install.databasePath(), impostazioni));
    RegistraDatabaseInUso(impostazioni, install.databasePath());
    EXPECT_TRUE(DaCreareAlPrimoAvvio(altra.root(), altra.databasePath(), impostazioni));
    install.writeFile(QStringLiteral("Archivi/FixoraDB.db"), "SQLite format 3");
    EXPECT_FALSE(DaCreareAlPrimoAvvio(install.root(), install.databasePath(), impostazioni));

    for (const bool cartella : {false, true}) {
        SCOPED_TRACE(cartella ? "cartella assente" : "cartella vuota");
        QDir(install.archivi()).removeRecursively();
        if (!cartella)
            QDir().mkpath(install.archivi());
        // Read again from the file, as the next start does.
        const fx::os::SettingsStore riletto(impostazioni.file());
        try {
            DaCreareAlPrimoAvvio(install.root(), install.databasePath(), riletto);
            ADD_FAILURE() << "accepted";
        } catch (const fx::db::DbError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("già stata usata"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("Archivi/Backup"))) << e.description().toStdString();
        }
    }
}

// A database that can be read but not written is said to be read-only; a writable one passes.
TEST(Installazione, ReadOnlyDatabaseIsSaidSo)
{
    fx::test::TempInstall install;
    fx::test::ReporterDiProva reporter;
    fx::schema::creaDatabase(fx::db::ConnectionString::sqlite(install.databasePath()), fx::schema::VersioneCorrente, reporter);
    {
        const auto scrivibile = fx::db::Connection::open(fx::db::ConnectionString::sqlite(install.databasePath()));
        EXPECT_NO_THROW(ControllaDatabaseScrivibile(*scrivibile, install.databasePath()));
    }
    const auto solaLettura
        = fx::db::Connection::open(QStringLiteral("Provider=SQLite;Data Source=%1;Mode=Read").arg(install.databasePath()));
    try {
        ControllaDatabaseScrivibile(*solaLettura, install.databasePath());
        ADD_FAILURE() << "accepted";
    } catch (const fx::db::DbError& e) {
        EXPECT_EQ(e.number(), fx::db::DbError::ReadOnly);
        EXPECT_TRUE(e.description().contains(QStringLiteral("è in sola lettura"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(install.databasePath())) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QStringLiteral("copia non"))) << e.description().toStdString();
    }
}

// Another workstation holding the write lock proves the file writable: the check does not
// wait for it (a wait would be announced to the hook).
TEST(Installazione, TheWritableCheckDoesNotWaitForAnotherWorkstation)
{
    fx::test::TempInstall install;
    const QString cs = fx::db::ConnectionString::sqlite(install.databasePath());
    fx::db::Connection::create(cs)->execute(QStringLiteral("Create Table T (ID INTEGER)"));
    auto altra = fx::db::Connection::open(cs);
    altra->beginWriteTrans();
    altra->execute(QStringLiteral("Insert Into T (ID) Values (1)"));
    int attese = 0;
    fx::db::setLockWaitHook([&](bool inizia) { attese += inizia; });
    const auto ripristina = qScopeGuard([] { fx::db::setLockWaitHook({}); });
    const auto questa = fx::db::Connection::open(cs);
    EXPECT_NO_THROW(ControllaDatabaseScrivibile(*questa, install.databasePath()));
    EXPECT_EQ(attese, 0);
    EXPECT_FALSE(questa->inTransaction());
    altra->commitTrans();
    // Free again, the check writes and undoes its write.
    EXPECT_NO_THROW(ControllaDatabaseScrivibile(*questa, install.databasePath()));
    EXPECT_FALSE(questa->catalog().tableExists(QStringLiteral("TProvaScrittura")));
    EXPECT_EQ(questa->scalar(QStringLiteral("Select Count(*) From T")).toInt(), 1);
}
