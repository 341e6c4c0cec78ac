/*
 * Drives the settings window through its own widgets against a test database and compares what it
 * shows, which dialogs it raises and what it stores. A test opens the window with mostra, which
 * lets it delete itself on closing, or with apri, which keeps it alive for further checks. A
 * ui::DialogScript collects messages and supplies answers, so it has to exist before the click
 * that raises a dialog. Requests to the SMS services go to a local HTTP server, and TearDown
 * clears the windows and callbacks shared across the program. A second fixture, on SQLite alone,
 * covers number columns that hold text or a blob.
 */
#include "main/settings/OpzioniDiProva.h"
#include "main/settings/OpzioniSchede.h"
#include "main/settings/frmOpzioni.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/MainForm.h"
#include "main/frame/Operatori.h"
#include "main/frame/winHelp.h"
#include "main/joblist/frmStatCostiRicavi.h"
#include "testsupport/ServerHttpDiProva.h"

#include "platform/os/Desktop.h"
#include "platform/schema/Schema.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"
#include "testsupport/Modale.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/db/ConnectionString.h"
#include "testsupport/ValoriVecchi.h"

using namespace fx;
using namespace fx::settings;

namespace {

// The base class supplies the database, the program folder and the key file; this class adds the
// context and services the window is built from. The test parameter is the database engine.
class SettingsWindow : public test::OpzioniDiProva {
protected:
    // The base runs first because cartella and database() are read from it just after.
    void SetUp() override
    {
        OpzioniDiProva::SetUp();
        // A fatal assertion in the base leaves only the base's own SetUp, so without this check
        // the lines below would go on with a half-prepared fixture.
        if (HasFatalFailure())
            return;
        contesto.CartellaProgramma = cartella;
        // Both connection strings of the context name the same test database.
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
    }
    // What a test leaves behind outlives its body: open windows, registered callbacks and the
    // desktop opener. They go before the base tears down the database they work on.
    void TearDown() override
    {
        // Aperta() gives null when no window is open, and deleting null does nothing, so tests
        // that closed their window need no special case.
        delete frmOpzioni::Aperta();
        ui::SingleInstance<frame::winHelp>::release();
        delete joblist::frmStatCostiRicavi::Aperta();
        // One test registers a callback that captures this fixture; left in the table it would
        // point to a destroyed object.
        frame::Finestre::azzera();
        // The opener set by the help test writes to a local variable of that test, which is gone
        // by now.
        os::setDesktopOpener({});
        OpzioniDiProva::TearDown();
    }
    // Builds a new set of services at each call. Both SMS services get the address of the one
    // local server, which tells them apart by the request path.
    ServiziOpzioni servizi() const
    {
        ServiziOpzioni s;
        s.gateway.indirizzoClickatell = s.gateway.indirizzoInfoBip = gateway.indirizzo();
        s.gateway.http.timeoutConnessioneMs = 5000;
        s.gateway.http.timeoutTotaleMs = 10000;
        s.fileChiave = segreti->keyFile();
        // Neither name is the printer stored in the test data, Zebra ZD420, so the label tab has
        // to show a stored printer that is not installed.
        s.stampanti = QStringList{QStringLiteral("HP LaserJet"), QStringLiteral("Brother QL")};
        s.sitoProdotto = QStringLiteral("https://www.fixora.example");
        return s;
    }
    // Builds the window directly and hands over ownership. The load check is not fatal, so the
    // window is returned even when it fails.
    std::unique_ptr<frmOpzioni> apri()
    {
        auto f = std::make_unique<frmOpzioni>(contesto, servizi());
        // The unique_ptr owns the window. If closing deleted it as well, it would be destroyed
        // twice, and no test could read its widgets after a save.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(f->caricata());
        return f;
    }
    // Turns a widget into the text form used by the table of cases: a check box gives "1" or "0",
    // the edit boxes their contents. Any other kind of widget, or null, gives "?", which shows up
    // as a mismatch.
    static QString mostrato(QWidget* w)
    {
        if (auto* c = qobject_cast<QCheckBox*>(w))
            return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* a = qobject_cast<QPlainTextEdit*>(w))
            return a->toPlainText();
        return QStringLiteral("?");
    }

    // Each test gets its own copy; tests that go through the main window assign it to
    // ContestoProgramma() first.
    frame::Contesto contesto;
    fx::test::ServerHttpDiProva gateway;
};

