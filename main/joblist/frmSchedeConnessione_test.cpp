#include "main/joblist/FinestraElencoDiProva.h"

#include <QFile>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace fx;
using namespace fx::joblist;
using prova::JobListWindow;
using prova::Oggi;

namespace {

// The list's connection lost, then a search. On PostgreSQL the server ends the list's session
// (terminated from another one); on SQLite, where no server ends a session, a failure closes
// the list's connection: the database file is out of reach when the list opens it again after
// a card, and the failure is shown. The search opens a connection of its own and lists the
// cards, the one written meanwhile by another connection too.
TEST_P(JobListWindow, ASearchAfterTheListLostItsConnectionListsTheCards)
{
    ui::DialogScript dialoghi;
    const bool server = GetParam() == db::Engine::PostgreSQL;
    const std::vector<int> prima = server ? sessioni() : std::vector<int>();
    apri();
    perdiLaConnessione(dialoghi, prima);
    if (HasFatalFailure())
        return;
    if (!server) {
        EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
        EXPECT_TRUE(grid()->isEnabled());
        dialoghi.clear();
    }
    db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso) Values (207, ?)"), {Oggi});
    click("cmdCerca");
    EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(numeri(), (std::vector<int>{207, 205, 204, 203, 202, 201}));
    EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 6"));
    EXPECT_TRUE(grid()->isEnabled());
}

// The first command after the list lost its connection, for an operator who is not the
// administrator and sees only his own cards: each command that resets the filters reads
// nothing before its search opens a connection of its own, so the first press lists the cards
// with no box. On PostgreSQL the server ends the list's session, which still says it is open
// until a statement meets it; on SQLite the list's connection is left closed by a failed
// opening after a card, as above.
TEST_P(JobListWindow, TheFirstCommandAfterTheListLostItsConnectionWorksForAnOperator)
{
    db().execute(QStringLiteral("Update TImpostazioni Set OperatoreSoloProprie = True"));
    contesto_.NomeOperatoreCorrente = QStringLiteral("Mario");
    const auto numero = [&](const char* nome, const char* testo) {
        box(nome)->setText(QString::fromLatin1(testo));
        box(nome)->setFocus();
        QTest::keyClick(box(nome), Qt::Key_Return);
    };
    const struct {
        const char* comando;
        std::function<void()> premi;
        std::vector<int> attesi;
    } casi[] = {
        {"Reset Filtri", [&] { click("cmdResetFiltri"); }, {205, 202, 201}},
        {"Inserisci", [&] { test::ConModale([&] { click("cmdInserisci"); }, [](QWidget* w) { w->close(); }); }, {205, 202, 201}},
        {"Enter nel numero", [&] { numero("txtNumScheda", "202"); }, {202}},
        {"Enter nel seriale", [&] { numero("txtNumeroSeriale", "OLD"); }, {206}},
        // The number box left (its Validate), then the search.
        {"uscita dal numero e Cerca",
            [&] {
                box("txtNumScheda")->setText(QStringLiteral("201"));
                QFocusEvent uscita(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(box("txtNumScheda"), &uscita);
                click("cmdCerca");
            },
            {201}},
    };
    const bool server = GetParam() == db::Engine::PostgreSQL;
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.comando);
        finestra_.reset();
        ui::DialogScript dialoghi;
        const std::vector<int> prima = server ? sessioni() : std::vector<int>();
        apri();
        ASSERT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
        perdiLaConnessione(dialoghi, prima);
        if (HasFatalFailure())
            return;
        dialoghi.clear();
        caso.premi();
        EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
        EXPECT_EQ(numeri(), caso.attesi);
        EXPECT_TRUE(grid()->isEnabled());
    }
}

// The pool's limits as they were, at the end of a test that changes them.
struct LimitiPool {
    db::PoolLimits prima = db::poolLimits();
    ~LimitiPool() { db::setPoolLimits(prima); }
};

// The list reached through a relay that can fall silent, as a server stopped or a network gone.
class JobListOnAServer : public JobListWindow {
protected:
    void SetUp() override
    {
        JobListWindow::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cartella_.isValid());
        const db::ConnectionString cs = db::ConnectionString::parse(database().connectionString());
        const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
        ascolto_ = cartella_.path() + presa;
        server_ = cs.host + presa;
        relay_ = std::make_unique<test::RelaySospendibile>(ascolto_, server_);
        contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente
            = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                  .arg(cartella_.path())
                  .arg(cs.port)
                  .arg(cs.database, cs.user);
        db::setServerSilenceLimit(std::chrono::milliseconds{200});
    }
    void TearDown() override
    {
        if (relay_)
            relay_->riprendi();
        JobListWindow::TearDown();
        db::setServerSilenceHook({});
        db::setServerSilenceLimit(std::chrono::seconds{60});
    }

    // "Cerca" with the server answering: the 1,205 cards of a long list, and no box.
    void laRicercaElencaTutto(ui::DialogScript& dialoghi)
    {
        dialoghi.clear();
        click("cmdCerca");
        finestra_->completaCaricamento();
        EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
        EXPECT_EQ(grid()->rows(), 1206);
        EXPECT_EQ(totale(), QStringLiteral("Schede elencate: 1205"));
    }

    QTemporaryDir cartella_;
    QString ascolto_, server_; // the relay's socket and the server's
    std::unique_ptr<test::RelaySospendibile> relay_;
};

// The server falls silent while the rest of a long list comes; the operator gives up at the
// question. The list shows the failure and empties itself; once the server answers again, a
// search lists every card.
TEST_P(JobListOnAServer, ASearchAfterGivingUpASilentServerListsTheCards)
{
    db().writeTransaction([&] {
        for (int n = 0; n < 1200; ++n) scheda(1000 + n, 5, 1, "L", "Mario");
    });
    int domande = 0;
    db::setServerSilenceHook([&](int) {
        ++domande;
        return false;
    });
    ui::DialogScript dialoghi;
    apri();
    relay_->sospendi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoghi.messages().empty(); }, 60000));
    EXPECT_EQ(domande, 1);
    EXPECT_TRUE(dialoghi.last().prompt.contains(QStringLiteral("non risponde"))) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(grid()->rows(), 1);
    relay_->riprendi();
    laRicercaElencaTutto(dialoghi);
    EXPECT_EQ(domande, 1);
}

// The server ends the list's session while the list waits (on the server's own socket, where
// the end reaches the list once the server has let the session go). The first command after
// it works: the list's connection replaces the ended session before its statement runs, the
// card is deleted with no box but the confirmation, and the list has one session, a new one.
TEST_P(JobListOnAServer, TheFirstCommandAfterTheSessionEndedWorks)
{
    contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente = database().connectionString();
    const std::vector<int> prima = sessioni();
    apri();
    const std::vector<int> finita = sessioniNuove(prima);
    ASSERT_EQ(finita.size(), 1u);
    ASSERT_TRUE(terminaSessioniNuove(prima));
    grid()->select(rigaDi(203), 3);
    ui::DialogScript dialoghi;
    dialoghi.answer(ui::MsgBoxResult::Yes);
    click("cmdElimina");
    ASSERT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(dialoghi.last().prompt, QStringLiteral("Confermi la cancellazione della riga selezionata?"));
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 202, 201}));
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 0);
    const std::vector<int> ora = sessioniNuove(prima);
    ASSERT_EQ(ora.size(), 1u);
    EXPECT_NE(ora.front(), finita.front());
}

// The server ends the list's session while the rest of a long list comes (on the server's own
// socket; each end waited for on the server, with no window event meanwhile). The box says the
// connection broke and asks to repeat the command, not to restart the program; the next "Cerca"
// lists every card with no box.
TEST_P(JobListOnAServer, ASessionEndedDuringTheReadAsksToRepeatAndTheNextSearchWorks)
{
    contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente = database().connectionString();
    db().writeTransaction([&] {
        for (int n = 0; n < 1200; ++n) scheda(1000 + n, 5, 1, "L", "Mario");
    });
    const std::vector<int> prima = sessioni();
    ui::DialogScript dialoghi;
    apri();
    ASSERT_LT(grid()->rows(), 1206);
    const std::vector<int> dellElenco = sessioniNuove(prima);
    ASSERT_EQ(dellElenco.size(), 1u);
    for (int pid : dellElenco) db().scalar(QStringLiteral("Select pg_terminate_backend(%1, 30000)").arg(pid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialoghi.messages().empty(); }, 60000));
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    const QString testo = dialoghi.last().prompt;
    EXPECT_TRUE(testo.startsWith(QStringLiteral("3704 La connessione al server del database si è interrotta")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Ripetere il comando"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("riavviare"))) << testo.toStdString();
    EXPECT_TRUE(dialoghi.last().style & ui::Critical);
    EXPECT_EQ(grid()->rows(), 1);
    laRicercaElencaTutto(dialoghi);
}

// No server at the socket: "Cerca" says first, in Italian, that the server cannot be reached and
// what to do, the layer's and libpq's text after it; with the server there again, the command
// repeated lists the cards.
TEST_P(JobListOnAServer, ASearchWithNoServerSaysWhatHappenedAndWhatToDo)
{
    // No session kept between the searches: each one connects.
    const LimitiPool limiti;
    db::PoolLimits nessuna = limiti.prima;
    nessuna.perConnectionString = 0;
    db::setPoolLimits(nessuna);
    apri();
    ASSERT_EQ(numeri().size(), 5u);
    relay_.reset();
    ASSERT_TRUE(QFile::remove(ascolto_));
    ui::DialogScript dialoghi;
    click("cmdCerca");
    relay_ = std::make_unique<test::RelaySospendibile>(ascolto_, server_);
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    const QString testo = dialoghi.last().prompt;
    EXPECT_TRUE(testo.startsWith(QStringLiteral("-2147467259 Il server del database non è raggiungibile")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("poi ripetere il comando"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains(QStringLiteral("riavviare"))) << testo.toStdString();
    EXPECT_TRUE(
        testo.contains(QStringLiteral(" (Connessione al server PostgreSQL non riuscita: connection to server on socket ")))
        << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("No such file or directory"))) << testo.toStdString();
    EXPECT_TRUE(dialoghi.last().style & ui::Critical);
    EXPECT_TRUE(grid()->isEnabled());
    dialoghi.clear();
    click("cmdCerca");
    EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 203, 202, 201}));
}

