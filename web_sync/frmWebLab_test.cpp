// The window: its settings at load, the timed and the manual update, the log's cut, a
// close asked during an update, no overlapping updates, and the program's command line.
#include "platform/os/Launch.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerHttpDiProva.h"
#include "testsupport/TempInstall.h"
#include "web_sync/AvvioWeb.h"
#include "web_sync/frmWebLab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

using namespace fx;
using namespace fx::websync;

namespace {

// A whole minute, so that the offsets in the tests turn into minutes without a remainder from the
// start.
const QDateTime Inizio(QDate(2026, 3, 2), QTime(9, 30));

// The common ground of the window tests, run once for each database engine. A test opens the
// window with apri(), adds its steps with passo() and moves time by changing adesso; esecuzioni
// counts the runs of those steps.
class Finestra : public fx::test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // 7 minutes and 2 months differ from the 5 and 3 the boxes are built with, so a test can
        // tell that the settings were really loaded.
        database().exec(QStringLiteral(
            "Update TImpostazioni Set OnLineWebBaseAddress = '', OnLineIntervalloMinuti = 7, OnLineUltimiMesi = 2"));
        // The tests' own steps answer to a switch of their own; the shop's steps are off.
        imposta("PassoDiProva", "1");
    }
    // Deleting first makes this a replacement: the setting ends up with one row whether or not it
    // was there before, and a test can change it again later.
    void imposta(const char* nome, const char* valore)
    {
        database().exec(QStringLiteral("Delete From TConfig Where NomeSetting = ?"), {QString::fromLatin1(nome)});
        database().exec(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values (?, ?)"),
            {QString::fromLatin1(nome), QString::fromLatin1(valore)});
    }
    std::unique_ptr<frmWebLab> apri()
    {
        ParametriWeb p;
        p.strConn = database().connectionString();
        p.cartellaBase = database().install().root();
        adesso = Inizio;
        auto f = std::make_unique<frmWebLab>(p);
        // The window reads adesso through the fixture at each call, so assigning to it moves the
        // window's clock at once. The fixture must outlive the window, which holds because the
        // tests keep it in a local.
        f->impostaOrologio([this] { return adesso; });
        // The load took the real clock; the tests count from their own.
        f->cmdAggiorna_Click();
        esecuzioni = 0;
        return f;
    }
    // A step of the update that runs the action while the update is in progress.
    void passo(frmWebLab& f, std::function<QString()> azione)
    {
        // The name matches the switch that SetUp() sets to 1, so the step is on. The action runs
        // inside the update and can press buttons or move the clock in the middle of it; the text
        // it returns ends up in the log.
        f.sincronizzazione().aggiungiPasso(
            {QStringLiteral("PassoDiProva"), false, QStringLiteral("Passo di prova"), [this, azione](db::Connection&) {
                 ++esecuzioni;
                 return azione();
             }});
    }

    QDateTime adesso;
    int esecuzioni = 0;
};

TEST_P(Finestra, TheWindowFitsTheScreenWithTheLogBesideTheState)
{
    auto f = apri();
    const QStringList p = test::problemiImpaginazione(f.get(), QStringLiteral("FixoraWeb_frmWebLab"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    // The window must be shown and its events handled before positions and sizes can be compared.
    f->show();
    QApplication::processEvents();
    auto* intervallo = f->findChild<QLineEdit*>(QStringLiteral("txtIntervalloMinuti"));
    auto* log = f->findChild<QPlainTextEdit*>(QStringLiteral("txtLogStatus"));
    ASSERT_TRUE(intervallo && log);
    EXPECT_EQ(intervallo->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The log has to begin to the right of the interval box's right edge, in the same window
    // coordinates.
    EXPECT_GT(log->mapTo(f.get(), QPoint()).x(), intervallo->mapTo(f.get(), QPoint()).x() + intervallo->width());
    EXPECT_GT(log->height(), f->height() / 2);
}

// Builds the window directly instead of through apri(), to see it as the constructor leaves it: no
// manual update has run and the clock is the real one.
TEST_P(Finestra, OpensWithTheSettingsAndTheTimerRunning)
{
    ParametriWeb p;
    p.strConn = database().connectionString();
    frmWebLab f(p);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Fixora Web Update"));
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("txtIntervalloMinuti"))->text(), QStringLiteral("7"));
    // The countdown opens at the full interval, as no minute has passed yet.
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("txtMinutiMancanti"))->text(), QStringLiteral("7"));
    EXPECT_TRUE(f.findChild<QLineEdit*>(QStringLiteral("txtMinutiMancanti"))->isReadOnly());
    EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("txtOnLineUltimiMesi"))->text(), QStringLiteral("2"));
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("lblStatoOperazione"))->text(), QString());
    EXPECT_EQ(f.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->tabText(0),
        QStringLiteral("Sincronizzazione Dati da e per il sito Web"));
    EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("cmdAggiorna"))->text(), QStringLiteral("Aggiorna"));
    EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("cmdChiudi"))->text(), QStringLiteral("Chiudi"));
    const auto* timer = f.findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_EQ(f.minutoUltimoAggiornamento(), minutoDa2010(QDateTime::currentDateTime()));
}

