// The windows across a server stopped and started again (the shop's server restarted, or out
// of reach for a while): the command run while it is away fails with one box that asks to
// repeat it, and the same command in the same window, once the server is back, works with no
// box, what the operator typed meanwhile kept and saved. On PostgreSQL, on the test program's
// own server (testsupport/ServerArrestabile.h): the run's shared one serves the other tests.
#include "editors/Committenti/Committenti.h"
#include "editors/common/Programma.h"
#include "editors/common/frmMain.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/frmClientiElenco.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"
#include "main/joblist/frmSchede.h"

#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SessionPool.h"
#include "platform/schema/Creazione.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/ServerArrestabile.h"
#include "testsupport/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;

namespace {

using jobcard::prova::controllo;

void premi(QWidget& w, const char* nome)
{
    controllo<QPushButton>(w, QString::fromLatin1(nome))->click();
    QCoreApplication::processEvents();
}

QString testoDi(QWidget& w, const char* nome)
{
    return controllo<QLineEdit>(w, QString::fromLatin1(nome))->text();
}

// One window and one of its commands, run with the server stopped and again once it is back.
struct Caso {
    const char* nome;
    // Opens the window shown and loaded, on the connection string; the card given to the
    // windows that open one.
    std::function<std::unique_ptr<QWidget>(const QString& strConn, long long scheda)> apri;
    // What the operator types before the server stops.
    std::function<void(QWidget&)> digita;
    std::function<void(QWidget&)> comando;
    // Once the command worked: what the window shows and what the database holds.
    std::function<void(QWidget&, db::Connection&, long long scheda)> risultato;
};

class ServerFermato : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cartella_.isValid());
        shared::impostaCartellaProgramma(cartella_.path());
        jobcard::RegistraScheda();
        server_ = &test::ServerArrestabile::di(db::Engine::PostgreSQL);
    }
    void TearDown() override
    {
        frame::Finestre::azzera();
        if (server_ && !server_->attivo())
            server_->avvia();
    }

    // The schema made once on the program's server, then copied for each window.
    QString nuovoDatabase()
    {
        static const QString modello = [this] {
            const QString nome = QStringLiteral("modello_finestre");
            const QString cs = server_->stringa(nome);
            db::Connection::create(cs).reset();
            test::ReporterDiProva r;
            schema::creaSchema(cs, schema::VersioneCorrente, r);
            EXPECT_TRUE(r.errori.empty()) << r.errori.join(u'\n').toStdString();
            db::dropIdleSessions(cs); // a template is copied only with no session on it
            return nome;
        }();
        static int numero = 0;
        const QString nome = QStringLiteral("finestre_%1").arg(++numero);
        db::PgConnection admin(db::ConnectionString::parse(server_->stringa(QStringLiteral("postgres"))));
        admin.runScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, modello));
        admin.close();
        return server_->stringa(nome);
    }

    static frame::Contesto& contesto(const QString& s)
    {
        frame::Contesto& c = frame::ContestoProgramma();
        c.StrConnessioneDB = c.StrConnessioneCorrente = s;
        c.NomeOperatoreCorrente = QString();
        c.blnGestioneOperatori = false;
        c.blnAuthUserPerAction = false;
        return c;
    }

    static std::unique_ptr<QWidget> scheda(const QString& s, long long id, jobcard::ProfiloScheda profilo)
    {
        auto f = std::make_unique<jobcard::frmScheda>(contesto(s), frame::ParametriScheda{id}, nullptr, profilo);
        f->Form_Load();
        f->show();
        return f;
    }

    std::vector<Caso> casi()
    {
        const auto modello = [](QWidget& w) { jobcard::prova::digitaEEsci(w, "txtModello", QStringLiteral("Digitato")); };
        const auto salva = [](QWidget& w) { premi(w, "cmdSalva"); };
        const QString cartella = cartella_.path();
        return {
            {"opener's card: Salva",
                [](const QString& s, long long id) { return scheda(s, id, jobcard::ProfiloScheda::vistaPratica()); }, modello,
                salva,
                [](QWidget& w, db::Connection& db, long long id) {
                    EXPECT_EQ(testoDi(w, "txtModello"), QStringLiteral("Digitato"));
                    EXPECT_EQ(db.scalar(QStringLiteral("Select Modello From TApparecchi Where ID = ?"), {id}).toString(),
                        QStringLiteral("Digitato"));
                }},
            {"main program's card: Salva",
                [](const QString& s, long long) { return scheda(s, 0, jobcard::ProfiloScheda::principale()); }, modello, salva,
                [](QWidget& w, db::Connection& db, long long) {
                    EXPECT_EQ(testoDi(w, "txtModello"), QStringLiteral("Digitato"));
                    EXPECT_EQ(
                        db.scalar(QStringLiteral("Select Count(*) From TApparecchi Where Modello = 'Digitato'")).toInt(), 1);
                }},
            {"job list: Cerca",
                [](const QString& s, long long) {
                    auto f = std::make_unique<joblist::frmSchede>(contesto(s));
                    f->Form_Load();
                    f->show();
                    return std::unique_ptr<QWidget>(std::move(f));
                },
                {}, [](QWidget& w) { premi(w, "cmdCerca"); },
                [](QWidget& w, db::Connection&, long long) {
                    EXPECT_EQ(controllo<ui::Grid>(w, QStringLiteral("FG"))->rows(), 4);
                }},
            {"opener's customers: Cerca",
                [](const QString& s, long long) {
                    auto f = std::make_unique<frame::frmClientiElenco>(contesto(s), nullptr, frame::ProfiloClienti::Vista);
                    f->show();
                    return std::unique_ptr<QWidget>(std::move(f));
                },
                [](QWidget& w) { controllo<QLineEdit>(w, QStringLiteral("txtTesto"))->setText(QStringLiteral("ross")); },
                [](QWidget& w) { premi(w, "cmdCerca"); },
                [](QWidget& w, db::Connection&, long long) {
                    const auto& e = static_cast<frame::frmClientiElenco&>(w);
                    ASSERT_EQ(e.FG->rows(), 2);
                    EXPECT_EQ(e.FG->textMatrix(1, 2), QStringLiteral("Rossi Mario"));
                    EXPECT_EQ(e.txtTesto->text(), QStringLiteral("ross"));
                }},
            {"Committenti: Cerca",
                [cartella](const QString& s, long long) {
                    frame::RigaAvvio riga;
                    riga.strConn = s;
                    riga.campi = QStringList{s, QString()};
                    riga.cartellaPropria = cartella;
                    auto f = std::make_unique<editors::frmMain>(
                        editors::descrizioneCommittenti(), s, editors::recordDelModello(riga));
                    f->show();
                    return std::unique_ptr<QWidget>(std::move(f));
                },
                {}, [](QWidget& w) { premi(w, "cmdCerca"); },
                [](QWidget& w, db::Connection&, long long) {
                    EXPECT_EQ(controllo<ui::Grid>(w, QStringLiteral("FG"))->rows(), 3);
                }},
        };
    }

    QTemporaryDir cartella_;
    test::ServerArrestabile* server_ = nullptr;
};

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerFermato);
INSTANTIATE_TEST_SUITE_P(Motori, ServerFermato, testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

TEST_P(ServerFermato, TheCommandRepeatedOnceTheServerIsBackWorksInTheSameWindow)
{
    for (const Caso& caso : casi()) {
        SCOPED_TRACE(caso.nome);
        const QString strConn = nuovoDatabase();
        long long id = 0;
        {
            auto db = db::Connection::open(strConn);
            db->writeTransaction([&] {
                for (int n = 1; n <= 3; ++n)
                    id = db->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello, "
                                                        "CodiceBarreEtich) Values (?, ?, 'M', ?)"),
                        {n, QDate::currentDate(), QStringLiteral("C%1").arg(n)});
                for (const char* nome : {"Rossi Mario", "Bianchi Anna"})
                    db->execute(QStringLiteral("Insert Into TClienti (NomeCognome) Values (?)"), {QString::fromUtf8(nome)});
                for (int codice : {1, 2})
                    db->execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (?, ?)"),
                        {codice, QStringLiteral("Committente %1").arg(codice)});
            });
        }
        ui::DialogScript dialoghi;
        std::unique_ptr<QWidget> w = caso.apri(strConn, id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
        if (caso.digita)
            caso.digita(*w);

        server_->ferma();
        caso.comando(*w);
        const std::vector<QString> fermo = dialoghi.messages();
        ASSERT_EQ(fermo.size(), 1u) << (fermo.empty() ? std::string() : fermo.back().toStdString());
        EXPECT_TRUE(fermo.front().contains(QStringLiteral("non è raggiungibile"))) << fermo.front().toStdString();
        EXPECT_TRUE(fermo.front().contains(QStringLiteral("ripetere il comando"))) << fermo.front().toStdString();
        EXPECT_TRUE(w->isVisible());

        server_->avvia();
        dialoghi.clear();
        caso.comando(*w);
        EXPECT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
        caso.risultato(*w, *db::Connection::open(strConn), id);

        dialoghi.clear();
        dialoghi.answer(ui::MsgBoxResult::Yes);
        w->close();
        w.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace
