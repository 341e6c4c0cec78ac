/*
 * Compacts real databases and checks the file size, the rows, the result and the message shown.
 * CompactionTest prepares a SQLite file swollen by deleted rows, then tries it free, held by a
 * helper process, beside an idle helper process and held by a connection of this program.
 * CompactionOnEveryEngine repeats the open and closed cases on each engine it is given. The
 * refusals use a short timeout, and a SQLite file has to be released before a compaction of it can
 * succeed.
 */
#include "shared/AvvisiDiProva.h"
#include "shared/Compattazione.h"
#include "shared/SuSchermo.h"

#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempInstall.h"
#include "testsupport/TestDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::shared;

namespace {

class CompactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto cn = db::Connection::create(stringa());
        cn->execute(QStringLiteral("Create Table TProva (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Testo MEMO)"));
        // 2000 rows of 4000 characters come to about 8 million. Deleting all but IDs 1 to 10
        // leaves the freed space inside the file, and that is what the compaction has to give
        // back.
        const QString testo(4000, u'x');
        cn->writeTransaction([&] {
            for (int i = 0; i < 2000; ++i) cn->execute(QStringLiteral("Insert Into TProva (Testo) Values (?)"), {Value(testo)});
        });
        cn->execute(QStringLiteral("Delete From TProva Where ID > 10"));
        // The connection must be closed here, or it would hold the file and make the compactions
        // refuse.
        cn->close();
    }

    QString percorso() const { return install.databasePath(); }
    QString stringa() const { return db::ConnectionString::sqlite(percorso()); }
    // For a refusal: the file held on purpose, a short wait for it.
    QString breve() const { return stringa() + QStringLiteral(";Timeout=200"); }
    // A hash of the whole file: the same value before and after a refusal shows that the content
    // did not change. A file that cannot be opened gives an empty array.
    QByteArray impronta() const
    {
        QFile f(percorso());
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    // The connection lives only as long as this statement, so counting the rows leaves nothing
    // behind that holds the file.
    long long righe() const
    {
        return db::Connection::open(stringa())->scalar(QStringLiteral("Select Count(*) From TProva")).toInt();
    }

    static constexpr const char* Fisso = "Errore grave durante la compattazione. Chiamare assistenza!";
    // A file another program keeps open: what to do, the programs of this computer named.
    static QString chiudere(const QString& qui)
    {
        return QStringLiteral("Errore grave durante la compattazione. Il database è aperto su questo computer da %1: "
                              "chiudere questo programma e, se Fixora è aperto anche sulle altre postazioni, chiuderlo "
                              "anche lì, poi riprovare.")
            .arg(qui);
    }
    test::TempInstall install;
    AvvisiFinestra finestra;
};

} // namespace

TEST_F(CompactionTest, ShrinksTheFileAfterDeletionsAndKeepsTheRows)
{
    // Taken after the deletions and before the compaction. Ten rows remain, about 40,000
    // characters in all, so a quarter of this size is a generous limit.
    const qint64 prima = QFileInfo(percorso()).size();
    ui::DialogScript script;
    ASSERT_TRUE(CompattaDatabase(percorso(), finestra));
    EXPECT_TRUE(script.requests().empty());
    EXPECT_LT(QFileInfo(percorso()).size(), prima / 4);
    EXPECT_EQ(righe(), 10);
    EXPECT_TRUE(db::Connection::open(stringa())->integrityCheck());
}

TEST_F(CompactionTest, TakesAConnectionStringAsWell)
{
    const qint64 prima = QFileInfo(percorso()).size();
    ASSERT_TRUE(CompattaDatabase(stringa(), finestra));
    EXPECT_LT(QFileInfo(percorso()).size(), prima / 4);
}