// A round trip with no edit: what was loaded has to be shown, and saving it straight away has to
// leave the stored values as they were.
TEST_P(SettingsWindow, EveryControlShowsItsStoredValueAndSalvaWritesItBack)
{
    // Put in place before the window opens, so that the check for no messages further down covers
    // the load as well as the save.
    ui::DialogScript script;
    // mostra returns a window that deletes itself on closing; the QPointer turns null at that
    // moment, which the test uses to see it go.
    QPointer<frmOpzioni> f = frmOpzioni::mostra(contesto, servizi());
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Opzioni"));
    EXPECT_FALSE(f->isModal());
    ASSERT_EQ(f->SSTab1->count(), 9);
    // The titles are compared to the letter, with their leading and trailing blanks and the & that
    // marks the keyboard shortcut.
    const QStringList schede{QStringLiteral("Generale"), QStringLiteral("&Logo e Intestazione"),
        QStringLiteral(" Fixora Web Sync"), QStringLiteral("Password Master"), QStringLiteral(" Colonne e Colori"),
        QStringLiteral("Avvisi SMS"), QStringLiteral("DDT"), QStringLiteral("Messaggi di Notifiche "),
        QStringLiteral("Etichette")};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(f->SSTab1->tabText(i), schede[i]);
    // The cases find their widgets by object name, so renaming a control in the window makes the
    // look-up here fail until its case is renamed too.
    for (const test::CasoControllo& c : test::CasiControlli()) {
        QWidget* w = f->findChild<QWidget*>(QString::fromLatin1(c.controllo));
        ASSERT_NE(w, nullptr) << c.controllo;
        EXPECT_EQ(mostrato(w), test::Mostrato(c)) << c.controllo;
    }
    EXPECT_TRUE(f->logo->OptionTipoRicevuta[1]->isChecked());
    EXPECT_EQ(f->generale->cboStatoRipPredefinito->currentText(), QStringLiteral("2 - IN LAV. - In lavorazione"));
    // The box shows the name of the state, while its tag carries the ID that is saved, here 4.
    EXPECT_EQ(ui::tag(f->generale->txtID_StatoPerRiconsegna), QStringLiteral("4"));
    EXPECT_TRUE(f->password->txtVecchiaPwd->text().isEmpty());
    EXPECT_EQ(f->password->txtVecchiaPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->sms->txtsmsPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f->etichette->cboOrientamento->currentText(), QStringLiteral("Orizzontale"));
    EXPECT_EQ(f->sms->lblNumeroCrediti->text(), QStringLiteral("Crediti: "));
    EXPECT_FALSE(f->logo->imgFileLogo->pixmap().isNull());
    // A heading and a row for each job-list column the description seeds.
    EXPECT_EQ(f->colonne->FGC->rows(), 1 + int(schema::tabella(QStringLiteral("TColonneElenco")).righe.size()));
    // Row 0 is the heading and the data starts at row 1. Column 2 holds the field name, column 3
    // the name shown to the user and column 5 the visible flag, "0" for a hidden column; column 1
    // has no width.
    EXPECT_EQ(f->colonne->FGC->textMatrix(0, 3), QStringLiteral("Nome visualizzato"));
    EXPECT_EQ(f->colonne->FGC->textMatrix(1, 3), QStringLiteral("Num"));
    EXPECT_EQ(f->colonne->FGC->textMatrix(3, 5), QStringLiteral("0"));
    EXPECT_EQ(f->colonne->FGC->colWidth(1), 0);
    // 1193046 is 0x123456: its three bytes all differ, so a colour read with its channels swapped
    // would not match.
    EXPECT_EQ(f->colore1(), 1193046u);

    f->cmdSalva->click();
    // Closing only posts the deletion, and no event loop is running in the test to carry it out.
    // Without this call f would still point to the window below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(frmOpzioni::Aperta(), nullptr);
    EXPECT_TRUE(script.messages().empty());
    controllaMemorizzati();
    // The option button at index 1, found checked above, is stored as the number 1.
    EXPECT_EQ(db().scalar(QStringLiteral("Select TipoRicevuta From TImpostazioni")).toInt(), 1);
    // 6636321 is 0x654321, again three different bytes, and not the value of the first colour, so
    // swapping the two colours would be noticed.
    EXPECT_EQ(db().scalar(QStringLiteral("Select EvidEntrataColor2 From TImpostazioni")).toInt(), 6636321);
}

// Goes through the main window's command: a first trigger opens the window, a second finds the
// same one, and another operator gets none.
TEST_P(SettingsWindow, TheMainWindowCommandOpensOneWindowForTheAdministratorOnly)
{
    // The command works on the program-wide context, not on the fixture's member, so the fixture's
    // values are copied there first.
    frame::ContestoProgramma() = contesto;
    // The main window reaches the settings window through this table, so the entry has to be
    // registered before the command is triggered.
    frame::Finestre::registra(
        frame::Finestra::Opzioni, [this] { frmOpzioni::mostra(frame::ContestoProgramma(), servizi()); }, frmOpzioni::Chiudi);
    frame::MainForm main;
    QAction* comando = main.azione(frame::Comando::Impostazioni);
    ui::DialogScript script;
    comando->trigger();
    frmOpzioni* f = frmOpzioni::Aperta();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    comando->trigger();
    // The same pointer as before: the second trigger built no second window.
    EXPECT_EQ(frmOpzioni::Aperta(), f);
    f->cmdChiudi->click();
    // Carries out the posted deletion, so that the null checked below after the second operator's
    // attempt cannot be confused with the first window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmOpzioni::Aperta(), nullptr);

    // The operator changes after the main window was built and nothing tells it so; the refusal
    // depends on the context as it stands when the command runs.
    frame::ContestoProgramma().NomeOperatoreCorrente = QStringLiteral("mario");
    comando->trigger();
    EXPECT_EQ(frmOpzioni::Aperta(), nullptr);
    // The refusal is silent: no dialog of any kind was asked for during the whole test.
    EXPECT_TRUE(script.requests().empty());
}

TEST_P(SettingsWindow, ALoadThatFailsIsReportedAndNoWindowOpens)
{
    // The settings are loaded from the row of this table; with no row the load cannot succeed.
    db().execute(QStringLiteral("Delete From TImpostazioni"));
    ui::DialogScript script;
    EXPECT_EQ(frmOpzioni::mostra(contesto, servizi()), nullptr);
    EXPECT_EQ(frmOpzioni::Aperta(), nullptr);
    // Fatal, because the next line reads the first message and would run past the end of an empty
    // list.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].contains(QStringLiteral("TImpostazioni")));
}

// One empty box that may not be empty is enough to refuse the whole save, including a valid change
// made on the same tab.
TEST_P(SettingsWindow, ARefusedValueKeepsTheWindowOpenAndStoresNothing)
{
    auto f = apri();
    f->show();
    f->ddt->txtUltNumDDT->clear();
    // A valid change beside the refused one: if any part of the save were written, the column
    // would read "Z" instead of the "B" it was loaded with.
    f->ddt->txtSiglaDDT->setText(QStringLiteral("Z"));
    ui::DialogScript script;
    f->cmdSalva->click();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].contains(QStringLiteral("Ultimo numero DDT emesso")));
    EXPECT_EQ(script.last().title, QStringLiteral("Errore"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(db().scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("B"));
}

// The transport program stores year-and-sequence numbers: the window neither cuts nor
// rewrites one, and a counter of as many digits as a Long holds can be typed.
TEST_P(SettingsWindow, ASevenDigitTransportNumberSurvivesOpenAndSalva)
{
    // 2026001 is the year 2026 followed by the sequence 001, seven digits in all.
    db().execute(QStringLiteral("Update TImpostazioni Set UltNumDDT = 2026001"));
    auto f = apri();
    f->show();
    EXPECT_EQ(f->ddt->txtUltNumDDT->text(), QStringLiteral("2026001"));
    ui::DialogScript script;
    f->cmdSalva->click();
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 2026001);

    auto g = apri();
    g->show();
    // Emptied first, since the typed digits go in at the cursor and would otherwise join the
    // number already there.
    g->ddt->txtUltNumDDT->clear();
    // Typed key by key, because setText skips an input validator. 2147483647 is the largest signed
    // 32-bit number and has ten digits, so a shorter limit on the box would cut it.
    QTest::keyClicks(g->ddt->txtUltNumDDT, QStringLiteral("2147483647"));
    EXPECT_EQ(g->ddt->txtUltNumDDT->text(), QStringLiteral("2147483647"));
    g->cmdSalva->click();
    // The same script has listened since before the first save, so this covers both saves.
    EXPECT_TRUE(script.messages().empty());
    EXPECT_EQ(db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toInt(), 2147483647);
}

// A transport number past the counter's column, typed into the window, is refused saying the
// largest the counter takes; nothing is written and the window stays.
TEST_P(SettingsWindow, ATransportNumberPastTheCounterSaysTheLargestItTakes)
{
    // Joins the two columns into one text such as "number|letter", read again from the database at
    // each call, so that a single comparison shows whether either was written.
    const auto memorizzati = [&] {
        return db().scalar(QStringLiteral("Select UltNumDDT From TImpostazioni")).toString() + u'|'
            + db().scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString();
    };
    // Taken before the window opens, as the state the refusal has to leave untouched.
    const QString prima = memorizzati();
    auto f = apri();
    f->show();
    // Another change beside it: the refusal writes neither.
    f->ddt->txtSiglaDDT->setText(QStringLiteral("Z"));
    QLineEdit* numero = f->ddt->txtUltNumDDT;
    numero->setFocus(Qt::TabFocusReason);
    // With the old number selected, the first key typed replaces it.
    numero->selectAll();
    // One more than 2147483647, the largest the column takes.
    QTest::keyClicks(numero, QStringLiteral("2147483648"));
    ui::DialogScript script;
    f->cmdSalva->click();
    ASSERT_EQ(script.messages().size(), 1u);
    // The message gives the refused number as it was typed and the limit with Italian thousands
    // separators.
    EXPECT_EQ(script.messages()[0],
        QStringLiteral("Il numero 2147483648 di \"Ultimo numero DDT emesso\" è troppo grande: al massimo 2.147.483.647."));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(memorizzati(), prima);
}