// Follows one timed and one manual update that each take two minutes, to show that the first
// counts from its start and the second from its end.
TEST_P(Finestra, TimedUpdatesStartOneIntervalApartFromStartToStart)
{
    auto f = apri();
    passo(*f, [this] {
        adesso = adesso.addSecs(120); // the update takes two minutes
        return QStringLiteral("ordini");
    });
    const qint32 m0 = minutoDa2010(Inizio);
    ASSERT_EQ(f->minutoUltimoAggiornamento(), m0);
    auto* conteggio = f->lblTotaleAggiornamentiEseguiti;
    EXPECT_EQ(conteggio->text(), QStringLiteral("Aggiornamenti Eseguiti: 1"));

    // Three of seven minutes have passed: 7 - 3 leaves 4 in the box and no step runs.
    adesso = Inizio.addSecs(3 * 60);
    f->Timer2_Timer();
    EXPECT_EQ(f->txtMinutiMancanti->text(), QStringLiteral("4"));
    EXPECT_EQ(esecuzioni, 0);

    // Seven and a half minutes count as 7, which reaches the interval. The step then moves the
    // clock on to 9:39:30, so counting from the end would give m0 + 9.
    adesso = Inizio.addSecs(7 * 60 + 30);
    f->Timer2_Timer();
    EXPECT_EQ(esecuzioni, 1);
    EXPECT_EQ(conteggio->text(), QStringLiteral("Aggiornamenti Eseguiti: 2"));
    // The countdown was written before the update began, as 7 - 7, and the update does not touch
    // it.
    EXPECT_EQ(f->txtMinutiMancanti->text(), QStringLiteral("0"));
    // Measured from the tick that started it, not from its end two minutes later.
    EXPECT_EQ(f->minutoUltimoAggiornamento(), m0 + 7);
    EXPECT_TRUE(f->Timer2->isActive());
    EXPECT_TRUE(f->cmdAggiorna->isEnabled());

    // A manual update counts from its end.
    f->cmdAggiorna->click();
    EXPECT_EQ(esecuzioni, 2);
    // The click comes at 9:39:30 and its step adds two minutes: 9:41:30 is minute m0 + 11.
    EXPECT_EQ(f->minutoUltimoAggiornamento(), m0 + 11);
    EXPECT_EQ(conteggio->text(), QStringLiteral("Aggiornamenti Eseguiti: 3"));
}

// The clock stands still here. With interval 0 the elapsed 0 minutes are enough, so both ticks run
// the step; with the fallback of 7 they are not, and the count stays at 2.
TEST_P(Finestra, IntervalZeroUpdatesOnEveryTickAndABadIntervalKeepsTheSettings)
{
    auto f = apri();
    passo(*f, [] { return QStringLiteral("ordini"); });
    f->txtIntervalloMinuti->setText(QStringLiteral("0"));
    f->Timer2_Timer();
    f->Timer2_Timer();
    EXPECT_EQ(esecuzioni, 2);
    // Not a whole number: the 7 minutes read at load.
    f->txtIntervalloMinuti->setText(QStringLiteral("tre"));
    f->Timer2_Timer();
    EXPECT_EQ(esecuzioni, 2);
    EXPECT_EQ(f->txtMinutiMancanti->text(), QStringLiteral("7"));
}

// Each update writes one line of 31000 characters, so a single one stays under the limit of 32000
// and two together pass it. The cut is looked for at the start of the third.
TEST_P(Finestra, TheLogIsCutBeforeTheNextUpdate)
{
    auto f = apri();
    passo(*f, [] { return QString(31000, u'x'); });
    f->cmdAggiorna->click();
    const QString una = f->testoLog(); // what one update writes
    // Guards the premise: were one update's text already above the limit, the second would begin
    // with a cut and the next comparison would fail for the wrong reason.
    ASSERT_LT(una.size(), 32000);
    EXPECT_TRUE(una.endsWith(QStringLiteral(" -- Fine -- \r\n")));
    f->cmdAggiorna->click();
    const QString due = f->testoLog();
    EXPECT_EQ(due, una + una); // not above 32000 before this update: not cut
    f->cmdAggiorna->click();
    // The third update starts with more than 62000 characters, keeps the last 30000 and then adds
    // its own text whole.
    EXPECT_EQ(f->testoLog(), due.right(30000) + una);
    // The box holds the same text with LF for CR LF and without the final line break, hence the
    // one character chopped off.
    EXPECT_EQ(f->txtLogStatus->toPlainText(),
        QString(due.right(30000) + una).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).chopped(1));
}

// The first step presses Chiudi while it runs. The window must stay up until that step is done,
// skip the second step and then close by itself.
TEST_P(Finestra, ACloseDuringAnUpdateWaitsForTheStepToEnd)
{
    auto f = apri();
    f->show();
    bool visibileDurante = false;
    passo(*f, [&] {
        f->cmdChiudi->click(); // "Chiudi" stays enabled during an update
        visibileDurante = f->isVisible();
        return QStringLiteral("ordini");
    });
    int dopo = 0;
    passo(*f, [&] {
        ++dopo;
        return QStringLiteral("fatture");
    });
    f->cmdAggiorna->click();
    EXPECT_TRUE(visibileDurante);
    EXPECT_EQ(esecuzioni, 1);
    EXPECT_EQ(dopo, 0);
    // The first step's result and the closing line are both in the log, so the step was not broken
    // off.
    EXPECT_TRUE(f->testoLog().endsWith(QStringLiteral("ordini\r\n -- Fine -- \r\n")));
    EXPECT_FALSE(f->Timer2->isActive());
    // The close is posted to the event loop, so the window is still to be hidden when click()
    // returns; the macro handles events until it is.
    QTRY_VERIFY(!f->isVisible());
}

// Tries to start a second update from within a step, by hand and by tick, and expects neither to
// run.
TEST_P(Finestra, NoUpdateStartsWhileOneRuns)
{
    auto f = apri();
    // Both flags start as true so that a step that never ran would fail the checks below.
    bool bottoneAttivo = true;
    bool timerAttivo = true;
    passo(*f, [&] {
        bottoneAttivo = f->cmdAggiorna->isEnabled();
        timerAttivo = f->Timer2->isActive();
        // The handler is called directly because a click on the disabled button would do nothing.
        // The interval of 0 makes the tick due as well, so only the check for an update in
        // progress can stop it.
        f->cmdAggiorna_Click();
        f->txtIntervalloMinuti->setText(QStringLiteral("0"));
        f->Timer2_Timer();
        return QStringLiteral("ordini");
    });
    f->cmdAggiorna->click();
    EXPECT_EQ(esecuzioni, 1);
    EXPECT_FALSE(bottoneAttivo);
    EXPECT_FALSE(timerAttivo);
    // One update from apri() and one from the click; the two attempts inside the step add nothing.
    EXPECT_EQ(f->lblTotaleAggiornamentiEseguiti->text(), QStringLiteral("Aggiornamenti Eseguiti: 2"));
    EXPECT_TRUE(f->cmdAggiorna->isEnabled());
}

TEST_P(Finestra, AnUpdateTakesInTheSitesCardsOnceAndUploadsTheSnapshot)
{
    fx::test::ServerHttpDiProva sito;
    // The answer holds two cards, and the site gives the same ones at every request.
    sito.rispondi("/getSchedeInserite.php",
        {200,
            R"([true, {"Seriale": "W1", "DataInserimento": "2026-03-01"}, {"Seriale": "W2", "DataInserimento": "2026-03-01"}])"});
    sito.rispondi("/uploader.php", {200, "ok"});
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ?"), {sito.indirizzo()});
    imposta("SincroOrdiniWeb", "0");
    // The site and the settings must be ready by now, since apri() already runs an update: it
    // takes in both cards. The click below downloads them again, finds them present and inserts 0,
    // so the table stays at 2 rows.
    auto f = apri();
    EXPECT_EQ(f->lblStatoDownloadSchede->text(), QStringLiteral("Schede scaricate: 2 - Inserite: 2"));
    EXPECT_EQ(f->lblStatoOperazione->text(), QStringLiteral("Database Aggiornato Correttamente su ") + sito.indirizzo());
    f->cmdAggiorna->click();
    EXPECT_EQ(f->lblStatoDownloadSchede->text(), QStringLiteral("Schede scaricate: 2 - Inserite: 0"));
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TApparecchi"))[0][0].toInt(), 2);
    // One upload for each of the two updates, even though the second brought no new card.
    EXPECT_EQ(sito.richieste("/uploader.php").size(), 2u);
    EXPECT_EQ(f->lblTotaleAggiornamentiEseguiti->text(), QStringLiteral("Aggiornamenti Eseguiti: 2"));
    EXPECT_TRUE(f->txtLogStatus->toPlainText().contains(QStringLiteral("Dati pronti per upload\n")));

    // The site refuses the file: the failure is what the window shows.
    sito.rispondi("/uploader.php", {500, ""});
    f->cmdAggiorna->click();
    EXPECT_EQ(f->lblStatoOperazione->text(), QStringLiteral("Errore durante il caricamento su ") + sito.indirizzo());
}

// Runs the orders, invoices and stock steps against a local server and checks their order in the
// log, then turns the switches off to see when each is read.
TEST_P(Finestra, AnUpdateRunsTheShopsStepsInOrderWithTheirSwitches)
{
    fx::test::ServerHttpDiProva sito;
    sito.rispondi("/ordini.php", {200, R"({"records": []})"});
    sito.rispondi("/conferma.php", {200, "ok"});
    sito.rispondi("/ws.php", {200, "OK 1"});
    imposta("ScriptDownloadOrdini", (sito.indirizzo() + QStringLiteral("/ordini.php")).toUtf8().constData());
    imposta("ScriptConfermaDownloadOrdini", (sito.indirizzo() + QStringLiteral("/conferma.php")).toUtf8().constData());
    imposta("PSWSAddress", (sito.indirizzo() + QStringLiteral("/ws.php")).toUtf8().constData());
    imposta("PasswordScripts", "chiara");
    imposta("SincroOrdiniWeb", "1");
    imposta("SincroInvioFatture", "1");
    imposta("PSWSAggiornaGiacenza", "1");
    // An article with a stock movement gives the stock step something to send; its line then ends
    // with one article updated.
    database().exec(QStringLiteral("Insert Into TPezziSchedario (Codice) Values ('A100')"));
    database().exec(QStringLiteral("Insert Into TRicambiMovim (CodiceArticolo, Qta, EU) Values ('A100', 2, 1)"));
    auto f = apri();
    const QStringList righe = f->testoLog().split(QStringLiteral("\r\n"));
    // Stops here when lines are missing, as the checks below read up to index 8.
    ASSERT_GE(righe.size(), 9) << f->testoLog().toStdString();
    // The line at index 7 is compared with itself, which leaves its beginning open; its ending is
    // checked separately.
    EXPECT_EQ(righe.mid(0, 8),
        QStringList({"Inizio download ordini", "Ordini elaborati: 0", " -- Fine -- ", "Inizio invio ordini da fatturare",
            "Ordini inviati in fatturazione: 0", " -- Fine -- ", "Esecuzione Web Service Prestashop ...", righe.at(7)}));
    EXPECT_TRUE(righe.at(7).endsWith(QStringLiteral(" Articoli Aggiornati 1"))) << righe.at(7).toStdString();
    EXPECT_EQ(righe.at(8), QStringLiteral(" -- Fine -- "));
    EXPECT_EQ(sito.richieste("/conferma.php").size(), 1u);
    EXPECT_EQ(sito.richieste("/ws.php").size(), 1u);

    // The orders switch is read at every update, the stock switch only at load.
    imposta("SincroOrdiniWeb", "0");
    imposta("SincroInvioFatture", "0");
    imposta("PSWSAggiornaGiacenza", "0");
    // The orders script gets no second request, so its switch was read again. The stock step still
    // runs with its switch at 0, but has no article left to update.
    f->cmdAggiorna->click();
    EXPECT_EQ(sito.richieste("/ordini.php").size(), 1u);
    EXPECT_TRUE(f->testoLog().endsWith(
        QStringLiteral("Esecuzione Web Service Prestashop ...\r\nArticoli da Aggiornare: 0\r\n -- Fine -- \r\n")))
        << f->testoLog().toStdString();
}

