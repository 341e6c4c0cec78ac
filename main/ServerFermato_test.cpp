// The windows across a server stopped and started again (the shop's server restarted, or out
// of reach for a while): the command run while it is away fails with one box that asks to
// repeat it, and the same command in the same window, once the server is back, works with no
// box, what the operator typed meanwhile kept and saved. On PostgreSQL, on the test program's
// own server (testsupport/ServerArrestabile.h): the run's shared one serves the other tests.
#include "card_import/frmMain.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "editors/CollaudiFinali/CollaudiFinali.h"
#include "editors/Committenti/Committenti.h"
#include "editors/ParametriPosta/frmMain.h"
#include "editors/ParametriPosta/frmModelli.h"
#include "editors/common/Programma.h"
#include "editors/common/frmEdit.h"
#include "editors/common/frmMain.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/frmCliente.h"
#include "main/frame/frmClientiElenco.h"
#include "main/frame/frmGestioneDescrizioneEdit.h"
#include "main/frame/frmGestioneDescrizioni.h"
#include "main/frame/frmOperatori.h"
#include "main/frame/frmStatiRiparazione.h"
#include "main/jobcard/ProfiloScheda.h"
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"
#include "main/joblist/frmSchede.h"
#include "main/notices/phone/frmConfigCell.h"
#include "parts_documents/frmPezziCarichi.h"
#include "parts_registry/frmMain.h"
#include "transport_documents/frmMain.h"

#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SessionPool.h"
#include "platform/os/SecretStore.h"
#include "platform/schema/Creazione.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"
#include "testsupport/Modale.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/ServerArrestabile.h"
#include "testsupport/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace fx;

namespace {

using jobcard::prova::controllo;

// click() runs the button's slot before it returns, and processEvents then delivers what the slot
// queued. Qt ignores click() on a disabled button, so a command that was disabled shows up only in
// the checks that follow.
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
    // Goes into the failure trace, as the cases share one test body.
    const char* nome;
    // Opens the window shown and loaded, on the connection string; the card given to the
    // windows that open one.
    std::function<std::unique_ptr<QWidget>(const QString& strConn, long long scheda)> apri;
    // What the operator types before the server stops.
    std::function<void(QWidget&)> digita;
    // Runs twice on the same window, first with the server stopped and then with it back, so it
    // must not depend on state its first run used up. Unlike digita, it may not be left empty: the
    // test calls it without checking.
    std::function<void(QWidget&)> comando;
    // Once the command worked: what the window shows and what the database holds.
    std::function<void(QWidget&, db::Connection&, long long scheda)> risultato;
};

// The rows a window that saves a record could write, each with its table's name, in order,
// one a line.
std::string contenuto(const QString& strConn, const QStringList& tabelle)
{
    // Reads through a connection of its own, so it sees what is committed in the database and not
    // what a window holds in memory. Each row becomes a line such as "TUbicazioni | ... Codice=5 |
    // Ubicazione=Banco", with the columns as the recordset gives them.
    auto db = db::Connection::open(strConn);
    QStringList righe;
    for (const QString& t : tabelle) {
        for (auto rs = db->openRecordset(QStringLiteral("Select * From ") + t); !rs->eof(); rs->moveNext()) {
            QStringList r{t};
            for (int i = 0; i < rs->fieldCount(); ++i) r << rs->fieldInfo(i).name + u'=' + rs->value(i).toString();
            righe.push_back(r.join(QStringLiteral(" | ")));
        }
    }
    // The Select has no order, and PostgreSQL may return the same rows in another sequence on the
    // next read. Sorting the lines makes two readings of unchanged tables compare equal.
    righe.sort();
    return righe.join(u'\n').toStdString();
}

// The stored records the windows below open.
struct Chiavi {
    // Filled by semina; all are generated IDs except categoria, which is the code 7 the seed
    // chooses itself.
    long long cliente = 0;
    long long committente = 0;
    long long ubicazione = 0;
    long long scheda = 0;
    long long categoria = 0;
};