// The rate column holds whole numbers. The refusal has to come before the first write, which the
// change on the transport tab makes visible.
TEST_P(SettingsWindow, AVatRateWithDecimalsIsRefusedBeforeAnythingIsWritten)
{
    auto f = apri();
    f->show();
    // The comma is the Italian decimal sign, so this reads as twenty-two and a half.
    f->generale->txtAliqIvaVenditaPredef->setText(QStringLiteral("22,5"));
    f->ddt->txtSiglaDDT->setText(QStringLiteral("Z"));
    ui::DialogScript script;
    f->cmdSalva->click();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].contains(QStringLiteral("Aliquota Iva Predefinita Vendite")))
        << script.messages()[0].toStdString();
    EXPECT_EQ(script.last().title, QStringLiteral("Errore"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(db().scalar(QStringLiteral("Select SiglaDDT From TImpostazioni")).toString(), QStringLiteral("B"));
    // The rate is still the 4 that was loaded: neither 22 nor 23 was stored by rounding.
    EXPECT_EQ(db().scalar(QStringLiteral("Select AliqIvaVenditaPredef From TImpostazioni")).toInt(), 4);
}

// Controls that act on others as soon as they are clicked, without a save. The two SMS services
// exclude each other, yet both may be off, which a pair of option buttons would not allow.
TEST_P(SettingsWindow, SwitchesThatReactAtOnce)
{
    auto f = apri();
    SchedaSms& s = *f->sms;
    EXPECT_TRUE(s.chkSMSUsaInfoBip->isChecked());
    // Starting with InfoBip ticked, the first click ticks Clickatell and clears InfoBip; a second
    // click on Clickatell clears it and leaves both off.
    s.chkClickatell->click();
    EXPECT_TRUE(s.chkClickatell->isChecked());
    EXPECT_FALSE(s.chkSMSUsaInfoBip->isChecked());
    s.chkClickatell->click();
    EXPECT_FALSE(s.chkClickatell->isChecked());
    EXPECT_FALSE(s.chkSMSUsaInfoBip->isChecked());
    // From both off: InfoBip goes on, then ticking Clickatell clears it again.
    s.chkSMSUsaInfoBip->click();
    s.chkClickatell->click();
    EXPECT_FALSE(s.chkSMSUsaInfoBip->isChecked());

    // Loading with the option on said nothing; each click says it, ticking or not.
    ui::DialogScript script;
    // Two clicks bring the box back to where it was and give two messages, one for each direction.
    f->password->chkGestioneOperatori->click();
    f->password->chkGestioneOperatori->click();
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[0],
        QStringLiteral("Prima di attivare l'opzione assicurati di aver impostato correttamente i vari "
                       "nomi utenti e password in Gestione Operatori/Utenti."));
    EXPECT_EQ(script.last().title, QStringLiteral("Attenzione"));
    // style is a set of flags, so the icon is tested as a bit and not by equality.
    EXPECT_TRUE(script.last().style & ui::Information);

    SchedaWebSync& w = *f->webSync;
    w.chkStampaCheckOnLine->click();
    // The first click empties the notice. The second builds it again from the address box, cleared
    // in between, so the text ends right after "su ".
    EXPECT_EQ(w.txtAvvisoControllaStatoRiparazione->text(), QString());
    w.txtOnLineWebBaseAddress->clear();
    w.chkStampaCheckOnLine->click();
    EXPECT_EQ(w.txtAvvisoControllaStatoRiparazione->text(), QStringLiteral("Controlla lo Stato di Riparazione su "));
}

// Changes the master password on its tab and then uses it where it matters: the statistics command
// has to refuse the old one and accept the new one.
TEST_P(SettingsWindow, TheMasterPasswordChangedHereOpensTheStatistics)
{
    // Set before the window opens, so that the old password the tab compares with is known.
    frame::ImpostaPasswordMaster(db(), QStringLiteral("Vecchia1"));
    auto f = apri();
    SchedaPassword& p = *f->password;
    {
        ui::DialogScript script;
        // The new password and its confirmation agree, so the old password is the one thing that
        // can be refused here.
        p.txtVecchiaPwd->setText(QStringLiteral("Sbagliata"));
        p.txtNuovaPwd->setText(QStringLiteral("Nuova2"));
        p.txtConfermaPwd->setText(QStringLiteral("Nuova2"));
        p.cmdCambia->click();
        EXPECT_EQ(script.messages(), std::vector<QString>{QStringLiteral("La vecchia password indicata non corrisponde")});
        // Just the old password is corrected. That the change now succeeds also shows that the
        // refusal left the other two boxes filled.
        p.txtVecchiaPwd->setText(QStringLiteral("Vecchia1"));
        p.cmdCambia->click();
        ASSERT_EQ(script.messages().size(), 2u);
        EXPECT_EQ(script.messages()[1], QStringLiteral("Password cambiata"));
        EXPECT_EQ(script.last().title, QStringLiteral("Fine"));
        // The boxes stay as typed; the next change asks for the new password.
        EXPECT_EQ(p.txtNuovaPwd->text(), QStringLiteral("Nuova2"));
        // The old password box still holds "Vecchia1", valid until a moment ago. The change is
        // refused, and "Nuova2" stays the password used further down.
        p.txtNuovaPwd->setText(QStringLiteral("Terza3"));
        p.txtConfermaPwd->setText(QStringLiteral("Terza3"));
        p.cmdCambia->click();
        EXPECT_EQ(script.messages().back(), QStringLiteral("La vecchia password indicata non corrisponde"));
    }

    frame::ContestoProgramma() = contesto;
    frame::Finestre::registra(
        frame::Finestra::StatCostiRicavi, joblist::frmStatCostiRicavi::Mostra, joblist::frmStatCostiRicavi::Chiudi);
    frame::MainForm main;
    QAction* statistiche = main.azione(frame::Comando::StatCostiRicavi);
    {
        ui::DialogScript script;
        // Queues the text given to the password prompt that the command raises.
        script.answerText(QStringLiteral("Vecchia1"));
        statistiche->trigger();
        EXPECT_EQ(joblist::frmStatCostiRicavi::Aperta(), nullptr);
        EXPECT_EQ(script.messages().back(), QStringLiteral("La password digitata non è corretta"));
    }
    // A new script, with no message or answer carried over from the refused attempt.
    ui::DialogScript script;
    script.answerText(QStringLiteral("Nuova2"));
    statistiche->trigger();
    EXPECT_NE(joblist::frmStatCostiRicavi::Aperta(), nullptr);
}