TEST_F(CompactionTest, RefusesWithoutChangeWhileAnotherProcessWrites)
{
    QProcess scrittore;
    scrittore.start(test::buildPath(SHARED_TEST_WRITER), {stringa()});
    ASSERT_TRUE(scrittore.waitForStarted());
    ASSERT_TRUE(scrittore.waitForReadyRead(20000)) << scrittore.readAllStandardError().toStdString();
    // The helper writes this line when it is ready; without waiting for it the compaction could
    // start before the file is held.
    ASSERT_EQ(scrittore.readLine().trimmed(), QByteArray("pronto"));

    const QByteArray prima = impronta();
    const qint64 dimensione = QFileInfo(percorso()).size();
    ui::DialogScript script;
    // The wait for the file is told as every wait for another workstation, once.
    std::vector<bool> annunci;
    // The hook refers to the local annunci, so it must be removed before the test ends. The call
    // in between is checked with EXPECT, which goes on after a failure, so the removal is still
    // reached.
    db::setLockWaitHook([&](bool inAttesa) { annunci.push_back(inAttesa); });
    EXPECT_FALSE(CompattaDatabase(breve(), finestra));
    db::setLockWaitHook({});
    // One true as the wait begins and one false as it ends: a second notice would make the list
    // longer.
    EXPECT_EQ(annunci, (std::vector<bool>{true, false}));
    ASSERT_EQ(script.requests().size(), 1u);
    const QStringList parti = script.last().prompt.split(QStringLiteral("\r\n"));
    ASSERT_EQ(parti.size(), 2);
    EXPECT_EQ(parti[0].toStdString(),
        "Impossibile compattare il database: è aperto da un'altra connessione. Il file non è stato modificato.");
    EXPECT_EQ(parti[1].toStdString(), chiudere(QStringLiteral("«shared_test_writer»")).toStdString());
    EXPECT_EQ(script.last().style, ui::OkOnly | ui::Exclamation);
    EXPECT_EQ(impronta(), prima);
    EXPECT_EQ(QFileInfo(percorso()).size(), dimensione);

    // The end of its input lets the helper finish. Ten rows afterwards show that it left none of
    // its own, and the same file can then be compacted.
    scrittore.closeWriteChannel();
    ASSERT_TRUE(scrittore.waitForFinished(20000));
    EXPECT_EQ(scrittore.exitCode(), 0) << scrittore.readAllStandardError().toStdString();
    EXPECT_EQ(righe(), 10);
    EXPECT_TRUE(CompattaDatabase(percorso(), finestra));
}

// Another program of the suite that opened and closed the database runs on, its session idle:
// "Compatta Database" goes through beside it, and the program's next use finds the rows.
TEST_F(CompactionTest, GoesThroughBesideAnotherProgramsIdleSession)
{
    QProcess inattivo;
    inattivo.start(test::buildPath(SHARED_TEST_WRITER), {stringa(), QStringLiteral("inattivo")});
    ASSERT_TRUE(inattivo.waitForStarted());
    ASSERT_TRUE(inattivo.waitForReadyRead(20000)) << inattivo.readAllStandardError().toStdString();
    ASSERT_EQ(inattivo.readLine().trimmed(), QByteArray("pronto"));
    const qint64 prima = QFileInfo(percorso()).size();
    ui::DialogScript script;
    EXPECT_TRUE(CompattaDatabase(percorso(), finestra));
    EXPECT_TRUE(script.requests().empty());
    EXPECT_LT(QFileInfo(percorso()).size(), prima / 4);
    // The helper is still running after the compaction. Closing its input sets off its next use of
    // the database: the rows go from 10 to 11, and it has to end with exit code 0.
    inattivo.closeWriteChannel();
    ASSERT_TRUE(inattivo.waitForFinished(20000));
    EXPECT_EQ(inattivo.exitCode(), 0) << inattivo.readAllStandardError().toStdString();
    EXPECT_EQ(righe(), 11);
}

TEST_F(CompactionTest, RefusesWhileAnotherConnectionHoldsTheFile)
{
    auto aperta = db::Connection::open(stringa());
    // The query makes this connection read the file before the attempt, and confirms the ten rows.
    EXPECT_EQ(aperta->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 10);
    const QByteArray prima = impronta();
    ui::DialogScript script;
    EXPECT_FALSE(CompattaDatabase(breve(), finestra));
    EXPECT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(impronta(), prima);
    aperta->close();
    EXPECT_TRUE(CompattaDatabase(percorso(), finestra));
}

