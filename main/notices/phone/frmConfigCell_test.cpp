/*
 * Drives the phone settings window through its own fields and buttons, on a database prepared for
 * each test and, where a phone is needed, a SimulatedModem. Each test opens the window with
 * apri(), edits and clicks, then compares three results: the row of TTelefono, the `_gnokiirc`
 * file and the boxes collected in dialoghi. Together they fix the rule that the phone parameters
 * are stored only after a successful test, while the other fields can be saved without one. Some
 * tests also rely on the process-wide phone object and window count of modGnokii, so they check
 * that these are back at rest.
 */
#include "main/notices/phone/frmConfigCell.h"

#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/FrameDiProva.h"
#include "main/notices/phone/GnokiiPhone.h"
#include "main/notices/phone/testing/CasaDiProva.h"
#include "main/notices/phone/testing/SimulatedModem.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/DialogScript.h"
#include "shared/AvvisiDiProva.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/SchemaTest.h"

#include "testsupport/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::phone;
using namespace fx::phone::testing;

namespace {

// Builds the text the window shows after a successful test: four labelled lines, each ended by CR
// LF, the last included. The default argument stands for the identity of a SimulatedModem built
// without one.
QString identitaAttesa(const IdentitaModem& id = {})
{
    return QStringLiteral("Imei: ") + id.imei + QStringLiteral("\r\nModello: ") + id.modello + QStringLiteral("\r\nProduttore: ")
        + id.produttore + QStringLiteral("\r\nVersione: ") + id.revisione + QStringLiteral("\r\n");
}

// The `\r\n` inside the sentence is part of the expected prompt, because the tests compare the
// whole string.
const QString kAvviso = QStringLiteral(
    "L'autoconfigurazione potrebbe richiedere diversi minuti durante i \r\nquali il sistema potrebbe non rispondere.");
const QString kNonTrovata = QStringLiteral("Impossibile trovare la porta a cui è collegato il cellulare.");

class FinestraTelefono : public test::SchemaTest {
protected:
    // The base SetUp must run first, since database() and db() are used right after it.
    void SetUp() override
    {
        SchemaTest::SetUp();
        contesto.StrConnessioneDB = database().connectionString();
        // The menu command opens the window on the program's context.
        frame::ContestoProgramma().StrConnessioneDB = database().connectionString();
        // The values differ from those the tests type later, so a read of the column tells a
        // stored edit from an untouched row. The connection type and the SMSC timeout are not set
        // here; ShowsTheRowOfTTelefono expects "serial" and "10" for them.
        db().execute(QStringLiteral("Update TTelefono Set PortaCom = '/dev/ttyS3', TipoModel = 'AT', "
                                    "SerialBaudRate = '19200', NomeOperatoreAbilitato = 'Anna', "
                                    "MessaggioPredef = 'Il suo apparecchio è pronto'"));
    }

    // show() returns at once, unlike a modal run, so the test body can go on to set fields and
    // click. The caller owns the window, which still exists after it is hidden: results such as
    // isVisible() and result() can be read after "Salva" or "Chiudi".
    std::unique_ptr<frmConfigCell> apri()
    {
        auto w = std::make_unique<frmConfigCell>(contesto);
        // The probe program is set here for every window; a test that needs a different one
        // replaces it before it clicks.
        w->ricerca().impostaProgrammaSonda(test::distDir() + QStringLiteral("/SP/SondaPorte"));
        w->show();
        return w;
    }
    // Reads the stored value from the database, not from the window. The name is joined into the
    // SQL text, so it must be a literal column name, and without a Where clause the query relies
    // on TTelefono having its one row.
    QString colonna(const char* nome)
    {
        return db().scalar(QStringLiteral("Select ") + QString::fromLatin1(nome) + QStringLiteral(" From TTelefono")).toString();
    }

    // The window keeps a reference to this object. It outlives the windows because they are locals
    // of the test bodies, while this is a member of the fixture.
    frame::Contesto contesto;
    CasaDiProva casa;
    ui::DialogScript dialoghi;
};
// Each TEST_P below runs once for each database engine that engines() returns.
INSTANTIATE_TEST_SUITE_P(Motori, FinestraTelefono, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace

TEST_P(FinestraTelefono, ShowsTheRowOfTTelefono)
{
    // The inner block ends the window's life before the test does, so the open mark can be checked
    // before, during and after it.
    EXPECT_FALSE(finestraConfigurazioneAperta());
    {
        auto w = apri();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Configurazione Cellulare per Invio SMS"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtComPort"))->text(), QStringLiteral("/dev/ttyS3"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtModel"))->text(), QStringLiteral("AT"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtConnection"))->text(), QStringLiteral("serial"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtSerialBaudRate"))->text(), QStringLiteral("19200"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtsmsctimeout"))->text(), QStringLiteral("10"));
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtNomeOperatoreAbilitato"))->text(), QStringLiteral("Anna"));
        EXPECT_EQ(w->findChild<QPlainTextEdit*>(QStringLiteral("txtMessaggioPredef"))->toPlainText(),
            QStringLiteral("Il suo apparecchio è pronto"));
        EXPECT_EQ(ui::maxLength(w->findChild<QLineEdit*>(QStringLiteral("txtModel"))), 20);
        for (const char* b : {"cmdProvaConfig", "cmdAutoConfig", "cmdSalva", "cmdChiudi"})
            EXPECT_NE(w->findChild<QPushButton*>(QString::fromLatin1(b)), nullptr) << b;
        EXPECT_FALSE(w->provaRiuscita());
        // The SMS queue's timed run keeps off the phone while the window is open.
        EXPECT_TRUE(finestraConfigurazioneAperta());
        // The file is not read nor written by the load.
        EXPECT_FALSE(QFile::exists(casa.percorsoGnokiirc()));
    }
    // Destroying the window also destroys its FinestraConfigurazioneAperta member, which takes the
    // count back to zero.
    EXPECT_FALSE(finestraConfigurazioneAperta());
}

TEST_P(FinestraTelefono, TheDefaultTextHoldsAtMost160Characters)
{
    auto w = apri();
    // The text is set by code and not typed, so the limit has to hold for setPlainText too: of 170
    // characters the last 10 are dropped.
    w->txtMessaggioPredef->setPlainText(QString(170, QLatin1Char('a')));
    EXPECT_EQ(w->txtMessaggioPredef->toPlainText().size(), 160);
}

TEST_P(FinestraTelefono, TestsThenEditsAndSaves)
{
    SimulatedModem modem;
    // The file starts with a comment line, CR LF endings and a key the window has no field for, to
    // show that a save edits the file in place and does not rebuild it.
    casa.scriviGnokiircTesto("# del negozio\r\n[global]\r\nport = /dev/ttyS0\r\nmodel = AT\r\nuse_locking = no\r\n");
    auto w = apri();
    w->txtComPort->setText(modem.porta());
    // click() runs the whole test before it returns, so the outcome can be read on the next line.
    w->cmdProvaConfig->click();
    EXPECT_TRUE(w->provaRiuscita());
    EXPECT_EQ(w->lblInfoCell->text(), identitaAttesa());
    EXPECT_TRUE(dialoghi.requests().empty());
    // Edited after the test: the edited value is what "Salva" stores and writes.
    w->txtSerialBaudRate->setText(QStringLiteral("9600"));
    w->txtNomeOperatoreAbilitato->setText(QStringLiteral("Luca"));
    w->cmdSalva->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(colonna("PortaCom"), modem.porta());
    EXPECT_EQ(colonna("SerialBaudRate"), QStringLiteral("9600"));
    EXPECT_EQ(colonna("NomeOperatoreAbilitato"), QStringLiteral("Luca"));
    const QByteArray file = casa.leggiGnokiirc();
    // The start of the file proves that the comment, the line endings and the key order survive
    // and that only the port value changes. The speed was not in the original text, so the next
    // check shows that a missing key is added.
    EXPECT_TRUE(file.startsWith("# del negozio\r\n[global]\r\nport = " + modem.porta().toUtf8() + "\r\nmodel = AT\r\n"));
    EXPECT_TRUE(file.contains("serial_baudrate = 9600\r\n"));
}

TEST_P(FinestraTelefono, SavingWithoutASuccessfulTestKeepsTheParameters)
{
    casa.scriviGnokiircTesto("[global]\nport = /dev/ttyS0\n");
    auto w = apri();
    // Nothing creates this port in the test folder, so the test with the phone fails and
    // provaRiuscita() stays false.
    w->txtComPort->setText(casa.cartella() + QStringLiteral("/ttyUSB8"));
    w->cmdProvaConfig->click();
    EXPECT_FALSE(w->provaRiuscita());
    EXPECT_EQ(w->lblInfoCell->text(), QStringLiteral("..."));
    ASSERT_EQ(dialoghi.messages().size(), 1u);
    // Taken after the failed test because that test itself writes the file; the comparison at the
    // end then isolates what "Salva" does.
    const QString prova = QString::fromUtf8(casa.leggiGnokiirc());
    w->txtModel->setText(QStringLiteral("6110"));
    w->txtMessaggioPredef->setPlainText(QStringLiteral("Pronto"));
    w->cmdSalva->click();
    EXPECT_FALSE(w->isVisible());
    // Port and model were both edited in the window, yet the row keeps the old ones because no
    // test succeeded. The default text is not a phone parameter, so it is stored anyway.
    EXPECT_EQ(colonna("PortaCom"), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(colonna("TipoModel"), QStringLiteral("AT"));
    EXPECT_EQ(colonna("MessaggioPredef"), QStringLiteral("Pronto"));
    // The file stays as the last test wrote it.
    EXPECT_EQ(QString::fromUtf8(casa.leggiGnokiirc()), prova);
}

TEST_P(FinestraTelefono, CloseSavesNothing)
{
    auto w = apri();
    w->txtNomeOperatoreAbilitato->setText(QStringLiteral("Altro"));
    w->cmdChiudi->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(colonna("NomeOperatoreAbilitato"), QStringLiteral("Anna"));
    EXPECT_FALSE(QFile::exists(casa.percorsoGnokiirc()));
}

TEST_P(FinestraTelefono, AutoconfigurationFindsThePortAndTests)
{
    // The first candidate opens but answers with errors, so the search has to move on to the
    // second. The distinct IMEI lets the label prove which modem answered.
    SimulatedModem sordo;
    sordo.impostaComportamento(SimulatedModem::Comportamento::Errore);
    IdentitaModem id;
    id.imei = QStringLiteral("358240051111110");
    SimulatedModem telefono(id);
    auto w = apri();
    w->ricerca().impostaPorteCandidate({sordo.porta(), telefono.porta()});

    // While the search runs the window keeps handling events, with its commands disabled
    // and closing refused.
    int campioni = 0;
    // Starts true and can only turn false, so one enabled button in one sample fails the test. It
    // would also stay true with no samples, hence the check that campioni is above zero.
    bool sempreDisabilitati = true;
    QTimer osservatore;
    // The timer can fire during click() only if the search lets events through, which is what the
    // samples prove.
    osservatore.setInterval(5);
    QObject::connect(&osservatore, &QTimer::timeout, [&] {
        // Ticks outside the search are skipped: there the buttons may be enabled, and closing is
        // expected to be refused only while the search runs.
        if (!w->ricercaInCorso())
            return;
        ++campioni;
        for (QPushButton* b : {w->cmdProvaConfig, w->cmdAutoConfig, w->cmdSalva, w->cmdChiudi})
            sempreDisabilitati = sempreDisabilitati && !b->isEnabled();
        w->close();
    });
    osservatore.start();
    w->cmdAutoConfig->click();
    osservatore.stop();

    EXPECT_GT(campioni, 0);
    EXPECT_TRUE(sempreDisabilitati);
    EXPECT_TRUE(w->isVisible());
    for (QPushButton* b : {w->cmdProvaConfig, w->cmdAutoConfig, w->cmdSalva, w->cmdChiudi}) EXPECT_TRUE(b->isEnabled());
    // One box warns before the search and one gives its result; the test with the phone that
    // follows a found port adds none.
    ASSERT_EQ(dialoghi.requests().size(), 2u);
    EXPECT_EQ(dialoghi.requests()[0].prompt, kAvviso);
    EXPECT_EQ(dialoghi.requests()[0].title, QStringLiteral("Avviso"));
    EXPECT_EQ(dialoghi.requests()[0].style, ui::Information);
    EXPECT_EQ(dialoghi.requests()[1].prompt, QStringLiteral("La porta trovata è ") + telefono.porta());
    EXPECT_EQ(dialoghi.requests()[1].title, QStringLiteral("Autoconfigurazione completata"));
    EXPECT_EQ(w->txtComPort->text(), telefono.porta());
    EXPECT_EQ(w->lblInfoCell->text(), identitaAttesa(id));
    EXPECT_TRUE(w->provaRiuscita());
    EXPECT_EQ(w->ricerca().porteProvate(), QStringList({sordo.porta(), telefono.porta()}));
    // The search stores nothing: "Salva" does.
    EXPECT_EQ(colonna("PortaCom"), QStringLiteral("/dev/ttyS3"));
    // The search ended with a successful test, so "Salva" may now store the port it put in the
    // field.
    w->cmdSalva->click();
    EXPECT_EQ(colonna("PortaCom"), telefono.porta());
}

TEST_P(FinestraTelefono, AutoconfigurationWithoutAProbeProgram)
{
    SimulatedModem telefono;
    auto w = apri();
    // Replaces the valid path set by apri() with one where no program exists. The phone on the
    // candidate port works, so the failure comes from the probe alone.
    w->ricerca().impostaProgrammaSonda(casa.cartella() + QStringLiteral("/SondaPorte"));
    w->ricerca().impostaPorteCandidate({telefono.porta()});
    w->cmdAutoConfig->click();
    ASSERT_EQ(dialoghi.requests().size(), 2u);
    EXPECT_EQ(dialoghi.requests()[1].prompt, kNonTrovata);
    EXPECT_EQ(dialoghi.requests()[1].title, ui::programTitle());
    EXPECT_EQ(w->txtComPort->text(), QStringLiteral("/dev/ttyS3"));
    EXPECT_FALSE(w->provaRiuscita());
    // The candidate port is left in the file even though the search failed, while the field keeps
    // the old value.
    EXPECT_TRUE(casa.leggiGnokiirc().contains("port = " + telefono.porta().toUtf8() + "\r\n"));
}

TEST_P(FinestraTelefono, AutoconfigurationWithoutPortsThatOpen)
{
    auto w = apri();
    // A port that cannot be opened is dropped before the file is written, unlike in the previous
    // test, so no file appears.
    w->ricerca().impostaPorteCandidate({QStringLiteral("/dev/fixora-nessuna")});
    w->cmdAutoConfig->click();
    ASSERT_EQ(dialoghi.requests().size(), 2u);
    EXPECT_EQ(dialoghi.requests()[1].prompt, kNonTrovata);
    EXPECT_FALSE(QFile::exists(casa.percorsoGnokiirc()));
}

TEST_P(FinestraTelefono, AnUnwritableFileStopsTheCommand)
{
    // A directory with the file's name makes writing fail whatever the user's permissions are,
    // even for root.
    ASSERT_TRUE(QDir(casa.cartella()).mkdir(QStringLiteral("_gnokiirc")));
    SimulatedModem modem;
    auto w = apri();
    w->txtComPort->setText(modem.porta());
    w->cmdProvaConfig->click();
    EXPECT_FALSE(w->provaRiuscita());
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    // The style is a set of flags, so it is masked to leave other bits out of the comparison.
    EXPECT_EQ(dialoghi.requests()[0].style & ui::Critical, ui::Critical);
    // No command reached the modem: the write error ends the command before the phone is
    // contacted.
    EXPECT_EQ(modem.numeroComandi(), 0);
    EXPECT_TRUE(w->isVisible());
}

TEST_P(FinestraTelefono, TheMenuCommandOpensTheModalWindow)
{
    frame::Finestre::azzera();
    RegistraConfigCell();
    int viste = 0;
    // Must be set before mostra(), which does not return until the modal window closes. The
    // callback therefore clicks "Chiudi" itself, or the test would hang.
    test::QuandoSiApre<frmConfigCell>([&](frmConfigCell* w) {
        ++viste;
        EXPECT_TRUE(w->isModal());
        EXPECT_EQ(w->txtComPort->text(), QStringLiteral("/dev/ttyS3"));
        w->cmdChiudi->click();
    });
    EXPECT_TRUE(frame::Finestre::mostra(frame::Finestra::ConfigCell));
    EXPECT_EQ(viste, 1);
    EXPECT_FALSE(finestraConfigurazioneAperta());
    frame::Finestre::azzera();
}

TEST_P(FinestraTelefono, DoesNotUseThePhoneWhileASendingHoldsItOpen)
{
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    test::AvvisiDiProva avvisiInvio; // the send run's own, apart from the window's boxes
    // The link is kept in the process-wide object of modGnokii, so the window meets it without
    // being given anything.
    ASSERT_EQ(ApriCellulare(avvisiInvio), 0);
    auto w = apri();
    w->txtComPort->setText(modem.porta());
    w->ricerca().impostaPorteCandidate({modem.porta()});
    // Opening the link already sent commands to the modem, so the count is taken now and compared
    // after the clicks instead of expecting zero.
    const int comandi = modem.numeroComandi();
    w->cmdProvaConfig->click();
    w->cmdAutoConfig->click();
    // One message for each click. The warning about the long search is missing from the list, so
    // the refusal comes before it.
    EXPECT_EQ(dialoghi.messages(),
        std::vector<QString>(2,
            QStringLiteral("Il cellulare è in uso per l'invio degli SMS: riprovare al termine "
                           "dell'invio.")));
    EXPECT_EQ(modem.numeroComandi(), comandi);
    EXPECT_FALSE(w->provaRiuscita());
    ChiudiCellulare(avvisiInvio);
    EXPECT_TRUE(avvisiInvio.messaggi.empty());
    // Drops the two refusals, so that the last check sees only the boxes of the click that
    // follows.
    dialoghi.clear();
    w->cmdProvaConfig->click();
    EXPECT_TRUE(w->provaRiuscita());
    EXPECT_TRUE(dialoghi.requests().empty());
}

// The default text's stored line breaks, which the text area shows as its own, and every other
// value are written back as stored by a save of another field.
TEST_P(FinestraTelefono, ASaveOfAnotherFieldKeepsTheTextAsStored)
{
    db().execute(QStringLiteral("Update TTelefono Set MessaggioPredef = ?"), {QStringLiteral("Pronto.\r\nIl negozio")});
    auto w = apri();
    // The text area gives back LF where the row holds CR LF, so writing its plain text straight to
    // the row would change the stored value.
    EXPECT_EQ(w->txtMessaggioPredef->toPlainText(), QStringLiteral("Pronto.\nIl negozio"));
    w->txtNomeOperatoreAbilitato->setText(QStringLiteral("Luca"));
    w->cmdSalva->click();
    // The streamed part is evaluated only when the check fails, so front() is not called when no
    // box was raised.
    EXPECT_TRUE(dialoghi.requests().empty()) << dialoghi.messages().front().toStdString();
    EXPECT_EQ(colonna("NomeOperatoreAbilitato"), QStringLiteral("Luca"));
    EXPECT_EQ(colonna("MessaggioPredef"), QStringLiteral("Pronto.\r\nIl negozio"));
    EXPECT_EQ(colonna("PortaCom"), QStringLiteral("/dev/ttyS3"));
}