// The site holds back an answer while a timer on the window's thread looks at the window. That
// timer can tick only if the window's events are being handled during the request.
TEST_P(Finestra, ARequestRunsOffTheWindowsThreadWhileTheWindowAnswersAndShowsProgress)
{
    // The site holds its answer until the window has been seen answering, at most 20 s.
    std::mutex m;
    std::condition_variable cv;
    // Off while apri() runs, so that its own request is answered at once; it is turned on for the
    // click. The mutex guards the flags that the site's handler shares with the probe.
    bool trattieni = false;
    bool rilascia = false;
    bool risposto = false;
    fx::test::ServerHttpDiProva sito;
    sito.gestisci("/getSchedeInserite.php", [&](const fx::test::RichiestaRicevuta&) {
        std::unique_lock l(m);
        if (trattieni) {
            // If the window were blocked the probe could not release the answer. The wait then
            // ends after 20 seconds and sets risposto, so the test fails instead of hanging.
            cv.wait_for(l, std::chrono::seconds(20), [&] { return rilascia; });
            risposto = true;
        }
        return fx::test::RispostaDiProva{200, "[false]"};
    });
    sito.rispondi("/uploader.php", {200, "ok"});
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ?"), {sito.indirizzo()});
    imposta("SincroOrdiniWeb", "0");
    auto f = apri();
    f->show();
    {
        std::lock_guard l(m);
        trattieni = true;
    }
    bool vistaDuranteLaRichiesta = false;
    bool occupata = false;
    bool bottoneSpento = false;
    QTimer sonda;
    sonda.setInterval(10);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        // The first request belongs to apri(); the second is the one being held.
        if (sito.richieste("/getSchedeInserite.php").size() < 2)
            return;
        std::lock_guard l(m);
        // Takes the readings once, while the answer is certainly still held, and then lets it go.
        if (!risposto && !rilascia) {
            vistaDuranteLaRichiesta = true;
            // A range from 0 to 0 is the busy state, as no total is known yet.
            occupata = f->prgRichiesta->minimum() == 0 && f->prgRichiesta->maximum() == 0;
            bottoneSpento = !f->cmdAggiorna->isEnabled();
        }
        rilascia = true;
        cv.notify_all();
    });
    sonda.start();
    f->cmdAggiorna->click();
    sonda.stop();
    EXPECT_TRUE(vistaDuranteLaRichiesta);
    EXPECT_TRUE(occupata);
    EXPECT_TRUE(bottoneSpento);
    EXPECT_EQ(f->lblStatoOperazione->text(), QStringLiteral("Database Aggiornato Correttamente su ") + sito.indirizzo());
    EXPECT_EQ(f->prgRichiesta->maximum(), 100); // idle again
    EXPECT_TRUE(f->cmdAggiorna->isEnabled());
}