TEST_F(CompactionTest, AMissingFileIsReportedAndNothingIsCreated)
{
    const QString mancante = install.path(QStringLiteral("Archivi/Manca.db"));
    ui::DialogScript script;
    EXPECT_FALSE(CompattaDatabase(mancante, finestra));
    ASSERT_EQ(script.requests().size(), 1u);
    // A missing file is not a file in use, so the message ends with the call for assistance and
    // not with the advice to close programs.
    EXPECT_TRUE(script.last().prompt.endsWith(QString::fromUtf8(Fisso)));
    EXPECT_FALSE(QFile::exists(mancante));
}

TEST_F(CompactionTest, TheFailureGoesToTheReporterAsAWarningAndNoWindowOpens)
{
    ui::DialogScript script;
    // This recorder receives the message, while the script would catch a window opened in spite of
    // it.
    test::AvvisiDiProva avvisi;
    EXPECT_FALSE(CompattaDatabase(install.path(QStringLiteral("Archivi/Manca.db")), avvisi));
    ASSERT_EQ(avvisi.messaggi.size(), 1u);
    EXPECT_TRUE(avvisi.messaggi[0].testo.endsWith(QString::fromUtf8(Fisso)));
    EXPECT_EQ(avvisi.messaggi[0].tono, shared::Tono::Attenzione);
    EXPECT_TRUE(script.requests().empty());
}

namespace {

class CompactionOnEveryEngine : public test::EngineTest { };
INSTANTIATE_TEST_SUITE_P(
    Motori, CompactionOnEveryEngine, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace

// A SQLite file held by another connection is refused untouched; a server compacts beside
// its other sessions. Either way the rows stay.
TEST_P(CompactionOnEveryEngine, KeepsTheRowsAndRefusesOnlyAFileHeldElsewhere)
{
    // The table is described through the catalog, so one definition serves each engine without SQL
    // of its own.
    db().catalog().createTable(QStringLiteral("TProva"),
        {{QStringLiteral("ID"), db::ColumnKind::AutoIncrement, 0, {}, false, true},
            {QStringLiteral("Testo"), db::ColumnKind::Memo, 0, {}}});
    const QString testo(4000, u'x');
    db().writeTransaction([&] {
        for (int i = 0; i < 200; ++i) db().execute(QStringLiteral("Insert Into TProva (Testo) Values (?)"), {Value(testo)});
    });
    db().execute(QStringLiteral("Delete From TProva Where ID > 10"));
    // A file held on purpose: a short wait for it.
    const QString cs
        = database().connectionString() + (GetParam() == db::Engine::SQLite ? QStringLiteral(";Timeout=200") : QString());

    ui::DialogScript script;
    test::AvvisiDiProva avvisi;
    // db() is still open here, and on SQLite that connection is the reason for the refusal.
    const bool aperto = CompattaDatabase(cs, avvisi);
    if (GetParam() == db::Engine::SQLite) {
        EXPECT_FALSE(aperto);
        ASSERT_EQ(avvisi.messaggi.size(), 1u);
        // This program's own connection holds it: none of another to name.
        EXPECT_TRUE(avvisi.messaggi[0].testo.endsWith(
            QStringLiteral("Errore grave durante la compattazione. Il database è aperto su un'altra postazione, o in "
                           "un'altra finestra di questo programma: chiudere Fixora sulle altre postazioni e le altre "
                           "finestre di questo programma, poi riprovare.")))
            << avvisi.messaggi[0].testo.toStdString();
    } else {
        EXPECT_TRUE(aperto);
        EXPECT_TRUE(avvisi.messaggi.empty());
    }
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 10);

    // With db() closed the same connection string has to succeed on SQLite as well. The messages
    // are cleared so that the next check concerns this attempt alone.
    db().close();
    avvisi.messaggi.clear();
    EXPECT_TRUE(CompattaDatabase(cs, avvisi));
    EXPECT_TRUE(avvisi.messaggi.empty());
    EXPECT_TRUE(script.requests().empty());
    EXPECT_EQ(db::Connection::open(cs)->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 10);
}