// A window that loads a record and saves it, opened while the server is away: by itself, or
// from the window that opens it (a list's Modifica, the card's customer button), which is
// then open before the server stops.
struct FinestraDiRecord {
    // Describes one of two ways to open the record. With elenco set, the test opens that window
    // first and runs comando on it, and apri stays empty; without elenco, the test calls apri
    // directly, so apri must be set.
    const char* nome;
    // Compared whole before and after, so a window that writes to several tables lists them all; a
    // table left out would hide a change made there.
    QStringList tabelle; // what its Salva writes
    std::function<QWidget*(const QString& strConn, const Chiavi&)> apri;
    std::function<QWidget*(const QString& strConn, const Chiavi&)> elenco = {};
    std::function<void(QWidget&)> comando = {};
    // Read only for windows opened by apri. Those opened modal from a list are pressed through the
    // default name, cmdSalva.
    const char* salva = "cmdSalva";
};

// The window is returned as a bare pointer and the caller must delete it.
QWidget* mostrata(QWidget* f)
{
    f->show();
    return f;
}

// Presses its Salva where the operator can: the window shown and the button enabled.
void premiSalvaSePuoi(QWidget& w, const char* nome = "cmdSalva")
{
    auto* salva = w.findChild<QPushButton*>(QString::fromLatin1(nome));
    // ASSERT leaves only this helper, not the test that called it; the failure is still recorded
    // and the test goes on.
    ASSERT_NE(salva, nullptr);
    // A window whose load failed may be hidden or have its button disabled. Both are accepted here
    // without a failure, since what counts is the database content compared afterwards.
    if (w.isVisible() && salva->isEnabled())
        salva->click();
    QCoreApplication::processEvents();
}

// A list window opened while the server is away, and a command of its that writes a row.
struct ElencoNonCaricato {
    // The list opens with the server stopped and stays open. Its command then runs with the server
    // back, and the count in righe must be exactly one higher than before. The command also gets
    // the dialog script, so it can queue the answers its own prompts need.
    const char* nome;
    std::function<QWidget*(const QString& strConn)> apri;
    std::function<void(QWidget&, ui::DialogScript&)> comando;
    const char* righe; // counts the rows the command adds to
};

