// Several workstations on one server: the main program creates the schema on an empty
// database, and a card another workstation saves is there at once for the first one.
#include "main/frame/Avvio.h"
#include "main/frame/Inizio.h"
#include "main/frame/MainForm.h"

#include "platform/db/Connection.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>

#include <gtest/gtest.h>

using namespace fx::frame;

TEST(PostazioniSuServer, MainProgramCreatesTheSchemaAndSeesOtherWorkstationsCards)
{
    if (!qEnvironmentVariableIsSet("FIXORA_TEST_PG"))
        GTEST_SKIP() << "FIXORA_TEST_PG not set";
    fx::test::TestDatabase server(fx::db::Engine::PostgreSQL);
    ASSERT_TRUE(server.db().catalog().tables().isEmpty());
    const auto cs = fx::db::ConnectionString::parse(server.connectionString());
    fx::test::TempInstall install;
    install.writeFile(QStringLiteral("database.conf"),
                      QStringLiteral("# server del negozio\nProvider=PostgreSQL\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                          .arg(cs.host)
                          .arg(cs.port)
                          .arg(cs.database, cs.user)
                          .toUtf8());
    fx::ui::DialogScript dialoghi;

    MainForm* finestra = nullptr;
    ASSERT_EQ(Main({install.root(), [] { return QDateTime(QDate(2026, 12, 15), QTime(8, 0, 1)); }}, &finestra),
              EsitoAvvio::Avviato)
        << (dialoghi.messages().empty() ? "" : dialoghi.messages()[0].toStdString());
    const QPointer<MainForm> principale(finestra);
    EXPECT_TRUE(Inizio::StrConnessioneDB.startsWith(QStringLiteral("Provider=PostgreSQL;")));
    EXPECT_FALSE(Inizio::StrConnessioneDB.contains(QStringLiteral("assword")));
    auto primo = fx::db::Connection::open(Inizio::StrConnessioneDB);
    EXPECT_EQ(primo->scalar(QStringLiteral("Select VersioneSW From TImpostazioni")).toString(), QStringLiteral("3.3.3"));
    EXPECT_EQ(primo->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 0);

    QProcess secondo;
    secondo.start(QStringLiteral(JOBCARD_TEST_WORKER), {Inizio::StrConnessioneDB, QStringLiteral("3"), install.root()});
    ASSERT_TRUE(secondo.waitForFinished(120000));
    ASSERT_EQ(secondo.exitCode(), 0) << secondo.readAllStandardError().toStdString();

    EXPECT_EQ(primo->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt(), 3);
    EXPECT_EQ(primo->scalar(QStringLiteral("Select Max(NumeroScheda) From TApparecchi")).toInt(), 3);
    EXPECT_EQ(primo->scalar(QStringLiteral("Select Modello From TApparecchi Where NumeroScheda = 3")).toString(),
              QStringLiteral("Modello 2"));

    primo.reset();
    delete principale.data();
    Inizio::NomeOperatoreCorrente.clear();
}
