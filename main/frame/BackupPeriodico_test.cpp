/*
 * Checks the names of the copies, the rule for when one is due, and the periodic copy on a real
 * SQLite database. The first two tests call plain functions with fixed dates. The others set the
 * date of the last copy, run ControllaBackupPeriodico with a clock fixed at 9:04:30 on 15 December
 * 2026, and then look at the returned path, the files in the folder and the date in the database.
 * Copies are opened as databases to check their contents.
 */
#include "main/frame/BackupPeriodico.h"
#include "main/frame/FrameDiProva.h"

#include <QDir>
#include <QProcess>

using namespace fx::frame;
using fx::test::FrameDiProva;

TEST(BackupNomi, PeriodicAndManualCopyNames)
{
    // Month, day and time have one digit each here, so a leading zero added by mistake would show.
    const QDateTime t(QDate(2026, 12, 14), QTime(5, 7, 9));
    EXPECT_EQ(NomeCopiaPeriodica(QStringLiteral("FixoraDB.db"), t), QStringLiteral("FixoraDB.db_2026_12_14_5_7_9"));
    EXPECT_EQ(NomeCopiaPeriodica(QStringLiteral("FixoraDB.db"), QDateTime(QDate(2027, 2, 1), QTime(14, 3, 5))),
        QStringLiteral("FixoraDB.db_2027_2_1_14_3_5"));
    EXPECT_EQ(NomeCopiaManuale(QStringLiteral("FixoraDB.db"), t), QStringLiteral("FixoraDB.db2026_12_14_5_7"));
    // 59 seconds past midnight: the manual name drops the seconds and does not round them, giving
    // _0_0.
    EXPECT_EQ(NomeCopiaManuale(QStringLiteral("FixoraDB.db"), QDateTime(QDate(2026, 1, 2), QTime(0, 0, 59))),
        QStringLiteral("FixoraDB.db2026_1_2_0_0"));
}

TEST(BackupNomi, CopyIsDueOnTheSixthDay)
{
    const QDate oggi(2026, 12, 15);
    struct Caso {
        fx::Value ultimo;
        bool dovuto;
    };
    // The limit is the last date plus five days, and today must be past it. From the 10th it is
    // the 15th, not yet past; from the 9th it is the 14th, so a copy is due, even if the last one
    // was at 23:59. Null and unset values are due, a date still to come is not.
    const Caso casi[] = {
        {QDate(2026, 12, 10), false},
        {QDate(2026, 12, 9), true},
        {QDate(2026, 12, 15), false},
        {QDateTime(QDate(2026, 12, 9), QTime(23, 59)), true},
        {QDate(2000, 1, 1), true},
        {fx::Value::null(), true},
        {fx::Value(), true},
        {QDate(2026, 12, 20), false},
    };
    for (const Caso& c : casi) EXPECT_EQ(BackupDovuto(c.ultimo, oggi), c.dovuto) << c.ultimo.toString().toStdString();
}

namespace {

// Adds to the base fixture a way to set the last copy's date, the list of copies and the fixed
// clock.
class BackupTest : public FrameDiProva {
protected:
    void ultimoBackup(const fx::Value& v) { cn->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = ?"), {v}); }
    // Hidden files are not listed, so partial copies and their locks do not appear; tests that
    // care about those list the folder themselves.
    QStringList copie() const { return QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files); }
    const QDateTime adesso{QDate(2026, 12, 15), QTime(9, 4, 30)};
    Orologio orologio() const
    {
        // The time is captured by value, so the clock does not depend on the fixture.
        return [t = adesso] { return t; };
    }
};

} // namespace

