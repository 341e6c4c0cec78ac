// The windows' commands with the database gone: a server that stops answering (the operator
// gives up at the question), a SQLite file that can no longer be read. Each command shows the
// failure in a box and its window stays open and usable; nothing reaches the event loop (here,
// the test itself). A server session the server ended while idle is replaced before the next
// statement: the command works as if nothing happened, but where the ended session held a read
// still going (the job list's rows that follow), which fails as above.
#include "card_import/frmMain.h"
#include "editors/Committenti/Committenti.h"
#include "editors/common/Programma.h"
#include "editors/common/frmMain.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/frmClientiElenco.h"
#include "main/jobcard/SchedaCore.h"
#include "main/jobcard/frmScheda.h"
#include "main/joblist/frmSchede.h"
#include "parts_documents/frmPezziCarichi.h"
#include "parts_registry/frmMain.h"
#include "transport_documents/frmMain.h"

#include "components/utilfunctions/UtilFunctions.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/LockWait.h"
#include "platform/db/ServerSilence.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"
#include "shared/programma/AttesaDatabase.h"
#include "testsupport/Modale.h"
#include "testsupport/RelaySospendibile.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace fx;

namespace {

enum class Guasto {
    Terminata, // the server ended the session (pg_terminate_backend)
    Silenziosa, // the server stopped answering; "No" at the question
    Illeggibile, // the SQLite file cut short and closed to every reader
};

const char* nomeGuasto(Guasto g)
{
    switch (g) {
    case Guasto::Terminata:
        return "sessione terminata";
    case Guasto::Silenziosa:
        return "server silenzioso";
    case Guasto::Illeggibile:
        return "file illeggibile";
    }
    return "";
}

// The code "Genera" gives a new card, read on a connection of the test's own.
QString codiceGenerato(test::TestDatabase& base)
{
    const jobcard::EsitoCodice e = jobcard::generaCodiceBarre(base.db(), 0);
    EXPECT_TRUE(e.codice.has_value());
    return e.codice ? e.codice->codice : QString();
}

template <class T> T* figlio(const QWidget& w, const char* nome)
{
    T* c = w.findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        throw std::runtime_error(std::string("controllo non trovato: ") + nome);
    return c;
}

void premi(QWidget& w, const char* nome)
{
    figlio<QPushButton>(w, nome)->click();
}

// One window and one of its commands.
struct Caso {
    const char* nome;
    // Opens the window on the connection string (the program's context for the main program's
    // windows), shown and loaded.
    std::function<std::unique_ptr<QWidget>(const QString& strConn)> apri;
    // The command, once the database is gone.
    std::function<void(QWidget&)> comando;
    // The grid of a list window, which must be left enabled.
    const char* griglia = nullptr;
    // The cards in the database: more than a screen of the job list, whose rows then follow
    // on a timer.
    int schede = 3;
    // The command asks to confirm first (answered Yes).
    bool conferma = false;
    // The command opens a connection of its own (the job list's search): a silent server fails
    // the opening once its time limit is past, with no question, which only a statement asks.
    bool connessionePropria = false;
    // The command goes on reading on the session it began on: the server's ending it fails it.
    bool letturaInCorso = false;
    // With the session ended while idle, the command works: the boxes it shows then (besides the
    // confirmation), and what it did.
    std::vector<QString> testiRiuscito = {};
    std::function<void(QWidget&, test::TestDatabase&)> risultato = {};
};

class ConnessionePersa : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cartella_.isValid());
        shared::impostaCartellaProgramma(cartella_.path());
        jobcard::RegistraScheda();
        util_ = makeUtilFunctions();
    }
    void TearDown() override
    {
        db::setServerSilenceHook({});
        db::setLockWaitHook({});
        db::setServerSilenceLimit(std::chrono::seconds{60});
        frame::Finestre::azzera();
        frame::Finestre::impostaAvviatore({});
    }

    std::vector<Guasto> guasti() const
    {
        if (GetParam() == db::Engine::PostgreSQL)
            return {Guasto::Terminata, Guasto::Silenziosa};
        return {Guasto::Illeggibile};
    }

    static void riempi(test::TestDatabase& base, int schede)
    {
        base.db().writeTransaction([&] {
            for (int n = 1; n <= schede; ++n)
                base.db().execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello, "
                                                 "CodiceBarreEtich) Values (?, ?, 'M', ?)"),
                    {n, QDate::currentDate(), QStringLiteral("C%1").arg(n)});
            base.db().execute(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values ('A1', 'Vetro')"));
        });
    }

    // The connection string the windows use: through the relay for the silent server.
    QString stringaFinestre(test::TestDatabase& base, Guasto g, QTemporaryDir& dir)
    {
        // A connection opened on the emptied file waits for the lock its WAL mode needs, which
        // the connections still open hold, then fails as busy: the same failure after a tenth
        // of a second as after the program's five.
        if (g == Guasto::Illeggibile)
            return base.connectionString() + QStringLiteral(";Timeout=100");
        if (g != Guasto::Silenziosa)
            return base.connectionString();
        const db::ConnectionString cs = db::ConnectionString::parse(base.connectionString());
        const QString presa = QStringLiteral("/.s.PGSQL.%1").arg(cs.port);
        relay_ = std::make_unique<test::RelaySospendibile>(dir.path() + presa, cs.host + presa);
        // A connection a command opens on the silent server gives up at the shortest time-out
        // the string takes, not the ten seconds of the program's default.
        return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Connect Timeout=2")
            .arg(dir.path())
            .arg(cs.port)
            .arg(cs.database, cs.user);
    }

    void rompi(test::TestDatabase& base, Guasto g)
    {
        switch (g) {
        case Guasto::Terminata: {
            // Each ended and waited for until the server has let it go (without running the
            // windows' events meanwhile): its end has then reached its client's socket.
            const QString altre
                = QStringLiteral("From pg_stat_activity Where datname = current_database() And pid <> pg_backend_pid()");
            std::vector<int> pid;
            for (auto rs = base.db().openRecordset(QStringLiteral("Select pid ") + altre); !rs->eof(); rs->moveNext())
                pid.push_back(rs->value(0).toInt());
            for (int p : pid) base.db().scalar(QStringLiteral("Select pg_terminate_backend(%1, 30000)").arg(p));
            ASSERT_EQ(base.db().scalar(QStringLiteral("Select Count(*) ") + altre).toInt(), 0);
            break;
        }
        case Guasto::Silenziosa:
            db::setServerSilenceLimit(std::chrono::milliseconds{200});
            relay_->sospendi();
            break;
        case Guasto::Illeggibile: {
            // The rows move from the write-ahead log into the file first (as far as no reader
            // holds them), so that cutting both short leaves the windows nothing to read.
            const QString file = db::ConnectionString::parse(base.connectionString()).dataSource;
            sqlite3* h = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
            sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            for (const QString& parte : {file, file + QStringLiteral("-wal")})
                if (QFile::exists(parte)) {
                    ASSERT_TRUE(QFile::resize(parte, 0));
                }
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
            break;
        }
        }
    }

    std::vector<Caso> casi()
    {
        const auto contesto = [](const QString& s) -> frame::Contesto& {
            frame::Contesto& c = frame::ContestoProgramma();
            c.StrConnessioneDB = c.StrConnessioneCorrente = s;
            c.NomeOperatoreCorrente = QString();
            return c;
        };
        const auto elenco = [contesto](const QString& s) -> std::unique_ptr<QWidget> {
            auto f = std::make_unique<joblist::frmSchede>(contesto(s));
            f->Form_Load();
            f->show();
            return f;
        };
        const auto scheda = [contesto](const QString& s) -> std::unique_ptr<QWidget> {
            auto f = std::make_unique<jobcard::frmScheda>(contesto(s), frame::ParametriScheda{0});
            f->Form_Load();
            f->show();
            return f;
        };
        const auto finestra = [](std::unique_ptr<QWidget> f) {
            f->show();
            return f;
        };
        UtilFunctions& util = *util_;
        const QString cartella = cartella_.path();
        return {
            {"elenco schede: Cerca", elenco, [](QWidget& w) { premi(w, "cmdCerca"); }, "FG", 3, false, true, false, {},
                [](QWidget& w, test::TestDatabase&) { EXPECT_EQ(figlio<ui::Grid>(w, "FG")->rows(), 4); }},
            {"elenco schede: le righe che seguono", elenco,
                [](QWidget& w) {
                    // The rest of the list is read between window events, until it ends or fails.
                    auto& f = static_cast<joblist::frmSchede&>(w);
                    bool finito = false;
                    QObject::connect(&f, &joblist::frmSchede::elencoCompleto, &f, [&] { finito = true; });
                    const QDeadlineTimer limite(60000);
                    while (!finito && figlio<ui::Grid>(w, "FG")->rows() > 1 && !limite.hasExpired())
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                    EXPECT_FALSE(finito) << "the whole list was read from a database gone";
                },
                "FG", 1200, false, false, true},
            {"scheda: Genera", scheda, [](QWidget& w) { premi(w, "cmdGenera"); }, nullptr, 3, false, false, false, {},
                [](QWidget& w, test::TestDatabase& base) {
                    EXPECT_EQ(figlio<QLineEdit>(w, "txtCodBarre")->text(), codiceGenerato(base));
                }},
            {"scheda: codice a barre digitato", scheda,
                [](QWidget& w) {
                    auto* box = figlio<QLineEdit>(w, "txtCodBarre");
                    box->setFocus(Qt::TabFocusReason);
                    QCoreApplication::processEvents();
                    box->setText(QStringLiteral("8000000000001"));
                    figlio<QLineEdit>(w, "txtModello")->setFocus(Qt::TabFocusReason);
                    QCoreApplication::processEvents();
                },
                // Read and found free, the code's check digit is then refused.
                nullptr, 3, false, false, false, {QStringLiteral("Il codice a barre non è esatto")}},
            {"scheda: Salva", scheda,
                [](QWidget& w) {
                    QTest::keyClicks(figlio<QLineEdit>(w, "txtModello"), QStringLiteral("x"));
                    premi(w, "cmdSalva");
                },
                nullptr, 3, false, false, false, {},
                [](QWidget&, test::TestDatabase& base) {
                    EXPECT_EQ(
                        base.db().scalar(QStringLiteral("Select Count(*) From TApparecchi Where Modello = 'x'")).toInt(), 1);
                }},
            {"articoli: Cerca", [=, &util](const QString& s) { return finestra(std::make_unique<registry::frmMain>(s, util)); },
                [](QWidget& w) { premi(w, "cmdCerca"); }, "FG"},
            {"documenti dei ricambi: Cerca",
                [=, &util](
                    const QString& s) { return finestra(std::make_unique<documenti::frmPezziCarichi>(s, cartella, util)); },
                // Each search reopens the list's connection.
                [](QWidget& w) { premi(w, "cmdCerca"); }, "FG", 3, false, true},
            {"documenti di trasporto: Cerca",
                [=](const QString& s) { return finestra(std::make_unique<bolle::frmMain>(s, cartella, QString())); },
                [](QWidget& w) { premi(w, "cmdCerca"); }, "FG"},
            {"clienti: Cerca",
                [contesto, finestra](
                    const QString& s) { return finestra(std::make_unique<frame::frmClientiElenco>(contesto(s))); },
                [](QWidget& w) { premi(w, "cmdCerca"); }, "FG"},
            {"committenti: Cerca",
                [=](const QString& s) {
                    frame::RigaAvvio riga;
                    riga.strConn = s;
                    riga.campi = QStringList{s, QString()};
                    riga.cartellaPropria = cartella;
                    return finestra(std::make_unique<editors::frmMain>(
                        editors::descrizioneCommittenti(), s, editors::recordDelModello(riga)));
                },
                [](QWidget& w) { premi(w, "cmdCerca"); }, "FG"},
            {"importazione schede: Salva Associazione Campi",
                [=](const QString& s) { return finestra(std::make_unique<cardimport::frmMain>(s)); },
                [](QWidget& w) { premi(w, "cmdSalvaMapping"); }, nullptr, 3, true, false, false,
                {QStringLiteral("Configurazione Salvata")}},
        };
    }

    QTemporaryDir cartella_;
    std::unique_ptr<UtilFunctions> util_;
    std::unique_ptr<test::RelaySospendibile> relay_;
};