// The balance queries use what the boxes contain at that moment, saved or not, and write the
// result into the captions.
TEST_P(SettingsWindow, CreditCaptionsFromTheBoxesAsTheyStand)
{
    auto f = apri();
    SchedaSms& s = *f->sms;
    s.txtsmsAPIID->setText(QStringLiteral("900"));
    s.txtsmsPassword->setText(QStringLiteral("non salvata"));
    // Sets the reply for a path: status and body. Setting it again for the same path replaces it,
    // which the later steps use to change the balance.
    gateway.rispondi("/http/getbalance", {200, "Credit: 12.5"});
    gateway.rispondi("/account/1/balance", {200, R"({"balance": 70})"});
    ui::DialogScript script;
    s.cmdCheckBalance->click();
    // The 12.5 of the reply is shown with the Italian comma, followed by the approximate number of
    // messages it pays for.
    EXPECT_EQ(s.lblNumeroCrediti->text(), QStringLiteral("Crediti: 12,5 (8 sms circa)"));
    ASSERT_FALSE(gateway.richieste().empty());
    // The unsaved number and password are in the request. The body is form-encoded: the apostrophe
    // of the stored user becomes %27 and the blank in the password a plus sign.
    EXPECT_EQ(gateway.richieste().back().corpo, "api_id=900&user=clk%27user&password=non+salvata");
    s.cmdControllaCreditiInfoBip->click();
    EXPECT_EQ(s.lblCreditiDisponibiliInfoBip->text(), QStringLiteral("SMS Disponibili: 9"));
    gateway.rispondi("/account/1/balance", {200, R"({"balance": 0})"});
    s.cmdControllaCreditiInfoBip->click();
    // A balance of 0 gives -1 where 70 gave 9: the count is shown as it is worked out and is not
    // held at zero.
    EXPECT_EQ(s.lblCreditiDisponibiliInfoBip->text(), QStringLiteral("SMS Disponibili: -1"));
    // A bare number, without the word "Credit:" in front, is read as well.
    gateway.rispondi("/http/getbalance", {200, "0"});
    s.cmdCheckBalance->click();
    EXPECT_EQ(s.lblNumeroCrediti->text(), QStringLiteral("Crediti: 0 (0 sms circa)"));
    // None of the four queries so far raised a message, the zero balances included.
    EXPECT_TRUE(script.messages().empty());

    // A credit that is no number is reported and the caption kept.
    gateway.rispondi("/http/getbalance", {200, "Credit: tanti"});
    s.cmdCheckBalance->click();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.last().style & ui::Critical);
    EXPECT_EQ(s.lblNumeroCrediti->text(), QStringLiteral("Crediti: 0 (0 sms circa)"));
}