TEST_F(BackupTest, SixDaysOldMakesOneCopyNamedByTheClock)
{
    // A row to look for in the copy, which shows that it holds data and not just the tables.
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Rossi')"));
    // 9 + 5 = 14, and the 15th is past it: the first day on which a copy is due.
    ultimoBackup(QDate(2026, 12, 9));
    const QString copia = ControllaBackupPeriodico(strConn, install.root(), orologio());
    EXPECT_EQ(copie(), QStringList({QStringLiteral("FixoraDB.db_2026_12_15_9_4_30")}));
    EXPECT_EQ(copia, install.path(QStringLiteral("Archivi/Backup/FixoraDB.db_2026_12_15_9_4_30")));
    EXPECT_EQ(cn->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime().date(), adesso.date());

    // The copy is opened as a database of its own, apart from the one it was taken from.
    auto c = fx::db::Connection::open(fx::db::ConnectionString::sqlite(copia));
    EXPECT_TRUE(c->integrityCheck());
    EXPECT_EQ(c->scalar(QStringLiteral("Select NomeCognome From TClienti")).toString(), QStringLiteral("Rossi"));
    // The copy is taken before the date moves on.
    EXPECT_EQ(c->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime().date(), QDate(2026, 12, 9));
}

TEST_F(BackupTest, FiveDaysOldMakesNone)
{
    // 10 + 5 = 15, and the 15th is not past it: the last day without a copy. The returned path is
    // then empty and the date must not move.
    ultimoBackup(QDate(2026, 12, 10));
    EXPECT_TRUE(ControllaBackupPeriodico(strConn, install.root(), orologio()).isEmpty());
    EXPECT_TRUE(copie().isEmpty());
    EXPECT_EQ(cn->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime().date(), QDate(2026, 12, 10));
}

TEST_F(BackupTest, NullDateMeansACopyIsDue)
{
    // With no date there is nothing to count from, and a copy is taken rather than put off.
    ultimoBackup(fx::Value::null());
    EXPECT_FALSE(ControllaBackupPeriodico(strConn, install.root(), orologio()).isEmpty());
    EXPECT_EQ(copie().size(), 1);
}