TEST_P(ConnessionePersa, EveryCommandShowsTheFailureAndItsWindowStaysUsable)
{
    frame::InstallaAttesaDatabase();
    for (const Guasto g : guasti()) {
        for (const Caso& caso : casi()) {
            SCOPED_TRACE(std::string(nomeGuasto(g)) + ", " + caso.nome);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            std::unique_ptr<test::TestDatabase> base = nuovoDatabase(GetParam());
            riempi(*base, caso.schede);
            const QString strConn = stringaFinestre(*base, g, dir);
            ui::DialogScript dialoghi;
            std::unique_ptr<QWidget> w = caso.apri(strConn);
            ASSERT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
            // Broken before the window's events run: the job list's timer has rows to read yet.
            rompi(*base, g);
            if (caso.conferma)
                dialoghi.answer(ui::MsgBoxResult::Yes);
            if (g == Guasto::Silenziosa)
                dialoghi.answer(ui::MsgBoxResult::No);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            caso.comando(*w);

            // The boxes after the confirmation, when the command asks one.
            std::vector<QString> testi = dialoghi.messages();
            if (caso.conferma && !testi.empty())
                testi.erase(testi.begin());
            const bool riuscito = g == Guasto::Terminata && !caso.letturaInCorso;
            if (riuscito) {
                EXPECT_EQ(testi, caso.testiRiuscito) << (testi.empty() ? std::string() : testi.front().toStdString());
                if (caso.risultato)
                    caso.risultato(*w, *base);
            } else {
                ASSERT_FALSE(testi.empty());
            }
            if (g == Guasto::Silenziosa && !caso.connessionePropria) {
                EXPECT_TRUE(testi.front().contains(QStringLiteral("il server non risponde da"))) << testi.front().toStdString();
                ASSERT_GE(testi.size(), 2u);
                EXPECT_TRUE(testi[1].contains(QStringLiteral("non risponde"))) << testi[1].toStdString();
            } else if (g == Guasto::Silenziosa) {
                EXPECT_TRUE(testi.front().contains(QStringLiteral("non risponde"))) << testi.front().toStdString();
            } else if (g == Guasto::Terminata && !riuscito) {
                EXPECT_TRUE(testi.front().contains(QStringLiteral("La connessione al server del database si è interrotta")))
                    << testi.front().toStdString();
            }
            // The failure's box: the critical icon, or the card save's "Errore" box.
            if (!riuscito) {
                const ui::DialogRequest& ultima = dialoghi.requests().back();
                EXPECT_TRUE((ultima.style & ui::Critical) || ultima.title == QLatin1String("Errore"))
                    << testi.back().toStdString();
            }
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(w->isEnabled());
            if (caso.griglia) {
                EXPECT_TRUE(figlio<ui::Grid>(*w, caso.griglia)->isEnabled());
            }
            if (relay_)
                relay_->riprendi();
            // Closed as the user would, leaving unsaved changes behind.
            dialoghi.clear();
            dialoghi.answer(ui::MsgBoxResult::Yes);
            w->close();
            EXPECT_FALSE(w->isVisible());
            w.reset();
            QCoreApplication::processEvents();
            relay_.reset();
            db::setServerSilenceLimit(std::chrono::seconds{60});
        }
    }
}

// The card as the list opens it, in a modal loop: a command failing on the lost database
// leaves the loop whole, and the card closes as usual (a failure that unwound through the
// loop left the dialog pointing at it, and the card's destruction then crashed). A session the
// server ended while idle is replaced, and the command works with no box.
TEST_P(ConnessionePersa, TheCardOpenedFromTheListClosesCleanlyAfterAFailure)
{
    db::setServerSilenceHook([](int) { return false; });
    for (const Guasto g : guasti()) {
        SCOPED_TRACE(nomeGuasto(g));
        QTemporaryDir dir;
        frame::Contesto& c = frame::ContestoProgramma();
        c.StrConnessioneDB = c.StrConnessioneCorrente = stringaFinestre(database(), g, dir);
        c.NomeOperatoreCorrente = QString();
        ui::DialogScript dialoghi;
        bool chiusa = false;
        QString codice;
        test::QuandoSiApre<jobcard::frmScheda>([&](jobcard::frmScheda* s) {
            rompi(database(), g);
            premi(*s, "cmdGenera");
            codice = figlio<QLineEdit>(*s, "txtCodBarre")->text();
            EXPECT_TRUE(s->isVisible());
            if (relay_)
                relay_->riprendi();
            s->close();
            chiusa = true;
        });
        frame::Finestre::mostraScheda({0}, nullptr);
        EXPECT_TRUE(chiusa);
        if (g == Guasto::Terminata) {
            EXPECT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
            EXPECT_EQ(codice, codiceGenerato(database()));
        } else {
            ASSERT_EQ(dialoghi.requests().size(), 1u);
            EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
            EXPECT_TRUE(codice.isEmpty()) << codice.toStdString();
        }
        relay_.reset();
        db::setServerSilenceLimit(std::chrono::seconds{60});
    }
}

// The card the list's "Modifica" opens, closed with the database gone: the list's reading again
// of the card's row is the one step that meets the failure, one box; the list stays usable.
TEST_P(ConnessionePersa, ACardClosedWhileTheDatabaseIsGoneGivesOneBox)
{
    db::setServerSilenceHook([](int) { return false; });
    riempi(database(), 3);
    for (const Guasto g : guasti()) {
        SCOPED_TRACE(nomeGuasto(g));
        QTemporaryDir dir;
        frame::Contesto& c = frame::ContestoProgramma();
        c.StrConnessioneDB = c.StrConnessioneCorrente = stringaFinestre(database(), g, dir);
        c.NomeOperatoreCorrente = QString();
        auto elenco = std::make_unique<joblist::frmSchede>(c);
        elenco->Form_Load();
        elenco->show();
        QCoreApplication::processEvents();
        auto* griglia = figlio<ui::Grid>(*elenco, "FG");
        ASSERT_GT(griglia->rows(), 1);
        griglia->select(1, 1);
        ui::DialogScript dialoghi;
        bool aperta = false;
        test::QuandoSiApre<jobcard::frmScheda>([&](jobcard::frmScheda* scheda) {
            aperta = true;
            rompi(database(), g);
            premi(*scheda, "cmdChiudi");
        });
        premi(*elenco, "cmdModifica");
        EXPECT_TRUE(aperta);
        if (g == Guasto::Terminata) {
            EXPECT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
        } else {
            ASSERT_EQ(dialoghi.requests().size(), 1u) << dialoghi.messages().back().toStdString();
            EXPECT_TRUE(dialoghi.messages().front().contains(
                g == Guasto::Silenziosa ? QStringLiteral("non risponde") : QStringLiteral("non è un database")))
                << dialoghi.messages().front().toStdString();
        }
        EXPECT_TRUE(griglia->isEnabled());
        EXPECT_TRUE(elenco->isVisible());
        elenco.reset();
        if (relay_)
            relay_->riprendi();
        relay_.reset();
        db::setServerSilenceLimit(std::chrono::seconds{60});
    }
}

