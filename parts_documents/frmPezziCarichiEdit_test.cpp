// The document editor on both engines: the proposal by type with its colours, the job
// card's lock, lines typed in the grid and saved exactly, the close question, the checks
// of the save, the print and the registry started on an article.
#include "parts_documents/DocumentiDiProva.h"
#include "testsupport/ValoriVecchi.h"

#include "main/frame/Finestre.h"
#include "parts_documents/frmPezziCarichiEdit.h"
#include "parts_registry/Programma.h"
#include "parts_registry/frmEdit.h"
#include "platform/os/Launch.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace fx;
using namespace fx::documenti;

namespace {

// Fixture of the editor tests: it keeps one window at a time in `f_`, on the connection of the
// engine under test. The tests drive the window's public widgets and then read the tables, so both
// what is shown and what is stored are checked.
class EditorMovimenti : public test::DocumentiDiProva {
protected:
    // The preview hook and the launcher are set globally by tests whose lambdas capture local
    // variables, so both are cleared before another test can call them. The editor goes before the
    // base fixture is torn down because it holds a connection of its own.
    void TearDown() override
    {
        report::setPreviewHook({});
        frame::Finestre::impostaAvviatore({});
        f_.reset();
        DocumentiDiProva::TearDown();
    }
    // The id goes into `IDRecord` before `show()`, since the first show runs the load. The new
    // window is built before the previous one is destroyed, and a reference from an earlier call
    // dangles afterwards: a test that opens `g` must not touch `f` again.
    frmPezziCarichiEdit& apri(long long id = 0)
    {
        f_ = std::make_unique<frmPezziCarichiEdit>(database().connectionString(), cartella_.path(), *util);
        f_->IDRecord = id;
        f_->show();
        return *f_;
    }
    // Types the text into the grid's cell and leaves it.
    static void digita(frmPezziCarichiEdit& f, int riga, int col, const char* testo)
    {
        // `setTextMatrix` skips the cell's own editor, so the signal is emitted by hand to run the
        // code that follows an edit. Neither `beforeEdit` nor the editor's length limit comes into
        // play here; a test that needs them has to send real keys.
        f.FG->setTextMatrix(riga, col, QString::fromUtf8(testo));
        emit f.FG->afterEdit(riga, col);
    }
    static QColor sfondo(QWidget* w) { return w->palette().color(QPalette::Base); }
    // Counts every stored document, those prepared by the fixture's `documento` as well as those
    // saved by the window, so an expected value must include both.
    long long documenti() { return conta(QStringLiteral("Select Count(*) From TPezziCarichi")); }

    QTemporaryDir cartella_;
    // Declared after the folder, so it is destroyed first and the window does not outlive the
    // directory it was given.
    std::unique_ptr<frmPezziCarichiEdit> f_;
};

TEST_P(EditorMovimenti, ANewDocumentProposesItsNumberByTypeInTheTypesColour)
{
    // The highest number here is 12, so the proposal checked below is 13. Compared as texts, "7"
    // would come after "12" and give 8; the suffix of "12bis" must not stop the count either.
    for (const char* n : {"7", "12", "12bis"}) documento(n, Scarico, "01/12/2026");
    frmPezziCarichiEdit& f = apri();
    EXPECT_EQ(f.windowTitle(), "Edit Record");
    EXPECT_EQ(f.cboTipoMov->currentText(), "E - Carico");
    EXPECT_EQ(f.txtDataMovim->text(), italian::formatDate(QDate::currentDate()));
    // A load's proposal is checked by its shape: "20" and twelve more digits, 14 characters in
    // all. The length alone tells it from an unload's short counter further down.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^20\\d{12}$")).match(f.txtNumDoc->text()).hasMatch())
        << f.txtNumDoc->text().toStdString();
    EXPECT_EQ(sfondo(f.cboTipoMov), QColor(128, 255, 128));
    EXPECT_EQ(f.txtID_Fornitore->text(), "0");
    EXPECT_EQ(f.txtDesFornitore->text(), "Tutti");
    EXPECT_TRUE(f.optTipoPrezzo0->isChecked());
    EXPECT_FALSE(f.txtSchedaRiferimento->isVisible());

    // Index 1 is the unload. A new document has no stored type yet, so the choice is accepted and
    // brings both a new number and a new background.
    f.cboTipoMov->setCurrentIndex(1);
    EXPECT_EQ(f.txtNumDoc->text(), "13");
    EXPECT_EQ(sfondo(f.cboTipoMov), QColor(255, 192, 192));
    // A typed number gives way to the proposal of the other type.
    f.txtNumDoc->setText(QStringLiteral("99"));
    f.cboTipoMov->setCurrentIndex(0);
    // "99" has two characters, so a length of 14 proves that the load's proposal replaced it.
    EXPECT_EQ(f.txtNumDoc->text().size(), 14);
}

// A new document and a job card's, with its reference and unlock command, on a small screen.
TEST_P(EditorMovimenti, TheEditorFitsTheScreenWithTheLinesTakingTheRoomLeft)
{
    QStringList p = test::problemiImpaginazione(&apri(), QStringLiteral("PezziCarichi_frmPezziCarichiEdit"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    // The card's id as fifth argument is what makes this a job card's document; the reference box
    // and the unlock command take room only in this layout.
    const long long id = documento("3", Scarico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("15"), 22}}, scheda_);
    frmPezziCarichiEdit& f = apri(id);
    p = test::problemiImpaginazione(&f, QStringLiteral("PezziCarichi_frmPezziCarichiEdit_scheda"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    f.show();
    // The geometry is final once the pending layout events have run; measured earlier, the heights
    // and positions below could be those of a window not yet laid out.
    QApplication::processEvents();
    EXPECT_GT(f.FG->height(), f.height() / 3) << "the lines take what the header leaves";
    EXPECT_EQ(f.txtTotDoc->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_LT(f.txtDataMovim->width(), f.txtNumDoc->width());
    EXPECT_GT(f.txtTotDoc->mapTo(&f, QPoint()).x(), f.width() / 2) << "the totals at the right";
}

// Follows one document through the lock, the unlock and a save, then through the loss of its card.
// The same lambda checks both states, so a control added to the lock belongs in its lists.
TEST_P(EditorMovimenti, AJobCardsDocumentOpensLockedUntilItIsUnlocked)
{
    const long long id = documento("3", Scarico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("15"), 22}}, scheda_);
    frmPezziCarichiEdit& f = apri(id);
    EXPECT_EQ(f.cboTipoMov->currentText(), "U - Scarico");
    EXPECT_TRUE(f.txtSchedaRiferimento->isVisible());
    EXPECT_EQ(f.txtSchedaRiferimento->text(), "321 del 02/11/2026");
    EXPECT_TRUE(f.LabelSbloccaRiparazione->isVisible());
    const auto bloccato = [&](bool atteso) {
        // Text boxes are locked as read-only rather than disabled, while the grid and the commands
        // that change the document are disabled. A check on `isEnabled` would therefore miss the
        // boxes.
        for (QLineEdit* b : {f.txtDataMovim, f.txtNumDoc, f.txtAnnotazione}) EXPECT_EQ(b->isReadOnly(), atteso);
        for (QWidget* w :
            std::initializer_list<QWidget*>{f.FG, f.cmdEliminaRiga, f.cmdSalva, f.cmdCercaArticoli, f.cmdCercaFornitore})
            EXPECT_EQ(w->isEnabled(), !atteso) << w->objectName().toStdString();
        // Print and the article's card are expected enabled in both states, whatever `atteso`
        // says: the lock does not cover them.
        EXPECT_TRUE(f.cmdStampa->isEnabled());
        EXPECT_TRUE(f.cmdApriSchedaRicambio->isEnabled());
    };
    bloccato(true);
    // The type of a stored document cannot be changed: the focus goes on to the notes.
    QApplication::setActiveWindow(&f);
    // Focus is given only inside the active window, so without the activation just before,
    // `hasFocus` would be false even with the redirection working.
    f.cboTipoMov->setFocus();
    EXPECT_TRUE(f.txtAnnotazione->hasFocus());
    // Answers and records the message boxes in place of a user; it must exist before the click
    // that raises one.
    ui::DialogScript risposte;
    f.cmdSbloccaPerModifiche->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], "Adesso \u00e8 possibile modificare la registrazione");
    EXPECT_EQ(risposte.last().title, "Conferma");
    bloccato(false);
    EXPECT_TRUE(f.cmdSbloccaPerModifiche->isVisible());

    // Saved after the unlock, it keeps its card.
    digita(f, 2, ColCodice, "BAT02");
    f.cmdSalva->click();
    EXPECT_EQ(conta(QStringLiteral("Select ID_Scheda From TPezziCarichi Where ID = ?"), {Value(id)}), scheda_);
    // Lines carry the sign of their document, -1 for an unload. The stored DSP01 and the BAT02
    // just typed on row 2 make two; a line saved with the wrong sign would leave the count at one.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim Where EU = -1")), 2);

    // The card deleted meanwhile: editable and without a reference.
    db().execute(QStringLiteral("Delete From TApparecchi"));
    frmPezziCarichiEdit& g = apri(id);
    EXPECT_FALSE(g.txtSchedaRiferimento->isVisible());
    EXPECT_TRUE(g.cmdSalva->isEnabled());
}

// Wheel, mouse, keys and the list: none changes the type of a stored load.
TEST_P(EditorMovimenti, AStoredDocumentsTypeIsLockedForEveryInput)
{
    // The number "A1" is a second witness: a change of type replaces the number with a proposal,
    // so finding "A1" at the end shows that the change did not happen even for a moment.
    const long long id = documento("A1", Carico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("15"), 22}});
    frmPezziCarichiEdit& f = apri(id);
    QApplication::setActiveWindow(&f);
    QComboBox* tipo = f.cboTipoMov;
    ASSERT_EQ(tipo->currentIndex(), 0);
    const QPoint centro = tipo->rect().center();

    // One notch down, -120, which on an ordinary combo box moves to the next entry, here the
    // unload. The event is sent straight to the widget and needs no real pointer.
    QWheelEvent rotella(QPointF(centro), QPointF(tipo->mapToGlobal(centro)), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tipo, &rotella);
    EXPECT_EQ(tipo->currentIndex(), 0) << "wheel";

    QTest::mouseClick(tipo, Qt::LeftButton, {}, centro);
    EXPECT_FALSE(tipo->view()->isVisible()) << "a click opens no list";
    EXPECT_EQ(tipo->currentIndex(), 0) << "click";

    QTest::keyClick(tipo, Qt::Key_Down);
    // A letter typed on a combo box searches its entries, and U would find "U - Scarico".
    QTest::keyClick(tipo, Qt::Key_U);
    EXPECT_EQ(tipo->currentIndex(), 0) << "keys";

    // The list opened anyway and a choice made in it.
    tipo->showPopup();
    QAbstractItemView* lista = tipo->view();
    lista->setCurrentIndex(lista->model()->index(1, 0));
    QTest::keyClick(lista, Qt::Key_Return);
    // Closes the list in case Return left it open, since an open popup would take the input meant
    // for the rest of the window.
    tipo->hidePopup();
    EXPECT_EQ(tipo->currentIndex(), 0) << "list";
    EXPECT_EQ(f.txtNumDoc->text(), "A1");

    f.txtAnnotazione->setText(QStringLiteral("rivisto"));
    f.cmdSalva->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(conta(QStringLiteral("Select TipoMov From TPezziCarichi Where ID = ?"), {Value(id)}), Carico);
    // With loads at 1 and unloads at -1, a single line turned over would bring the minimum down to
    // -1.
    EXPECT_EQ(conta(QStringLiteral("Select Min(EU) From TRicambiMovim Where ID_PezziCarichi = ?"), {Value(id)}), Carico);
}

// After each edit the cursor is where the cell's rule leaves it, never where an older edit did.
TEST_P(EditorMovimenti, TheCursorStaysOnACellWhoseRuleDoesNotMoveIt)
{
    frmPezziCarichiEdit& f = apri();
    // Each step gives the cell edited, the text, and the cell where the cursor must end. An
    // accepted code leads to the quantity, the quantity to the price, the price to the code of the
    // next row; a rate or a refused text leaves the cursor in place. The steps share one grid, so
    // their order matters.
    const struct {
        int riga;
        int col;
        const char* testo;
        int rigaDopo;
        int colDopo;
    } passi[] = {
        {1, ColCodice, "DSP01", 1, ColQta}, {1, ColQta, "2", 1, ColPrezzo}, {1, ColPrezzo, "10", 2, ColCodice},
        {1, ColIva, "10", 1, ColIva}, // the rate: the cursor stays
        {2, ColCodice, "BAT02", 2, ColQta}, {1, ColQta, "due", 1, ColQta}, // not a number
        {2, ColPrezzo, "caro", 2, ColPrezzo}, // not a number
        {1, ColCodice, "DSP01", 1, ColQta}, {3, ColCodice, "nessuno", 3, ColCodice}, // unknown code
        {1, ColPrezzo, "5", 2, ColCodice}, {4, ColCodice, "A B", 4, ColCodice}, // refused code
    };
    for (const auto& p : passi) {
        // Writing a cell's text does not move the cursor, so it is placed first. This exposes a
        // leftover target: the third step sends it to row 2, and the fourth, on the rate of row 1,
        // must not be sent there again.
        f.FG->select(p.riga, p.col);
        digita(f, p.riga, p.col, p.testo);
        EXPECT_EQ(f.FG->row(), p.rigaDopo) << p.testo;
        EXPECT_EQ(f.FG->col(), p.colDopo) << p.testo;
    }
}

// Follows the lines from typing to the totals, the tables and a second opening. Rows 1 and 2 are
// good, rows 3 and 4 hold codes that match no article, and row 5 is added and removed, so two
// lines must reach the database.
TEST_P(EditorMovimenti, TheLinesTypedInTheGridAreWhatTheSaveStores)
{
    frmPezziCarichiEdit& f = apri();
    // A thirteen-digit code is accepted in the code column too: the article is found by it and the
    // cell then shows the article's own code, which is what gets saved.
    digita(f, 1, ColCodice, "8001234567890");
    EXPECT_EQ(f.FG->textMatrix(1, ColCodice), "DSP01");
    EXPECT_EQ(f.FG->textMatrix(1, ColDescrizione), "Display");
    EXPECT_EQ(f.FG->col(), ColQta);
    digita(f, 1, ColQta, "2");
    digita(f, 1, ColPrezzo, "10");
    digita(f, 2, ColCodice, "bat02");
    // Typed with a point, shown and stored as 2,25: the point is taken as the decimal separator.
    // The lower-case code just above is likewise brought to the article's "BAT02".
    digita(f, 2, ColPrezzo, "2.25");
    digita(f, 3, ColCodice, "INESISTENTE?");
    digita(f, 4, ColCodice, "nessuno");
    // A code that is not found is cleared and the description says so. The row stays on the grid,
    // but without a code it enters neither the totals nor the save.
    EXPECT_EQ(f.FG->textMatrix(4, ColDescrizione), "INESISTENTE");
    EXPECT_EQ(f.FG->textMatrix(4, ColCodice), "");
    EXPECT_EQ(f.txtTotImp->text(), "22,25");
    // 2 x 10 at 22% gives 4,40 and 1 x 2,25 at 10% gives 0,225. The sum, 4,625, is shown as 4,63,
    // and the total 22,25 + 4,625 = 26,875 as 26,88.
    EXPECT_EQ(f.txtTotIva->text(), "4,63");
    EXPECT_EQ(f.txtTotDoc->text(), "26,88");
    // A row removed leaves the totals of the rest.
    digita(f, 5, ColCodice, "DSP01");
    // The fifth row adds one piece at 10 plus 22%, 12,20: 26,875 + 12,20 = 39,075, shown as 39,08.
    EXPECT_EQ(f.txtTotDoc->text(), "39,08");
    ui::DialogScript risposte;
    // The answer is queued before the click, because the removal asks for confirmation. The
    // command works on the grid's current row, hence the selection of row 5.
    risposte.answer(ui::MsgBoxResult::Yes);
    f.FG->select(5, 1);
    f.cmdEliminaRiga->click();
    EXPECT_EQ(f.txtTotDoc->text(), "26,88");

    // The apostrophe is deliberate: in SQL it would end a quoted text, and the note must come back
    // from the table unchanged.
    f.txtAnnotazione->setText(QStringLiteral("Acquisto d'urgenza"));
    f.cmdSalva->click();
    EXPECT_FALSE(f.isVisible());
    // The window is closed but still owned by `f_`, so its fields can be read. A new document
    // leaves here the id it was stored with, and 0 would mean that no save took place.
    ASSERT_NE(f.NuovoRecordSalvato, 0);
    const auto testata
        = database().rows(QStringLiteral("Select ID, TipoMov, Annotazione, TotaleDoc, ID_Scheda From TPezziCarichi"));
    ASSERT_EQ(testata.size(), 1u);
    EXPECT_EQ(testata[0][0].toInt(), f.NuovoRecordSalvato);
    EXPECT_EQ(testata[0][1].toInt(), 1);
    EXPECT_EQ(testata[0][2].toString(), "Acquisto d'urgenza");
    // Compared after rounding to cents, because the lines add up to 26,875 and the stored total
    // may keep the further decimals.
    EXPECT_EQ(testata[0][3].toCurrency().rounded(2), euro("26,88"));
    EXPECT_EQ(testata[0][4].toInt(), 0);
    const auto righe
        = database().rows(QStringLiteral("Select CodiceArticolo, Qta, Prezzo, AliqIva, EU From TRicambiMovim Order By ID"));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][0].toString(), "DSP01");
    EXPECT_EQ(righe[0][1].toInt(), 2);
    EXPECT_EQ(righe[1][0].toString(), "BAT02");
    EXPECT_EQ(righe[1][2].toCurrency(), euro("2,25"));
    // Saving a load also updates the articles: each one's last purchase price becomes the price on
    // its line.
    EXPECT_EQ(ultimoAcquisto("DSP01"), euro("10"));
    EXPECT_EQ(ultimoAcquisto("BAT02"), euro("2,25"));

    // Opened again, it shows the same lines and totals.
    frmPezziCarichiEdit& g = apri(testata[0][0].toInt());
    EXPECT_EQ(g.FG->textMatrix(2, ColCodice), "BAT02");
    EXPECT_EQ(g.FG->textMatrix(2, ColPrezzo), "2,25");
    EXPECT_EQ(g.txtTotDoc->text(), "26,88");
}

// Three closings in a row: a new document, a stored one left alone, and a stored one with its
// notes changed. The script is shared, so the message counts add up from one window to the next.
TEST_P(EditorMovimenti, ChiudiAsksWheneverTheDocumentChanged)
{
    ui::DialogScript risposte;
    risposte.answer(ui::MsgBoxResult::No);
    frmPezziCarichiEdit& f = apri();
    f.cmdChiudi->click();
    // Nothing was typed, yet the question comes: a new document counts as changed from the moment
    // it opens. The queued No closes it without a row written.
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], "I dati sono stati modificati. Salvare le modifiche prima di chiudere?");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(documenti(), 0);

    const long long id = documento("A1", Carico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("15"), 22}});
    frmPezziCarichiEdit& g = apri(id);
    g.cmdChiudi->click();
    EXPECT_EQ(risposte.messages().size(), 1u); // untouched: no question
    EXPECT_FALSE(g.isVisible());

    // Only the notes changed: the question comes, and Yes saves them.
    frmPezziCarichiEdit& h = apri(id);
    QTest::keyClicks(h.txtAnnotazione, QStringLiteral("nuova nota"));
    risposte.answer(ui::MsgBoxResult::Yes);
    h.cmdChiudi->click();
    EXPECT_EQ(risposte.messages().size(), 2u);
    EXPECT_FALSE(h.isVisible());
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select Annotazione From TPezziCarichi Where ID = ?"), {Value(id)}).toString(), "nuova nota");
}

// Tries the checks one after the other on the same window: the empty number, the duplicate, the
// unload with a supplier. Each must leave the window open and the one prepared document alone in
// the table.
TEST_P(EditorMovimenti, TheSavesChecksKeepTheWindowOpenWithNothingWritten)
{
    documento("F1", Carico, "01/12/2026", {}, 0, fornitore_);
    ui::DialogScript risposte;
    frmPezziCarichiEdit& f = apri();
    f.txtNumDoc->clear();
    f.cmdSalva->click();
    EXPECT_TRUE(f.isVisible());
    // An empty number stops the save without any message; the window staying open is the only
    // sign.
    EXPECT_TRUE(risposte.requests().empty());

    f.txtNumDoc->setText(QStringLiteral("F1"));
    f.txtID_Fornitore->setText(QString::number(fornitore_));
    f.cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], MsgNumeroDuplicato);
    EXPECT_TRUE(f.isVisible());

    // Changing the type also replaces "F1" with a free proposal. The duplicate check now passes,
    // and the save gets as far as the question about the supplier.
    f.cboTipoMov->setCurrentIndex(1);
    f.txtID_Fornitore->setText(QString::number(fornitore_));
    risposte.answer(ui::MsgBoxResult::No);
    f.cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 2u);
    EXPECT_EQ(risposte.messages()[1], MsgScaricoFornitore);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(documenti(), 1);

    // Delete in the supplier box: no supplier.
    QTest::keyClick(f.txtID_Fornitore, Qt::Key_Delete);
    EXPECT_EQ(f.txtID_Fornitore->text(), "0");
    // An emptied supplier has id 0, like a new document, but a blank description where the new
    // document shows "Tutti".
    EXPECT_EQ(f.txtDesFornitore->text(), "");
}

// The duplicate number is told first: the question about the supplier comes only after it.
TEST_P(EditorMovimenti, AnUnloadWithASupplierIsAskedAboutOnlyAfterTheNumberCheck)
{
    documento("F1", Carico, "01/12/2026", {}, 0, fornitore_);
    frmPezziCarichiEdit& f = apri();
    // The type is chosen before the number is typed; the other way round, the proposal would
    // overwrite "F1" and there would be no duplicate.
    f.cboTipoMov->setCurrentIndex(1);
    f.txtNumDoc->setText(QStringLiteral("F1"));
    f.txtID_Fornitore->setText(QString::number(fornitore_));
    ui::DialogScript risposte;
    // The Yes is ready from the start: were the supplier's question asked first, it would be
    // accepted and show up as the first message.
    risposte.answer(ui::MsgBoxResult::Yes);
    f.cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], MsgNumeroDuplicato);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(documenti(), 1);

    // A free number: now the question, and Yes saves.
    f.txtNumDoc->setText(QStringLiteral("F2"));
    risposte.answer(ui::MsgBoxResult::Yes);
    f.cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 2u);
    EXPECT_EQ(risposte.messages()[1], MsgScaricoFornitore);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(documenti(), 2);
}

// A number proposed by the window and left as it was gives way to the next free one, while a typed
// duplicate such as "F1" above is refused. The user is told, because the stored number is no
// longer the one seen on screen.
TEST_P(EditorMovimenti, AnUnloadNumberTakenMeanwhileIsReplacedAndTold)
{
    frmPezziCarichiEdit& f = apri();
    f.cboTipoMov->setCurrentIndex(1);
    // The proposal is made when the type is chosen and reserves nothing, so another document can
    // take number 1 before this one is saved. The save then has to move on to 2.
    EXPECT_EQ(f.txtNumDoc->text(), "1");
    documento("1", Scarico, "01/12/2026", {}, scheda_); // the job card, meanwhile
    digita(f, 1, ColCodice, "DSP01");
    ui::DialogScript risposte;
    f.cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_TRUE(risposte.messages()[0].contains(QStringLiteral("numero 2"))) << risposte.messages()[0].toStdString();
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select NumDoc From TPezziCarichi Where ID = ?"), {Value(f.NuovoRecordSalvato)}).toString(),
        "2");
}

TEST_P(EditorMovimenti, StampaSavesFirstThenPreviewsTheDocument)
{
    frmPezziCarichiEdit& f = apri();
    f.txtNumDoc->setText(QStringLiteral("C-2026-1"));
    digita(f, 1, ColCodice, "DSP01");
    QString testo, titolo;
    // The hook receives the preview in place of a user. It writes the pages to a PDF and reads
    // their text while the temporary folder still exists, then closes the preview so that the
    // print command can return.
    report::setPreviewHook([&](report::Preview& p) {
        titolo = p.windowTitle();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("documento.pdf"));
        report::writePdf(p.document(), pdf);
        testo = report::test::pdfText(pdf, true);
        p.close();
    });
    f.cmdStampa->click();
    EXPECT_EQ(titolo, "Movimentazione di Magazzino");
    EXPECT_TRUE(testo.contains(QStringLiteral("C-2026-1"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("CARICO")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Display")));
    EXPECT_FALSE(f.isVisible());
    // After the save that precedes the print, the window already refers to the stored record.
    // Together with the single row counted below, this shows that printing did not store the
    // document twice.
    EXPECT_EQ(f.IDRecord, f.NuovoRecordSalvato);
    EXPECT_EQ(documenti(), 1);
}

// The job card writes up to 240 characters of its repair into its document's note; "Stampa"
// saves even while the document is locked.
TEST_P(EditorMovimenti, ANoteAsLongAsItsColumnShowsWholeAndStampaKeepsIt)
{
    QString nota;
    // The digits 0 to 9 repeated up to 255 characters: a note cut short or shifted by one place
    // would no longer be equal.
    for (int i = 0; nota.size() < 255; ++i) nota += QString::number(i % 10);
    const long long id = documento(
        "3", Scarico, "01/12/2026", {{QStringLiteral("DSP01"), 1, euro("15"), 22}}, scheda_, 0, nota.toUtf8().constData());
    frmPezziCarichiEdit& f = apri(id);
    ASSERT_TRUE(f.txtAnnotazione->isReadOnly());
    EXPECT_EQ(f.txtAnnotazione->text(), nota);
    report::setPreviewHook([](report::Preview& p) { p.close(); });
    ui::DialogScript risposte;
    f.cmdStampa->click();
    EXPECT_TRUE(risposte.messages().empty())
        << (risposte.messages().empty() ? std::string() : risposte.messages().front().toStdString());
    EXPECT_EQ(db().scalar(QStringLiteral("Select Annotazione From TPezziCarichi Where ID = ?"), {Value(id)}).toString(), nota);

    // A note typed in a new document stops at the column's size.
    frmPezziCarichiEdit& g = apri();
    QTest::keyClicks(g.txtAnnotazione, nota + QStringLiteral("oltre"));
    // The five letters of "oltre" go past the 255th character and are dropped as they are typed.
    EXPECT_EQ(g.txtAnnotazione->text(), nota);
}

// TRicambiMovim.Qta is a Long: a number typed past it is refused as the cell is left, with
// the job card's message (its row, the limits as an Italian writes them), and the cell gets
// back what it held; it never reaches the database, whatever the engine would do with it.
TEST_P(EditorMovimenti, AQuantityPastALongIsRefusedAndNothingIsWritten)
{
    // 3e9 and 1e10 fit in 64 bits but not in a Long, 1e19 does not fit in 64 bits either, and
    // 1e300 is within reach of a floating-point number alone. The limits must therefore be checked
    // before any conversion to an integer.
    for (const char* qta : {"1e10", "1e19", "1e300", "-1e30", "3e9", "-3e9"}) { // the cell takes seven characters
        frmPezziCarichiEdit& f = apri();
        f.txtNumDoc->setText(QStringLiteral("Q-1"));
        digita(f, 1, ColCodice, "DSP01");
        ASSERT_EQ(f.FG->textMatrix(1, ColQta), "1");
        ui::DialogScript risposte;
        f.FG->select(1, ColQta);
        f.FG->setFocus();
        // This test goes through the real cell editor, opened with F2 and left with Return,
        // because the cell has to get back the value it held before the edit; writing the text
        // directly would already have replaced it.
        QTest::keyClick(f.FG, Qt::Key_F2);
        auto* editor = f.FG->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << qta;
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(qta));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets whatever was queued while the cell was being left run before the messages are
        // counted.
        QCoreApplication::processEvents();
        ASSERT_EQ(risposte.messages().size(), 1u) << qta;
        EXPECT_EQ(risposte.messages()[0],
            QStringLiteral("La quantit\u00e0 della riga 1 (%1) \u00e8 fuori dai limiti: al massimo 2.147.483.647, al minimo "
                           "-2.147.483.648.")
                .arg(QLatin1String(qta)));
        EXPECT_EQ(risposte.last().title, "Attenzione");
        EXPECT_TRUE(risposte.last().style & ui::Exclamation);
        EXPECT_EQ(f.FG->textMatrix(1, ColQta), "1") << qta;
        EXPECT_EQ(documenti(), 0) << qta;
        EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim")), 0) << qta;
    }
    // At the edges the quantity is stored whole.
    frmPezziCarichiEdit& f = apri();
    f.txtNumDoc->setText(QStringLiteral("Q-2"));
    digita(f, 1, ColCodice, "DSP01");
    // Ten digits, more than the cell's editor takes, so the limits 2147483647 and -2147483648 are
    // written directly. Both are inside the range: the check must refuse only what lies beyond
    // them.
    digita(f, 1, ColQta, "2147483647");
    digita(f, 2, ColCodice, "BAT02");
    digita(f, 2, ColQta, "-2147483648");
    f.cmdSalva->click();
    EXPECT_FALSE(f.isVisible());
    const auto righe = database().rows(QStringLiteral("Select Qta From TRicambiMovim Order By ID"));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][0].toInt(), 2147483647);
    EXPECT_EQ(righe[1][0].toInt(), -2147483648LL);
}

TEST_P(EditorMovimenti, TheArticleCommandsStartTheRegistryFromThisFolder)
{
    std::vector<std::pair<QString, QStringList>> avviati;
    // Takes the place of the real start of a program: it records the path and the fields and
    // reports success, so no process is launched.
    frame::Finestre::impostaAvviatore([&](const QString& programma, const QStringList& campi, QString*) {
        avviati.emplace_back(programma, campi);
        return true;
    });
    frmPezziCarichiEdit& f = apri();
    f.FG->select(1, 1);
    f.cmdApriSchedaRicambio->click();
    // Row 1 is still empty, and without a code the article command starts nothing.
    EXPECT_TRUE(avviati.empty());
    digita(f, 1, ColCodice, "DSP01");
    f.FG->select(1, 1);
    f.cmdApriSchedaRicambio->click();
    f.cmdArchivioArticoli->click();
    ASSERT_EQ(avviati.size(), 2u);
    const QString programma = QDir(cartella_.path()).filePath(QStringLiteral("PezziSchedario"));
    EXPECT_EQ(avviati[0].first, programma);
    EXPECT_EQ(avviati[0].second, (QStringList{database().connectionString(), QStringLiteral("DSP01")}));
    // The registry gets the same two fields either way, the connection and a code. For the whole
    // list the code is an empty string, not a missing field.
    EXPECT_EQ(avviati[1].second, (QStringList{database().connectionString(), QString()}));

    // A registry that cannot start: quiet for the article, told for the list.
    frame::Finestre::impostaAvviatore([](const QString&, const QStringList&, QString* errore) {
        *errore = QStringLiteral("manca");
        return false;
    });
    ui::DialogScript risposte;
    // Row 1 still holds DSP01, so a start is attempted and fails; the silence does not come from
    // an empty row.
    f.cmdApriSchedaRicambio->click();
    EXPECT_TRUE(risposte.requests().empty());
    f.cmdArchivioArticoli->click();
    EXPECT_EQ(risposte.messages().size(), 1u);
}

// The registry started on a line reads the code whole, "Ç" and all.
TEST_P(EditorMovimenti, AnArticleWhoseCodeHoldsAnUpperCaseCedillaOpensInTheRegistry)
{
    // The article "A" is there as a decoy: if the code were cut at the cedilla, the registry would
    // find this one and show the wrong record instead of failing openly.
    db().execute(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values ('A', 'Adattatore')"));
    const long long ac1
        = db().insertGetId(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values (?, 'Adattatore rapido')"),
            {QStringLiteral("AÇ1")});
    std::vector<std::pair<QString, QStringList>> avviati;
    frame::Finestre::impostaAvviatore([&](const QString& programma, const QStringList& campi, QString*) {
        avviati.emplace_back(programma, campi);
        return true;
    });
    frmPezziCarichiEdit& f = apri();
    digita(f, 1, ColCodice, "AÇ1");
    f.FG->select(1, 1);
    f.cmdApriSchedaRicambio->click();
    ASSERT_EQ(avviati.size(), 1u);
    // The arguments the started program receives: its file, then the joined fields.
    const auto riga = frame::leggiRigaAvvio({avviati[0].first, os::joinFields(avviati[0].second)}, registry::regoleAvvio());
    ASSERT_TRUE(riga);
    // Stays at -1 if the registry's window never opens, so that case fails the comparison too.
    long long mostrato = -1;
    // Set up before the registry starts, because its window keeps control until it is closed; the
    // action reads the record shown and then closes it.
    test::QuandoSiApre<registry::frmEdit>([&](registry::frmEdit* e) {
        mostrato = e->ID_Record;
        e->cmdChiudi->click();
    });
    EXPECT_FALSE(registry::avviaSchedario(*riga, *util));
    EXPECT_EQ(mostrato, ac1);
}

TEST_P(EditorMovimenti, TheLookupsFillTheSupplierAndTheNextFreeRow)
{
    frmPezziCarichiEdit& f = apri();
    // Prepares the choice before the command is clicked, since the lookup holds the click until it
    // closes. `riga` is captured by value because the action runs after this lambda has returned.
    const auto scegli = [](int riga) {
        test::QuandoSiApre<QDialog>([riga](QDialog* w) {
            auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
            ASSERT_NE(fg, nullptr);
            fg->setFocus();
            fg->select(riga, 1);
            QTest::keyClick(fg, Qt::Key_Return);
        });
    };
    scegli(1);
    f.cmdCercaFornitore->click();
    EXPECT_EQ(f.txtID_Fornitore->text(), QString::number(fornitore_));
    EXPECT_EQ(f.txtDesFornitore->text(), "Ricambi Srl");
    // Closed without a choice: nothing changes.
    test::QuandoSiApre<QDialog>(
        [](QDialog* w) { QTest::keyClick(w->findChild<ui::Grid*>(QStringLiteral("FG")), Qt::Key_Escape); });
    f.cmdCercaFornitore->click();
    EXPECT_EQ(f.txtDesFornitore->text(), "Ricambi Srl");

    // The articles by description: Batteria first. It lands after the last coded row.
    digita(f, 3, ColCodice, "DSP01");
    scegli(1);
    // Rows 1 and 2 are still empty, but the article goes to row 4, below the last coded row, and
    // not into the first gap.
    f.cmdCercaArticoli->click();
    EXPECT_EQ(f.FG->textMatrix(4, ColCodice), "BAT02");
    EXPECT_EQ(f.FG->textMatrix(4, ColQta), "1");
    EXPECT_EQ(f.FG->row(), 4);
    EXPECT_EQ(f.FG->col(), ColQta);
    EXPECT_TRUE(f.modificato());
}

// What is typed after "Cerca Articoli" lands on the line the search filled, and is saved.
TEST_P(EditorMovimenti, TheQuantityAndPriceTypedAfterTheSearchStayOnTheLine)
{
    frmPezziCarichiEdit& f = apri();
    f.txtNumDoc->setText(QStringLiteral("L1"));
    QApplication::setActiveWindow(&f);
    // The focus starts on the button, as it would for a user. The test is about its passage to the
    // grid when the lookup closes, so it is not put on the grid by hand.
    f.cmdCercaArticoli->setFocus();
    test::QuandoSiApre<QDialog>([](QDialog* w) {
        auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        fg->select(2, 1); // Display
        QTest::keyClick(fg, Qt::Key_Return);
    });
    f.cmdCercaArticoli->click();
    // The window comes back active once the lookup is gone, as the window manager does.
    QApplication::setActiveWindow(&f);
    ASSERT_EQ(f.FG->textMatrix(1, ColCodice), "DSP01");
    // Types into whatever widget holds the focus and fails if that is outside the grid. Naming the
    // cell, as `digita` does, would hide a focus left on the button.
    const auto digitaQui = [&](const char* testo) {
        QWidget* qui = QApplication::focusWidget();
        ASSERT_TRUE(qui == f.FG || f.FG->isAncestorOf(qui)) << (qui ? qui->objectName().toStdString() : "nessuno");
        QTest::keyClicks(qui, QString::fromLatin1(testo));
        // The focus is read again, because the first character may have opened a cell editor, and
        // Return must go to that editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    digitaQui("3");
    EXPECT_EQ(f.FG->textMatrix(1, ColQta), "3");
    // No cell is selected in between: Return on the quantity moved the cursor to the price, so the
    // 7 lands there, and 3 x 7 gives the 21,00 checked below.
    digitaQui("7");
    EXPECT_EQ(f.FG->textMatrix(1, ColPrezzo), "7,00");
    EXPECT_EQ(f.txtTotImp->text(), "21,00");
    f.cmdSalva->click();
    const auto righe = database().rows(QStringLiteral("Select CodiceArticolo, Qta, Prezzo From TRicambiMovim"));
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0][0].toString(), "DSP01");
    EXPECT_EQ(righe[0][1].toInt(), 3);
    EXPECT_EQ(righe[0][2].toCurrency(), euro("7"));
}

// Runs each test of the fixture once for every engine that `engines()` returns.
INSTANTIATE_TEST_SUITE_P(Motori, EditorMovimenti, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// What an older release left in the header (a text in the supplier's key, written with the
// checks dropped; a note with a CR LF) survives a save of another field.
class DocumentoValoriVecchi : public EditorMovimenti { };

TEST_P(DocumentoValoriVecchi, TheHeadersOlderValuesSurviveASaveOfAnotherField)
{
    const long long id = documento("5", Carico, "01/12/2026", {}, 0, 0, "Prima\r\nseconda");
    const QString cs = database().connectionString();
    // The value is passed as an SQL literal, quotes included, and is read back in the same form;
    // that is why the comparison after the save is with 'f1' in quotes.
    test::scriviValoreVecchio(cs, QStringLiteral("TPezziCarichi"), QStringLiteral("ID_Fornitore"), id, QStringLiteral("'f1'"));
    // The stored form of the note is taken before the window opens, and the comparison is between
    // two stored values. The text in a single-line box would be no measure of whether CR LF
    // survived.
    const QString annotazione = test::valoreMemorizzato(cs, QStringLiteral("TPezziCarichi"), QStringLiteral("Annotazione"), id);
    ui::DialogScript risposte;
    frmPezziCarichiEdit& f = apri(id);
    EXPECT_EQ(f.txtID_Fornitore->text(), QStringLiteral("f1"));
    f.txtDataMovim->setText(QStringLiteral("02/12/2026"));
    f.cmdSalva->click();
    EXPECT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
    // The supplier's text is not a number, yet the save must neither turn it into 0 nor refuse it:
    // a field left alone goes back as it was read.
    EXPECT_EQ(
        test::valoreMemorizzato(cs, QStringLiteral("TPezziCarichi"), QStringLiteral("ID_Fornitore"), id), QStringLiteral("'f1'"));
    EXPECT_EQ(test::valoreMemorizzato(cs, QStringLiteral("TPezziCarichi"), QStringLiteral("Annotazione"), id), annotazione);
    EXPECT_EQ(db().scalar(QStringLiteral("Select DataMovim From TPezziCarichi Where ID = ?"), {Value(id)}).toDateTime().date(),
        QDate(2026, 12, 2));
}

// SQLite alone, because it can keep a text in a column meant for integers, which is what this test
// stores.
INSTANTIATE_TEST_SUITE_P(SQLite, DocumentoValoriVecchi, ::testing::Values(db::Engine::SQLite), test::EngineParamName());

} // namespace
