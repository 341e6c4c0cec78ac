// The delivered library as a program uses it: only the component's class is reached;
// the window is driven by object names and keys.
#include "components/lookup/ZoomGenerale.h"

#include "platform/db/Connection.h"
#include "platform/db/LockWait.h"
#include "platform/db/ServerSilence.h"
#include "platform/ui/DialogScript.h"
#include "shared/programma/AttesaDatabase.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/TempInstall.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void makeTable(fx::db::Connection& cn)
{
    fx::db::ColumnDef id;
    id.name = "ID";
    id.kind = fx::db::ColumnKind::AutoIncrement;
    id.primaryKey = true;
    fx::db::ColumnDef name;
    name.name = "RagioneSociale";
    name.size = 50;
    cn.catalog().createTable("TCentriAss", {id, name});
    cn.execute("Insert Into TCentriAss (RagioneSociale) Values ('Zeta Assistenza')");
    cn.execute("Insert Into TCentriAss (RagioneSociale) Values ('Alfa Service')");
}

QString makeDatabase(const fx::test::TempInstall& install)
{
    const QString conn = fx::db::ConnectionString::sqlite(install.databasePath());
    makeTable(*fx::db::Connection::create(conn));
    return conn;
}

// Presses a key in the lookup's grid once the window shows.
void pressInGrid(Qt::Key key)
{
    QTimer::singleShot(0, [key]() {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), "frmZoomGenerale");
        QWidget* fg = w->findChild<QWidget*>("FG");
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        QTest::keyClick(fg, key);
    });
}

} // namespace

TEST(QZ_Ricerca, EnterAnswersTheFirstRowAndKeysStayProcessWide)
{
    fx::test::TempInstall install;
    const QString conn = makeDatabase(install);
    {
        fx::Dictionary d;
        d.set("StrConn", conn);
        d.set("strSqlSelectGenerica", "Select ID, RagioneSociale From TCentriAss Order by RagioneSociale");
        d.set("strTitoloGenerico", "Centri di Assistenza");
        fx::lookup::ZoomGenerale z;
        pressInGrid(Qt::Key_Return);
        z.Avvia(d);
        EXPECT_EQ(z.GetCodiceSelezionato().toString(), "2"); // Alfa Service
        EXPECT_EQ(z.GetCodiceSelezionato().toString(), "2");
    }
    {
        // A new object, no connection or statement given: the earlier ones serve.
        fx::Dictionary d;
        d.set("strMultiSelect", true);
        fx::lookup::ZoomGenerale z;
        QTimer::singleShot(0, []() {
            QWidget* fg = QApplication::activeModalWidget()->findChild<QWidget*>("FG");
            fg->setFocus();
            QTest::keyClick(fg, Qt::Key_Return); // marks row 1
            QTest::keyClick(fg, Qt::Key_Down);
            QTest::keyClick(fg, Qt::Key_Return); // marks row 2
            QTest::keyClick(fg, Qt::Key_Escape);
        });
        z.Avvia(d);
        EXPECT_EQ(z.GetCodiceSelezionato().toString(), QString("2\u00a71\u00a7"));
    }
}

namespace {

// The program's notice of a database wait and its question at a silent server, as every
// program of the suite installs them; put back as they were after the test.
struct AvvisiDelProgramma {
    AvvisiDelProgramma() { fx::frame::InstallaAttesaDatabase(); }
    ~AvvisiDelProgramma()
    {
        fx::db::setLockWaitHook({});
        fx::db::setServerSilenceHook({});
        fx::db::setServerSilenceLimit(std::chrono::seconds{60});
    }
};

QLabel* avvisoDiAttesa()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmAttesaDatabase"))
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

// Presses Enter in the lookup's grid as soon as its window is the modal one.
void chooseWhenShown()
{
    QTimer::singleShot(0, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("frmZoomGenerale"))
            return chooseWhenShown();
        QWidget* fg = w->findChild<QWidget*>("FG");
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        QTest::keyClick(fg, Qt::Key_Return);
    });
}

// The lookup on the server: PostgreSQL among the engines of the run, or none (SQLite alone).
class QZ_RicercaServer : public ::testing::TestWithParam<fx::db::Engine> { };