// Every button of each window, pressed in turn with the database gone: whatever the command,
// its failure stays in its window, which stays open. With the session ended while idle, no
// command tells of a lost connection. The windows a command opens are closed, and no program
// starts.
TEST_P(ConnessionePersa, EveryButtonOfTheWindowsLeavesThemOpen)
{
    std::vector<QString> avviati;
    frame::Finestre::impostaAvviatore([&](const QString& programma, const QStringList&, QString*) {
        avviati.push_back(programma);
        return true;
    });
    // The operator gives up at once on a silent server.
    db::setServerSilenceHook([](int) { return false; });
    // Each window of the table once ("window: command").
    const auto finestra = [](const Caso& c) { return QString::fromLatin1(c.nome).section(u':', 0, 0); };
    std::vector<Caso> finestre;
    for (const Caso& c : casi())
        if (std::none_of(finestre.begin(), finestre.end(), [&](const Caso& f) { return finestra(f) == finestra(c); }))
            finestre.push_back(c);
    for (const Guasto g : guasti()) {
        for (const Caso& caso : finestre) {
            SCOPED_TRACE((QString::fromLatin1(nomeGuasto(g)) + QStringLiteral(", ") + finestra(caso)).toStdString());
            std::unique_ptr<test::TestDatabase> base = nuovoDatabase(GetParam());
            riempi(*base, 3);
            QTemporaryDir dir;
            ui::DialogScript dialoghi;
            std::unique_ptr<QWidget> w = caso.apri(stringaFinestre(*base, g, dir));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            rompi(*base, g);
            // A window a command opens over this one is closed as soon as it shows.
            QTimer chiudi;
            chiudi.setInterval(5);
            QObject::connect(&chiudi, &QTimer::timeout, [&] {
                if (QWidget* m = QApplication::activeModalWidget(); m && m != w.get()) {
                    if (auto* d = qobject_cast<QDialog*>(m))
                        d->reject();
                    else
                        m->close();
                }
            });
            chiudi.start();
            QList<QPushButton*> bottoni = w->findChildren<QPushButton*>();
            std::sort(bottoni.begin(), bottoni.end(), [](auto* a, auto* b) { return a->objectName() < b->objectName(); });
            int premuti = 0;
            for (QPushButton* b : bottoni) {
                const QString nome = b->objectName();
                // Closing is the one command that ends the window.
                if (nome.isEmpty() || nome.contains(QLatin1String("Chiudi")) || !b->isVisible() || !b->isEnabled())
                    continue;
                SCOPED_TRACE(nome.toStdString());
                b->click();
                QCoreApplication::processEvents();
                ++premuti;
                EXPECT_TRUE(w->isVisible());
            }
            EXPECT_GT(premuti, 2);
            if (g == Guasto::Terminata) {
                for (const QString& testo : dialoghi.messages())
                    EXPECT_FALSE(testo.contains(QStringLiteral("La connessione al server del database si è interrotta")))
                        << testo.toStdString();
            } else {
                // Something told the operator what went wrong.
                EXPECT_FALSE(dialoghi.requests().empty());
            }
            chiudi.stop();
            if (relay_)
                relay_->riprendi();
            dialoghi.answer(ui::MsgBoxResult::Yes);
            w->close();
            w.reset();
            // The windows the commands opened beside it (the print options) go too, and those
            // closed in their own loops.
            for (QWidget* altra : QApplication::topLevelWidgets())
                if (altra->isVisible())
                    altra->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            relay_.reset();
            db::setServerSilenceLimit(std::chrono::seconds{60});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnessionePersa, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