// Holds what the tests share: a temporary program folder, a PostgreSQL server they can stop, and a
// fresh database for each window. Server and program context outlive a single case, so each case
// must destroy its windows before the next one repoints the context. The engine parameter is not
// read here; it only decides whether the suite runs and under which name.
class ServerFermato : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cartella_.isValid());
        shared::impostaCartellaProgramma(cartella_.path());
        jobcard::RegistraScheda();
        // Set last, so it is still null if the folder check above ends SetUp early; TearDown tests
        // for that.
        server_ = &test::ServerArrestabile::di(db::Engine::PostgreSQL);
    }
    void TearDown() override
    {
        frame::Finestre::azzera();
        // An assertion may end a test while the server is stopped. Starting it again here lets the
        // next test find it running.
        if (server_ && !server_->attivo())
            server_->avvia();
    }

    // The schema made once on the program's server, then copied for each window.
    QString nuovoDatabase()
    {
        // A static local filled by a lambda called on the spot: the first call in the process
        // builds the schema and later calls reuse the name. Creating the schema is the slow part,
        // while copying a template database is quick.
        static const QString modello = [this] {
            const QString nome = QStringLiteral("modello_finestre");
            const QString cs = server_->stringa(nome);
            // Creates the empty database and drops the connection at once, as creaSchema opens its
            // own from the string.
            db::Connection::create(cs).reset();
            test::ReporterDiProva r;
            schema::creaSchema(cs, schema::VersioneCorrente, r);
            // EXPECT and not ASSERT, because the lambda returns a value and ASSERT can only leave
            // a void function.
            EXPECT_TRUE(r.errori.empty()) << r.errori.join(u'\n').toStdString();
            db::dropIdleSessions(cs); // a template is copied only with no session on it
            return nome;
        }();
        // Static, so the number goes on growing across the tests of one run: finestre_1,
        // finestre_2 and so on, with no name used twice on the shared server.
        static int numero = 0;
        const QString nome = QStringLiteral("finestre_%1").arg(++numero);
        // The copy is ordered from the postgres database, since a session on the template itself
        // would make PostgreSQL refuse it.
        db::PgConnection admin(db::ConnectionString::parse(server_->stringa(QStringLiteral("postgres"))));
        admin.runScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(nome, modello));
        admin.close();
        return server_->stringa(nome);
    }

    // The context is one object for the whole program, so each call points it at the database of
    // the current case. Clearing the operator and both operator flags keeps a login or an
    // authorisation request from adding boxes the tests would count.
    static frame::Contesto& contesto(const QString& s)
    {
        frame::Contesto& c = frame::ContestoProgramma();
        c.StrConnessioneDB = c.StrConnessioneCorrente = s;
        c.NomeOperatoreCorrente = QString();
        c.blnGestioneOperatori = false;
        c.blnAuthUserPerAction = false;
        return c;
    }

    // Form_Load is called by hand before show, so the card is already loaded when it appears. An
    // id of 0 opens a new card, as the main program's case in casi relies on.
    static std::unique_ptr<QWidget> scheda(const QString& s, long long id, jobcard::ProfiloScheda profilo)
    {
        auto f = std::make_unique<jobcard::frmScheda>(contesto(s), frame::ParametriScheda{id}, nullptr, profilo);
        f->Form_Load();
        f->show();
        return f;
    }

    std::vector<Caso> casi()
    {
        // The typed text differs from the 'M' stored in the seeded cards, so finding it in the
        // database proves that Salva wrote it.
        const auto modello = [](QWidget& w) { jobcard::prova::digitaEEsci(w, "txtModello", QStringLiteral("Digitato")); };
        const auto salva = [](QWidget& w) { premi(w, "cmdSalva"); };
        const QString cartella = cartella_.path();
        // The helpers and the folder path are copied into the cases, because the list is used
        // after this function's locals are gone.
        return {
            {"opener's card: Salva",
                [](const QString& s, long long id) { return scheda(s, id, jobcard::ProfiloScheda::vistaPratica()); }, modello,
                salva,
                [](QWidget& w, db::Connection& db, long long id) {
                    // The text was typed before the server stopped, so this shows that the failed
                    // save did not clear the field; the next check shows that the repeated save
                    // stored it.
                    EXPECT_EQ(testoDi(w, "txtModello"), QStringLiteral("Digitato"));
                    EXPECT_EQ(db.scalar(QStringLiteral("Select Modello From TApparecchi Where ID = ?"), {id}).toString(),
                        QStringLiteral("Digitato"));
                }},
            {"main program's card: Salva",
                [](const QString& s, long long) { return scheda(s, 0, jobcard::ProfiloScheda::principale()); }, modello, salva,
                [](QWidget& w, db::Connection& db, long long) {
                    EXPECT_EQ(testoDi(w, "txtModello"), QStringLiteral("Digitato"));
                    // A new card has no id known to the test, so it is found by the typed text.
                    // Exactly 1 means that the failed attempt and the repeated one together stored
                    // a single card.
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
                    // Three seeded cards plus the heading row.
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
                    // One heading row and one match: "ross" finds Rossi Mario, in spite of the
                    // capital, and leaves out Bianchi Anna. ASSERT stops here if the row is
                    // absent, before the next line reads row 1.
                    ASSERT_EQ(e.FG->rows(), 2);
                    EXPECT_EQ(e.FG->textMatrix(1, 2), QStringLiteral("Rossi Mario"));
                    EXPECT_EQ(e.txtTesto->text(), QStringLiteral("ross"));
                }},
            {"Committenti: Cerca",
                [cartella](const QString& s, long long) {
                    frame::RigaAvvio riga;
                    riga.strConn = s;
                    // The connection string goes both in strConn and as the first of the fields.
                    riga.campi = QStringList{s, QString()};
                    riga.cartellaPropria = cartella;
                    auto f = std::make_unique<editors::frmMain>(
                        editors::descrizioneCommittenti(), s, editors::recordDelModello(riga));
                    f->show();
                    return std::unique_ptr<QWidget>(std::move(f));
                },
                {}, [](QWidget& w) { premi(w, "cmdCerca"); },
                [](QWidget& w, db::Connection&, long long) {
                    // Two seeded records plus the heading row.
                    EXPECT_EQ(controllo<ui::Grid>(w, QStringLiteral("FG"))->rows(), 3);
                }},
        };
    }

    std::vector<FinestraDiRecord> finestreDiRecord()
    {
        const QString cartella = cartella_.path();
        // Takes the profile and returns the function that opens the window, so one body serves
        // both the main program's and the opener's version. The same pattern is used for the
        // customer list and the card.
        const auto cliente = [](frame::ProfiloClienti profilo) {
            return [profilo](const QString& s, const Chiavi& k) -> QWidget* {
                return mostrata(new frame::frmCliente(contesto(s), int(k.cliente), nullptr, profilo));
            };
        };
        const auto elencoClienti = [](frame::ProfiloClienti profilo) {
            return [profilo](const QString& s, const Chiavi&) -> QWidget* {
                return mostrata(new frame::frmClientiElenco(contesto(s), nullptr, profilo));
            };
        };
        const auto schedaDi = [](jobcard::ProfiloScheda profilo) {
            // release() gives up ownership, because the test deletes these windows itself after
            // closing them.
            return [profilo](const QString& s, const Chiavi& k) -> QWidget* { return scheda(s, k.scheda, profilo).release(); };
        };
        const auto modifica = [](QWidget& w) { premi(w, "cmdModifica"); };
        const auto modificaCliente = [](QWidget& w) { premi(w, "cmdModificaCliente"); };
        // The lambdas below keep a reference to this object. It belongs to the fixture, which
        // outlives the list of cases and the windows they open.
        UtilFunctions& util = *util_;
        const frame::TabellaDescrizioni ubicazioni{
            QStringLiteral("TUbicazioni"), QStringLiteral("Codice"), QStringLiteral("Ubicazione")};
        return {
            {"main program's customer", {"TClienti"}, cliente(frame::ProfiloClienti::Principale)},
            {"opener's customer", {"TClienti"}, cliente(frame::ProfiloClienti::Vista)},
            {"Committenti's record", {"TCommittenti"},
                [cartella](const QString& s, const Chiavi& k) -> QWidget* {
                    return mostrata(new editors::frmEdit(editors::descrizioneCommittenti(), s, cartella, k.committente));
                }},
            {"CollaudiFinali's record", {"TTestCQ"},
                [](const QString& s, const Chiavi& k) -> QWidget* {
                    // Opened by the device type's code, not by a record ID: the window edits the
                    // tests that belong to that type.
                    return mostrata(new editors::frmEditCollaudi(s, k.categoria));
                }},
            {"code table's record", {"TUbicazioni"},
                [ubicazioni](const QString& s, const Chiavi& k) -> QWidget* {
                    return mostrata(new frame::frmGestioneDescrizioneEdit(contesto(s), ubicazioni, int(k.ubicazione)));
                }},
            {"operators", {"TOperatori", "TImpostazioni"},
                [](const QString& s, const Chiavi&) -> QWidget* { return mostrata(new frame::frmOperatori(contesto(s))); }},
            {"phone settings", {"TTelefono"},
                [](const QString& s, const Chiavi&) -> QWidget* { return mostrata(new phone::frmConfigCell(contesto(s))); }},
            {"ParametriPosta's settings", {"TImpostEmail"},
                [cartella](const QString& s, const Chiavi&) -> QWidget* {
                    // The key file is placed in the test's temporary folder, so the run leaves the
                    // program's real one alone.
                    return mostrata(new editors::posta::frmMain(s, os::SecretStore(cartella + QStringLiteral("/fixora.key"))));
                }},
            {"ParametriPosta's templates", {"TModelliEmail"},
                [](const QString& s, const Chiavi&) -> QWidget* { return mostrata(new editors::posta::frmModelli(s)); }},
            {"card import's mapping", {"TMapColonneImportazione"},
                [](const QString& s, const Chiavi&) -> QWidget* { return mostrata(new cardimport::frmMain(s)); }, {}, {},
                "cmdSalvaMapping"},
            {"customer list: Modifica", {"TClienti"}, {}, elencoClienti(frame::ProfiloClienti::Principale), modifica},
            {"opener's customer list: Modifica", {"TClienti"}, {}, elencoClienti(frame::ProfiloClienti::Vista), modifica},
            {"Committenti: Modifica", {"TCommittenti"}, {},
                [cartella](const QString& s, const Chiavi&) -> QWidget* {
                    frame::RigaAvvio riga;
                    riga.strConn = s;
                    riga.campi = QStringList{s, QString()};
                    riga.cartellaPropria = cartella;
                    // Only the list is opened here; its Modifica, run after the server stops,
                    // opens the record window.
                    return mostrata(new editors::frmMain(editors::descrizioneCommittenti(), s, editors::recordDelModello(riga)));
                },
                modifica},
            {"code table: Modifica", {"TUbicazioni"}, {},
                [](const QString& s, const Chiavi&) -> QWidget* {
                    return mostrata(new frame::frmGestioneDescrizioni(contesto(s),
                        {QStringLiteral("Ubicazioni"), QStringLiteral("Ubicazioni"), QStringLiteral("Codice"),
                            QStringLiteral("Ubicazione"), QStringLiteral("TUbicazioni")}));
                },
                modifica},
            {"articles: Modifica", {"TPezziSchedario"}, {},
                [=, &util](const QString& s, const Chiavi&) { return mostrata(new registry::frmMain(s, util)); }, modifica},
            {"parts documents: Modifica", {"TPezziCarichi", "TRicambiMovim"}, {},
                [=, &util](
                    const QString& s, const Chiavi&) { return mostrata(new documenti::frmPezziCarichi(s, cartella, util)); },
                modifica},
            {"transport documents: Modifica", {"TDocTrasporto", "TDocTrasportoRighe"}, {},
                [=](const QString& s, const Chiavi&) { return mostrata(new bolle::frmMain(s, cartella, QString())); }, modifica},
            {"main program's card: Modifica cliente", {"TClienti", "TApparecchi"}, {},
                schedaDi(jobcard::ProfiloScheda::principale()), modificaCliente},
            {"opener's card: Modifica cliente", {"TClienti", "TApparecchi"}, {}, schedaDi(jobcard::ProfiloScheda::vistaPratica()),
                modificaCliente},
        };
    }

    // One stored record for each window, every field filled.
    Chiavi semina(const QString& strConn)
    {
        // The filled fields are what makes a wrong save visible. If a window that loaded nothing
        // wrote its blank fields, 'Via Roma 1' would become empty and the comparison with the
        // earlier content would fail.
        Chiavi k;
        auto db = db::Connection::open(strConn);
        db->writeTransaction([&] {
            k.cliente = db->insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome, Indirizzo, Citta, NumeroTelefono, "
                                                       "Email) Values ('Anna Bianchi', 'Via Roma 1', 'Pisa', '333111', "
                                                       "'anna@example.it')"));
            // Comes after the customer because it stores that customer's new ID, which the card's
            // Modifica cliente needs to have a record to open.
            k.scheda = db->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello, "
                                                      "CodiceBarreEtich, ID_Cliente) Values (1, ?, 'M', 'C1', ?)"),
                {QDate::currentDate(), k.cliente});
            k.committente = db->insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente, Indirizzo, "
                                                           "Citta) Values (1, 'Committente 1', 'Via Po 2', 'Lucca')"));
            k.ubicazione = db->insertGetId(QStringLiteral("Insert Into TUbicazioni (Codice, Ubicazione) Values (5, 'Banco')"));
            // The same 7 appears in the two inserts below, as the type's own code and as the type
            // the 'Schermo' test belongs to; all three must agree or the window would find no test
            // to load.
            k.categoria = 7;
            db->execute(QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (7, 'Tablet')"));
            db->execute(
                QStringLiteral("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (7, 'Schermo', True)"));
            db->execute(QStringLiteral("Insert Into TOperatori (Codice, NomeOperatore, PwdOperatore) Values (1, 'mario', "
                                       "'m1')"));
            db->execute(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values ('A1', 'Vetro')"));
            db->execute(QStringLiteral("Insert Into TPezziCarichi (DataMovim, NumDoc, TipoMov, ID_Scheda, ID_Fornitore) "
                                       "Values (?, 'F1', 1, 0, 0)"),
                {QDate::currentDate()});
            db->execute(QStringLiteral("Insert Into TDocTrasporto (DataDoc, DataReg, Sigla, Num, TipoMovim, ID_Causale, "
                                       "ID_CentroAss, ID_Committente) Values (?, ?, 'R', '1', 'U', 1, 0, 0)"),
                {QDate::currentDate(), QDate::currentDate()});
            db->execute(QStringLiteral("Insert Into TMapColonneImportazione (NomeColonna, NomeCampo) Values "
                                       "('Modello', 'Modello')"));
            // Removes whatever row the schema creation may have left, so the phone settings window
            // has exactly one row to read, the one inserted next.
            db->execute(QStringLiteral("Delete From TTelefono"));
            db->execute(QStringLiteral("Insert Into TTelefono (PortaCom, TipoModel, NomeOperatoreAbilitato, "
                                       "MessaggioPredef) Values ('COM3', 'AT', 'mario', 'La riparazione è pronta')"));
        });
        return k;
    }

    QTemporaryDir cartella_;
    test::ServerArrestabile* server_ = nullptr;
    // Shared by reference with the articles and parts documents windows, so it must live longer
    // than they do.
    std::unique_ptr<UtilFunctions> util_ = makeUtilFunctions();
};