// Moving rows, editing headings and saving the order. Column 2, the field name, identifies a row
// wherever it goes.
TEST_P(SettingsWindow, TheColumnGridMovesRowsAndKeepsHeadingsFilled)
{
    auto f = apri();
    ui::Grid& g = *f->colonne->FGC;
    const QString terza = g.textMatrix(3, 2);
    // The first data row cannot move up, or it would change places with the heading in row 0.
    g.select(1, 3);
    f->colonne->cmdRowUp->click();
    EXPECT_EQ(g.textMatrix(1, 3), QStringLiteral("Num"));
    // Nor can the last row move down; its field name has to be the same after the click.
    g.select(g.rows() - 1, 3);
    const QString ultima = g.textMatrix(g.rows() - 1, 2);
    f->colonne->cmdRowDown->click();
    EXPECT_EQ(g.textMatrix(g.rows() - 1, 2), ultima);
    // The row goes from 3 to 2 and then to 1 without being selected again in between, so the
    // selection has to follow the row it moved.
    g.select(3, 3);
    f->colonne->cmdRowUp->click();
    f->colonne->cmdRowUp->click();
    EXPECT_EQ(g.textMatrix(1, 2), terza);
    EXPECT_EQ(g.row(), 1);

    // The grid asks before each edit and the handler answers through the pointer. Emitting the
    // signal directly tests that answer without opening an editor; these columns refuse.
    for (int col : {1, 2, 4}) {
        bool annulla = false;
        emit g.beforeEdit(2, col, &annulla);
        EXPECT_TRUE(annulla) << col;
    }
    bool annulla = false;
    // Column 3, the name shown to the user, is the one that accepts, and its handler also sets the
    // limit of 50 characters.
    emit g.beforeEdit(2, 3, &annulla);
    EXPECT_FALSE(annulla);
    EXPECT_EQ(g.editMaxLength(), 50);
    // A heading may not stay empty: once the edit ends, a name beginning with "Nome_" is put in
    // its place.
    g.setTextMatrix(2, 3, QString());
    emit g.afterEdit(2, 3);
    EXPECT_TRUE(g.textMatrix(2, 3).startsWith(QStringLiteral("Nome_")));
    // Hides the row that was moved to the top, so its new place and its new flag are checked
    // together below.
    g.setTextMatrix(1, 5, QStringLiteral("0"));

    f->cmdSalva->click();
    // The stored order is the grid row plus 2: the moved row, now in row 1, is stored as 3, and
    // the row with the filled-in name, in row 2, as 4.
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select OrderInGrid From TColonneElenco Where FieldName = ?"), {Value(terza)}).toInt(), 3);
    EXPECT_FALSE(db().scalar(QStringLiteral("Select Visible From TColonneElenco Where FieldName = ?"), {Value(terza)}).toBool());
    EXPECT_TRUE(db().scalar(QStringLiteral("Select NameInGrid From TColonneElenco Where OrderInGrid = 4"))
                    .toString()
                    .startsWith(QStringLiteral("Nome_")));
}

TEST_P(SettingsWindow, TheColourDialogSetsTheButtonsAndACancelChangesNothing)
{
    auto f = apri();
    // Arranged before the click, because the click does not return until the modal colour dialog
    // has closed.
    test::QuandoSiApre<QColorDialog>([](QColorDialog* d) { d->reject(); });
    f->colonne->cmdSelColEvidEntrataGG1->click();
    // After a cancel the first button keeps the colour it was loaded with.
    EXPECT_EQ(f->colore1(), 1193046u);

    test::QuandoSiApre<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0, 200, 0));
        d->accept();
    });
    f->colonne->cmdSelColEvidEntrataGG1->click();
    EXPECT_EQ(f->colore1(), ui::rgb(0, 200, 0));
    // The shared dialog yields the colour accepted last.
    test::QuandoSiApre<QColorDialog>([](QColorDialog* d) { d->reject(); });
    f->colonne->cmdSelColEvidEntrataGG2->click();
    // The first button accepted (0, 200, 0); cancelling on the second button then gives it that
    // same colour.
    EXPECT_EQ(f->colore2(), ui::rgb(0, 200, 0));
    f->cmdSalva->click();
    EXPECT_EQ(db().scalar(QStringLiteral("Select EvidEntrataColor1 From TImpostazioni")).toInt(), (long long)ui::rgb(0, 200, 0));
}

// A stored name that is no longer available is shown with a remark beside it, and a save has to
// store the bare name without the remark.
TEST_P(SettingsWindow, AMissingPrinterOrModuleStaysAsItsStoredName)
{
    shared::ScriviSetting(QStringLiteral("ModuloRicevutaAccettazione"), QStringLiteral("Vecchio_Accettazione"), db());
    auto f = apri();
    QComboBox* stampante = f->etichette->cboBarcodePrinter;
    // Two installed printers and the stored one that is not among them make three entries.
    ASSERT_EQ(stampante->count(), 3);
    EXPECT_EQ(stampante->currentText(), QStringLiteral("Zebra ZD420 (non installata)"));
    QComboBox* accettazione = f->logo->cboRicevutaAccettazione;
    EXPECT_EQ(accettazione->currentText(), QStringLiteral("Vecchio_Accettazione (mancante)"));
    // findText gives -1 when there is no such entry, so zero or more means it is offered.
    EXPECT_GE(accettazione->findText(QStringLiteral("ACCETTAZIONE")), 0);
    EXPECT_GE(accettazione->findText(QStringLiteral("AccettazioneERiconsegna")), 0);
    // The module that serves both for acceptance and for return is offered in both lists.
    EXPECT_GE(f->logo->cboRicevutaRiconsegna->findText(QStringLiteral("AccettazioneERiconsegna")), 0);
    EXPECT_EQ(f->logo->cboRicevutaRiconsegna->currentText(), QStringLiteral("Modulo_Riconsegna1"));
    f->cmdSalva->click();
    // The remark in brackets was for display: what is stored is the name as it was before the
    // window opened.
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select StampantePredef From TImpostEtichette")).toString(), QStringLiteral("Zebra ZD420"));
    EXPECT_EQ(shared::LeggiSetting(QStringLiteral("ModuloRicevutaAccettazione"), db()), QStringLiteral("Vecchio_Accettazione"));

    // Chosen from the list, the installed one is stored.
    db().execute(QStringLiteral("Update TImpostEtichette Set StampantePredef = ''"));
    auto g = apri();
    // With no name stored, the first installed printer is selected; index 1 is then the second
    // one.
    EXPECT_EQ(g->etichette->cboBarcodePrinter->currentText(), QStringLiteral("HP LaserJet"));
    g->etichette->cboBarcodePrinter->setCurrentIndex(1);
    g->cmdSalva->click();
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select StampantePredef From TImpostEtichette")).toString(), QStringLiteral("Brother QL"));
}

