// Several workstations on one database: the main program creates the schema on an empty
// database, and a card another workstation saves is there at once for the first one. On a
// server the installation names it in database.conf; on SQLite the workstations share the
// installation's file.
#include "main/frame/Avvio.h"
#include "main/frame/Contesto.h"
#include "main/frame/MainForm.h"
#include "platform/schema/Schema.h"

#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace fx::frame;

namespace {

class Postazioni : public fx::test::EngineTest {
protected:
    // The installation the main program starts from, pointing at the empty test database.
    void puntaAlDatabase()
    {
        if (GetParam() != fx::db::Engine::PostgreSQL)
            return; // without database.conf the program opens Archivi/FixoraDB.db, the test's file
        const auto cs = fx::db::ConnectionString::parse(database().connectionString());
        database().install().writeFile(QStringLiteral("database.conf"),
            QStringLiteral("# server del negozio\nProvider=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                .arg(cs.host)
                .arg(cs.port)
                .arg(cs.database, cs.user)
                .toUtf8());
    }
};

TEST_P(Postazioni, MainProgramCreatesTheSchemaAndSeesOtherWorkstationsCards)
{
    ASSERT_TRUE(db().catalog().tables().isEmpty());
    puntaAlDatabase();
    fx::ui::DialogScript dialoghi;

    MainForm* finestra = nullptr;
    ASSERT_EQ(Main({database().install().root(), [] { return QDateTime(QDate(2026, 12, 15), QTime(8, 0, 1)); }}, &finestra),
        EsitoAvvio::Avviato)
        << (dialoghi.messages().empty() ? "" : dialoghi.messages()[0].toStdString());
    const QPointer<MainForm> principale(finestra);
    const QString stringa = ContestoProgramma().StrConnessioneDB;
    EXPECT_EQ(fx::db::ConnectionString::parse(stringa).engine, GetParam());
    EXPECT_FALSE(stringa.contains(QStringLiteral("assword")));
    auto primo = fx::db::Connection::open(stringa);
    EXPECT_EQ(primo->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), fx::schema::VersioneCorrente);
    EXPECT_EQ(primo->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 0);

    QProcess secondo;
    secondo.start(fx::test::buildPath(JOBCARD_TEST_WORKER), {stringa, QStringLiteral("3"), database().install().root()});
    ASSERT_TRUE(secondo.waitForFinished(120000));
    ASSERT_EQ(secondo.exitCode(), 0) << secondo.readAllStandardError().toStdString();

    EXPECT_EQ(primo->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 3);
    EXPECT_EQ(primo->scalar(QStringLiteral("Select Max(NumeroScheda) From TApparecchi")).toInt(), 3);
    EXPECT_EQ(primo->scalar(QStringLiteral("Select Modello From TApparecchi Where NumeroScheda = 3")).toString(),
        QStringLiteral("Modello 2"));

    primo.reset();
    delete principale.data();
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Postazioni, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