// If the list of PostgreSQL engines turns out empty, the suite has no tests, and googletest would
// otherwise report that as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ServerFermato);
INSTANTIATE_TEST_SUITE_P(Motori, ServerFermato, testing::ValuesIn(test::TestDatabase::postgres()), test::EngineParamName());

TEST_P(ServerFermato, TheCommandRepeatedOnceTheServerIsBackWorksInTheSameWindow)
{
    for (const Caso& caso : casi()) {
        SCOPED_TRACE(caso.nome);
        // A new copy for each case keeps the counts exact: a card saved by one case would
        // otherwise add a row to the next one's list.
        const QString strConn = nuovoDatabase();
        // Overwritten at each insert below, so it ends as the ID of the third card, the one with
        // code C3.
        long long id = 0;
        {
            // The inner braces close this connection before the window opens, leaving the window's
            // own connections as the ones cut by the stop.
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
        // Must exist before the window does, since it records the boxes and answers them in place
        // of an operator; a real modal box would block the test.
        ui::DialogScript dialoghi;
        std::unique_ptr<QWidget> w = caso.apri(strConn, id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The streamed text is built only when the assertion fails, so front() is not called on an
        // empty list.
        ASSERT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
        if (caso.digita)
            caso.digita(*w);

        // The window is already loaded at this point, so the command meets a connection that
        // worked and has since been cut, not one that was never opened.
        server_->ferma();
        caso.comando(*w);
        const std::vector<QString> fermo = dialoghi.messages();
        // Exactly one box: none would mean a silent failure, two that the same failure was
        // reported at two levels. ASSERT, because the next lines read the first message.
        ASSERT_EQ(fermo.size(), 1u) << (fermo.empty() ? std::string() : fermo.back().toStdString());
        EXPECT_TRUE(fermo.front().contains(QStringLiteral("non è raggiungibile"))) << fermo.front().toStdString();
        EXPECT_TRUE(fermo.front().contains(QStringLiteral("ripetere il comando"))) << fermo.front().toStdString();
        EXPECT_TRUE(w->isVisible());

        server_->avvia();
        // Forgets the box of the failed attempt, so that the check after the repeated command sees
        // only new ones.
        dialoghi.clear();
        caso.comando(*w);
        EXPECT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
        // The temporary connection lasts until the end of this statement, so it stays open for the
        // whole call. Being new, it reads only what was committed.
        caso.risultato(*w, *db::Connection::open(strConn), id);

        dialoghi.clear();
        // Ready in case the window asks something while closing.
        dialoghi.answer(ui::MsgBoxResult::Yes);
        w->close();
        // The window goes before the next case changes the shared context and before this case's
        // dialog script is destroyed.
        w.reset();
        QCoreApplication::processEvents();
    }
}

// A window opened while the server is away shows its load's failure once and leaves nothing
// to save: Salva, where the operator can still press it once the server is back, writes
// nothing over the stored record, and the window that opened it reads nothing after it.
TEST_P(ServerFermato, AWindowOpenedWhileTheServerIsAwaySavesNothingItDidNotLoad)
{
    for (const FinestraDiRecord& caso : finestreDiRecord()) {
        SCOPED_TRACE(caso.nome);
        const QString strConn = nuovoDatabase();
        const Chiavi chiavi = semina(strConn);
        // Taken after the seed and before a window opens, as the reference for the final
        // comparison.
        const std::string prima = contenuto(strConn, caso.tabelle);
        ui::DialogScript dialoghi;
        dialoghi.answer(ui::MsgBoxResult::Yes);
        // A window may delete itself when closed. QPointer then becomes null, where a plain
        // pointer would be left dangling.
        QPointer<QWidget> elenco;
        QPointer<QWidget> record;
        if (caso.elenco) {
            // Opened with the server still running, and it must load with no box, so the single
            // box counted later can only come from the record window or from what follows it.
            elenco = caso.elenco(strConn, chiavi);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(elenco.data()));
            ASSERT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
        }

        server_->ferma();
        if (caso.elenco) {
            // The record window opens modal: once the server is back, Salva is pressed there.
            QTimer salva;
            // The command below does not return while a modal window is open, so the rest of the
            // scenario has to run from inside that window's event loop. The timer looks every 5 ms
            // for the window to appear.
            salva.setInterval(5);
            QObject::connect(&salva, &QTimer::timeout, [&] {
                QWidget* m = QApplication::activeModalWidget();
                // Until the modal window is up and can take input, this tick does nothing and the
                // next one tries again.
                if (!m || !m->isVisible() || !m->isEnabled())
                    return;
                // Stopped before anything else, because starting the server or pressing Salva may
                // process events and let the timer fire again in the middle of this step.
                salva.stop();
                // Started only now, when the window has already tried to load and failed. Earlier,
                // the load would succeed and the case would prove nothing.
                server_->avvia();
                // Salva may close and delete the window, so it is watched through a QPointer
                // before the button is pressed.
                QPointer<QWidget> aperta(m);
                premiSalvaSePuoi(*m);
                // A save the window refused leaves it open: the operator closes it.
                if (aperta && aperta->isVisible())
                    aperta->close();
            });
            salva.start();
            caso.comando(*elenco);
            // If the failed load kept the record window from opening, the timer never found one
            // and is still running; it must not catch a later window.
            salva.stop();
        } else {
            record = caso.apri(strConn, chiavi);
        }
        QCoreApplication::processEvents();
        // The modal path has usually started the server already; this covers the direct path and
        // the one where no modal window appeared.
        if (!server_->attivo())
            server_->avvia();
        // Null when the case went through a list, or when the window closed and deleted itself
        // after the failed load. In both there is no Salva left to press here.
        if (record)
            premiSalvaSePuoi(*record, caso.salva);

        const std::vector<QString> messaggi = dialoghi.messages();
        // Counts the whole sequence: the failed load, the attempt to save and the return to the
        // list. A second box would mean that one of the later steps complained too.
        EXPECT_EQ(messaggi.size(), 1u) << QStringList(messaggi.begin(), messaggi.end()).join(u'\n').toStdString();
        // Must match line by line, so a changed field, an added row and a deleted one would each
        // be noticed.
        EXPECT_EQ(contenuto(strConn, caso.tabelle), prima);

        dialoghi.clear();
        dialoghi.answer(ui::MsgBoxResult::Yes);
        // The record window is closed before the list.
        for (QPointer<QWidget>* w : {&record, &elenco}) {
            if (*w)
                (*w)->close();
            // If close() already deleted the window, data() is null, and deleting a null pointer
            // does nothing.
            delete w->data();
        }
        QCoreApplication::processEvents();
    }
}

// A list whose load failed while the server was away: its commands, once the server is back,
// open the connection again and work, with no box.
TEST_P(ServerFermato, AListOpenedWhileTheServerIsAwayWorksOnceItIsBack)
{
    const auto inserisci = [](QWidget& w) { premi(w, "cmdInserisci"); };
    const ElencoNonCaricato casi[] = {
        {"repair states: Inserisci", [](const QString& s) { return mostrata(new frame::frmStatiRiparazione(contesto(s))); },
            [inserisci](QWidget& w, ui::DialogScript& d) {
                // Queued before the click, as the prompts appear while the click is still running.
                // The answers are listed in the order they are to be used: first PROVA, then the
                // description.
                d.answerText(QStringLiteral("PROVA")).answerText(QStringLiteral("In prova"));
                inserisci(w);
            },
            "Select Count(*) From TStatoRip"},
        {"code table: Inserisci",
            [](const QString& s) {
                return mostrata(new frame::frmGestioneDescrizioni(contesto(s),
                    {QStringLiteral("Ubicazioni"), QStringLiteral("Ubicazioni"), QStringLiteral("Codice"),
                        QStringLiteral("Ubicazione"), QStringLiteral("TUbicazioni")}));
            },
            [inserisci](QWidget& w, ui::DialogScript&) {
                // Arranged before the click, because Inserisci opens the record window and does
                // not wait for the test. It is closed with Chiudi and nothing presses Salva, yet
                // the count must still rise by one.
                test::QuandoSiApre<frame::frmGestioneDescrizioneEdit>(
                    [](frame::frmGestioneDescrizioneEdit* e) { e->cmdChiudi->click(); });
                inserisci(w);
            },
            "Select Count(*) From TUbicazioni"},
    };
    for (const ElencoNonCaricato& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const QString strConn = nuovoDatabase();
        // The new database may already hold rows put there by the schema, so the test compares
        // with this count instead of a fixed number: 4 rows before would have to be 5 after.
        const int prima = db::Connection::open(strConn)->scalar(QString::fromLatin1(caso.righe)).toInt();
        ui::DialogScript dialoghi;
        // Stopped before the window is built, so the list has never had a working connection when
        // its command runs.
        server_->ferma();
        std::unique_ptr<QWidget> w(caso.apri(strConn));
        QCoreApplication::processEvents();
        // The failed load is reported once, and the window survives it for the command below.
        EXPECT_EQ(dialoghi.messages().size(), 1u);

        server_->avvia();
        dialoghi.clear();
        // Runs on the list as the failed load left it: nothing reloads or reopens it in between,
        // so the command itself has to get a connection.
        caso.comando(*w, dialoghi);
        EXPECT_TRUE(dialoghi.messages().empty()) << dialoghi.messages().front().toStdString();
        EXPECT_TRUE(w->isVisible());
        // Read through a new connection, so the added row counts only if it was committed.
        EXPECT_EQ(db::Connection::open(strConn)->scalar(QString::fromLatin1(caso.righe)).toInt(), prima + 1);
        w.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace
