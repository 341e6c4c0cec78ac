/*
 * Runs the built fixora-schema program as a separate process and judges it by its exit code, its
 * two output streams and the databases it leaves on disk. Each test that builds a database works
 * in a temporary installation of its own, while the last one looks at the distribution folder. The
 * databases are opened from the test process after the tool has been waited for, so what is read
 * is what was stored in the files.
 */
#include "platform/db/Connection.h"
#include "platform/schema/Schema.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Esito {
    int codice = -1;
    QString errori;
    QString uscita;
};

// Runs the tool and waits up to two minutes for it. An exit code means something only after a
// normal exit, so a crash is reported as -1, which no test here accepts.
Esito strumento(const QStringList& argomenti)
{
    QProcess p;
    p.start(fx::test::buildPath(FIXORA_SCHEMA_TOOL), argomenti);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError()),
        QString::fromUtf8(p.readAllStandardOutput())};
}

// Reads the version the database states about itself, through a connection opened for this one
// query.
QString versione(const QString& file)
{
    return fx::db::Connection::open(fx::db::ConnectionString::sqlite(file))
        ->scalar(QStringLiteral("Select VersioneSW From TImpostazioni"))
        .toString();
}

TEST(FixoraSchema, CreatesTheCurrentAndOlderVersions)
{
    fx::test::TempInstall inst;
    // No option must give the current version, through the default of --versione; the other cases
    // ask for an intermediate version and for the oldest base by name.
    const struct {
        QStringList opzioni;
        QString versione;
    } casi[] = {
        {{}, fx::schema::VersioneCorrente},
        {{QStringLiteral("--versione"), QStringLiteral("2.0.1")}, QStringLiteral("2.0.1")},
        {{QStringLiteral("--versione"), fx::schema::VersioneBase}, fx::schema::VersioneBase},
    };
    int n = 0;
    for (const auto& k : casi) {
        const QString file = inst.path(QStringLiteral("Archivi/db%1.db").arg(++n));
        const Esito e = strumento(QStringList{QStringLiteral("crea"), file} + k.opzioni);
        EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
        EXPECT_EQ(versione(file), k.versione);
        // crea builds under this name and renames at the end; finding it here would mean that the
        // move or the cleaning did not happen.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".nuovo")));
        // A new file is made, not upgraded: no step of an upgrade is told.
        EXPECT_EQ(e.uscita, QString()) << k.versione.toStdString();
        EXPECT_EQ(e.errori, QString()) << k.versione.toStdString();
    }
}

// One inserted customer is the marker: a count of 1 shows that the file was left alone, 0 that a
// new database took its place.
TEST(FixoraSchema, ExistingDatabaseIsKeptOrRefused)
{
    fx::test::TempInstall inst;
    const QString file = inst.databasePath();
    ASSERT_EQ(strumento({QStringLiteral("crea"), file}).codice, 0);
    fx::db::Connection::open(fx::db::ConnectionString::sqlite(file))
        ->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('ROSSI')"));
    // Opens the file anew at each call, since the tool may have put another file under the same
    // name in between.
    const auto clienti = [&file] {
        return fx::db::Connection::open(fx::db::ConnectionString::sqlite(file))
            ->scalar(QStringLiteral("Select Count(*) From TClienti"))
            .toInt();
    };

    EXPECT_EQ(strumento({QStringLiteral("crea"), file, QStringLiteral("--se-manca")}).codice, 0);
    EXPECT_EQ(clienti(), 1);
    // Without an option an existing file is a refusal: exit code 1, the reason on standard error,
    // and the customer still there.
    const Esito rifiuto = strumento({QStringLiteral("crea"), file});
    EXPECT_EQ(rifiuto.codice, 1);
    EXPECT_TRUE(rifiuto.errori.contains(QStringLiteral("esiste già")));
    EXPECT_EQ(clienti(), 1);
    EXPECT_EQ(strumento({QStringLiteral("crea"), file, QStringLiteral("--sostituisci")}).codice, 0);
    EXPECT_EQ(clienti(), 0);
}

// Starts from 2.4.7 so that there is something to upgrade. Afterwards the two files must disagree:
// the database at the current version, the copy still at the old one, which proves that it was
// taken before the version changed.
TEST(FixoraSchema, UpgradesAfterTakingACopy)
{
    fx::test::TempInstall inst;
    const QString file = inst.databasePath();
    const QString copia = inst.path(QStringLiteral("Archivi/Backup/copia.db"));
    ASSERT_EQ(strumento({QStringLiteral("crea"), file, QStringLiteral("--versione"), QStringLiteral("2.4.7")}).codice, 0);
    const Esito e = strumento({QStringLiteral("aggiorna"), file, QStringLiteral("--copia"), copia});
    EXPECT_EQ(e.codice, 0) << e.errori.toStdString();
    EXPECT_EQ(versione(file), fx::schema::VersioneCorrente);
    EXPECT_EQ(versione(copia), QStringLiteral("2.4.7"));
    // The upgrade tells its steps and where the copy went.
    EXPECT_TRUE(e.uscita.startsWith(QStringLiteral("Aggiornamento alla versione "))) << e.uscita.toStdString();
    EXPECT_TRUE(e.uscita.contains(QStringLiteral("Copia: ") + copia)) << e.uscita.toStdString();
}

// What the tool makes, replaces or upgrades stands alone in its folder once the tool is done:
// nothing of the name it built under, nor of its sessions.
TEST(FixoraSchema, LeavesNoFileBesideTheDatabase)
{
    fx::test::TempInstall inst;
    const QString cartella = inst.path(QStringLiteral("Sola"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    const QString file = cartella + QStringLiteral("/FixoraDB.db");
    const QString copia = cartella + QStringLiteral("/copia.db");
    // Hidden files are listed too, and the names are sorted and joined by blanks, so one
    // comparison covers both a missing file and an extra one.
    const auto presenti
        = [&] { return QDir(cartella).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(); };
    ASSERT_EQ(strumento({QStringLiteral("crea"), file, QStringLiteral("--versione"), QStringLiteral("2.4.7")}).codice, 0);
    EXPECT_EQ(presenti(), "FixoraDB.db");
    // The second creation goes through the replacing branch, where the old file and its companions
    // are removed before the rename.
    ASSERT_EQ(strumento({QStringLiteral("crea"), file, QStringLiteral("--sostituisci"), QStringLiteral("--versione"),
                            QStringLiteral("2.4.7")})
                  .codice,
        0);
    EXPECT_EQ(presenti(), "FixoraDB.db");
    ASSERT_EQ(strumento({QStringLiteral("aggiorna"), file, QStringLiteral("--copia"), copia}).codice, 0);
    // The upgrade wrote through the writers' gate, the live database's own.
    EXPECT_EQ(presenti(), "FixoraDB.db FixoraDB.db-scritture copia.db");
}

// Both delivered databases must open and state a version; the maintenance one is also held to the
// current version.
TEST(FixoraSchema, DistributionHoldsBothDatabases)
{
    const QString archivi = fx::test::distDir() + QStringLiteral("/Archivi");
    for (const char* nome : {"FixoraDB.db", "FixoraDB_Manutenzione.db"}) {
        const QString file = archivi + u'/' + QLatin1String(nome);
        ASSERT_TRUE(QFileInfo::exists(file)) << nome;
        EXPECT_FALSE(versione(file).isEmpty()) << nome;
    }
    // A schema version raised without rebuilding the delivered maintenance database fails here.
    EXPECT_EQ(versione(archivi + QStringLiteral("/FixoraDB_Manutenzione.db")), fx::schema::VersioneCorrente);
}

} // namespace