// A second copy in the same second (the upgrade's, then the periodic one) gets a name of its
// own: the first copy is never replaced, and no partial file is left behind.
TEST_F(BackupTest, MissingBackupFolderIsCreatedAndSameSecondKeepsBothCopies)
{
    // Makes the first call create the folder, whose permissions are checked at the end.
    QDir(install.path(QStringLiteral("Archivi/Backup"))).removeRecursively();
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Prima')"));
    ultimoBackup(QDate(2000, 1, 1));
    const QString prima = ControllaBackupPeriodico(strConn, install.root(), orologio());
    // A row added between the two copies makes them differ, so that they can be told apart below.
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Dopo')"));
    // The first call moved the date to 15 December; without this the second would find no copy
    // due.
    ultimoBackup(QDate(2000, 1, 1));
    const QString dopo = ControllaBackupPeriodico(strConn, install.root(), orologio());
    // Hidden files are included, so a partial copy or a lock left behind would make the lists
    // differ.
    EXPECT_EQ(QDir(install.path(QStringLiteral("Archivi/Backup"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({QStringLiteral("FixoraDB.db_2026_12_15_9_4_30"), QStringLiteral("FixoraDB.db_2026_12_15_9_4_30_2")}));
    EXPECT_EQ(dopo, prima + QStringLiteral("_2"));
    const auto righe = [](const QString& copia) {
        return fx::db::Connection::open(fx::db::ConnectionString::sqlite(copia))
            ->scalar(QStringLiteral("Select Count(*) From TClienti"))
            .toInt();
    };
    // One row against two: the first copy still has its own contents, and the second went to a new
    // file.
    EXPECT_EQ(righe(prima), 1);
    EXPECT_EQ(righe(dopo), 2);
    // Copies and their folder are for the owner only.
    const QFileDevice::Permissions altri
        = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString& p : {prima, dopo, install.path(QStringLiteral("Archivi/Backup"))}) {
        EXPECT_TRUE(QFile::permissions(p) & QFile::ReadOwner) << p.toStdString();
        // Not one permission for group or others may be set, on the folder as on the files.
        EXPECT_FALSE(QFile::permissions(p) & altri) << p.toStdString();
    }
}

// A program killed while it wrote its copy leaves the copy's partial file, with its lock file or
// without, and the engine's journal of it (or its log and shared memory), with the copy or after
// it; the next start removes them, and nothing else: neither a copy another program is writing
// now (it holds its lock) nor its journal, nor a file whose name the copies never take.
TEST_F(BackupTest, AStartRemovesThePartialCopiesOfAKilledProgramOnly)
{
    const QDir cartella(install.path(QStringLiteral("Archivi/Backup")));
    ASSERT_TRUE(QDir().mkpath(cartella.path()));
    // A killed program's copy in its usual form: below it gets its lock file and its journal.
    const QString conBlocco = QStringLiteral(".FixoraDB.db_2026_12_1_8_0_0.0123456789ab.parziale");
    // The same without a lock file, so the cleaning has to create one before it can take the lock.
    // It has a log and shared memory instead of a journal.
    const QString senzaBlocco = QStringLiteral(".FixoraDB.db_2026_12_2_8_0_0.abcdef012345.parziale");
    // Only the journal is left: the copy's name has to be worked out from it.
    const QString soloGiornale = QStringLiteral(".FixoraDB.db_2026_12_3_8_0_0.0a1b2c3d4e5f.parziale-journal");
    const QString inCorso = QStringLiteral(".FixoraDB.db_2026_12_15_9_0_0.fedcba987654.parziale");
    // Names that come close but do not match: no twelve digits, only four of them, no leading dot,
    // or a finished copy with a journal's suffix.
    const QStringList altri = {QStringLiteral("FixoraDB.db_2026_12_1_8_0_0"), QStringLiteral(".appunti.parziale"),
        QStringLiteral(".FixoraDB.db.0123.parziale"), QStringLiteral("FixoraDB.db_2026_12_1_8_0_0.0123456789ab.parziale"),
        QStringLiteral("note.txt"), QStringLiteral("FixoraDB.db_2026_12_1_8_0_0-journal"),
        QStringLiteral(".appunti.parziale-journal"), QStringLiteral(".FixoraDB.db.0123.parziale-wal")};
    for (const QString& nome :
        QStringList{conBlocco, conBlocco + QStringLiteral(".blocco"), conBlocco + QStringLiteral("-journal"), senzaBlocco,
            senzaBlocco + QStringLiteral("-wal"), senzaBlocco + QStringLiteral("-shm"), soloGiornale, inCorso,
            inCorso + QStringLiteral("-journal")}
            + altri)
        install.writeFile(QStringLiteral("Archivi/Backup/") + nome, "contenuto");
    // The lock belongs to the opened file and not to the process, so the cleaning's own opening of
    // it is refused here just as it would be from another program.
    auto blocco = std::make_unique<BloccoCopia>(cartella.filePath(inCorso));
    // One day old, so no copy is due: what changes in the folder is the work of the cleaning
    // alone.
    ultimoBackup(QDate(2026, 12, 14));

    EXPECT_TRUE(ControllaBackupPeriodico(strConn, install.root(), orologio()).isEmpty());
    // The lock file was not among those written above; BloccoCopia created it.
    QStringList restano = altri + QStringList{inCorso, inCorso + QStringLiteral(".blocco"), inCorso + QStringLiteral("-journal")};
    restano.sort();
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden, QDir::Name), restano);

    // Its program ended without finishing it: the next start removes it too.
    blocco.reset();
    // The lock and its file are gone, while the copy and its journal are still there. They now
    // look like any leftover.
    ControllaBackupPeriodico(strConn, install.root(), orologio());
    restano = altri;
    restano.sort();
    EXPECT_EQ(cartella.entryList(QDir::Files | QDir::Hidden, QDir::Name), restano);
}

