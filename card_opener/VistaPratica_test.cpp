// The opener's start and its card as loaded: the command line, every stored column in its
// control, the controls of the features the opener leaves out, a new card.
#include "card_opener/VistaDiProva.h"

#include "main/jobcard/NomiControlli.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/DatabaseSorvegliato.h"
#include "testsupport/Modale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace fx;
using namespace fx::jobcard;

namespace {

// A bad line ends the program at once: no window, and the database it names, a real file,
// is never opened; "Ç" separates the fields as "ç" does.
TEST(OpenerProgram, ABadCommandLineEndsWithoutWindowOrDatabase)
{
    // Each pass starts the built opener as a separate process with one bad line: it must end by
    // itself with exit code 0 and leave the database file intact. A program that showed a card
    // would stay up until its window closed and so run into the 30 seconds of the wait.
    QTemporaryDir dir;
    const fx::test::DatabaseSorvegliato file(dir.filePath(QStringLiteral("FixoraDB.db")));
    const QString conn = file.connessione();
    const QString C2 = QString(QChar(0x00C7));
    // The cases are a line without a second field, then a second field that is text, a fraction, a
    // negative number or empty, and last no arguments at all. The third joins its fields by hand
    // with the upper-case separator instead of going through campiAvvio.
    const QStringList righe[] = {{conn}, {test::campiAvvio({conn, QStringLiteral("abc")})}, {conn + C2 + QStringLiteral("abc")},
        {test::campiAvvio({conn, QStringLiteral("5.5")})}, {test::campiAvvio({conn, QStringLiteral("-3")})},
        {test::campiAvvio({conn, {}})}, {}};
    for (const QStringList& argomenti : righe) {
        QProcess p;
        p.start(test::distDir() + QStringLiteral("/SP/VistaPratica"), argomenti);
        ASSERT_TRUE(p.waitForFinished(30000)) << argomenti.join(' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << argomenti.join(' ').toStdString();
        EXPECT_TRUE(file.intatto()) << argomenti.join(' ').toStdString();
    }
}

// A suite name of its own over the shared fixture, so that the instantiation at the end can run
// these tests on each engine.
class OpenerCard : public vista::prova::Vista { };

// idScheda refuses "3a" whole instead of reading the leading 3, and apriScheda returns before it
// builds the form. The unchanged row count and the empty log show that the refusal left no trace.
TEST_P(OpenerCard, ANonNumericIdOpensNoWindowAndWritesNothing)
{
    database().exec("Insert Into TApparecchi (NumeroScheda) Values (3)");
    EXPECT_EQ(vista::apriScheda(riga(QStringLiteral("3a"))), nullptr);
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 1);
    EXPECT_TRUE(logComandi().isEmpty());
}

// 999 is a well-formed ID, so the failure comes from the load and not from the ID check: it has to
// throw, not return nullptr or fall back to a new card. The table stays empty, so nothing was
// inserted on the way.
TEST_P(OpenerCard, AMissingCardFailsTheLoadBeforeAnyWindow)
{
    EXPECT_ANY_THROW(vista::apriScheda(riga(QStringLiteral("999"))));
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 0);
}

// impostaContesto is called alone here, so field 2 plays no part. The line names the program
// inside SP, and the folder put in the context must be the one above it. Comparing QDir objects
// compares the folders and not the spelling of their paths.
TEST_P(OpenerCard, TheFolderAboveSpIsTheMainProgramFolder)
{
    const frame::RigaAvvio r = riga(QStringLiteral("0"));
    vista::impostaContesto(r);
    EXPECT_EQ(QDir(frame::ContestoProgramma().CartellaProgramma), QDir(cartella()));
    EXPECT_TRUE(frame::ContestoProgramma().NomeOperatoreCorrente.isEmpty());
    EXPECT_TRUE(frame::ContestoProgramma().UtenteAmministratore());
}

// Every column the opener keeps, stored with a value of its own, shows in its control.
TEST_P(OpenerCard, EveryStoredColumnShowsInItsControl)
{
    // The lookup rows come first, with different codes, so that each key stored in the card below
    // resolves to a name the window can show.
    database().exec("Insert Into TOperatori (Codice, NomeOperatore) Values (1, 'Tecnico1')");
    database().exec("Insert Into TMarche (Codice, Marca) Values (8, 'Nokia')");
    database().exec("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (9, 'Tablet')");
    database().exec("Insert Into TUbicazioni (Codice, Ubicazione) Values (4, 'Banco')");
    database().exec("Insert Into TCommittenti (Codice, Committente) Values (6, 'Ditta')");
    const long long centro = inserisci("Insert Into TCentriAss (RagioneSociale) Values ('Centro Sud')");
    const long long cliente = inserisci("Insert Into TClienti (NomeCognome, Citta) Values ('Anna', 'Bari')");
    const long long ddt = inserisci("Insert Into TDocTrasporto (Sigla, Num, DataDoc) Values ('A', 12, #2025-03-05#)");

    // The value each column is stored with; the links name the rows above.
    std::map<QString, Value> valori;
    std::map<QString, QString> attesi; // what the control shows, where it is not the value's text
    int i = 0;
    // i also counts the columns that are skipped, so a value follows the column's place in the
    // whole list. With i = 17 a text is t'17, Gruppo is G7, an amount is 1017.25 and a date is 18
    // February 2011.
    for (const ColonnaScheda& col : colonne()) {
        ++i;
        if (!col.in(InsiemeColonne::Vista))
            continue;
        switch (col.conversione) {
        case Conversione::Testo:
            // The apostrophe shows that a stored text reaches its control unchanged; Gruppo gets
            // just two characters, whatever i is.
            valori[col.colonna] = col.colonna == "Gruppo" ? QStringLiteral("G%1").arg(i % 10) : QStringLiteral("t'%1").arg(i);
            break;
        case Conversione::Data: {
            // i % 27 + 1 runs from 1 to 27, so the day always exists in February.
            const QDate d(2011, 2, i % 27 + 1);
            valori[col.colonna] = QDateTime(d, QTime());
            attesi[col.colonna] = italian::formatDate(d);
            break;
        }
        case Conversione::Importo:
            valori[col.colonna] = Currency::fromDouble(1000 + i + 0.25);
            attesi[col.colonna] = italian::format(Currency::fromDouble(1000 + i + 0.25), QStringLiteral("#,##0.00"));
            break;
        case Conversione::Flag:
            valori[col.colonna] = true;
            break;
        case Conversione::Intero:
            valori[col.colonna] = 0;
            break;
        }
    }
    // These replace the loop's generic values where the window needs one it can resolve: a letter
    // that selects a radio button, an operator from the list, keys of existing rows.
    valori["TipoDocAcquisto"] = QStringLiteral("F");
    valori["NomeOperatore"] = QStringLiteral("Tecnico1");
    valori["NumeroScheda"] = 57;
    valori["ID_StatoRip"] = 3;
    valori["Cod_TipoApparecchio"] = 9;
    valori["Cod_Marca"] = 8;
    valori["ID_CentroAss"] = centro;
    valori["Cod_Ubicazione"] = 4;
    valori["ID_Cliente"] = cliente;
    valori["Cod_Committente"] = 6;
    valori["ID_UltDDTUscita"] = ddt;
    QStringList nomi, segni;
    Params parametri;
    // One pass fills names, placeholders and parameters, so the nth ? belongs to the nth name. The
    // values go in as parameters, so their apostrophes need no escaping.
    for (const auto& [colonna, valore] : valori) {
        nomi << colonna;
        segni << QStringLiteral("?");
        parametri.push_back(valore);
    }
    const long long id = db().insertGetId(
        QStringLiteral("Insert Into TApparecchi (%1) Values (%2)").arg(nomi.join(','), segni.join(',')), parametri);
    database().exec(
        QStringLiteral("Insert Into TAllegati (ID_Scheda, NumAllegato, FileAllegato) Values (%1, 2, 'foto.jpg')").arg(id));
    for (const char* codice : {"GH82-1", "GH82-2", "GH82-3"})
        database().exec(QStringLiteral("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (?, ?)"),
            {id, QString::fromLatin1(codice)});

    auto f = apri(id);
    ASSERT_TRUE(f);
    // Filling the controls during the load must not count as an edit.
    EXPECT_FALSE(f->blnModificato);
    for (const ColonnaScheda& col : colonne()) {
        if (!col.in(InsiemeColonne::Vista))
            continue;
        const std::string nome = col.colonna.toStdString();
        QWidget* w = f->findChild<QWidget*>(col.controllo);
        // This value is shown by a group of radio buttons, so it is checked apart, before the null
        // check on a single control.
        if (col.colonna == "TipoDocAcquisto") {
            EXPECT_TRUE(c<QRadioButton>(*f, "optTipoDocumento_1")->isChecked());
            continue;
        }
        ASSERT_NE(w, nullptr) << nome;
        // For these columns the control shows a name and keeps the key apart: a combo box in its
        // item data, another widget in its tag. ID_StatoRip is recognised by its text instead,
        // which begins with the key, as in "3 - ".
        if (col.sorgente == Sorgente::Tag) {
            const QString atteso = valori[col.colonna].toString();
            if (auto* lista = qobject_cast<QComboBox*>(w)) {
                if (col.colonna == "ID_StatoRip")
                    EXPECT_TRUE(lista->currentText().startsWith("3 - ")) << nome;
                else
                    EXPECT_EQ(lista->currentData().toString(), atteso) << nome;
            } else {
                EXPECT_EQ(ui::tag(w), atteso) << nome;
            }
            continue;
        }
        // Dates and amounts are compared with their formatted text, the rest with the value's
        // plain text.
        const QString atteso = attesi.count(col.colonna) ? attesi[col.colonna] : valori[col.colonna].toString();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The reference of a linked document shows the document instead (checked below).
            if (col.colonna != "RifDDTUscita") {
                EXPECT_EQ(e->text(), atteso) << nome;
            }
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            EXPECT_EQ(p->toPlainText(), atteso) << nome;
        } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
            EXPECT_TRUE(k->isChecked()) << nome;
        } else if (auto* lista = qobject_cast<QComboBox*>(w)) {
            EXPECT_EQ(lista->currentText(), atteso) << nome;
        } else {
            // A control class not handled above fails the test, so a new kind of control cannot go
            // unchecked.
            ADD_FAILURE() << "controllo di tipo inatteso " << nome;
        }
    }
    // The links show their rows.
    EXPECT_EQ(c<QLineEdit>(*f, "txtRifDDTUscita")->text(), "A12 del 05/03/2025");
    EXPECT_EQ(c<QLineEdit>(*f, "txtID_CentroAss")->text(), "Centro Sud");
    EXPECT_EQ(c<QLineEdit>(*f, "txtCommittente")->text(), "Ditta");
    EXPECT_EQ(c<QLineEdit>(*f, "txtUbicazione")->text(), "Banco");
    EXPECT_EQ(c<QLineEdit>(*f, "txtCliente_NomeCognome")->text(), "Anna");
    EXPECT_EQ(c<QLineEdit>(*f, "txtCliente_Citta")->text(), "Bari");
    EXPECT_EQ(c<QComboBox>(*f, "cboMarca")->currentText(), "Nokia");
    EXPECT_EQ(c<QComboBox>(*f, "cboTipoApparecchio")->currentText(), "Tablet");
    EXPECT_EQ(c<QLineEdit>(*f, "txtAttachment_2")->text(), "foto.jpg");
    auto* codici = c<QComboBox>(*f, "lstCodiciRicambi");
    ASSERT_EQ(codici->count(), 3);
    EXPECT_EQ(codici->itemText(0), "GH82-1");
    EXPECT_EQ(codici->itemText(2), "GH82-3");
    // isHidden asks whether the frame itself was hidden, so the result also holds when it lies on
    // a tab page that is not in front.
    EXPECT_FALSE(c<QWidget>(*f, "FrameNascosto1")->isHidden());
}

// The opener's window has none of the controls of the features it leaves out.
TEST_P(OpenerCard, NoControlOfTheFeaturesLeftOut)
{
    auto f = apri(0);
    ASSERT_TRUE(f);
    // The column list itself says what is left out: a column outside Vista must have no control at
    // all, not merely a hidden one.
    for (const ColonnaScheda& col : colonne()) {
        if (!col.in(InsiemeColonne::Vista)) {
            EXPECT_EQ(f->findChild<QWidget*>(col.controllo), nullptr) << col.controllo.toStdString();
        }
    }
    for (const char* nome : {"FG", "cmdCercaArticoli", "cmdEliminaRiga", "cmdArchivioRicambi", "txtListinoPredefinito",
             "txtCodArt", "txtDesArt", "txtTotDoc", "FGCQ", "chkAttivaCQ", "cmdReinviareInFatturazione",
             "cmdEmailDaModelloCliente", "cmdEmailDaModelloCommittente", "cmdEmailDaModelloCentroEsterno"})
        EXPECT_EQ(f->findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
    // What it keeps of the main card.
    for (const char* nome : {"lstCodiciRicambi", "cmdAggiungiCodiceRicambio", "cmdEliminaCodiceRicambio", "cmdCopyMemoryRicambio",
             "cmdSendSms", "cmdGenera", "cmdCodBarreFromImei", "cmdStampaEtichetta", "cmdGestioneClienti", "cmdEmailCliente",
             "cmdSelezCliente", "txtAttachment_5", "txtDataPrevRip"})
        EXPECT_NE(f->findChild<QWidget*>(QString::fromLatin1(nome)), nullptr) << nome;
    auto* tab = c<QTabWidget>(*f, "SSTab1");
    EXPECT_EQ(tab->count(), 6);
    for (int t = 0; t < tab->count(); ++t) {
        EXPECT_NE(tab->tabText(t), "Ricambi Utilizzati");
        EXPECT_NE(tab->tabText(t), "C.Q.");
    }
    EXPECT_EQ(c<QCheckBox>(*f, "chkNoAnteprimaEtichetta")->text(), "Stampa direttamente");
    EXPECT_EQ(c<QPushButton>(*f, "cmdSendSms")->text(), "Avviso SMS al cliente");
    EXPECT_EQ(c<QCheckBox>(*f, "chkConsegnatoSenzaDoc")->text(), "Riconsegnato senza documento");
    EXPECT_TRUE(c<QComboBox>(*f, "cboNomeOperatore")->isEnabled());
}

// "connç0": a new card with the next number, today's intake, "Nulla", the expected date
// with hyphens.
TEST_P(OpenerCard, IdZeroShowsANewCardWithTheNextNumber)
{
    // With 41 as the only stored number the new card shows 42, and GiorniConsegnaPrevista = 5 puts
    // the expected date five days after today.
    database().exec("Insert Into TApparecchi (NumeroScheda) Values (41)");
    database().exec("Update TImpostazioni Set GiorniConsegnaPrevista = 5");
    auto f = apri(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(c<QLineEdit>(*f, "txtNumScheda")->text(), "42");
    EXPECT_EQ(c<QLineEdit>(*f, "txtDataIngresso")->text(), italian::formatDate(QDate::currentDate()));
    EXPECT_EQ(c<QLineEdit>(*f, "txtDataPrevRip")->text(), QDate::currentDate().addDays(5).toString("dd-MM-yyyy"));
    EXPECT_TRUE(c<QRadioButton>(*f, "optTipoDocumento_2")->isChecked());
    EXPECT_EQ(c<QComboBox>(*f, "cboNomeOperatore")->currentIndex(), 0);
    EXPECT_EQ(c<QComboBox>(*f, "lstCodiciRicambi")->count(), 0);
    EXPECT_FALSE(f->blnModificato);
    // Opening a new card only proposes the number: no row is inserted before a save, so the count
    // is still 1.
    EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 1);
}

// A stored card never gets the preset, whatever the setting.
TEST_P(OpenerCard, AStoredCardKeepsAnEmptyExpectedDate)
{
    // The same setting gives a new card its date, as the test of ID 0 shows. In a stored card the
    // empty field must stay empty, or a later save could write a date nobody entered.
    database().exec("Update TImpostazioni Set GiorniConsegnaPrevista = 5");
    const long long id = inserisci("Insert Into TApparecchi (NumeroScheda) Values (7)");
    auto f = apri(id);
    ASSERT_TRUE(f);
    EXPECT_EQ(c<QLineEdit>(*f, "txtDataPrevRip")->text(), "");
}

// The stored operator selects its entry only when it matches letter for letter.
TEST_P(OpenerCard, TheOperatorMatchesInExactCase)
{
    database().exec("Insert Into TOperatori (Codice, NomeOperatore) Values (1, 'Tecnico1')");
    const long long esatto = inserisci("Insert Into TApparecchi (NumeroScheda, NomeOperatore) Values (1, 'Tecnico1')");
    // Only the letter case differs, so a comparison that ignored case would select the entry. An
    // index of -1 means that the combo box has no selection.
    const long long diverso = inserisci("Insert Into TApparecchi (NumeroScheda, NomeOperatore) Values (2, 'TECNICO1')");
    auto f = apri(esatto);
    ASSERT_TRUE(f);
    EXPECT_EQ(c<QComboBox>(*f, "cboNomeOperatore")->currentText(), "Tecnico1");
    f.reset();
    auto g = apri(diverso);
    ASSERT_TRUE(g);
    EXPECT_EQ(c<QComboBox>(*g, "cboNomeOperatore")->currentIndex(), -1);
}

// Every text the opener writes in place of the main card's, each where the operator reads it.
TEST_P(OpenerCard, EveryCaptionOfItsOwnIsShown)
{
    auto f = apri(0);
    ASSERT_TRUE(f);
    // Testo is the control's own text or a group box's title; Didascalia is the text of the label
    // tied to the control as its buddy.
    enum Dove { Testo, Didascalia };
    struct Caso {
        const char* controllo;
        Dove dove;
        const char* testo;
    };
    const Caso casi[] = {
        {"chkConsegnatoSenzaDoc", Testo, "Riconsegnato senza documento"},
        {"chkNoAnteprimaEtichetta", Testo, "Stampa direttamente"},
        {"cmdSendSms", Testo, "Avviso SMS al cliente"},
        {"cmdTogliCliente", Testo, "Togli cliente"},
        {"FrameCentroAssistenza", Testo, "Centro Assistenza"},
        {"Frame4", Testo, "Consegna Apparecchio di Cortesia"},
        {"FrameNascosto1", Testo, "Codici Ricambi Utilizzati"},
        {"txtCostoAddebitato", Didascalia, "Addebitato al cliente"},
        {"txtComunicazioni", Didascalia, "Comunicazioni intercorse"},
        {"txtUbicazione", Didascalia, "Ubicazione dell'apparecchio"},
        {"txtRifDocRic", Didascalia, "Rif. Doc. Ulteriore"},
        {"txtSerialNumber3", Didascalia, "Nuovo codice seriale"},
    };
    for (const Caso& caso : casi) {
        QWidget* w = c<QWidget>(*f, caso.controllo);
        ASSERT_NE(w, nullptr) << caso.controllo;
        QString mostrato;
        if (caso.dove == Didascalia) {
            // A caption is found from the label's side, since a label knows its buddy but not the
            // reverse. With no match mostrato stays empty and the comparison below fails.
            for (const QLabel* l : f->findChildren<QLabel*>())
                if (l->buddy() == w)
                    mostrato = l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w))
            mostrato = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            mostrato = g->title();
        EXPECT_EQ(mostrato, QString::fromUtf8(caso.testo)) << caso.controllo;
    }
    const QString suggerimento = QString::fromUtf8(
        "Non è assolutamente necessario compilare tutti i campi. Utilizzare solo quelli che vi servono al momento.");
    int suggerimenti = 0;
    for (const QLabel* l : f->findChildren<QLabel*>()) {
        // The comparison adds 1 or 0, so the total counts the labels with exactly this hint.
        suggerimenti += l->text() == suggerimento;
        EXPECT_FALSE(l->text().startsWith(QString::fromUtf8("NON è"))) << l->text().toStdString();
    }
    EXPECT_EQ(suggerimenti, 1);
}

// The customer lookup lists name, address and town; the device types editor has its own titles.
TEST_P(OpenerCard, TheCustomerLookupAndTheDeviceTypesEditorReadAsItsOwn)
{
    inserisci(
        "Insert Into TClienti (NomeCognome, Indirizzo, Citta, NumeroTelefono) Values ('Anna', 'Via Roma 1', 'Pisa', '333')");
    auto f = apri(0);
    ASSERT_TRUE(f);
    QStringList intestazioni;
    QStringList riga;
    // The handler is set before the click that opens the dialog. It reads the grid from column 1,
    // with the headings in row 0 and the first customer in row 1, then rejects the dialog so that
    // no customer is chosen.
    fx::test::QuandoSiApre<QDialog>([&](QDialog* w) {
        auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
        ASSERT_NE(fg, nullptr);
        for (int col = 1; col < fg->cols(); ++col) {
            intestazioni << fg->textMatrix(0, col);
            riga << fg->textMatrix(1, col);
        }
        w->reject();
    });
    c<QPushButton>(*f, "cmdSelezCliente")->click();
    EXPECT_EQ(intestazioni.mid(intestazioni.size() - 3), (QStringList{"Cliente", "Indirizzo", "Citta"}));
    EXPECT_TRUE(riga.contains("Pisa")) << riga.join('|').toStdString();
    EXPECT_FALSE(riga.contains("333"));

    std::optional<frame::ParametriDescrizioni> editor;
    // This handler takes the editor's place: it keeps the parameters it receives and returns true,
    // so the test can read the titles without the window. It must be registered before the click.
    frame::Finestre::registraDescrizioni([&](const frame::ParametriDescrizioni& p) {
        editor = p;
        return true;
    });
    c<QPushButton>(*f, "cmdGestioneApparecchi")->click();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->pblTitoloFinestra, "Gestione tipi di apparecchiature");
    EXPECT_EQ(editor->pblTitoloFrame, "Elenco tipi di apparecchiature");
    EXPECT_EQ(editor->pblNomeTabella, "TTipiApparecchi");
}

// Without its settings rows the card does not open: the load reports the error, nothing is written.
TEST_P(OpenerCard, AMissingSettingsRowFailsTheLoad)
{
    // The order of the two tables matters. The first deletion is not undone, so the second pass
    // runs with both tables empty and still expects TImpostazioni in the error. The other way
    // round, the second pass would meet that same error while expecting TImpostEtichette.
    for (const char* tabella : {"TImpostEtichette", "TImpostazioni"}) {
        SCOPED_TRACE(tabella);
        database().exec(QStringLiteral("Delete From ") + QLatin1String(tabella));
        try {
            vista::apriScheda(riga(QStringLiteral("0")));
            ADD_FAILURE() << "la scheda si è aperta";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 3021);
            EXPECT_TRUE(e.description().contains(QLatin1String(tabella))) << e.description().toStdString();
        }
        EXPECT_EQ(conta("Select Count(*) From TApparecchi"), 0);
        EXPECT_TRUE(logComandi().isEmpty());
    }
}

// Runs each OpenerCard test on every engine that TestDatabase::engines() returns.
INSTANTIATE_TEST_SUITE_P(
    Engines, OpenerCard, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