TEST_P(SettingsWindow, TheReturnStateFromTheLookupAndClearedByDelete)
{
    auto f = apri();
    f->show();
    QLineEdit* stato = f->generale->txtID_StatoPerRiconsegna;
    // The handler runs while the look-up is open, and it is set before the click because the click
    // waits for that dialog to close.
    test::QuandoSiApre<QDialog>([](QDialog* w) {
        EXPECT_EQ(w->objectName(), "frmZoomGenerale");
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Elenco Stati di riparazione"));
        auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        // Row 3 of the list is the state with ID 3, and Return picks the selected row.
        fg->select(3, 1);
        QTest::keyClick(fg, Qt::Key_Return);
    });
    f->generale->cmdCercaStatoRiconsegna->click();
    EXPECT_EQ(ui::tag(stato), QStringLiteral("3"));
    EXPECT_EQ(stato->text(), db().scalar(QStringLiteral("Select StatoRiparazione From TStatoRip Where ID = 3")).toString());

    // Leaving with Escape keeps the state picked before.
    test::QuandoSiApre<QDialog>([](QDialog* w) {
        auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        QTest::keyClick(fg, Qt::Key_Escape);
    });
    f->generale->cmdCercaStatoRiconsegna->click();
    EXPECT_EQ(ui::tag(stato), QStringLiteral("3"));

    // The box is filled from the look-up and not by typing: a letter leaves the tag alone, while
    // Delete empties the text and sets the tag to "0".
    QTest::keyClick(stato, Qt::Key_A);
    EXPECT_EQ(ui::tag(stato), QStringLiteral("3"));
    QTest::keyClick(stato, Qt::Key_Delete);
    EXPECT_EQ(ui::tag(stato), QStringLiteral("0"));
    EXPECT_TRUE(stato->text().isEmpty());
    f->cmdSalva->click();
    EXPECT_EQ(db().scalar(QStringLiteral("Select ID_StatoPerRiconsegna From TImpostazioni")).toInt(), 0);
}