// A backup place that cannot be written says so, and the date stays behind.
TEST_F(BackupTest, UnwritableBackupFolderIsSaidAndTheDateStays)
{
    QDir(install.path(QStringLiteral("Archivi/Backup"))).removeRecursively();
    // The name is taken by a plain file, so the folder is neither created nor usable.
    install.writeFile(QStringLiteral("Archivi/Backup"), "non una cartella");
    ultimoBackup(QDate(2026, 12, 1));
    try {
        ControllaBackupPeriodico(strConn, install.root(), orologio());
        // Reached only if no exception came, which is a failure of the test.
        ADD_FAILURE() << "no failure";
    } catch (const fx::db::DbError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("Archivi/Backup"))) << e.description().toStdString();
    }
    // Had the date moved, the next copy would be put off although none was taken.
    EXPECT_EQ(cn->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni")).toDateTime().date(), QDate(2026, 12, 1));
}

// A second process adds rows in transactions of 50 for three seconds while the copy is taken. The
// copy must be a sound database that ends between two transactions.
TEST_F(BackupTest, CopyIsWholeWhileAnotherProcessWrites)
{
    cn->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('Primo')"));
    ultimoBackup(QDate(2000, 1, 1));
    QProcess scrittore;
    // With isolation_level=None Python opens no transactions of its own, so BEGIN and COMMIT are
    // exactly those written here; timeout=30 lets it wait when the database is locked. The path
    // arrives as argv[1].
    scrittore.start(QStringLiteral("python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sqlite3,sys,time\n"
                           "c=sqlite3.connect(sys.argv[1],timeout=30,isolation_level=None)\n"
                           "end=time.time()+3\n"
                           "primo=True\n"
                           "while time.time()<end:\n"
                           "  c.execute('BEGIN IMMEDIATE')\n"
                           "  for i in range(50): c.execute(\"insert into TClienti(NomeCognome) values('x')\")\n"
                           "  c.execute('COMMIT')\n"
                           "  if primo: print('first batch committed',flush=True); primo=False\n"),
            install.databasePath()});
    ASSERT_TRUE(scrittore.waitForStarted());
    // The copy is taken once the writer has committed and is still writing.
    QByteArray riga;
    // Goes on until a whole line is there, and gives up when 20 seconds bring nothing or the
    // process ends.
    while (!scrittore.canReadLine() && scrittore.waitForReadyRead(20000)) { }
    riga = scrittore.readLine().trimmed();
    ASSERT_EQ(riga, QByteArray("first batch committed")) << scrittore.readAllStandardError().toStdString();
    const QString copia = ControllaBackupPeriodico(strConn, install.root(), orologio());
    // Counted after the copy. Rows are only ever added, so this is the most the copy can hold.
    const long long durante = cn->scalar(QStringLiteral("Select Count(*) From TClienti")).toInt();
    // The writer must finish before the fixture removes the database, and its exit code tells
    // whether the copy made one of its writes fail.
    ASSERT_TRUE(scrittore.waitForFinished(20000));
    EXPECT_EQ(scrittore.exitCode(), 0) << scrittore.readAllStandardError().toStdString();

    auto c = fx::db::Connection::open(fx::db::ConnectionString::sqlite(copia));
    EXPECT_TRUE(c->integrityCheck());
    const long long nellaCopia = c->scalar(QStringLiteral("Select Count(*) From TClienti")).toInt();
    EXPECT_GE(nellaCopia, 1);
    EXPECT_LE(nellaCopia, durante);
    // The 'Primo' row is taken off first: 151 rows leave 150, three whole transactions, while 131
    // would leave 130 and betray one cut in the middle.
    EXPECT_EQ((nellaCopia - 1) % 50, 0); // whole transactions only
    EXPECT_EQ(c->scalar(QStringLiteral("Select Count(*) From TClienti Where NomeCognome = 'Primo'")).toInt(), 1);
}
