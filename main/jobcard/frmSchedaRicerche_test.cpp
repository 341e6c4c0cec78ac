/*
 * Drives the job card window through its buttons, boxes and keys, then checks both what the
 * controls show and what reaches the database. A test inserts the rows it needs, opens a card with
 * apri (0 for a new one), and acts on controls found by object name. Dialogs run during the click
 * that opens them, so their handler has to be armed before that click. A lookup box shows a name
 * as its text and carries the key in its tag; the save writes the tag. blnModificato, IDScheda and
 * the dialog script dialoghi_ show whether the card changed, was saved, or put up a message.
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

// Arms a one-time answer for the next lookup dialog, so it must be called before the click that
// opens it. With scegli true, Return takes the current row; with false, Escape leaves without a
// choice. The title is written through the pointer while the dialog is open, so the caller's
// string has to live until the click returns.
void nellaRicerca(bool scegli, QString* titolo = nullptr)
{
    QuandoSiApre<QDialog>([scegli, titolo](QDialog* w) {
        EXPECT_EQ(w->objectName(), "frmZoomGenerale");
        if (titolo)
            *titolo = w->windowTitle();
        // The ASSERT leaves only this lambda, not the test that armed it: without the grid no key
        // is sent to the dialog.
        QWidget* fg = w->findChild<QWidget*>("FG");
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        QTest::keyClick(fg, scegli ? Qt::Key_Return : Qt::Key_Escape);
    });
}

TEST_P(JobCardWindow, LookupsWriteTheKeyIntoTheTag)
{
    // The committente has both a row id, returned here, and its own Codice 41. The card must store
    // the Codice, so the two numbers have to differ for the test to prove anything; the EXPECT_NE
    // below checks that they do.
    const long long comm
        = inserisci("Insert Into TCommittenti (Codice, Committente, Email) Values (41, 'Ditta Verdi', 'v@d.it')");
    const long long centro = inserisci("Insert Into TCentriAss (RagioneSociale) Values ('Centro Sud')");
    inserisci("Insert Into TUbicazioni (Codice, Ubicazione) Values (6, 'Banco')");
    const long long anna = inserisci("Insert Into TClienti (NomeCognome, Citta) Values ('Anna', 'Pisa')");
    inserisci("Insert Into TLavorazioni (Codice, Lavorazione) Values (1, 'Pulizia')");
    auto f = apri(0);

    QString titolo;
    nellaRicerca(true, &titolo);
    c<QPushButton>(*f, "cmdSelezCommittente")->click();
    EXPECT_EQ(titolo, "Elenco Committenti");
    EXPECT_EQ(testo(*f, "txtCommittente"), "Ditta Verdi");
    // The text is what the operator reads, the tag is what the save writes: "Ditta Verdi" on
    // screen, 41 in Cod_Committente.
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCommittente")), "41");
    EXPECT_NE(comm, 41);
    EXPECT_TRUE(f->blnModificato);

    nellaRicerca(true);
    c<QPushButton>(*f, "cmdCercaCentroAssistenza")->click();
    EXPECT_EQ(testo(*f, "txtID_CentroAss"), "Centro Sud");
    // Unlike the committente, the service centre is keyed by its row id, so the expected tag is
    // the value returned by the insert. The customer below works the same way, while the location
    // uses its Codice, 6.
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtID_CentroAss")), QString::number(centro));
    nellaRicerca(true);
    c<QPushButton>(*f, "cmdCercaLocazione")->click();
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtUbicazione")), "6");
    nellaRicerca(true);
    c<QPushButton>(*f, "cmdSelezCliente")->click();
    EXPECT_EQ(testo(*f, "txtCliente_Citta"), "Pisa");
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCliente_NomeCognome")), QString::number(anna));
    nellaRicerca(true);
    c<QPushButton>(*f, "cmdCercaLavorazione")->click();
    // This lookup brings back text instead of a key: the description goes into the repair notes
    // followed by a line break, ready for another entry.
    EXPECT_EQ(note(*f, "txtDescrizioneRiparazione"), "Pulizia\n");

    c<QPushButton>(*f, "cmdSalva")->click();
    // Each key is read back from the saved row, which shows that the save takes it from the tag
    // and not from the visible name.
    EXPECT_EQ(conta("Select Cod_Committente From TApparecchi"), 41);
    EXPECT_EQ(conta("Select Cod_Ubicazione From TApparecchi"), 6);
    EXPECT_EQ(conta("Select ID_Cliente From TApparecchi"), anna);
    EXPECT_EQ(conta("Select ID_CentroAss From TApparecchi"), centro);
}

// Escape must never leave a key behind, but the buttons differ in whether they mark the card as
// modified. The table below fixes that difference button by button, so a change that makes them
// all alike fails here.
TEST_P(JobCardWindow, LookupClosedWithoutAChoice)
{
    inserisci("Insert Into TCommittenti (Codice, Committente) Values (1, 'Ditta')");
    inserisci("Insert Into TClienti (NomeCognome) Values ('Anna')");
    struct Caso {
        const char* bottone;
        bool segna;
    };
    // The customer and location lookups leave the card unmodified when cancelled; the committente,
    // service centre and repair lookups set blnModificato even though nothing was chosen.
    for (const Caso& caso : {Caso{"cmdSelezCliente", false}, Caso{"cmdCercaLocazione", false}, Caso{"cmdSelezCommittente", true},
             Caso{"cmdCercaCentroAssistenza", true}, Caso{"cmdCercaLavorazione", true}}) {
        // A new card for each case, because a flag set by one button would otherwise still be set
        // when the next one is checked.
        auto f = apri(0);
        nellaRicerca(false);
        c<QPushButton>(*f, caso.bottone)->click();
        EXPECT_EQ(f->blnModificato, caso.segna) << caso.bottone;
        // A tag of "0" stands for no key chosen. The committente and customer boxes are checked
        // after every button, so a lookup that writes into another one's box is caught too.
        EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCommittente")), "0");
        EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCliente_NomeCognome")), "0");
    }
}

TEST_P(JobCardWindow, CustomerDialogFromTheCard)
{
    const long long anna = inserisci("Insert Into TClienti (NomeCognome, Citta, NumeroTelefono) Values ('Anna', 'Pisa', '1')");
    const long long id = inserisci(QStringLiteral("Insert Into TApparecchi (NumeroScheda, ID_Cliente) Values (1, %1)").arg(anna));
    auto f = apri(id);
    // Starts at -1, which is neither a customer's id nor the 0 of a new customer, so a handler
    // that did not run cannot pass for one that did.
    int mostrato = -1;
    QuandoSiApre<frame::frmCliente>([&](frame::frmCliente* w) {
        // Reads the id the window was opened with before changing anything, then saves from inside
        // the dialog. The card has to show "Lucca" once the click returns, without being opened
        // again.
        mostrato = w->ID_Cliente;
        w->txtCliente_Citta->setText("Lucca");
        w->cmdSalva->click();
    });
    c<QPushButton>(*f, "cmdModificaCliente")->click();
    EXPECT_EQ(mostrato, anna);
    EXPECT_EQ(testo(*f, "txtCliente_Citta"), "Lucca");
    EXPECT_FALSE(f->blnModificato); // the card still names the same customer

    // Inserisci closed without saving keeps the card's customer.
    QuandoSiApre<frame::frmCliente>([](frame::frmCliente* w) { w->cmdChiudi->click(); });
    c<QPushButton>(*f, "cmdInserisciCliente")->click();
    EXPECT_EQ(testo(*f, "txtCliente_NomeCognome").toUpper(), "ANNA"); // the customer window keeps names in upper case
    // Armed again because the handler before it was used up by the cancelled window. The id seen
    // here must be 0: Inserisci starts an empty customer even when the card already names Anna.
    QuandoSiApre<frame::frmCliente>([&](frame::frmCliente* w) {
        mostrato = w->ID_Cliente;
        w->txtCliente_NomeCognome->setText("Carlo");
        w->txtCliente_NumeroTelefono->setText("2");
        w->cmdSalva->click();
    });
    c<QPushButton>(*f, "cmdInserisciCliente")->click();
    EXPECT_EQ(mostrato, 0);
    EXPECT_EQ(testo(*f, "txtCliente_NomeCognome").toUpper(), "CARLO");
    // Now the card points to another customer, so it has something to save; editing Anna's own
    // data above did not count as a change to the card.
    EXPECT_TRUE(f->blnModificato);

    // Removing the customer clears the key and the six boxes that show the customer's data. The
    // row in TClienti is not looked at here; only the card's link is checked.
    c<QPushButton>(*f, "cmdTogliCliente")->click();
    EXPECT_EQ(ui::tag(c<QLineEdit>(*f, "txtCliente_NomeCognome")), "0");
    for (const char* box : {"txtCliente_NomeCognome", "txtCliente_Indirizzo", "txtCliente_Citta", "txtCliente_NumeroTelefono",
             "txtCliente_TelFisso", "txtCliente_Email"})
        EXPECT_EQ(testo(*f, box), "") << box;
    // Modifica without a customer opens nothing (a dialog would keep the test waiting).
    c<QPushButton>(*f, "cmdModificaCliente")->click();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    c<QPushButton>(*f, "cmdSalva")->click();
    // The removal reaches the database only with the save, after which ID_Cliente reads as 0
    // instead of Anna's or Carlo's id.
    EXPECT_EQ(conta("Select ID_Cliente From TApparecchi"), 0);
}

TEST_P(JobCardWindow, EditorProgramsStartWithTheirFields)
{
    std::vector<std::pair<QString, QStringList>> avviati;
    // Replaces the launcher with one that records the program and its fields and reports success,
    // so no process is started. The list is captured by reference and fills up in click order.
    frame::Finestre::impostaAvviatore([&](const QString& programma, const QStringList& campi, QString*) {
        avviati.emplace_back(programma, campi);
        return true;
    });
    auto f = apri(0);
    c<QPushButton>(*f, "cmdGestioneCommittenti")->click();
    // The program files do not exist yet, so the click must end in a message and never get as far
    // as the launcher.
    ASSERT_EQ(dialoghi_.messages().size(), 1u); // not installed
    EXPECT_EQ(dialoghi_.messages()[0], "Programma non trovato: Committenti");
    EXPECT_EQ(dialoghi_.last().title, "Errore");
    EXPECT_TRUE(avviati.empty());

    QDir().mkpath(log_.path() + "/SP");
    for (const char* programma : {"Committenti", "PuntiRiparazione", "PezziSchedario"}) {
        // An empty file with the execute permission is enough, since the launcher above runs
        // nothing; the card only has to find the program under SP in the program folder.
        QFile file(log_.path() + "/SP/" + programma);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    c<QPushButton>(*f, "cmdGestioneCommittenti")->click();
    c<QPushButton>(*f, "cmdGestioneCentriAss")->click();
    ASSERT_EQ(avviati.size(), 2u);
    EXPECT_EQ(avviati[0].first, QDir(log_.path()).filePath("SP/Committenti"));
    EXPECT_EQ(avviati[1].first, QDir(log_.path()).filePath("SP/PuntiRiparazione"));
    // The editors receive two fields: the connection string with its password taken out, because
    // it travels on a command line, and an empty second field.
    const QStringList attesi{db::ConnectionString::withoutPassword(database().connectionString()), QString()};
    EXPECT_EQ(avviati[0].second, attesi);
    EXPECT_EQ(avviati[1].second, attesi);
    // Checks the full command line as well: the program path, one space, then the fields in the
    // form that campiAvvio gives them.
    EXPECT_EQ(os::buildCommandLine(avviati[0].first, avviati[0].second), avviati[0].first + " " + test::campiAvvio(attesi));

    // "Archivio Ricambi" runs the main window's command.
    frame::MainForm principale;
    c<QPushButton>(*f, "cmdArchivioRicambi")->click();
    ASSERT_EQ(avviati.size(), 3u);
    EXPECT_EQ(avviati[2].first, QDir(log_.path()).filePath("SP/PezziSchedario"));
    // Still the single message from the first click: the three later starts found their program
    // and reported nothing.
    EXPECT_EQ(dialoghi_.messages().size(), 1u);
}

TEST_P(JobCardWindow, CodeTablesOpenWithTheirNamesAndTheListsAreReadAgain)
{
    database().exec("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')");
    std::vector<frame::ParametriDescrizioni> aperti;
    // Stands in for the code table window: it records the parameters and, for TMarche, adds a
    // brand as an operator would. Returning true tells the card that its list may be read again.
    frame::Finestre::registraDescrizioni([&](const frame::ParametriDescrizioni& p) {
        aperti.push_back(p);
        if (p.pblNomeTabella == "TMarche")
            database().exec("Insert Into TMarche (Codice, Marca) Values (4, 'Apple')");
        return true;
    });
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda, Cod_Marca) Values (1, 3)");
    auto f = apri(id);
    auto* marche = c<QComboBox>(*f, "cboMarca");
    ASSERT_EQ(marche->currentText(), "Nokia");
    c<QPushButton>(*f, "cmdGestioneMarchi")->click();
    // Nokia, the Apple row added while the table was open, and one entry that this test did not
    // insert. A count of 2 would mean the list was not read again.
    EXPECT_EQ(marche->count(), 3);
    EXPECT_EQ(marche->currentText(), "Nokia"); // the card keeps its brand
    EXPECT_FALSE(f->blnModificato);
    // The click order fixes the positions checked below: 0 for brands, 1 for device types, 2 for
    // repairs, 3 for locations.
    for (const char* b : {"cmdGestioneApparecchi", "cmdGestioneLavorazioni", "cmdGestioneUbicazioni"})
        c<QPushButton>(*f, b)->click();
    ASSERT_EQ(aperti.size(), 4u);
    EXPECT_EQ(aperti[0].pblTitoloFinestra, "Gestione Marchi degli apparecchi");
    EXPECT_EQ(aperti[0].pblTitoloFrame, "Elenco dei marchi inseriti");
    EXPECT_EQ(aperti[0].pblNomeCampoDescrizione, "Marca");
    EXPECT_EQ(aperti[1].pblNomeTabella, "TTipiApparecchi");
    EXPECT_EQ(aperti[1].pblNomeCampoDescrizione, "TipoApparecchio");
    EXPECT_EQ(aperti[2].pblTitoloFrame, "Elenco Lavorazioni di riparazione");
    EXPECT_EQ(aperti[3].pblTitoloFrame, "Elenco Ubicazioni delle apparecchiature");
    EXPECT_EQ(aperti[3].pblNomeCampoCodice, "Codice");
    // A list that did not load (its box told why) leaves the card's list as it was: read again, it
    // would fail a second time for the same command.
    frame::Finestre::registraDescrizioni([&](const frame::ParametriDescrizioni&) {
        database().exec("Insert Into TMarche (Codice, Marca) Values (5, 'Sony')");
        return false;
    });
    c<QPushButton>(*f, "cmdGestioneMarchi")->click();
    // Sony is in the table by now, but the window returned false, so the combo keeps its three
    // entries.
    EXPECT_EQ(marche->count(), 3);
}

TEST_P(JobCardWindow, TheMainWindowClosesAnOpenCardWithoutAsking)
{
    RegistraScheda();
    frame::Finestre::chiudi(frame::Finestra::Scheda); // none open: nothing happens
    auto f = apri(0);
    // Typed key by key, as an operator would, to leave the card with an unsaved change. Without
    // one, closing in silence would prove nothing.
    QTest::keyClicks(c<QLineEdit>(*f, "txtModello"), "X");
    ASSERT_TRUE(f->blnModificato);
    frame::Finestre::chiudi(frame::Finestra::Scheda);
    EXPECT_FALSE(f->isVisible());
    // The close request names a kind of window and not an object; the card must vanish without
    // asking whether to save.
    EXPECT_TRUE(dialoghi_.requests().empty());
}

// Every column typed into its control comes back in it after the save and a new opening.
TEST_P(JobCardWindow, EveryColumnRoundTripsThroughTheWindow)
{
    // The codes differ from table to table (1, 8, 9, 4, 6), so a key saved in the wrong column
    // would not bring back the name expected at the end.
    database().exec("Insert Into TOperatori (Codice, NomeOperatore) Values (1, 'Luca')");
    database().exec("Insert Into TMarche (Codice, Marca) Values (8, 'Nokia')");
    database().exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (9, 'Tablet')");
    database().exec("Insert Into TUbicazioni (Codice, Ubicazione) Values (4, 'Banco')");
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (6, 'Ditta')");
    const long long centro = inserisci("Insert Into TCentriAss (RagioneSociale) Values ('Centro')");
    const long long cliente = inserisci("Insert Into TClienti (NomeCognome) Values ('Anna')");
    auto f = apri(0);
    int i = 0;
    for (const ColonnaScheda& col : colonne()) {
        // Counted before the skip, so i is the column's position in colonne() and gives each
        // column its own value. Tag columns are set by hand after the loop, and NumeroScheda is
        // left to the window.
        ++i;
        if (col.sorgente == Sorgente::Tag || col.colonna == "NumeroScheda")
            continue;
        QWidget* w = f->findChild<QWidget*>(col.controllo);
        QString valore;
        switch (col.conversione) {
        case Conversione::Testo: {
            // The column's initial, an apostrophe and the position, such as M'5 for a name
            // starting with M in fifth place. The apostrophe is there on purpose, to send a quote
            // through the save.
            valore = QStringLiteral("%1'%2").arg(col.colonna.left(1)).arg(i);
            // Within its column ("Gruppo" takes two characters): the engine refuses more.
            const int misura = schema::limitiColonna(QStringLiteral("TApparecchi"), col.colonna).size;
            // A size of 0 or less means no limit to apply. In a column of two characters, G'12 is
            // cut to G', which still carries the apostrophe.
            if (misura > 0)
                valore.truncate(misura);
            break;
        }
        case Conversione::Data:
            // The day runs from 01 to 27, so it exists in February: position 5 gives 06/02/2011,
            // 26 gives 27/02/2011 and 27 starts again at 01/02/2011.
            valore = QStringLiteral("%1/02/2011").arg(i % 27 + 1, 2, 10, QLatin1Char('0'));
            break;
        case Conversione::Importo:
            // An amount with a thousands point and a decimal comma: position 5 gives 1.234,15.
            // Both separators have to survive the conversion to a number and back.
            valore = QStringLiteral("1.234,%1").arg(10 + i);
            break;
        case Conversione::Flag:
            valore = "1";
            break;
        case Conversione::Intero:
            break;
        }
        // The control's type decides how the value is entered. Anything that is not a text box,
        // notes box or check box must be one of the two names in the last branch, which are set
        // after the loop; a column bound to another sort of control fails here until the test
        // handles it.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(valore);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(valore);
        else if (auto* k = qobject_cast<QCheckBox*>(w))
            k->setChecked(true);
        else
            EXPECT_TRUE(col.controllo == "optTipoDocumento" || col.controllo == "cboNomeOperatore")
                << col.controllo.toStdString();
    }
    c<QRadioButton>(*f, "optTipoDocumento_1")->setChecked(true);
    auto* operatori = c<QComboBox>(*f, "cboNomeOperatore");
    operatori->setCurrentIndex(voce(operatori, "Luca"));
    auto* marche = c<QComboBox>(*f, "cboMarca");
    marche->setCurrentIndex(voce(marche, "Nokia"));
    auto* tipi = c<QComboBox>(*f, "cboTipoApparecchio");
    tipi->setCurrentIndex(voce(tipi, "Tablet"));
    auto* stati = c<QComboBox>(*f, "cboStatoRip");
    // Takes the last status, whatever its name, and remembers the text for the comparison in the
    // second window.
    stati->setCurrentIndex(stati->count() - 1);
    const QString stato = stati->currentText();
    const std::pair<const char*, QString> tag[] = {{"txtUbicazione", "4"}, {"txtCommittente", "6"},
        {"txtID_CentroAss", QString::number(centro)}, {"txtCliente_NomeCognome", QString::number(cliente)}};
    // Only the keys are set, not the visible names. The names expected in the second window can
    // therefore come only from the lookup tables, through the saved keys.
    for (const auto& [box, valore] : tag) ui::setTag(c<QLineEdit>(*f, box), valore);
    const QString codice = testo(*f, "txtCodBarre");
    c<QPushButton>(*f, "cmdSalva")->click();
    // A refused value would show up here as a message. The text after << is evaluated only on
    // failure, so front() is not called on an empty list.
    ASSERT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();

    // A second window loads the saved row by its id while the first stays open, so the two can be
    // compared control by control.
    auto g = apri(f->IDScheda);
    for (const ColonnaScheda& col : colonne()) {
        if (col.sorgente == Sorgente::Tag || col.colonna == "NumeroScheda")
            continue;
        const QWidget* prima = f->findChild<QWidget*>(col.controllo);
        const QWidget* dopo = g->findChild<QWidget*>(col.controllo);
        if (const auto* e = qobject_cast<const QLineEdit*>(prima)) {
            // The save stores an apostrophe as a backtick, so M'5 must come back as M`5. The same
            // replacement is expected in the notes boxes and in the barcode.
            EXPECT_EQ(qobject_cast<const QLineEdit*>(dopo)->text(), QString(e->text()).replace('\'', '`'))
                << col.colonna.toStdString();
        } else if (const auto* p = qobject_cast<const QPlainTextEdit*>(prima)) {
            EXPECT_EQ(qobject_cast<const QPlainTextEdit*>(dopo)->toPlainText(), p->toPlainText().replace('\'', '`'))
                << col.colonna.toStdString();
        } else if (qobject_cast<const QCheckBox*>(prima)) {
            EXPECT_TRUE(qobject_cast<const QCheckBox*>(dopo)->isChecked()) << col.colonna.toStdString();
        }
    }
    EXPECT_TRUE(c<QRadioButton>(*g, "optTipoDocumento_1")->isChecked());
    EXPECT_EQ(c<QComboBox>(*g, "cboNomeOperatore")->currentText(), "Luca");
    EXPECT_EQ(c<QComboBox>(*g, "cboMarca")->currentText(), "Nokia");
    EXPECT_EQ(c<QComboBox>(*g, "cboTipoApparecchio")->currentText(), "Tablet");
    EXPECT_EQ(c<QComboBox>(*g, "cboStatoRip")->currentText(), stato);
    EXPECT_EQ(testo(*g, "txtUbicazione"), "Banco");
    EXPECT_EQ(testo(*g, "txtCommittente"), "Ditta");
    EXPECT_EQ(testo(*g, "txtID_CentroAss"), "Centro");
    EXPECT_EQ(testo(*g, "txtCliente_NomeCognome"), "Anna");
    EXPECT_EQ(testo(*g, "txtCodBarre"), QString(codice).replace('\'', '`'));
    // Filling the controls from the database must not count as an edit, or closing a card just
    // opened would ask to save it.
    EXPECT_FALSE(g->blnModificato);
}

TEST_P(JobCardWindow, SaveWritesTheCourtesyDeviceIntoTheNotesWhenSet)
{
    auto f = apri(0);
    c<QLineEdit>(*f, "txtSost_MarcaModello")->setText("Nokia 3310");
    c<QPushButton>(*f, "cmdSalva")->click();
    // With the setting still off, the save leaves the print notes empty although a courtesy device
    // is entered.
    EXPECT_EQ(db().scalar("Select NoteStampa From TApparecchi").toString(), "");
    // The setting changes while the card is open, and the next save must already follow it.
    database().exec("Update TImpostazioni Set AppCortesiaAutomaticoNote = True");
    c<QPushButton>(*f, "cmdSalva")->click();
    c<QPushButton>(*f, "cmdSalva")->click(); // the line is replaced, not added again
    EXPECT_EQ(db().scalar("Select NoteStampa From TApparecchi").toString(), note(*f, "txtNoteStampa"));
    // Serial number and state are empty, so their labels stand with nothing after them. Two saves
    // must still give one line, and the box must match the stored text.
    EXPECT_EQ(note(*f, "txtNoteStampa").count("* Apparecchio di cortesia: Nokia 3310 SN:  Stato: "), 1);
    // isHidden looks at the label's own flag. isVisible would also be false when the label merely
    // sits on a tab that is not in front.
    EXPECT_FALSE(c<QLabel>(*f, "lblRiportatoInNote")->isHidden());
}

// Alt+S is "Salva" alone: typed in a box of the first tab, it saves the card.
TEST_P(JobCardWindow, AltSSavesFromTheFirstTabAndEveryMnemonicIsUnique)
{
    auto f = apri(0);
    // Groups the buttons of the whole card by mnemonic letter, whatever their tab; two buttons
    // under one letter would make Alt plus that letter ambiguous.
    std::map<QChar, QStringList> lettere;
    for (const QAbstractButton* b : f->findChildren<QAbstractButton*>()) {
        const QKeySequence m = QKeySequence::mnemonic(b->text());
        if (!m.isEmpty())
            lettere[QChar(char16_t(m[0].key()))] << b->objectName();
    }
    for (const auto& [lettera, bottoni] : lettere)
        EXPECT_EQ(bottoni.size(), 1) << QString(lettera).toStdString() << ": " << bottoni.join(", ").toStdString();
    EXPECT_EQ(lettere[QChar('S')], QStringList{"cmdSalva"});

    // Qt delivers shortcuts only in the active window, so the key must not be sent before the
    // window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    auto* modello = c<QLineEdit>(*f, "txtModello");
    modello->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(modello, "Lumia 800");
    QTest::keyClick(modello, Qt::Key_S, Qt::AltModifier);
    // A mnemonic clicks its button as a short animation: wait for the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->IDScheda != 0; })) << "Alt+S did not save";
    EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_EQ(conta("Select Count(*) From TApparecchi Where Modello = 'Lumia 800'"), 1);
    EXPECT_FALSE(f->blnModificato);
}

// The card fits the screen: the tabs scroll, the three buttons stay in the window whatever
// the tab, and the label section can be scrolled into sight on its tab.
TEST_P(JobCardWindow, TheCardFitsTheScreenAndItsButtonsStayInSight)
{
    auto f = apri(0);
    const QRect schermo = f->screen()->availableGeometry();
    // frameGeometry includes the title bar and borders, and availableGeometry leaves out the space
    // taken by the desktop's own bars.
    EXPECT_TRUE(schermo.contains(f->frameGeometry()));
    // The tabs scroll, so their content must not force a minimum height on the window; less than
    // half the screen leaves ample room to shrink it.
    EXPECT_LT(f->minimumSizeHint().height(), schermo.height() / 2);
    auto* tab = c<QTabWidget>(*f, "SSTab1");
    for (int t = 0; t < tab->count(); ++t) {
        tab->setCurrentIndex(t);
        // Lets the layout settle after the change of tab; positions read earlier could belong to
        // the previous one.
        QCoreApplication::processEvents();
        for (const char* nome : {"cmdStampa", "cmdSalva", "cmdChiudi"}) {
            const QPushButton* b = c<QPushButton>(*f, nome);
            EXPECT_TRUE(b->isVisible()) << nome << " on " << tab->tabText(t).toStdString();
            // The button's corner is converted to window coordinates first, since its own position
            // is relative to its parent. The whole rectangle must lie inside the window.
            EXPECT_TRUE(f->rect().contains(QRect(b->mapTo(f.get(), QPoint(0, 0)), b->size()))) << nome;
        }
    }
    tab->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* etichetta = c<QWidget>(*f, "FrameStampaEtichetta");
    auto* scorre = qobject_cast<QScrollArea*>(tab->currentWidget());
    ASSERT_NE(scorre, nullptr);
    scorre->ensureWidgetVisible(etichetta);
    QCoreApplication::processEvents();
    // The section's place in viewport coordinates after scrolling. An overlap is enough, because
    // the section may be larger than the part in view.
    const QRect vista(etichetta->mapTo(scorre->viewport(), QPoint(0, 0)), etichetta->size());
    EXPECT_TRUE(scorre->viewport()->rect().intersects(vista));
    EXPECT_TRUE(c<QPushButton>(*f, "cmdStampaEtichetta")->isVisible());
}

} // namespace