std::vector<fx::db::Engine> postgreSQL()
{
    std::vector<fx::db::Engine> e;
    for (const fx::db::Engine each : fx::test::TestDatabase::engines())
        if (each == fx::db::Engine::PostgreSQL)
            e.push_back(each);
    return e;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(QZ_RicercaServer);
INSTANTIATE_TEST_SUITE_P(Engines, QZ_RicercaServer, testing::ValuesIn(postgreSQL()), fx::test::EngineParamName());

} // namespace

// The lookup's rows wait for a table another workstation holds: the program's notice shows
// meanwhile, as in every window of the program, and the rows come once the other lets go.
TEST_P(QZ_RicercaServer, AWaitForAnotherWorkstationsLockShowsTheProgramsNotice)
{
    fx::test::TestDatabase database(GetParam());
    makeTable(database.db());
    const AvvisiDelProgramma avvisi;
    auto altra = database.openAnother();
    altra->beginWriteTrans();
    altra->execute(QStringLiteral("LOCK TABLE [TCentriAss] IN ACCESS EXCLUSIVE MODE"));
    bool vistoDurante = false;
    // Inside the wait, once the program's notice is up: the other workstation then lets go.
    fx::db::setLockWaitHook([&](bool inAttesa) {
        fx::frame::AttesaDatabase(inAttesa);
        if (!inAttesa || !altra->inTransaction())
            return;
        QLabel* a = avvisoDiAttesa();
        vistoDurante = a && a->isVisible() && a->text().contains(QStringLiteral("in uso da un'altra postazione"));
        altra->commitTrans();
    });
    chooseWhenShown();
    fx::Dictionary d;
    d.set("StrConn", database.connectionString());
    d.set("strSqlSelectGenerica", "Select ID, RagioneSociale From TCentriAss Order by RagioneSociale");
    d.set("strTitoloGenerico", "Centri di Assistenza");
    d.set("strMultiSelect", false);
    fx::lookup::ZoomGenerale z;
    z.Avvia(d);
    EXPECT_TRUE(vistoDurante);
    EXPECT_EQ(z.GetCodiceSelezionato().toString(), "2"); // Alfa Service
    // Gone with the wait.
    const QLabel* dopo = avvisoDiAttesa();
    EXPECT_TRUE(!dopo || !dopo->isVisible());
}

// The server falls silent while the lookup reads its rows: the program asks whether to wait on,
// as every window does, and No gives the lookup up with the failure said once.
TEST_P(QZ_RicercaServer, ASilentServerAsksTheProgramsQuestion)
{
    fx::test::TestDatabase database(GetParam());
    makeTable(database.db());
    QTemporaryDir cartella;
    const auto cs = fx::db::ConnectionString::parse(database.connectionString());
    const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
    fx::test::RelaySospendibile relay(cartella.path() + presa, cs.host + presa);
    const QString stringa = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                                .arg(cartella.path())
                                .arg(cs.port)
                                .arg(cs.database, cs.user);
    // A session through the relay, idle in the process's pool for the lookup to take.
    fx::db::Connection::open(stringa)->scalar(QStringLiteral("Select Count(*) From TCentriAss"));
    const AvvisiDelProgramma avvisi;
    fx::db::setServerSilenceLimit(std::chrono::milliseconds{200});
    fx::ui::DialogScript dialoghi;
    dialoghi.answer(fx::ui::MsgBoxResult::No);
    relay.sospendi();
    fx::Dictionary d;
    d.set("StrConn", stringa);
    d.set("strSqlSelectGenerica", "Select ID, RagioneSociale From TCentriAss Order by RagioneSociale");
    d.set("strTitoloGenerico", "Centri di Assistenza");
    fx::lookup::ZoomGenerale z;
    try {
        z.Avvia(d);
        ADD_FAILURE() << "the lookup opened without an answer from the server";
    } catch (const fx::db::DbError& e) {
        EXPECT_EQ(e.number(), fx::db::DbError::ServerSilent) << e.description().toStdString();
    }
    relay.riprendi();
    const std::vector<QString> domande = dialoghi.messages();
    ASSERT_EQ(domande.size(), 1u);
    EXPECT_TRUE(domande[0].contains(QStringLiteral("il server non risponde da"))) << domande[0].toStdString();
}
