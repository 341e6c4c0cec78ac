/*
 * Drives the job card window through its widgets and compares what it shows with what the database
 * holds. A typical test seeds rows, opens a card with apri (0 for a new card, otherwise the row's
 * ID), acts on controls found by their names, then checks box texts, dialogs, stored rows and the
 * modified flag with its yellow Save button. Dialog answers are queued in dialoghi_ before the
 * action that raises the question, and the same object records what was asked. The order of steps
 * matters: text put in with setText does not mark the card, while typed text does. The main suite
 * runs on each engine the test database offers, and a smaller one runs on SQLite alone.
 */
#include "main/jobcard/FinestraSchedaDiProva.h"
#include "platform/db/ConnectionString.h"

#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/MainForm.h"
#include "main/frame/Satelliti.h"
#include "main/frame/frmCliente.h"
#include "platform/os/Launch.h"
#include "platform/schema/LimitiValori.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "shared/LogComandi.h"
#include "testsupport/RigaAvvio.h"
#include "testsupport/ValoriVecchi.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <map>

using namespace fx;
using namespace fx::jobcard;
using fx::jobcard::prova::digitaEEsci;
using fx::jobcard::prova::JobCardWindow;
using fx::test::QuandoSiApre;

namespace {

TEST_P(JobCardWindow, EveryTabAndTheMainControlsByName)
{
    auto f = apri(0);
    auto* tab = c<QTabWidget>(*f, "SSTab1");
    ASSERT_EQ(tab->count(), 8);
    EXPECT_EQ(tab->tabText(0), "Apparecchio in Entrata");
    EXPECT_EQ(tab->tabText(7), "C.Q.");
    EXPECT_EQ(tab->currentIndex(), 0);
    EXPECT_EQ(f->windowTitle(), "Scheda Apparecchio");
    // The loop has no expectation of its own: it asks for each box by name and as a QLineEdit, so
    // a box renamed or turned into another kind of widget no longer matches the lookup.
    for (const char* nome : {"txtNumScheda", "txtDataIngresso", "txtCodBarre", "txtCostoPreventivo", "txtRifDDTUscitaComm",
             "txtCliente_Email", "txtAttachment_5", "txtCodicePIN", "txtSost_SerialNumber"})
        c<QLineEdit>(*f, nome);
    EXPECT_TRUE(c<QPushButton>(*f, "cmdReinviareInFatturazione")->isHidden());
    EXPECT_EQ(c<QComboBox>(*f, "cboMarca")->itemText(0), "Non specificato - 0");
}

// The expected values follow from the two seeded rows: the highest stored number is 41, so the new
// card takes 42, and a setting of 7 days puts the expected repair date one week after today.
TEST_P(JobCardWindow, NewCardShowsItsDefaults)
{
    database().exec("Insert Into TApparecchi (NumeroScheda) Values (41)");
    database().exec("Update TImpostazioni Set GiorniConsegnaPrevista = 7");
    auto f = apri(0);
    const QDate oggi = QDate::currentDate();
    EXPECT_EQ(testo(*f, "txtNumScheda"), "42");
    EXPECT_EQ(testo(*f, "txtDataIngresso"), oggi.toString("dd/MM/yyyy"));
    EXPECT_EQ(testo(*f, "txtDataPrevRip"), oggi.addDays(7).toString("dd/MM/yyyy"));
    // This date stands for "no estimate yet". Setting the cost back to 0 brings the same date
    // back, as the estimate date test shows.
    EXPECT_EQ(testo(*f, "txtDataPreventivo"), "01/01/2000");
    EXPECT_TRUE(c<QRadioButton>(*f, "optTipoDocumento_2")->isChecked());
    // Filling in the defaults writes to many boxes, and none of that may count as an edit, or a
    // new card would ask before closing.
    EXPECT_FALSE(f->blnModificato);
    EXPECT_FALSE(giallo(*f));
    EXPECT_EQ(c<QComboBox>(*f, "cboTipoApparecchio")->currentText(), "Cellulare");
    // The highest state ID is taken so that the expected entry comes from the table and not from a
    // position in the list.
    const long long predefinito = conta("Select Max(ID) From TStatoRip");
    database().exec("Update TImpostazioni Set ID_StatoRipPredefinito = " + QString::number(predefinito));
    // The setting changed after f was opened, so a second card is opened to see it. The list entry
    // reads as the ID, then " - ", then the name, which is why the ID with its separator is
    // compared as a prefix.
    auto g = apri(0);
    EXPECT_TRUE(c<QComboBox>(*g, "cboStatoRip")->currentText().startsWith(QString::number(predefinito) + " - "));
}

// Three rules are walked through in order: a first cost dates the estimate today, a later cost
// leaves an existing date alone, and a cost of 0 resets the date.
TEST_P(JobCardWindow, EstimateDateFollowsTheEstimate)
{
    auto f = apri(0);
    const QString oggi = QDate::currentDate().toString("dd/MM/yyyy");
    digitaEEsci(*f, "txtCostoPreventivo", "50");
    EXPECT_EQ(testo(*f, "txtDataPreventivo"), oggi);
    // A date that differs from today lets the next check tell a date that was kept from one that
    // was filled in again.
    c<QLineEdit>(*f, "txtDataPreventivo")->setText("02/03/2026");
    digitaEEsci(*f, "txtCostoPreventivo", "60");
    EXPECT_EQ(testo(*f, "txtDataPreventivo"), "02/03/2026");
    digitaEEsci(*f, "txtCostoPreventivo", "0");
    EXPECT_EQ(testo(*f, "txtDataPreventivo"), "01/01/2000");
    EXPECT_TRUE(f->blnModificato);
}

// Stored values and shown values differ in form: 1234.5 becomes "1.234,50", #2011-02-03# becomes
// "03/02/2011", and document 'A' with number '125' is joined into "A125 del 03/02/2011". The
// purchase document type 'F' selects option 1.
TEST_P(JobCardWindow, StoredCardOpensInDisplayFormAndUnmodified)
{
    // Brand 5 exists while the card below refers to brand 9, so the brand list has a real entry
    // and the card's own code is still not in it. The combo then falls back to its first entry.
    database().exec("Insert Into TMarche (Codice, Marca) Values (5, 'Nokia')");
    const long long doc = db().insertGetId("Insert Into TDocTrasporto (Sigla, Num, DataDoc) Values ('A', '125', #2011-02-03#)");
    const long long id = db().insertGetId(QStringLiteral(
        "Insert Into TApparecchi (NumeroScheda, Modello, CostoAddebitato, DataIngresso, ID_UltDDTEntrata, Cod_Marca, "
        "isRiconsegnato, TipoDocAcquisto) Values (7, 'X1', 1234.5, #2011-02-03#, %1, 9, True, 'F')")
                                              .arg(doc));
    auto f = apri(id);
    EXPECT_EQ(testo(*f, "txtNumScheda"), "7");
    EXPECT_EQ(testo(*f, "txtModello"), "X1");
    EXPECT_EQ(testo(*f, "txtCostoAddebitato"), "1.234,50");
    EXPECT_EQ(testo(*f, "txtDataIngresso"), "03/02/2011");
    EXPECT_EQ(testo(*f, "txtRifDDTEntrata"), "A125 del 03/02/2011");
    EXPECT_EQ(c<QComboBox>(*f, "cboMarca")->currentText(), "Non specificato - 0"); // brand 9 is gone
    EXPECT_TRUE(c<QCheckBox>(*f, "chkRiconsegnato")->isChecked());
    EXPECT_TRUE(c<QRadioButton>(*f, "optTipoDocumento_1")->isChecked());
    // Loading must leave the flag clear, because the Esc below closes without a question just when
    // nothing was edited.
    EXPECT_FALSE(f->blnModificato);
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialoghi_.requests().empty());
    EXPECT_FALSE(f->isVisible());
}

TEST_P(JobCardWindow, FirstEditPaintsSaveYellowEscIgnoredChiudiAsks)
{
    auto f = apri(0);
    auto* modello = c<QLineEdit>(*f, "txtModello");
    modello->setFocus();
    // The text is typed key by key because setText would not mark the card, and the flag and the
    // yellow button are what this test is about.
    QTest::keyClicks(modello, "Galaxy");
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(giallo(*f));
    // On a modified card Esc neither closes nor asks, so a stray key cannot lose the edit. The
    // same key closes an unmodified card in the test above.
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(dialoghi_.requests().empty());
    // The answer is queued first because the question is raised and answered inside the click.
    // Once click() returns the dialog is already over.
    dialoghi_.answer(ui::MsgBoxResult::No);
    c<QPushButton>(*f, "cmdChiudi")->click();
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "I dati risultano modificati, uscire senza salvare?");
    EXPECT_EQ(dialoghi_.last().title, "Attenzione");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(modello->text(), "Galaxy");
    // Closing from the title bar asks nothing.
    f->close();
    // The count is still the one request raised by the button, which proves that close() added
    // none.
    EXPECT_EQ(dialoghi_.requests().size(), 1u);
}

TEST_P(JobCardWindow, SaveClearsTheFlagAndReopensWithTheValues)
{
    auto f = apri(0);
    auto* modello = c<QLineEdit>(*f, "txtModello");
    // The apostrophe is the point of this value: the save stores it as a backtick, so the reopened
    // card reads "L`Aquila".
    QTest::keyClicks(modello, "L'Aquila");
    c<QPushButton>(*f, "cmdSalva")->click();
    // The message after << is evaluated when the expectation fails and not otherwise, so front()
    // is not called on an empty list in a passing run.
    EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_FALSE(f->blnModificato);
    EXPECT_FALSE(giallo(*f));
    EXPECT_NE(f->IDScheda, 0);
    // With no cards stored the numbering starts at 1.
    EXPECT_EQ(testo(*f, "txtNumScheda"), "1");
    auto g = apri(f->IDScheda);
    EXPECT_EQ(testo(*g, "txtModello"), "L`Aquila");
}

TEST_P(JobCardWindow, FailedSaveShowsTheErrorAndKeepsTheFlag)
{
    auto f = apri(0);
    auto* costo = c<QLineEdit>(*f, "txtCostoSubito");
    // The bad cost is put in by code, so it gets past the handling that typing and leaving the box
    // would start, and it first matters when the save converts it.
    costo->setText("abc");
    // One typed letter sets the modified flag. The check that the flag survives the failed save
    // would mean nothing without it.
    QTest::keyClicks(c<QLineEdit>(*f, "txtModello"), "x");
    c<QPushButton>(*f, "cmdSalva")->click();
    ASSERT_FALSE(dialoghi_.messages().empty());
    EXPECT_EQ(dialoghi_.messages().back(), "Errore 13 Tipo non corrispondente a riga 0");
    // The ID must stay 0 after a failure, as that is how the window still counts as a new card. A
    // nonzero ID here would point at a row that was not stored.
    EXPECT_EQ(f->IDScheda, 0);
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(c<QPushButton>(*f, "cmdChiudi")->isVisible());
    EXPECT_EQ(db().scalar("Select Count(*) From TApparecchi").toInt(), 0);
}

// Another workstation deletes the card while it is open, in the main program and in the
// opener: the save refuses clearly and stores nothing (no row, no attachment, no log line);
// the card stays modified, to be kept elsewhere or closed.
TEST_P(JobCardWindow, ASaveOfACardDeletedMeanwhileIsRefusedAndStoresNothing)
{
    // Both profiles run through the same steps with a card of their own. The first pass ends with
    // its card deleted, so the count of 0 cards further down holds in the second pass too, and
    // number 7 can be used again.
    for (const auto& [nome, profilo] :
        {std::pair{"principale", ProfiloScheda::principale()}, std::pair{"vista", ProfiloScheda::vistaPratica()}}) {
        SCOPED_TRACE(nome);
        const long long id = inserisci("Insert Into TApparecchi (NumeroScheda, Modello) Values (7, 'Prima')");
        frame::ContestoProgramma().NomeOperatoreCorrente = QString();
        // The window is built by hand because the profile is passed to its constructor. Form_Load
        // runs before show, so the card is filled by the time it appears and typing starts.
        auto f = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{id}, nullptr, profilo);
        f->Form_Load();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        QTest::keyClicks(c<QLineEdit>(*f, "txtModello"), "Dopo");
        // The attachment gives the save something to write besides the card row, which is what
        // makes the later count of 0 in TAllegati meaningful.
        c<QLineEdit>(*f, "txtAttachment_5")->setText("foto.jpg");
        ASSERT_TRUE(f->blnModificato);
        // Removing the log after the card is open and just before the save means that a file found
        // afterwards was written from this point on.
        QFile::remove(log_.filePath("logcmd.txt"));
        // The deletion goes through a second connection, as another workstation's would, so the
        // open window has no notice of it until it saves.
        database().openAnother()->execute(QStringLiteral("Delete From TApparecchi Where ID = ") + QString::number(id));
        dialoghi_.clear();
        c<QPushButton>(*f, "cmdSalva")->click();
        ASSERT_EQ(dialoghi_.messages().size(), 1u);
        EXPECT_TRUE(dialoghi_.messages()[0].contains("La scheda non esiste più: è stata eliminata da un'altra postazione."))
            << dialoghi_.messages()[0].toStdString();
        // The flag and the yellow button must survive the refusal, because the typed text now
        // exists nowhere but in this window.
        EXPECT_TRUE(f->blnModificato);
        EXPECT_TRUE(giallo(*f));
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 0);
        EXPECT_EQ(conta("Select Count(*) From TAllegati"), 0);
        EXPECT_FALSE(QFile::exists(log_.filePath("logcmd.txt")));
        // Yes to leaving without saving closes the card. The refusal does not trap the operator in
        // a window that cannot be saved.
        dialoghi_.answer(ui::MsgBoxResult::Yes);
        c<QPushButton>(*f, "cmdChiudi")->click();
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_P(JobCardWindow, RepairStateAndReturnFillTheirDates)
{
    auto f = apri(0);
    auto* stati = c<QComboBox>(*f, "cboStatoRip");
    int riparato = -1;
    // Entries read as a code, " - " and a name, and section(" - ", 1, 1) takes the part after the
    // first separator: "3 - RIPARATO" gives "RIPARATO". Comparing the name avoids depending on the
    // code.
    for (int i = 0; i < stati->count(); ++i)
        if (stati->itemText(i).section(" - ", 1, 1) == "RIPARATO")
            riparato = i;
    // Index 0 is refused along with "not found" (-1), because the test later moves to entry 0 and
    // back, and a combo signals nothing when the index stays the same.
    ASSERT_GT(riparato, 0);
    stati->setCurrentIndex(riparato);
    const QString oggi = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(testo(*f, "txtDataRiparazione"), oggi);
    auto* ric = c<QCheckBox>(*f, "chkRiconsegnato");
    ric->click();
    EXPECT_EQ(testo(*f, "txtDataRiconsegna"), oggi);
    // Unticking keeps the return date: the box fills it in when ticked and does not take it away
    // again.
    ric->click();
    EXPECT_EQ(testo(*f, "txtDataRiconsegna"), oggi);
    // An old date is planted so that choosing the state again can be seen to overwrite it with
    // today. This differs from the estimate date, which is kept once it is set.
    c<QLineEdit>(*f, "txtDataRiparazione")->setText("01/01/2020");
    stati->setCurrentIndex(0);
    stati->setCurrentIndex(riparato);
    EXPECT_EQ(testo(*f, "txtDataRiparazione"), oggi);
    EXPECT_TRUE(f->blnModificato);
}

TEST_P(JobCardWindow, InternalNotesHiddenForEveryOperatorWhenProtected)
{
    database().exec("Update TImpostazioni Set NoteInterneConPassword = True");
    // The protection hides the notes from administrators as well, and both get the button that
    // uncovers them. The operator list is the part that depends on the role.
    for (bool amministratore : {true, false}) {
        auto f = apri(0, amministratore);
        EXPECT_TRUE(c<QWidget>(*f, "txtNoteInterne")->isHidden());
        EXPECT_FALSE(c<QPushButton>(*f, "cmdScopriNoteInterne")->isHidden());
        EXPECT_EQ(c<QComboBox>(*f, "cboNomeOperatore")->isEnabled(), amministratore);
    }
}

TEST_P(JobCardWindow, TypedBarcodeOfAnotherCardIsRefusedAndRestored)
{
    // This code has a correct EAN-13 check digit. The first twelve digits give 20 + 3 x 23 = 89,
    // and 1 brings that to 90. The code typed later ends in 2 and so fails the same sum.
    database().exec("Insert Into TApparecchi (NumeroScheda, CodiceBarreEtich) Values (1, '4006381333931')");
    auto f = apri(0);
    auto* cod = c<QLineEdit>(*f, "txtCodBarre");
    digitaEEsci(*f, "txtCodBarre", "4006381333931");
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice.");
    // A duplicate is refused and the former text comes back, which is empty on a new card. An
    // empty code is not checked for its digit, hence the single message so far.
    EXPECT_EQ(cod->text(), "");
    digitaEEsci(*f, "txtCodBarre", "4006381333932");
    EXPECT_EQ(dialoghi_.messages().back(), "Il codice a barre non è esatto");
    EXPECT_EQ(dialoghi_.last().style, ui::Exclamation);
    EXPECT_EQ(dialoghi_.requests()[0].style, ui::Critical);
    // A wrong check digit is a warning and not a refusal, so the typed code stays in the box. The
    // two message styles reflect that difference.
    EXPECT_EQ(cod->text(), "4006381333932");
    c<QPushButton>(*f, "cmdGenera")->click();
    // The first counter value, 1, is padded to twelve digits and a check digit follows it. The tag
    // keeps the bare counter for the save to store.
    EXPECT_EQ(cod->text().left(12), "000000000001");
    EXPECT_EQ(ui::tag(cod), "1");
}

TEST_P(JobCardWindow, RefusedBarcodeStillMarksTheCardAndChecksTheRestoredCode)
{
    database().exec("Insert Into TApparecchi (NumeroScheda, CodiceBarreEtich) Values (1, '4006381333931')");
    // The card's own stored code has a wrong check digit on purpose. When the duplicate is refused
    // and this code comes back, the check runs on it and raises the second message.
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda, CodiceBarreEtich) Values (2, '4006381333932')");
    auto f = apri(id);
    ASSERT_FALSE(f->blnModificato);
    digitaEEsci(*f, "txtCodBarre", "4006381333931");
    const auto messaggi = dialoghi_.messages();
    ASSERT_EQ(messaggi.size(), 2u);
    EXPECT_EQ(messaggi[0], "Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice.");
    EXPECT_EQ(messaggi[1], "Il codice a barre non è esatto"); // the restored code is checked too
    EXPECT_EQ(dialoghi_.requests()[1].style, ui::Exclamation);
    EXPECT_EQ(testo(*f, "txtCodBarre"), "4006381333932");
    // The card is marked even though the box ends with the text it started with, so closing will
    // ask. The job number box behaves the other way: a number put back leaves the card unmarked.
    EXPECT_TRUE(f->blnModificato);
}

// "Seriale" copies the serial as the code and leaves the tag alone: a counter "Genera" gave
// just before is still written by the save, so the next "Genera" goes on from it.
TEST_P(JobCardWindow, SerialCopiedAfterGenerateStillMovesTheLabelCounter)
{
    auto f = apri(0);
    auto* cod = c<QLineEdit>(*f, "txtCodBarre");
    c<QPushButton>(*f, "cmdGenera")->click();
    // The code is counter 1 on twelve digits plus its check digit. The last of the twelve weighs
    // 3, so the sum is 3 and 7 completes it to 10.
    ASSERT_EQ(cod->text(), "0000000000017");
    ASSERT_EQ(ui::tag(cod), "1");
    digitaEEsci(*f, "txtSerialNumber", "356938035643809");
    c<QPushButton>(*f, "cmdCodBarreFromImei")->click();
    EXPECT_EQ(cod->text(), "356938035643809");
    EXPECT_EQ(ui::tag(cod), "1");
    c<QPushButton>(*f, "cmdSalva")->click();
    ASSERT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    // The saved counter comes from the tag, since the text of the box is now the serial and says
    // nothing about how far the labels have got.
    EXPECT_EQ(conta("Select ContatoreBarCode From TImpostEtichette"), 1);
    EXPECT_EQ(db().scalar("Select CodiceBarreEtich From TApparecchi Where ID = " + QString::number(f->IDScheda)).toString(),
        "356938035643809");
    c<QPushButton>(*f, "cmdGenera")->click();
    // Counter 2 weighs 2 x 3 = 6, so the check digit is 4.
    EXPECT_EQ(cod->text(), "0000000000024");
    EXPECT_EQ(ui::tag(cod), "2");
    // The second "Genera" was not saved, so the stored counter is still 1 and another window is
    // also given 2. A generated number is not reserved until its card is saved.
    auto g = apri(0);
    c<QPushButton>(*g, "cmdGenera")->click();
    EXPECT_EQ(testo(*g, "txtCodBarre"), "0000000000024");
}

// The copy checks nothing: no check digit, no other card (the save refuses a code another
// card holds); it marks the card when the code changes; a serial longer than the code is
// refused rather than cut.
TEST_P(JobCardWindow, SerialCopiedAsTheCodeIsCheckedOnlyByTheSave)
{
    database().exec("Insert Into TApparecchi (NumeroScheda, CodiceBarreEtich) Values (1, '4006381333931')");
    // The serial is a code with a wrong check digit. Typed into the code box it would raise a
    // warning, so silence after the copy shows that no check took place.
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda, SerialNumber) Values (2, '4006381333932')");
    auto f = apri(id);
    auto* cod = c<QLineEdit>(*f, "txtCodBarre");
    auto* seriale = c<QLineEdit>(*f, "txtSerialNumber");
    c<QPushButton>(*f, "cmdCodBarreFromImei")->click();
    EXPECT_TRUE(dialoghi_.requests().empty()); // a wrong check digit stays unremarked
    EXPECT_EQ(cod->text(), "4006381333932");
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(giallo(*f));

    // This serial has 21 characters, one more than the code can hold. A shortened copy would be a
    // different code, so the former one must stay in place.
    seriale->setText("123456789012345678901");
    c<QPushButton>(*f, "cmdCodBarreFromImei")->click();
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Il seriale supera i 20 caratteri del codice a barre e non è stato copiato.");
    EXPECT_EQ(dialoghi_.last().title, "Attenzione");
    EXPECT_EQ(cod->text(), "4006381333932");

    seriale->setText("4006381333931");
    c<QPushButton>(*f, "cmdCodBarreFromImei")->click();
    // The count is still 1: copying a code that card 1 already holds raises nothing at this stage.
    EXPECT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(cod->text(), "4006381333931");
    c<QPushButton>(*f, "cmdSalva")->click();
    ASSERT_EQ(dialoghi_.messages().size(), 2u);
    EXPECT_TRUE(dialoghi_.messages()[1].contains(
        "Il codice a barre indicato è già stato inserito. Impossibile inserire lo stesso codice."))
        << dialoghi_.messages()[1].toStdString();
    // The code the window shows was not stored. The row still has no code, and the card stays
    // modified so that another one can be entered.
    EXPECT_EQ(db().scalar("Select CodiceBarreEtich From TApparecchi Where ID = " + QString::number(id)).toString(), "");
    EXPECT_TRUE(f->blnModificato);
}

TEST_P(JobCardWindow, MultiLineBoxesKeepTheirLengths)
{
    auto f = apri(0);
    // Each box is paired with the most characters it accepts from the user. Eight of these limits
    // or their texts are not shown on screen, so a change to a column's length has to be matched
    // here.
    const struct {
        const char* box;
        int massimo;
    } casi[] = {{"txtAccessoriConsegnati", 254}, {"txtStatoGenerale", 254}, {"txtDifettoSegnalato", 254},
        {"txtRiparazioneRichiesta", 254}, {"txtDescrizioneRiparazione", 254}, {"txtSost_StatoGenerale", 254},
        {"txtNonConformita", 100}, {"txtNoteSullaRiparazione", 1024}, {"txtComunicazioni", 250}};
    for (const auto& caso : casi) {
        auto* box = c<QPlainTextEdit>(*f, caso.box);
        // Pasted between two words: the pasted text is cut, what stood around it stays.
        box->setPlainText("inizio fine");
        QTextCursor cursore = box->textCursor();
        // Position 7 is just after "inizio " (six letters and a space), so the text goes in
        // between the two words.
        cursore.setPosition(7);
        box->setTextCursor(cursore);
        // As many characters as the box may hold are inserted into one that already has 11. With a
        // limit of 254 there is room for 243 of them, and the rest is dropped while "fine" stays
        // at the end.
        box->insertPlainText(QString(caso.massimo, QLatin1Char('x')));
        const QString incollato = box->toPlainText();
        EXPECT_EQ(incollato.size(), caso.massimo) << caso.box;
        EXPECT_TRUE(incollato.startsWith("inizio x")) << caso.box;
        EXPECT_TRUE(incollato.endsWith("xfine")) << caso.box;
        // Typed past the limit: nothing more goes in.
        box->moveCursor(QTextCursor::End);
        box->setFocus();
        // Two more keys are tried at the very end of a full box. The text must equal what it was
        // before them.
        QTest::keyClicks(box, "yz");
        EXPECT_EQ(box->toPlainText(), incollato) << caso.box;
        // Set by the program (a stored text): it stands whole, the limit bounds typing only.
        box->setPlainText(QString(caso.massimo, QLatin1Char('a')) + "bcd");
        EXPECT_EQ(box->toPlainText(), QString(caso.massimo, QLatin1Char('a')) + "bcd") << caso.box;
        // The text is brought back to exactly the limit, so that the save below stores each of
        // these boxes full.
        box->setPlainText(QString(caso.massimo, QLatin1Char('a')));
    }
    c<QPushButton>(*f, "cmdSalva")->click();
    EXPECT_TRUE(dialoghi_.requests().empty());
    // Matching the whole text of 254 characters shows that the column takes a full box without
    // cutting it.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where DifettoSegnalato = '" + QString(254, QLatin1Char('a')) + "'"), 1);
}

TEST_P(JobCardWindow, LockedLookupsTipsAndGreyBoxes)
{
    auto f = apri(0);
    for (const char* nome : {"txtUbicazione", "txtCommittente", "txtID_CentroAss"}) {
        auto* box = c<QLineEdit>(*f, nome);
        // These boxes show a name chosen from a lookup, so typing into them is blocked. They still
        // take clicks, because keys such as Backspace are how they are emptied.
        EXPECT_TRUE(box->isReadOnly()) << nome;
        EXPECT_EQ(box->focusPolicy(), Qt::ClickFocus) << nome; // clicked into for its keys, never reached by Tab
    }
    for (const char* nome : {"txtRifDDTEntrata", "txtRifDDTUscita", "txtRifDDTEntrataComm", "txtRifDDTUscitaComm", "txtTotDoc"})
        EXPECT_EQ(c<QLineEdit>(*f, nome)->palette().color(QPalette::Base), QColor(224, 224, 224)) << nome;
    // alignment() combines horizontal and vertical flags in one value, so the right flag is tested
    // by masking and not by equality.
    EXPECT_TRUE(c<QLineEdit>(*f, "txtTotDoc")->alignment() & Qt::AlignRight);
    const struct {
        const char* controllo;
        const char* suggerimento;
    } suggerimenti[] = {
        {"txtGruppo",
            "Lettera, sigla o codice per contrassegnare ed evidenziare quest'apparecchiatura differenziandole dalle altre."},
        {"txtTestoLiberoSuEtich", "Nelle opzioni del programma è possibile impostare un testo predefinito"},
        {"cmdGestioneClienti", "Gestione archivio clienti"},
        {"cmdGestioneCommittenti", "Gestione Archivio Committenti"},
        {"cmdGestioneCentriAss", "Gestione Archivio PuntiRiparazione"},
        {"cmdGestioneUbicazioni", "Gestione Archivio Ubicazioni"},
        {"cmdGestioneLavorazioni", "Gestione Archivio Lavorazioni"},
    };
    for (const auto& s : suggerimenti)
        EXPECT_EQ(c<QWidget>(*f, s.controllo)->toolTip(), QString::fromUtf8(s.suggerimento)) << s.controllo;
}

TEST_P(JobCardWindow, UpperCaseOperatorsForEveryOperator)
{
    // The name is stored in mixed case. The search below is case-sensitive, so it finds "LUCA"
    // just when the window has put the list into capitals.
    database().exec("Insert Into TOperatori (Codice, NomeOperatore) Values (1, 'Luca')");
    database().exec("Update TImpostazioni Set TutteDescrMaiusc = True");
    for (bool amministratore : {true, false}) {
        auto f = apri(0, amministratore);
        EXPECT_GE(c<QComboBox>(*f, "cboNomeOperatore")->findText("LUCA", Qt::MatchExactly | Qt::MatchCaseSensitive), 0);
    }
}

TEST_P(JobCardWindow, DeviceTypeChangeAsksBeforeDeletingTheResults)
{
    // Cellulare (code 1) comes with the new database and its tests.
    database().exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (52, 'Tablet')");
    database().exec("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (52, 'Schermo', True)");
    // An inactive test of the same type is added so that the grid has something to leave out:
    // after the change it must hold "Schermo" alone.
    database().exec("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (52, 'Spento', False)");
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda, Cod_TipoApparecchio, AttivaCQ) Values (5, 1, True)");
    // Results are tied to the card by its number, 5, and not by its row ID.
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (5, 99, True)");
    auto f = apri(id);
    auto* tipi = c<QComboBox>(*f, "cboTipoApparecchio");
    ASSERT_EQ(tipi->currentText(), "Cellulare");
    // rows() counts the heading as row 0, so one result makes 2 rows.
    EXPECT_EQ(c<ui::Grid>(*f, "FGCQ")->rows(), 2); // the stored result

    dialoghi_.answer(ui::MsgBoxResult::No);
    scegli(tipi, voce(tipi, "Tablet"));
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.last().title, "Conferma");
    EXPECT_TRUE(dialoghi_.messages()[0].startsWith("Cambiando il tipo di apparecchiatura, cancellerai i test"));
    // Answering No has to undo the choice completely: the old type comes back in the list, the
    // card stays unmodified and the stored result is still there.
    EXPECT_EQ(tipi->currentText(), "Cellulare");
    EXPECT_FALSE(f->blnModificato);
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede"), 1);

    dialoghi_.answer(ui::MsgBoxResult::Yes);
    scegli(tipi, voce(tipi, "Tablet"));
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede"), 0); // at once, before any save
    // The results are already gone from the database at this point, but the new type is not stored
    // yet, so the card has to be marked for saving.
    EXPECT_TRUE(f->blnModificato);
    auto* cq = c<ui::Grid>(*f, "FGCQ");
    ASSERT_EQ(cq->rows(), 2); // the active test of the new type
    EXPECT_EQ(cq->textMatrix(1, 2), "Schermo");
    EXPECT_EQ(cq->textMatrix(1, 3), "0");
    // No results left: the next change asks nothing.
    scegli(tipi, voce(tipi, "Cellulare"));
    // The two messages are the No and the Yes above. The fresh rows for "Tablet" are not stored
    // results, so changing the type again destroys nothing and needs no question.
    EXPECT_EQ(dialoghi_.messages().size(), 2u);
    EXPECT_EQ(cq->rows(), 1 + conta("Select Count(*) From TTestCQ Where Cod_TipoApparecchio = 1 and Attivo = True"));
}

TEST_P(JobCardWindow, QualityControlSwitchShowsAndFillsTheGrid)
{
    database().exec("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (1, 'Audio', True)");
    database().exec("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (1, 'Video', True)");
    // The new database brings tests of its own for type 1, so the expected row count is worked out
    // from the table, plus one for the heading.
    const int righe = 1 + int(conta("Select Count(*) From TTestCQ Where Cod_TipoApparecchio = 1 and Attivo = True"));
    auto f = apri(0);
    auto* cq = c<ui::Grid>(*f, "FGCQ");
    auto* attiva = c<QCheckBox>(*f, "chkAttivaCQ");
    EXPECT_TRUE(cq->isHidden());
    attiva->click();
    EXPECT_FALSE(cq->isHidden());
    EXPECT_FALSE(c<QWidget>(*f, "LabelModificaListaCQ")->isHidden());
    ASSERT_EQ(cq->rows(), righe);
    // "Video" was inserted last, so it is looked for in the last row. Its result starts as "0",
    // which means not passed.
    EXPECT_EQ(cq->textMatrix(righe - 1, 2), "Video");
    EXPECT_EQ(cq->textMatrix(righe - 1, 3), "0");
    EXPECT_TRUE(f->blnModificato);
    attiva->click();
    EXPECT_TRUE(cq->isHidden());
    EXPECT_EQ(cq->rows(), righe); // only hidden
}

TEST_P(JobCardWindow, QualityResultsTickedByMouseAndKeyboardAreSavedAndReadBack)
{
    // The tests that come with the database are removed, so that the grid has exactly the three
    // added below and rows 1 to 3 are known by position.
    database().exec("Delete From TTestCQ");
    const long long cellulare = conta("Select Codice From TTipiApparecchi Where TipoApparecchio = 'Cellulare'");
    for (const char* test : {"Audio", "Video", "Wi-Fi"})
        database().exec(
            QStringLiteral("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (%1, '%2', True)")
                .arg(cellulare)
                .arg(QString::fromLatin1(test)));
    auto f = apri(0);
    // The grid's tab is brought to the front because the mouse clicks below need cells that are
    // laid out and visible.
    c<QTabWidget>(*f, "SSTab1")->setCurrentIndex(7);
    c<QCheckBox>(*f, "chkAttivaCQ")->click();
    auto* cq = c<ui::Grid>(*f, "FGCQ");
    ASSERT_EQ(cq->rows(), 4);
    EXPECT_EQ(cq->textMatrix(0, 2), "Test Effettuato");
    EXPECT_EQ(cq->textMatrix(0, 3), "Esito");
    EXPECT_EQ(cq->colWidth(0), 100);
    EXPECT_EQ(cq->colWidth(1), 0);
    // The two numberings differ by one: the grid counts a fixed column 0, while the Qt view starts
    // at the first data column. View column 0 is therefore grid column 1, the one with width 0.
    EXPECT_TRUE(cq->isColumnHidden(0)); // the test's ID
    // The description takes 70% of the grid's width. One twip of tolerance absorbs the rounding.
    EXPECT_NEAR(cq->colWidth(2), cq->gridWidthTwips() * 0.7, 1);
    EXPECT_EQ(cq->colDataType(3), ui::Grid::ColumnType::Boolean);
    // Pending layout events are handled first, because the clicks are aimed at cell rectangles
    // read from the view.
    QCoreApplication::processEvents();

    // Converts grid coordinates, which count the heading row and the fixed column, into view ones:
    // cell (1, 3) is model index (0, 2). The centre of its rectangle is where the mouse clicks.
    const auto cella = [cq](int riga, int col) { return cq->visualRect(cq->model()->index(riga - 1, col - 1)).center(); };
    // Makes the cell current with the same shift by one and then sends the key to the grid. Focus
    // comes first, so the key arrives as it would from a user.
    const auto premi = [cq](int riga, int col, Qt::Key tasto) {
        cq->setFocus();
        cq->setCurrentIndex(cq->model()->index(riga - 1, col - 1));
        QTest::keyClick(cq, tasto);
    };
    // Saved once with every result clear, so that the ticks below are the only change.
    c<QPushButton>(*f, "cmdSalva")->click();
    ASSERT_NE(f->IDScheda, 0);
    ASSERT_FALSE(f->blnModificato);
    QTest::mouseClick(cq->viewport(), Qt::LeftButton, {}, cella(1, 3)); // Audio ticked by the mouse
    // A ticked result reads as "-1" and a clear one as "0".
    EXPECT_EQ(cq->textMatrix(1, 3), "-1");
    EXPECT_TRUE(f->blnModificato);
    premi(2, 3, Qt::Key_Space); // Video ticked by the keyboard
    EXPECT_EQ(cq->textMatrix(2, 3), "-1");
    QTest::mouseClick(cq->viewport(), Qt::LeftButton, {}, cella(3, 3));
    // The click ticks the box and Space clears it, so mouse and keyboard act on the same value. It
    // also leaves one clear result for the save to store.
    premi(3, 3, Qt::Key_Space); // Wi-Fi ticked, then unticked
    EXPECT_EQ(cq->textMatrix(3, 3), "0");

    // Nothing but the result can be changed.
    const QString descrizione = cq->textMatrix(1, 2);
    premi(1, 2, Qt::Key_F2);
    premi(1, 2, Qt::Key_X);
    // Return goes to whichever widget has the focus. Had the key before it opened an editor, this
    // would confirm the new text and the description would change.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::mouseDClick(cq->viewport(), Qt::LeftButton, {}, cella(1, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    premi(1, 2, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(cq->textMatrix(1, 2), descrizione);
    // Space was pressed on the description of this row, so the unchanged "-1" shows that the key
    // toggles a result just from its own column.
    EXPECT_EQ(cq->textMatrix(1, 3), "-1");
    // The hidden ID column still holds its value, and it is used below to check that the tick was
    // stored against the right test.
    const QString idAudio = cq->textMatrix(1, 1);

    c<QPushButton>(*f, "cmdSalva")->click();
    EXPECT_TRUE(dialoghi_.requests().empty());
    const QString numero = testo(*f, "txtNumScheda");
    // A clear result is stored as a row too: three rows in all, two of them true.
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = " + numero), 3);
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where Esito = True and NumScheda = " + numero), 2);
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where Esito = True and ID_TestCQ = " + idAudio), 1);

    auto g = apri(f->IDScheda);
    auto* letta = c<ui::Grid>(*g, "FGCQ");
    ASSERT_EQ(letta->rows(), 4);
    // Results are keyed by description, so the comparison does not depend on the order in which
    // the rows are read back.
    std::map<QString, QString> esiti;
    for (int r = 1; r < letta->rows(); ++r) esiti[letta->textMatrix(r, 2)] = letta->textMatrix(r, 3);
    EXPECT_EQ(esiti, (std::map<QString, QString>{{"Audio", "-1"}, {"Video", "-1"}, {"Wi-Fi", "0"}}));
    EXPECT_EQ(letta->colWidth(1), 0);
    // Filling the grid from stored results must not count as ticking them.
    EXPECT_FALSE(g->blnModificato);
}

TEST_P(JobCardWindow, InvoicedCardCanBeSentToInvoicingAgain)
{
    const long long id
        = inserisci("Insert Into TApparecchi (NumeroScheda, DaFatturare, FatturaEseguita) Values (1, False, True)");
    auto f = apri(id);
    auto* eseguita = c<QCheckBox>(*f, "chkFatturaEseguita");
    auto* reinvia = c<QPushButton>(*f, "cmdReinviareInFatturazione");
    // An invoice already issued locks its box. The way to free it is the button that sends the
    // card to invoicing again, which appears once the card is ticked for invoicing.
    EXPECT_FALSE(eseguita->isEnabled());
    EXPECT_TRUE(reinvia->isHidden());
    c<QCheckBox>(*f, "chkDaFatturare")->click();
    EXPECT_FALSE(reinvia->isHidden());
    c<QCheckBox>(*f, "chkDaFatturare")->click(); // unticking does not hide it
    EXPECT_FALSE(reinvia->isHidden());
    reinvia->click(); // No: nothing changes
    EXPECT_EQ(dialoghi_.last().title, "Conferma Rifatturazione");
    EXPECT_TRUE(eseguita->isChecked());
    // Yes both clears the box and unlocks it, whereas the unanswered click above left it ticked.
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    reinvia->click();
    EXPECT_TRUE(eseguita->isEnabled());
    EXPECT_FALSE(eseguita->isChecked());
    // This box was ticked and then unticked earlier, so it needs one more click to be stored as
    // True.
    c<QCheckBox>(*f, "chkDaFatturare")->click();
    c<QPushButton>(*f, "cmdSalva")->click();
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where DaFatturare = True and FatturaEseguita = False"), 1);
}

TEST_P(JobCardWindow, EstimatePhraseAndCommunicationStamps)
{
    auto f = apri(0);
    c<QPlainTextEdit>(*f, "txtNoteStampa")->setPlainText("Vetro");
    auto* preventivo = c<QCheckBox>(*f, "chkisFarePreventivo");
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    preventivo->click();
    EXPECT_EQ(dialoghi_.last().title, "Annotazione Preventivo");
    EXPECT_EQ(dialoghi_.last().prompt, "Inserire nelle note?");
    // The phrase is added with a space on each side, so "Vetro" becomes "Vetro Fare preventivo ".
    EXPECT_EQ(note(*f, "txtNoteStampa"), "Vetro Fare preventivo ");
    c<QPlainTextEdit>(*f, "txtNoteStampa")->setPlainText("Vetro Fare preventivo e Fare preventivo !");
    preventivo->click();
    // Unticking removes each occurrence of the phrase together with both its spaces, so "Vetro",
    // "e" and "!" end up joined.
    EXPECT_EQ(note(*f, "txtNoteStampa"), "Vetroe!");
    // The single request is the one from ticking. The phrase is removed without a question.
    EXPECT_EQ(dialoghi_.requests().size(), 1u);

    auto* stamp = c<QPushButton>(*f, "cmdInserisciDataOra");
    stamp->click();
    stamp->click();
    const QString comunicazioni = note(*f, "txtComunicazioni");
    // Two stamps of 17 characters: the date and a space take 11, which leaves 6 for the time and
    // its closing space. The second stamp follows the first and does not replace it.
    EXPECT_EQ(comunicazioni.size(), 34);
    EXPECT_TRUE(comunicazioni.startsWith(QDate::currentDate().toString("dd/MM/yyyy ")));
    EXPECT_TRUE(comunicazioni.endsWith(' '));
}

TEST_P(JobCardWindow, SerialHeldByOtherCardsOffersTheFullRecall)
{
    // With this setting on, the whole earlier card is offered. Cards 7 and 30 hold the serial in
    // the first field and card 12 in the third, so the search has to cover more than the field
    // being typed into. In the insert, %1 appears twice, and one arg call fills both the number
    // and the "BAR" code.
    database().exec("Update TImpostazioni Set CaricaTuttiDatiSchedaPrec = True");
    for (const auto& [numero, modello, s1, s3] :
        {std::tuple{7, "A", "IMEI1", ""}, std::tuple{12, "B", "X", "IMEI1"}, std::tuple{30, "C", "IMEI1", ""}})
        database().exec(
            QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, SerialNumber3, CodiceBarreEtich, "
                           "DifettoSegnalato, DataIngresso) Values (%1, '%2', '%3', '%4', 'BAR%1', 'Vetro', #2026-01-05#)")
                .arg(numero)
                .arg(modello)
                .arg(s1)
                .arg(s3));
    auto f = apri(0);
    // Three dialogs follow one another within a single edit, so the answers are queued in that
    // order: the notice, the offer, the reminder.
    dialoghi_.answer(ui::MsgBoxResult::Ok).answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::Ok);
    digitaEEsci(*f, "txtSerialNumber", "IMEI1");
    const auto messaggi = dialoghi_.messages();
    ASSERT_EQ(messaggi.size(), 3u);
    EXPECT_EQ(messaggi[0], "Il seriale è già presente nelle schede  7, 12, 30");
    EXPECT_EQ(dialoghi_.requests()[1].title, "Carica Dati Ultima Scheda");
    EXPECT_EQ(messaggi[2], "Attenzione: modificare opportunamente i campi precompilati.");
    // Among the three holders, the data comes from card 30, the one with the highest number.
    EXPECT_EQ(testo(*f, "txtModello"), "C");
    // What identifies a card is not copied: it gets its own number, 30 + 1, an empty label code
    // and today's entry date.
    EXPECT_EQ(testo(*f, "txtNumScheda"), "31");
    EXPECT_EQ(testo(*f, "txtCodBarre"), "");
    EXPECT_EQ(testo(*f, "txtDataIngresso"), QDate::currentDate().toString("dd/MM/yyyy"));
    // The old fault becomes history inside the new text, under the earlier card's entry date. The
    // repair line ends empty because card 30 had none.
    EXPECT_EQ(note(*f, "txtDifettoSegnalato"), "\n\n05/01/2026\nDifetto: Vetro\nRiparazione: ");
    EXPECT_TRUE(f->blnModificato);
    c<QPushButton>(*f, "cmdSalva")->click();
    // The original card 30 and the new one: the recall adds a card and does not overwrite the one
    // it read from.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where Modello = 'C'"), 2);
}

TEST_P(JobCardWindow, SerialWithTheSettingOffOffersTheCustomerOnly)
{
    const long long anna = inserisci("Insert Into TClienti (NomeCognome, NumeroTelefono) Values ('Anna', '333')");
    database().exec(
        QStringLiteral("Insert Into TApparecchi (NumeroScheda, Modello, SerialNumber, ID_Cliente) Values (4, 'M', 'S1', %1)")
            .arg(anna));
    auto f = apri(0);
    // One answer is enough here: with the setting off there is no notice listing the cards, just
    // the offer of the customer.
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    digitaEEsci(*f, "txtSerialNumber", "S1");
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Vuoi richiamare i dati cliente dalla scheda precedente?");
    EXPECT_EQ(testo(*f, "txtCliente_NomeCognome"), "Anna");
    // The model comes along with the customer even though the question mentions customer data
    // alone.
    EXPECT_EQ(testo(*f, "txtModello"), "M");
    // The tag of the name box holds the customer's ID, which is how the card is linked to that
    // customer and not merely given a copy of the name.
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCliente_NomeCognome")), QString::number(anna));
    // The card itself never counts.
    c<QPushButton>(*f, "cmdSalva")->click();
    // The card has now been saved with serial S1. S2 is held by nobody and raises nothing, and
    // going back to S1 asks once because card 4 still has it.
    dialoghi_.clear();
    digitaEEsci(*f, "txtSerialNumber", "S2");
    digitaEEsci(*f, "txtSerialNumber", "S1");
    EXPECT_EQ(dialoghi_.messages().size(), 1u);
}

TEST_P(JobCardWindow, SecondSerialGoesIntoThePrintNotesOnce)
{
    database().exec("Insert Into TApparecchi (NumeroScheda, SerialNumber2) Values (3, 'B2')");
    auto f = apri(0);
    c<QPlainTextEdit>(*f, "txtNoteStampa")->setPlainText("Nota");
    // Two separate dialogs follow the second serial: the notice about card 3, then the offer to
    // copy it into the notes.
    dialoghi_.answer(ui::MsgBoxResult::Ok).answer(ui::MsgBoxResult::Yes);
    digitaEEsci(*f, "txtSerialNumber2", "B2");
    ASSERT_EQ(dialoghi_.messages().size(), 2u);
    EXPECT_EQ(dialoghi_.messages()[0], "Il seriale è già presente nelle schede  3");
    EXPECT_EQ(dialoghi_.messages()[1], "Inserire il secondo numero di serie nelle note per la stampa?");
    EXPECT_EQ(note(*f, "txtNoteStampa"), "Nota\n2° Numero di Serie: B2");
    digitaEEsci(*f, "txtSerialNumber2", "");
    digitaEEsci(*f, "txtSerialNumber2", "B2"); // already asked for this value
    // The third message is the notice about card 3, repeated on the second entry. The offer is not
    // made again, so the notes do not get the line twice.
    EXPECT_EQ(dialoghi_.messages().size(), 3u);
}

TEST_P(JobCardWindow, RenumberingAsksChecksAndSaves)
{
    database().exec("Insert Into TApparecchi (NumeroScheda) Values (1)");
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda, AttivaCQ) Values (2, True)");
    // This result refers to the card by number, so renumbering has to move it along or the card
    // would lose its results.
    database().exec("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (2, 4, True)");
    auto f = apri(id);
    digitaEEsci(*f, "txtNumScheda", "x");
    // Text that is not a number is put back at once, before any question.
    EXPECT_EQ(testo(*f, "txtNumScheda"), "2");
    EXPECT_TRUE(dialoghi_.requests().empty());
    // The comparison is between numbers and not texts: "0002" is still 2, so there is nothing to
    // confirm.
    digitaEEsci(*f, "txtNumScheda", "0002");
    EXPECT_TRUE(dialoghi_.requests().empty());

    dialoghi_.answer(ui::MsgBoxResult::No);
    digitaEEsci(*f, "txtNumScheda", "9");
    EXPECT_EQ(dialoghi_.messages().back(), "Sicuro di voler cambiare il numero di scheda?");
    EXPECT_EQ(testo(*f, "txtNumScheda"), "2");

    // The question comes before the check for duplicates. That is why a Yes is needed to reach the
    // refusal of number 1.
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    digitaEEsci(*f, "txtNumScheda", "1");
    EXPECT_EQ(dialoghi_.messages().back(), "Esiste già una scheda con il numero inserito");
    EXPECT_EQ(dialoghi_.last().title, "Errore");
    EXPECT_EQ(testo(*f, "txtNumScheda"), "2");

    dialoghi_.answer(ui::MsgBoxResult::Yes);
    digitaEEsci(*f, "txtNumScheda", "9");
    // Confirming a free number stores it straight away, without a click on the save button. The
    // result row follows to 9, and the tag takes the new number as the one to go back to.
    EXPECT_EQ(conta("Select NumeroScheda From TApparecchi Where ID = " + QString::number(id)), 9);
    EXPECT_EQ(conta("Select Count(*) From TTestCQSchede Where NumScheda = 9"), 1);
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtNumScheda")), "9");
    // The flag is clear because the confirmed number has already been saved.
    EXPECT_FALSE(f->blnModificato);
}

// The number box is an edit of the card only once a new number is confirmed: a number put
// back leaves the card as it was, so "Chiudi" closes it without asking, while an edit that
// marks the card still asks.
TEST_P(JobCardWindow, ARenumberPutBackLeavesTheCardUnmodified)
{
    database().exec("Insert Into TApparecchi (NumeroScheda) Values (1)");
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda) Values (2)");
    // Each case gives the number typed, the answers to queue, how many dialogs that number raises,
    // and whether another field was edited first. That last value is also the flag expected
    // afterwards.
    const struct {
        const char* caso;
        const char* numero;
        std::vector<ui::MsgBoxResult> risposte;
        std::size_t messaggi; // the question and the refusal
        bool modelloDigitato;
    } casi[] = {
        {"held by another card", "1", {ui::MsgBoxResult::Yes}, 2, false},
        {"not confirmed", "9", {ui::MsgBoxResult::No}, 1, false},
        {"not a number", "x", {}, 0, false},
        {"held by another card after a marking edit", "1", {ui::MsgBoxResult::Yes}, 2, true},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.caso);
        auto f = apri(id);
        // A "No" queued for the close goes unused when the card closes without asking. Clearing
        // here keeps it from answering the next case's question.
        dialoghi_.clear();
        if (caso.modelloDigitato)
            QTest::keyClicks(c<QLineEdit>(*f, "txtModello"), "X");
        for (ui::MsgBoxResult r : caso.risposte) dialoghi_.answer(r);
        digitaEEsci(*f, "txtNumScheda", QString::fromLatin1(caso.numero));
        EXPECT_EQ(testo(*f, "txtNumScheda"), "2");
        EXPECT_EQ(dialoghi_.requests().size(), caso.messaggi);
        EXPECT_EQ(f->blnModificato, caso.modelloDigitato);
        EXPECT_EQ(giallo(*f), caso.modelloDigitato);
        const std::size_t prima = dialoghi_.requests().size();
        // The answer is queued even where no question is expected. If one did appear, No would
        // keep the window open and the visibility check would catch it.
        dialoghi_.answer(ui::MsgBoxResult::No);
        c<QPushButton>(*f, "cmdChiudi")->click();
        if (caso.modelloDigitato) {
            ASSERT_EQ(dialoghi_.requests().size(), prima + 1);
            EXPECT_EQ(dialoghi_.messages().back(), "I dati risultano modificati, uscire senza salvare?");
            EXPECT_TRUE(f->isVisible());
        } else {
            EXPECT_EQ(dialoghi_.requests().size(), prima);
            EXPECT_FALSE(f->isVisible());
        }
        // The row must still carry number 2 after each case, which also lets the next case start
        // from the same card.
        EXPECT_EQ(conta("Select NumeroScheda From TApparecchi Where ID = " + QString::number(id)), 2);
    }
}

// A confirmed number is a change of the card: when its save fails the card stays modified
// and closing asks.
TEST_P(JobCardWindow, AConfirmedRenumberWhoseSaveFailsAsksAtClose)
{
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda) Values (2)");
    auto f = apri(id);
    c<QLineEdit>(*f, "txtCostoSubito")->setText("abc"); // put in by code: marks nothing
    ASSERT_FALSE(f->blnModificato);
    // This one Yes confirms the number. The save that follows then fails on the planted cost,
    // which gives the second message.
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    digitaEEsci(*f, "txtNumScheda", "9");
    ASSERT_EQ(dialoghi_.messages().size(), 2u);
    EXPECT_EQ(dialoghi_.messages()[1], "Errore 13 Tipo non corrispondente a riga 0");
    EXPECT_EQ(conta("Select NumeroScheda From TApparecchi Where ID = " + QString::number(id)), 2);
    // The box keeps the confirmed 9 while the row still has 2. Unlike a refused number it is not
    // put back, and the set flag is what tells the operator that it is not stored.
    EXPECT_EQ(testo(*f, "txtNumScheda"), "9");
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(giallo(*f));
    dialoghi_.answer(ui::MsgBoxResult::No);
    c<QPushButton>(*f, "cmdChiudi")->click();
    EXPECT_EQ(dialoghi_.messages().back(), "I dati risultano modificati, uscire senza salvare?");
    EXPECT_TRUE(f->isVisible());
}

TEST_P(JobCardWindow, ReceiptAlreadyOnAnotherCardWarns)
{
    // The receipt date and the entry date differ on purpose: the search goes by number and receipt
    // date, while the warning quotes the entry date, 04/03/2026.
    database().exec("Insert Into TApparecchi (NumeroScheda, NumeroDocAcquisto, DataDocAcquisto, DataIngresso) "
                    "Values (8, '55', #2026-02-01#, #2026-03-04#)");
    auto f = apri(0);
    digitaEEsci(*f, "txtDataDocAcquisto", "01/02/2026");
    EXPECT_TRUE(dialoghi_.requests().empty()); // the number is still "0"
    // Leaving this box completes the pair of number and date, and both now match card 8.
    digitaEEsci(*f, "txtNumeroDocumento", "55");
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(
        dialoghi_.messages()[0], "Lo scontrino risulta già inserito per le seguenti schede: \r\nN. Scheda: 8 del 04/03/2026\r\n");
    EXPECT_EQ(dialoghi_.last().title, "Attenzione");
}

TEST_P(JobCardWindow, EnterOnTheMobileNumberFindsTheCustomer)
{
    const long long bruno
        = inserisci("Insert Into TClienti (NomeCognome, NumeroTelefono, Citta) Values ('Bruno', '347', 'Bari')");
    auto f = apri(0);
    auto* cell = c<QLineEdit>(*f, "txtCliente_NumeroTelefono");
    cell->setFocus();
    // The number is put in by code, so Return alone is what starts the search.
    cell->setText("347");
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(testo(*f, "txtCliente_NomeCognome"), "Bruno");
    EXPECT_EQ(testo(*f, "txtCliente_Citta"), "Bari");
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCliente_NomeCognome")), QString::number(bruno));
    EXPECT_TRUE(f->blnModificato);
    // An unknown number brings the card's customer back.
    cell->setFocus();
    // No customer has this number. The box goes back to 347, so the card does not show one
    // person's name beside an unknown number.
    cell->setText("999");
    QTest::keyClick(cell, Qt::Key_Return);
    EXPECT_EQ(testo(*f, "txtCliente_NumeroTelefono"), "347");
}

TEST_P(JobCardWindow, KeysClearTheLookupBoxesAndMarkTheCard)
{
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (3, 'Ditta')");
    database().exec("Insert Into TCentriAss (RagioneSociale) Values ('Centro')");
    const long long id
        = inserisci(QStringLiteral("Insert Into TApparecchi (NumeroScheda, Cod_Committente, ID_CentroAss) Values (1, 3, %1)")
                        .arg(db().scalar("Select Max(ID) From TCentriAss").toInt()));
    auto f = apri(id);
    auto* centro = c<QLineEdit>(*f, "txtID_CentroAss");
    // The box shows the name, while the ID behind it is kept in the tag. Emptying the box has to
    // reset both.
    ASSERT_EQ(centro->text(), "Centro");
    QTest::keyClick(centro, Qt::Key_Backspace);
    EXPECT_EQ(centro->text(), "Centro"); // Backspace does not empty the service centre
    EXPECT_FALSE(f->blnModificato);
    QKeyEvent annulla(QEvent::KeyPress, Qt::Key_Cancel, Qt::NoModifier);
    // The Cancel key is delivered straight to the box as a hand-built event. Unlike Backspace, it
    // empties the service centre and marks the card.
    QApplication::sendEvent(centro, &annulla);
    EXPECT_EQ(centro->text(), "");
    EXPECT_EQ(ui::tag(centro), "0");
    EXPECT_TRUE(f->blnModificato);
    auto* committente = c<QLineEdit>(*f, "txtCommittente");
    ASSERT_EQ(committente->text(), "Ditta");
    // For this box Backspace is enough, which is where the two lookups differ.
    QTest::keyClick(committente, Qt::Key_Backspace);
    EXPECT_EQ(ui::tag(committente), "0");
    c<QPushButton>(*f, "cmdSalva")->click();
    // Adding the two codes checks both columns at once: the sum is 0 when each of them was stored
    // as 0.
    EXPECT_EQ(conta("Select Cod_Committente + ID_CentroAss From TApparecchi"), 0);
}

TEST_P(JobCardWindow, DoubleClicksGenerateTheSerialAndDateTheRepair)
{
    auto f = apri(0);
    auto* seriale = c<QLineEdit>(*f, "txtSerialNumber");
    QTest::mouseDClick(seriale, Qt::LeftButton);
    // An empty box gets a new serial of 10 characters without a question, as there is nothing to
    // lose. Its last four are the day and month, compared at the end of the test.
    EXPECT_EQ(seriale->text().size(), 10);
    EXPECT_TRUE(dialoghi_.requests().empty());
    const QString generato = seriale->text();
    seriale->setText("123456789012");
    QTest::mouseDClick(seriale, Qt::LeftButton);
    // A serial of 12 characters is left as it is by the double click.
    EXPECT_EQ(seriale->text(), "123456789012");
    seriale->setText("AB");
    // A short serial such as "AB" may be replaced, but the window asks first, and No keeps it.
    dialoghi_.answer(ui::MsgBoxResult::No);
    QTest::mouseDClick(seriale, Qt::LeftButton);
    EXPECT_EQ(dialoghi_.messages().back(), "Sostituire l'attuale codice seriale con uno nuovo?");
    EXPECT_EQ(seriale->text(), "AB");
    auto* riparazione = c<QLineEdit>(*f, "txtDataRiparazione");
    riparazione->setText("01/01/2020");
    QTest::mouseDClick(riparazione, Qt::LeftButton);
    // A double click overwrites a date that is already there, without asking.
    EXPECT_EQ(riparazione->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(generato.endsWith(QDate::currentDate().toString("ddMM")));
}

TEST_P(JobCardWindow, FailureAtEachStepShowsTheErrorAndTheCardSavesAgain)
{
    // The save is broken once at each of its eight steps. A late failure is the harder case, as
    // the card row may already be written by then and has to disappear again.
    for (Passo guasto : {Passo::Numero, Passo::Riga, Passo::Ricambi, Passo::Aggiornamento, Passo::Allegati,
             Passo::ControlloQualita, Passo::CodiceBarre, Passo::Commit}) {
        auto f = apri(0);
        QTest::keyClicks(c<QLineEdit>(*f, "txtModello"), "Nokia");
        // The save calls this hook with the step it has reached. Throwing a database error at the
        // chosen step imitates a failure there and lets the other steps run normally.
        f->setPassoSalvataggio([guasto](Passo p) {
            if (p == guasto)
                throw db::DbError(3022, "guasto");
        });
        dialoghi_.clear();
        c<QPushButton>(*f, "cmdSalva")->click();
        ASSERT_EQ(dialoghi_.messages().size(), 1u);
        EXPECT_EQ(dialoghi_.messages()[0], "Errore 3022 guasto a riga 0");
        EXPECT_EQ(dialoghi_.last().title, "Errore");
        // The ID must still be 0 even when the failure comes after the row was inserted. Otherwise
        // the next save would try to update a row that was rolled back.
        EXPECT_EQ(f->IDScheda, 0);
        EXPECT_TRUE(f->blnModificato);
        EXPECT_TRUE(giallo(*f));
        EXPECT_TRUE(c<QPushButton>(*f, "cmdChiudi")->isVisible());
        EXPECT_TRUE(c<QPushButton>(*f, "cmdStampa")->isVisible());
        EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 0);
        // An empty function takes the hook away, and the same window is saved again without
        // retyping anything.
        f->setPassoSalvataggio({});
        c<QPushButton>(*f, "cmdSalva")->click();
        // The single message is the earlier failure, so the second save went through without a
        // dialog.
        EXPECT_EQ(dialoghi_.messages().size(), 1u);
        EXPECT_NE(f->IDScheda, 0);
        EXPECT_FALSE(f->blnModificato);
        EXPECT_EQ(conta("Select Count(*) From TApparecchi Where Modello = 'Nokia'"), 1);
        // The stored card is removed so that the next step again starts from a table with 0 rows.
        database().exec("Delete From TApparecchi");
    }
}

// --- Lookups and linked master data ----------------------------------------------------

// Chooses the first row of the lookup once it opens, or closes it without a choice.
INSTANTIATE_TEST_SUITE_P(
    Engines, JobCardWindow, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

// On SQLite, where another program can leave in a column what its kind does not hold.
class JobCardWindowSqlite : public JobCardWindow { };

// An older release's text or blob in a number column, which the card shows as 0, and a stored
// CR LF, which the text area shows as a line break, are written back as they were by a save of
// another field; a value typed in place of one is written, and a later save keeps that.
TEST_P(JobCardWindowSqlite, AnOlderTextOrBlobInANumberColumnSurvivesASaveOfAnotherField)
{
    const long long id
        = inserisci("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello) Values (4, #2024-05-06#, 'Vecchio')");
    {
        // The values are written by SQL that bypasses the program, since its own save would not
        // put text or a blob into a number column. X'01' is a blob of one byte, and char(13, 10)
        // is a CR LF pair.
        const auto [codice, uscita] = test::scriviComeVersioneVecchia(database().connectionString(),
            QStringLiteral("UPDATE TApparecchi SET CostoSubito = 'abc', CostoPreventivo = X'01', Cod_Ubicazione = 'xyz', "
                           "StatoGenerale = 'graffi' || char(13, 10) || 'ammaccature' WHERE ID = %1;")
                .arg(id));
        ASSERT_EQ(codice, 0) << uscita.toStdString();
    }
    // The SQLite tool works on a file, so the path is taken from the data source of the connection
    // string.
    const QString file = db::ConnectionString::parse(database().connectionString()).dataSource;
    // Reads the row with its storage types visible: quote() prints text as 'abc', a number as 5
    // and a blob as X'01'. The CR is turned into a visible mark, while the line feed stays as it
    // is and shows up as \n in the expected text.
    const auto salvati = [&] {
        return test::sqlite3Tool(file,
            QStringLiteral("SELECT Modello, quote(CostoSubito), quote(CostoPreventivo), quote(Cod_Ubicazione), "
                           "replace(StatoGenerale, char(13), '<CR>') FROM TApparecchi WHERE ID = %1;")
                .arg(id))
            .second.toStdString();
    };
    {
        auto f = apri(id);
        // The text cannot be shown as an amount and appears as 0,00. Writing that shown value back
        // would destroy the stored one, which is what the next save must not do.
        EXPECT_EQ(testo(*f, "txtCostoSubito"), "0,00");
        digitaEEsci(*f, "txtModello", "Nuovo");
        c<QPushButton>(*f, "cmdSalva")->click();
        EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
        // Only the model has changed. The three odd values and the CR LF are as they were,
        // although the boxes showed something else.
        EXPECT_EQ(salvati(), "Nuovo|'abc'|X'01'|'xyz'|graffi<CR>\nammaccature");
        // Typing in the box replaces the odd value for good: 'abc' becomes the number 5, while the
        // untouched blob and text stay.
        digitaEEsci(*f, "txtCostoSubito", "5");
        c<QPushButton>(*f, "cmdSalva")->click();

        EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
        EXPECT_EQ(salvati(), "Nuovo|5|X'01'|'xyz'|graffi<CR>\nammaccature");
        digitaEEsci(*f, "txtModello", "Ancora");
        c<QPushButton>(*f, "cmdSalva")->click();
        // The value kept from loading must be dropped once it has been replaced. If it were still
        // remembered, this third save would put 'abc' back over the 5.
        EXPECT_EQ(salvati(), "Ancora|5|X'01'|'xyz'|graffi<CR>\nammaccature");
    }
}

// One engine is enough, because the test relies on SQLite storing a value of another type in a
// column and on SQLite's own tool to write and read it.
INSTANTIATE_TEST_SUITE_P(Motori, JobCardWindowSqlite, ::testing::Values(db::Engine::SQLite), fx::test::EngineParamName());

} // namespace