// The server falls silent inside the deletion's transaction; the operator gives up at the
// question. The failure shows in the list's box, nothing is deleted and the list stays usable;
// once the server answers again, the same command deletes the card.
TEST_P(JobListOnAServer, ADeleteOnASilentServerShowsTheFailureAndTheNextWorks)
{
    int domande = 0;
    db::setServerSilenceHook([&](int) {
        ++domande;
        return false;
    });
    apri();
    grid()->select(rigaDi(203), 3);
    ui::DialogScript dialoghi;
    dialoghi.answer(ui::MsgBoxResult::Yes);
    relay_->sospendi();
    click("cmdElimina");
    relay_->riprendi();
    ASSERT_EQ(dialoghi.requests().size(), 2u);
    EXPECT_EQ(domande, 1);
    EXPECT_TRUE(dialoghi.last().prompt.contains(QStringLiteral("non risponde"))) << dialoghi.last().prompt.toStdString();
    EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(numeri().size(), 5u);
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 1);
    dialoghi.clear();
    dialoghi.answer(ui::MsgBoxResult::Yes);
    grid()->select(rigaDi(203), 3);
    click("cmdElimina");
    EXPECT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(numeri(), (std::vector<int>{205, 204, 202, 201}));
    EXPECT_EQ(db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where NumeroScheda = 203")).toInt(), 0);
    EXPECT_EQ(domande, 1);
}

// Every search on a connection of its own, the previous one closed. With no session kept idle,
// the session the list searched on ends with the next search, which has one new session. With
// the pool, the search's new connection takes the session the previous one gave back: the
// server sees one session of the list, the same one, and none more; none is idle while the list
// holds it, and the list's closing gives it back.
TEST_P(JobListOnAServer, EverySearchOpensItsOwnConnectionAndClosesThePrevious)
{
    const LimitiPool limiti;
    const QString strConn = contesto_.StrConnessioneDB;
    const std::vector<int> altre = sessioni();
    const auto dellElenco = [&] { return sessioniNuove(altre); };
    apri();
    ASSERT_EQ(dellElenco().size(), 1u);
    const int sessione = dellElenco().front();
    EXPECT_EQ(db::idleSessions(strConn), 0);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        click("cmdCerca");
        EXPECT_EQ(numeri().size(), 5u);
        EXPECT_EQ(dellElenco(), std::vector<int>{sessione});
        EXPECT_EQ(db::idleSessions(strConn), 0);
    }
    finestra_->close();
    EXPECT_EQ(db::idleSessions(strConn), 1);
    EXPECT_EQ(dellElenco(), std::vector<int>{sessione});

    // No session kept: each search's connection is a session of its own.
    db::PoolLimits nessuna = limiti.prima;
    nessuna.perConnectionString = 0;
    db::setPoolLimits(nessuna);
    db::dropIdleSessions(strConn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dellElenco().empty(); }, 30000));
    apri();
    // The server lets a session go once it reads its end: the load's, replaced by the first search's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dellElenco().size() == 1u; }, 30000));
    const int prima = dellElenco().front();
    click("cmdCerca");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<int> s = dellElenco();
            return s.size() == 1u && s.front() != prima;
        },
        30000));
    EXPECT_EQ(numeri().size(), 5u);
    EXPECT_EQ(db::idleSessions(strConn), 0);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JobListOnAServer);
INSTANTIATE_TEST_SUITE_P(Servers, JobListOnAServer, testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

} // namespace