TEST_P(Finestra, AFailedUpdateIsNotCountedAndTheNoteIsThePartsText)
{
    QString assente;
    {
        // The server lives only long enough to give its address; once it is gone, nothing accepts
        // connections there.
        fx::test::ServerHttpDiProva andato;
        assente = andato.indirizzo();
    }
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ?"), {assente});
    auto f = apri();
    f->cmdAggiorna->click();
    // Both the update in apri() and the click have failed, so the count is still 0.
    EXPECT_EQ(f->lblTotaleAggiornamentiEseguiti->text(), QStringLiteral("Aggiornamenti Eseguiti: 0 - ultimo non riuscito"));
    EXPECT_TRUE(
        f->testoLog().contains(QStringLiteral("Errore di comunicazione con il sito: Il server non accetta il collegamento")))
        << f->testoLog().toStdString();
    EXPECT_EQ(f->LabelNota->text(),
        QStringLiteral("Per eseguire questo programma indipendentemente da Fixora si deve passare il parametro StandAlone. "
                       "Esempio: c:\\Quillon_Fixora\\SP\\FixoraWeb.exe StandAlone"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Finestra, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// StandAlone is turned into a start line with the fields that the common start expects: the
// connection string in field 1 and, in field 2, the folder above SP. The word must match in case
// and stand alone; "standalone" or a further argument leaves the line unchanged.
TEST(Avvio, StandAloneOpensTheInstallationAboveTheProgramsFolder)
{
    fx::test::TempInstall install;
    const QString sp = install.path(QStringLiteral("SP"));
    const QStringList riga = argomentiAvvio({sp + QStringLiteral("/FixoraWeb"), QStringLiteral("StandAlone")}, sp);
    ASSERT_EQ(riga.size(), 2);
    const os::StartFields campi = os::parseStartFields(riga);
    ASSERT_TRUE(campi.hasSeparator());
    EXPECT_TRUE(campi.field(1).startsWith(QStringLiteral("Provider=SQLite;Data Source=") + install.databasePath()))
        << campi.field(1).toStdString();
    EXPECT_EQ(campi.field(2), install.root());
    // Any other line is left to the common start, which refuses a line without "ç".
    for (const QStringList& altra :
        {QStringList{QStringLiteral("p")}, QStringList{QStringLiteral("p"), QStringLiteral("standalone")},
            QStringList{QStringLiteral("p"), QStringLiteral("StandAlone"), QStringLiteral("x")}})
        EXPECT_EQ(argomentiAvvio(altra, sp), altra);
}

TEST(Avvio, StandAloneStartsTheWindowAloneOnTheInstallationsDatabase)
{
    fx::test::TestDatabase database(db::Engine::SQLite);
    fx::test::ReporterDiProva r;
    schema::creaSchema(database.connectionString(), schema::VersioneCorrente, r);
    // 12 minutes is neither the box's built-in 5 nor the fixture's 7, so finding it in the window
    // proves that this database was read.
    database.exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = '', OnLineIntervalloMinuti = 12"));
    const QString sp = database.install().path(QStringLiteral("SP"));
    const auto riga
        = frame::leggiRigaAvvio(argomentiAvvio({sp + QStringLiteral("/FixoraWeb"), QStringLiteral("StandAlone")}, sp));
    ASSERT_TRUE(riga.has_value());
    ASSERT_TRUE(avviaFinestra(*riga));
    frmWebLab* aperta = nullptr;
    // avviaFinestra() tells only whether it succeeded, so the window is looked up among the
    // visible top-level ones.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmWebLab*>(w); f && f->isVisible())
            aperta = f;
    ASSERT_NE(aperta, nullptr);
    EXPECT_EQ(aperta->txtIntervalloMinuti->text(), QStringLiteral("12"));
    // The pointer turns null when the window is destroyed. The deletion may wait for the event
    // loop, so the check below handles events until it happens.
    QPointer<frmWebLab> finestra(aperta);
    aperta->cmdChiudi->click();
    QTRY_VERIFY(finestra.isNull()); // deleted on close: the program ends with it
}

// Starts the real program with no argument, with a connection string lacking the separator and
// with the word in lower case.
TEST(Avvio, ALineWithoutTheSeparatorEndsTheProgramAtOnce)
{
    for (const QStringList& argomenti : {QStringList{}, QStringList{QStringLiteral("Provider=SQLite;Data Source=x")},
             QStringList{QStringLiteral("standalone")}}) {
        QProcess p;
        p.start(test::distDir() + QStringLiteral("/SP/FixoraWeb"), argomenti);
        // A program that opened its window would keep running and fail here after 30 seconds.
        ASSERT_TRUE(p.waitForFinished(30000)) << argomenti.join(u' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

} // namespace