// A chosen file counts only if it can be read as a picture. The box keeps its full path until the
// save, which copies it into the program folder and stores the bare name.
TEST_P(SettingsWindow, PicturesChosenInTheFileDialog)
{
    auto f = apri();
    SchedaLogo& l = *f->logo;
    ui::DialogScript script;
    // Cancelled while the box names an existing file: nothing changes.
    script.cancel();
    l.cmdSfoglia->click();
    EXPECT_EQ(l.txtFileImmagine->text(), QStringLiteral("logo.png"));
    EXPECT_FALSE(l.imgFileLogo->pixmap().isNull());
    EXPECT_EQ(script.last().kind, ui::DialogRequest::Kind::OpenFile);
    // The dialog starts in the program folder, where the stored logo.png lies.
    EXPECT_EQ(script.last().directory, cartella + u'/');

    // A text file with a picture's extension: the contents decide, so the box and the preview are
    // both emptied.
    const QString nota = database().install().writeFile(QStringLiteral("altrove/nota.png"), "testo");
    script.answerText(nota);
    l.cmdSfoglia->click();
    EXPECT_TRUE(l.txtFileImmagine->text().isEmpty());
    EXPECT_TRUE(l.imgFileLogo->pixmap().isNull());

    const QString figura = database().install().path(QStringLiteral("altrove/marchio.png"));
    ASSERT_TRUE(immagine(figura, Qt::green));
    script.answerText(figura);
    l.cmdSfoglia->click();
    EXPECT_EQ(l.txtFileImmagine->text(), figura);
    EXPECT_FALSE(l.imgFileLogo->pixmap().isNull());
    l.cmdNessunFileImmagine->click();
    EXPECT_TRUE(l.txtFileImmagine->text().isEmpty());
    EXPECT_TRUE(l.imgFileLogo->pixmap().isNull());
    // Chosen again after being cleared, so that the save below has a picture to copy.
    script.answerText(figura);
    l.cmdSfoglia->click();

    // The header: a missing file empties the box, "No Intestazione" too.
    script.answerText(database().install().path(QStringLiteral("manca.gif")));
    f->ddt->cmdCercaIntDDT->click();
    EXPECT_TRUE(f->ddt->txtFileIntestazioneDDT->text().isEmpty());
    // The same file as the logo, so both columns end up naming the one copy in the program folder.
    script.answerText(figura);
    f->ddt->cmdCercaIntDDT->click();
    EXPECT_EQ(f->ddt->txtFileIntestazioneDDT->text(), figura);

    f->cmdSalva->click();
    EXPECT_TRUE(eImmagine(cartella + QStringLiteral("/marchio.png")));
    EXPECT_EQ(db().scalar(QStringLiteral("Select FileLogo From TImpostazioni")).toString(), QStringLiteral("marchio.png"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select FileIntestazioneDDT From TImpostazioni")).toString(), QStringLiteral("marchio.png"));
}

TEST_P(SettingsWindow, HelpTextAndThePurchasePage)
{
    auto f = apri();
    f->messaggi->cmdHelp1->click();
    ASSERT_TRUE(ui::SingleInstance<frame::winHelp>::exists());
    frame::winHelp* aiuto = ui::SingleInstance<frame::winHelp>::get();
    EXPECT_TRUE(aiuto->isVisible());
    EXPECT_TRUE(aiuto->TextHelp->toPlainText().contains(QStringLiteral("per il modello [Modello]")));
    // A second request finds the help window already open and reuses it.
    f->messaggi->cmdHelp1->click();
    EXPECT_EQ(ui::SingleInstance<frame::winHelp>::get(), aiuto);

    QUrl aperto;
    // Takes the place of the system's browser: the address is recorded, and returning true reports
    // it as opened.
    os::setDesktopOpener([&](const QUrl& u) {
        aperto = u;
        return true;
    });
    EXPECT_TRUE(f->sms->lblAcquistoSMS->text().contains(QStringLiteral("Clicca Qui per acquistare gli SMS ")));
    // The target carried by the link is ignored; the address is made from the site given in the
    // services and the name of the page.
    emit f->sms->lblAcquistoSMS->linkActivated(QStringLiteral("x"));
    EXPECT_EQ(aperto, QUrl(QStringLiteral("https://www.fixora.example/acquistosms.php")));
}

// Runs each test of the fixture once for every engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, SettingsWindow, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// On SQLite, where another program can leave in a column what its kind does not hold.
class SettingsWindowSqlite : public SettingsWindow { };

// An older release's text or blob in a number column, which the window shows as it can, is written
// back as it was by a save of another field; a number typed in its place is written, and a text
// typed that is no number is refused naming its box, nothing stored.
TEST_P(SettingsWindowSqlite, AnOlderTextOrBlobInANumberColumnSurvivesASaveOfAnotherField)
{
    {
        // SQLite converts a value to a column's type only when nothing is lost, so 'abc' stays
        // text and X'01' stays a blob even in a number column.
        const auto [codice, uscita] = test::scriviComeVersioneVecchia(database().connectionString(),
            QStringLiteral("UPDATE TImpostazioni SET EvidEntrataGG1 = 'abc', AliqIvaVenditaPredef = X'01', "
                           "DimFontElencoSchede = 'grande'; UPDATE TImpostEtichette SET LarghezzaCarta = 'xyz';"));
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    const QString file = db::ConnectionString::parse(database().connectionString()).dataSource;
    // Reads the file with the sqlite3 tool, past the program's own conversions. quote() makes the
    // stored type visible: text comes in quotes, a blob as X'01' and a number bare.
    const auto salvati = [&] {
        return test::sqlite3Tool(file,
            QStringLiteral("SELECT SiglaDDT, quote(EvidEntrataGG1), quote(AliqIvaVenditaPredef), quote(DimFontElencoSchede), "
                           "(SELECT quote(LarghezzaCarta) FROM TImpostEtichette) FROM TImpostazioni;"))
            .second.toStdString();
    };
    // Listens through both windows, so the message counts below add up over the whole test.
    ui::DialogScript script;
    {
        auto f = apri();
        f->show();
        f->ddt->txtSiglaDDT->setText(QStringLiteral("Z"));
        f->cmdSalva->click();
        EXPECT_TRUE(script.requests().empty()) << script.messages().front().toStdString();
        EXPECT_EQ(salvati(), "Z|'abc'|X'01'|'grande'|'xyz'");
    }
    auto f = apri();
    f->show();
    // A good number beside a bad one: the 7 must not be stored while the width is refused.
    f->colonne->txtEvidEntrataGG1->setText(QStringLiteral("7"));
    f->etichette->txtEtichLarghezza->setText(QStringLiteral("mezza"));
    f->cmdSalva->click();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].contains(QStringLiteral("Larghezza etichetta"))) << script.messages()[0].toStdString();
    EXPECT_EQ(salvati(), "Z|'abc'|X'01'|'grande'|'xyz'");
    f->etichette->txtEtichLarghezza->setText(QStringLiteral("40"));
    f->cmdSalva->click();
    EXPECT_EQ(script.messages().size(), 1u) << script.messages().back().toStdString();
    // The two replaced values are now bare numbers, 7 and 40; the two nobody touched are still the
    // blob and the text.
    EXPECT_EQ(salvati(), "Z|7|X'01'|'grande'|40");
}

INSTANTIATE_TEST_SUITE_P(Motori, SettingsWindowSqlite, testing::Values(db::Engine::SQLite), test::EngineParamName());

} // namespace
