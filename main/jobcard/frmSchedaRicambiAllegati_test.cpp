// The job card window's spare-part grid, attachment slots and spare-part codes list, on the
// offscreen platform.
#include "main/jobcard/SchedaDiProva.h"
#include "main/jobcard/frmScheda.h"

#include "main/jobcard/Allegati.h"
#include "platform/os/Desktop.h"
#include "platform/schema/Schema.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Twips.h"
#include "shared/LogComandi.h"
#include "testsupport/Modale.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

using namespace fx;
using namespace fx::jobcard;

namespace {

// Opens real job card windows on a test database with two known articles and drives them through
// their controls. Dialogs are answered by dialoghi_, and documents opened on the desktop are
// recorded in aperti_ instead of being launched.
class JobCardLinesWindow : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before the database is used.
        if (HasFatalFailure())
            return;
        programma_ = database().install().root();
        // The attachments folder is found from the program folder, so this keeps the copied and
        // deleted files inside the test installation.
        shared::impostaCartellaProgramma(programma_);
        // List prices are without VAT while the grid shows them with it: 10 at 22% appears as
        // 12,20, and 8.21 as 10,02 (10.0162 rounded).
        db().execute(
            "Insert Into TPezziSchedario (Codice, Descrizione, PrzList1, AliqIvaVendita) Values ('DSP01', 'Display', 10, 22)");
        db().execute(
            "Insert Into TPezziSchedario (Codice, Descrizione, PrzList1, AliqIvaVendita) Values ('BAT02', 'Batteria', 8.21, 22)");
        os::setDesktopOpener([this](const QUrl& url) {
            aperti_.push_back(url.toLocalFile());
            return true;
        });
    }
    // The opener captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { os::setDesktopOpener({}); }

    // Opens a card by ID, with 0 for a new one. The connection string goes into the shared program
    // context first, because the window is built from it. Form_Load is called before show, and the
    // window is made active so that the focus and key events of the tests reach its controls.
    std::unique_ptr<frmScheda> apri(long long id)
    {
        frame::ContestoProgramma().StrConnessioneCorrente = database().connectionString();
        auto f = std::make_unique<frmScheda>(frame::ContestoProgramma(), frame::ParametriScheda{id});
        f->Form_Load();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        QApplication::setActiveWindow(f.get());
        return f;
    }
    static ui::Grid* fg(const frmScheda& f) { return prova::controllo<ui::Grid>(f, "FG"); }
    static QLineEdit* box(const frmScheda& f, const QString& nome) { return prova::controllo<QLineEdit>(f, nome); }
    static QPushButton* bottone(const frmScheda& f, const QString& nome) { return prova::controllo<QPushButton>(f, nome); }
    // Types into the cell as a user would, so the window's edit slots run; writing the text
    // straight into the grid would bypass the validation.
    static void digita(frmScheda& f, int riga, int col, const QString& testo)
    {
        prova::digitaNellaCella(fg(f), riga, col, testo);
    }
    long long conta(const QString& sql) { return db().scalar(sql).toInt(); }

    // Answers are queued before the click that needs them and used in order. Requests and messages
    // are kept until clear(), which is why some tests clear between steps.
    ui::DialogScript dialoghi_;
    QString programma_;
    std::vector<QString> aperti_;
};

TEST_P(JobCardLinesWindow, GridLaidOutAsDesigned)
{
    auto f = apri(0);
    ui::Grid* g = fg(*f);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rows(), 50);
    EXPECT_EQ(g->cols(), 9);
    EXPECT_EQ(g->textMatrix(0, ColCodice), "Cod. Art.");
    EXPECT_EQ(g->textMatrix(0, ColPrezzo), "Prezzo Ivato");
    // Width 0 hides the VAT column, yet it still counts among the nine, so the column numbers
    // after it do not shift.
    EXPECT_EQ(g->colWidth(ColIva), 0);
    EXPECT_EQ(g->colWidth(0), 100);
    EXPECT_EQ(box(*f, "txtTotDoc")->text(), "0");
    EXPECT_EQ(box(*f, "txtListinoPredefinito")->text(), "1");
    // Opening a card must not mark its lines as changed, or the next save would rewrite the unload
    // document for nothing.
    EXPECT_FALSE(f->ricambi().blnRicambiModificati);
}

// Each column keeps its share of the grid's width as shown, and again after a resize.
TEST_P(JobCardLinesWindow, ColumnWidthsAreSharesOfTheGridsWidthAfterShowAndResize)
{
    auto f = apri(0);
    auto* tab = prova::controllo<QTabWidget>(*f, "SSTab1");
    ui::Grid* g = fg(*f);
    // The grid gets its real width only when its tab is in front, and processEvents lets the
    // pending resize reach it before anything is measured.
    tab->setCurrentWidget(tab->widget(2));
    QCoreApplication::processEvents();
    ASSERT_TRUE(g->isVisible());
    const auto controlla = [&](const char* quando) {
        const int larghezza = g->gridWidthTwips();
        // Rules out a grid not yet laid out: with a width near zero, all the expected shares would
        // round to zero and the comparison would prove nothing.
        ASSERT_GT(larghezza, 5000) << quando;
        // Column 0 is left out because its width is fixed at 100 and is not a share.
        for (int c = 1; c < ColonneRicambi; ++c)
            EXPECT_EQ(g->colWidth(c), int(std::lround(larghezza * layoutRicambi()[std::size_t(c)].quota)))
                << quando << ", column " << c;
        // The description has room for its header, the quantity for "Q.tà".
        const QFontMetrics fm(g->font());
        EXPECT_GT(ui::twipsToPixelsX(g->colWidth(ColDescrizione)), fm.horizontalAdvance(QStringLiteral("Descrizione"))) << quando;
    };
    controlla("after show");
    f->resize(f->width() - 120, f->height());
    QCoreApplication::processEvents();
    controlla("after resize");
}

TEST_P(JobCardLinesWindow, TypedCodeFillsTheRowAndTheSaveKeepsIt)
{
    auto f = apri(0);
    // Typed in lower case on purpose: the row must show the code as the article table holds it.
    // The price is 10 plus 22%, the quantity starts at 1, and the cursor moves on to the quantity
    // cell.
    digita(*f, 1, ColCodice, "dsp01");
    ui::Grid* g = fg(*f);
    EXPECT_EQ(g->textMatrix(1, ColCodice), "DSP01");
    EXPECT_EQ(g->textMatrix(1, ColDescrizione), "Display");
    EXPECT_EQ(g->textMatrix(1, ColPrezzo), "12,20");
    EXPECT_EQ(g->textMatrix(1, ColQta), "1");
    EXPECT_EQ(std::pair(g->row(), g->col()), std::pair(1, int(ColQta)));
    digita(*f, 1, ColQta, "3");
    // 3 pieces at 12,20 make 36,60.
    EXPECT_EQ(box(*f, "txtTotDoc")->text(), "36,60");
    EXPECT_TRUE(f->blnModificato);
    EXPECT_TRUE(f->ricambi().blnRicambiModificati);

    bottone(*f, "cmdSalva")->click();
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_FALSE(f->ricambi().blnRicambiModificati);
    EXPECT_EQ(conta("Select Count(*) From TPezziCarichi Where TipoMov = -1 and ID_Scheda = " + QString::number(f->IDScheda)), 1);
    // An unload line carries EU = -1, so the 3 pieces count as -3 in stock.
    EXPECT_EQ(conta("Select Sum(Qta * EU) From TRicambiMovim Where CodiceArticolo = 'DSP01'"), -3);

    // A second window reads the card back from the database, which shows that the values were
    // stored and that loading them raises neither changed flag.
    auto g2 = apri(f->IDScheda);
    EXPECT_EQ(fg(*g2)->textMatrix(1, ColCodice), "DSP01");
    EXPECT_EQ(fg(*g2)->textMatrix(1, ColPrezzo), "12,20");
    EXPECT_EQ(fg(*g2)->textMatrix(1, ColTotale), "36,60");
    EXPECT_EQ(box(*g2, "txtTotDoc")->text(), "36,60");
    EXPECT_FALSE(g2->ricambi().blnRicambiModificati);
    EXPECT_FALSE(g2->blnModificato);
}

TEST_P(JobCardLinesWindow, RepairDateAndDescriptionAloneRewriteTheUnloadDocument)
{
    auto f = apri(0);
    digita(*f, 1, ColCodice, "dsp01");
    box(*f, "txtDataRiparazione")->setText("04/03/2024");
    bottone(*f, "cmdSalva")->click();
    // The %1 is filled in at each use, so the same query reads the date or the annotation of this
    // card's unload document.
    const QString documento = "Select %1 From TPezziCarichi Where TipoMov = -1 and ID_Scheda = " + QString::number(f->IDScheda);
    ASSERT_EQ(db().scalar(documento.arg("DataMovim")).toDateTime().date(), QDate(2024, 3, 4));

    auto g = apri(f->IDScheda);
    auto* data = box(*g, "txtDataRiparazione");
    data->setFocus();
    // Selecting the old date makes the keystrokes replace it instead of adding to it.
    data->selectAll();
    QTest::keyClicks(data, "11/03/2024");
    EXPECT_TRUE(g->ricambi().blnRicambiModificati);
    bottone(*g, "cmdSalva")->click();
    EXPECT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_EQ(db().scalar(documento.arg("DataMovim")).toDateTime().date(), QDate(2024, 3, 11));

    auto h = apri(f->IDScheda);
    EXPECT_FALSE(h->ricambi().blnRicambiModificati); // the load itself changes nothing
    prova::controllo<QPlainTextEdit>(*h, "txtDescrizioneRiparazione")->setPlainText("Display sostituito");
    bottone(*h, "cmdSalva")->click();
    EXPECT_EQ(db().scalar(documento.arg("Annotazione")).toString(), "Display sostituito");
    // After three saves there is still a single line: rewriting the document replaces its lines
    // and does not add to them.
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim Where CodiceArticolo = 'DSP01'"), 1);
}

// The window's own writes reach the unload document at the save as typing does: the repair
// date that choosing a repaired state fills, the description that the lookup extends.
TEST_P(JobCardLinesWindow, TheStateChoiceAndTheLookupRewriteTheUnloadDocument)
{
    db().execute("Insert Into TLavorazioni (Codice, Lavorazione) Values (1, 'Sostituzione vetro')");
    auto f = apri(0);
    digita(*f, 1, ColCodice, "dsp01");
    box(*f, "txtDataRiparazione")->setText("04/03/2024");
    prova::controllo<QPlainTextEdit>(*f, "txtDescrizioneRiparazione")->setPlainText("Da vedere");
    bottone(*f, "cmdSalva")->click();
    ASSERT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    const QString documento = "Select %1 From TPezziCarichi Where TipoMov = -1 and ID_Scheda = " + QString::number(f->IDScheda);
    ASSERT_EQ(db().scalar(documento.arg("DataMovim")).toDateTime().date(), QDate(2024, 3, 4));

    auto g = apri(f->IDScheda);
    ASSERT_FALSE(g->ricambi().blnRicambiModificati);
    auto* stati = prova::controllo<QComboBox>(*g, "cboStatoRip");
    int riparato = -1;
    // The state is searched by the second part of its " - " separated text, so the test does not
    // depend on its position in the list. If no entry matches, riparato stays at -1 and the
    // assertion below stops the test.
    for (int i = 0; i < stati->count() && riparato < 0; ++i)
        if (stati->itemText(i).section(" - ", 1, 1) == "RIPARATO")
            riparato = i;
    ASSERT_GE(riparato, 0);
    // Choosing the state makes the window write today's date into the box. Nothing is typed there,
    // so the changed flag below comes from the window's own write.
    stati->setCurrentIndex(riparato);
    EXPECT_EQ(box(*g, "txtDataRiparazione")->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(g->ricambi().blnRicambiModificati);
    bottone(*g, "cmdSalva")->click();
    ASSERT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    EXPECT_EQ(db().scalar(documento.arg("DataMovim")).toDateTime().date(), QDate::currentDate());

    auto h = apri(f->IDScheda);
    ASSERT_FALSE(h->ricambi().blnRicambiModificati);
    // This has to be set up before the click, because the lookup is modal and click() does not
    // return until it is closed.
    test::QuandoSiApre<QDialog>([](QDialog* w) {
        EXPECT_EQ(w->objectName(), "frmZoomGenerale");
        QWidget* griglia = w->findChild<QWidget*>("FG");
        ASSERT_NE(griglia, nullptr);
        griglia->setFocus();
        QTest::keyClick(griglia, Qt::Key_Return);
    });
    bottone(*h, "cmdCercaLavorazione")->click();
    EXPECT_TRUE(h->ricambi().blnRicambiModificati);
    bottone(*h, "cmdSalva")->click();
    ASSERT_TRUE(dialoghi_.requests().empty()) << dialoghi_.messages().front().toStdString();
    const QString annotazione = db().scalar(documento.arg("Annotazione")).toString();
    // The looked-up text must be added after the existing description, not put in its place.
    EXPECT_TRUE(annotazione.startsWith("Da vedere")) << annotazione.toStdString();
    EXPECT_TRUE(annotazione.contains("Sostituzione vetro")) << annotazione.toStdString();
    EXPECT_EQ(db().scalar(documento.arg("DataMovim")).toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim Where CodiceArticolo = 'DSP01'"), 1);
}

TEST_P(JobCardLinesWindow, UnknownCodeAsksForTheQuickInsert)
{
    auto f = apri(0);
    // The first answer accepts the quick insert and the second gives the code for the new article.
    // They must be queued in this order.
    dialoghi_.answer(ui::MsgBoxResult::Yes).answerText("NUOVO9");
    digita(*f, 1, ColCodice, "nuovo9");
    ASSERT_EQ(dialoghi_.requests().size(), 2u);
    EXPECT_EQ(dialoghi_.requests()[0].prompt, "Il codice specificato è inesistente. Vuoi fare un inserimento veloce?");
    EXPECT_EQ(dialoghi_.requests()[0].title, "Conferma");
    EXPECT_EQ(dialoghi_.requests()[1].prompt, "Inserire il codice");
    EXPECT_EQ(dialoghi_.requests()[1].title, "Codice Ricambio");
    // The proposed code is already in capitals although it was typed as nuovo9.
    EXPECT_EQ(dialoghi_.requests()[1].defaultText, "NUOVO9");
    EXPECT_EQ(fg(*f)->textMatrix(1, ColDescrizione), "NUOVO9");
    EXPECT_EQ(conta("Select Count(*) From TPezziSchedario Where Codice = 'NUOVO9'"), 1);

    dialoghi_.clear();
    dialoghi_.answer(ui::MsgBoxResult::No);
    digita(*f, 2, ColCodice, "ZZZ");
    // Refusing the insert leaves a visible note in the description and empties the code, so the
    // unknown code does not stay on the line.
    EXPECT_EQ(fg(*f)->textMatrix(2, ColDescrizione), "INESISTENTE");
    EXPECT_EQ(fg(*f)->textMatrix(2, ColCodice), "");
    dialoghi_.clear();
    // 31 February has the right form but does not exist, so this tests the calendar and not just
    // the layout of the text.
    digita(*f, 1, ColRifData, "31/02/2026");
    ASSERT_EQ(dialoghi_.messages().size(), 1u);
    EXPECT_EQ(dialoghi_.messages()[0], "Data errata");
    EXPECT_EQ(dialoghi_.last().title, "Attenzione");
}

TEST_P(JobCardLinesWindow, DescriptionAndTotalCannotBeEdited)
{
    auto f = apri(0);
    ui::Grid* g = fg(*f);
    for (int col : {int(ColDescrizione), int(ColTotale)}) {
        g->select(1, col);
        g->setFocus();
        // F2 opens the cell's editor. If the focus is not on a line edit afterwards, the edit was
        // refused.
        QTest::keyClick(g, Qt::Key_F2);
        EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << col;
    }
    g->select(1, ColCodice);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The limit that FG_BeforeEdit sets reaches the editor itself.
    EXPECT_EQ(ui::maxLength(editor), 20);
    QTest::keyClick(editor, Qt::Key_Escape);
}

TEST_P(JobCardLinesWindow, ACardWithSixtyLinesShowsThemAllAndDeletesARow)
{
    const long long id = db().insertGetId("Insert Into TApparecchi (NumeroScheda) Values (1)");
    const long long doc = db().insertGetId(
        "Insert Into TPezziCarichi (NumDoc, TipoMov, ID_Scheda) Values ('1', -1, " + QString::number(id) + ")");
    // Sixty lines are more than the 50 rows of an empty grid, so the grid has to grow to show
    // them. The lines go straight into the tables under an unload document (TipoMov -1) tied to
    // the card.
    for (int i = 1; i <= 60; ++i)
        db().execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU) "
                                    "Values (%1, 'L%2', 1, 10, 22, -1)")
                         .arg(doc)
                         .arg(i));
    auto f = apri(id);
    ui::Grid* g = fg(*f);
    EXPECT_GE(g->rows(), 64);
    EXPECT_EQ(g->textMatrix(60, ColCodice), "L60");
    // 60 lines at 12,20 make 732,00; without the deleted one, 59 make 719,80.
    EXPECT_EQ(box(*f, "txtTotDoc")->text(), "732,00");
    g->select(2, ColCodice);
    bottone(*f, "cmdEliminaRiga")->click();
    // The line below has moved up into the deleted row, so no gap is left.
    EXPECT_EQ(g->textMatrix(2, ColCodice), "L3");
    EXPECT_EQ(box(*f, "txtTotDoc")->text(), "719,80");
    EXPECT_TRUE(f->blnModificato);
    bottone(*f, "cmdSalva")->click();
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim"), 59);
    EXPECT_EQ(conta("Select Count(*) From TRicambiMovim Where CodiceArticolo = 'L2'"), 0);
}

TEST_P(JobCardLinesWindow, ArticleLookupFillsTheFirstFreeRow)
{
    auto f = apri(0);
    bool scelto = false;
    // The timer fires inside the lookup's own event loop, while the click below is still waiting
    // for it to close.
    QTimer::singleShot(0, [&] {
        QWidget* zoom = QApplication::activeModalWidget();
        ASSERT_NE(zoom, nullptr);
        auto* griglia = zoom->findChild<QTableView*>("FG");
        ASSERT_NE(griglia, nullptr);
        griglia->setFocus();
        QTest::keyClick(griglia, Qt::Key_Return); // the first row, in description order: Batteria
        scelto = true;
    });
    bottone(*f, "cmdCercaArticoli")->click();
    // A failed assertion inside the lambda leaves only the lambda, so this flag stops the test
    // when the choice was never made.
    ASSERT_TRUE(scelto);
    EXPECT_EQ(fg(*f)->textMatrix(1, ColCodice), "BAT02");
    EXPECT_EQ(fg(*f)->textMatrix(1, ColPrezzo), "10,02");
    // The box holds the article's ID and not its code, so the expected value is read from the
    // table.
    EXPECT_EQ(box(*f, "txtCodArt")->text(), QString::number(conta("Select ID From TPezziSchedario Where Codice = 'BAT02'")));
    EXPECT_EQ(box(*f, "txtDesArt")->text(), "Batteria");
    EXPECT_TRUE(f->blnModificato);
}

TEST_P(JobCardLinesWindow, PriceListBoxChoosesTheList)
{
    db().execute("Update TPezziSchedario Set PrzList3 = 100 Where Codice = 'DSP01'");
    auto f = apri(0);
    QLineEdit* listino = box(*f, "txtListinoPredefinito");
    // The box needs the focus first: setText alone does not end the editing, but moving the focus
    // to the grid does.
    listino->setFocus();
    listino->setText("3");
    fg(*f)->setFocus(); // leaving the box applies it
    digita(*f, 1, ColCodice, "DSP01");
    // List 3 holds 100, which is 122,00 with VAT; list 1 would have given 12,20.
    EXPECT_EQ(fg(*f)->textMatrix(1, ColPrezzo), "122,00");
}

TEST_P(JobCardLinesWindow, AttachmentsCopiedOpenedAndDeleted)
{
    QTemporaryDir fuori;
    QFile sorgente(fuori.filePath("foto.jpg"));
    ASSERT_TRUE(sorgente.open(QIODevice::WriteOnly));
    sorgente.write("jpg");
    sorgente.close();
    const QString cartella = cartellaAllegati(programma_);
    // A different file with the same name already lies in the attachments folder. The copy must
    // get a name of its own, and deleting that copy later must leave this file alone.
    QFile esistente(cartella + "/foto.jpg");
    ASSERT_TRUE(esistente.open(QIODevice::WriteOnly));
    esistente.write("altro");
    esistente.close();

    auto f = apri(0);
    dialoghi_.answerText(sorgente.fileName());
    bottone(*f, "cmdSfogliaAttachment_2")->click();
    // The prefix is the card's ID, still 0 because the card has not been saved.
    EXPECT_EQ(box(*f, "txtAttachment_2")->text(), "0-foto.jpg");
    EXPECT_TRUE(f->blnModificato);
    // Cancelling the dialog leaves the slot as it was.
    dialoghi_.cancel();
    bottone(*f, "cmdSfogliaAttachment_2")->click();
    EXPECT_EQ(box(*f, "txtAttachment_2")->text(), "0-foto.jpg");

    bottone(*f, "cmdSalva")->click();
    EXPECT_EQ(conta("Select Count(*) From TAllegati Where NumAllegato = 2 and FileAllegato = '0-foto.jpg'"), 1);

    bottone(*f, "cmdApriAttachment_2")->click();
    ASSERT_EQ(aperti_.size(), 1u);
    // Canonical paths are compared, so a symbolic link or another spelling of the same folder does
    // not fail the test.
    EXPECT_EQ(QFileInfo(aperti_[0]).canonicalFilePath(), QFileInfo(cartella + "/0-foto.jpg").canonicalFilePath());
    // A name that leaves the folder is neither opened nor deleted.
    box(*f, "txtAttachment_4")->setText("../FixoraDB.db");
    bottone(*f, "cmdApriAttachment_4")->click();
    EXPECT_EQ(aperti_.size(), 1u);

    dialoghi_.clear();
    dialoghi_.answer(ui::MsgBoxResult::No);
    bottone(*f, "cmdEliminaAttachment_2")->click();
    ASSERT_EQ(dialoghi_.requests().size(), 1u);
    EXPECT_EQ(dialoghi_.last().prompt, "Sei sicuro di voler cancellare il file " + cartella + "/0-foto.jpg ?");
    EXPECT_EQ(dialoghi_.last().title, "Attenzione eliminazione file");
    // After No, both the name and the file stay; the Yes that follows removes the copy.
    EXPECT_EQ(box(*f, "txtAttachment_2")->text(), "0-foto.jpg");
    dialoghi_.answer(ui::MsgBoxResult::Yes);
    bottone(*f, "cmdEliminaAttachment_2")->click();
    EXPECT_EQ(box(*f, "txtAttachment_2")->text(), "");
    EXPECT_FALSE(QFile::exists(cartella + "/0-foto.jpg"));
    EXPECT_TRUE(QFile::exists(cartella + "/foto.jpg"));
    // The row saved earlier is gone without another save, because the deletion writes to the
    // database at once.
    EXPECT_EQ(conta("Select Count(*) From TAllegati"), 0);
}

TEST_P(JobCardLinesWindow, SparePartCodesListIsTheWindowsOwn)
{
    const long long id = db().insertGetId("Insert Into TApparecchi (NumeroScheda) Values (1)");
    db().execute("Insert Into TRicambiScheda (ID_Scheda, CodiceRicambio) Values (" + QString::number(id) + ", 'GH97-1')");
    auto f = apri(id);
    auto* codici = f->findChild<QComboBox*>("lstCodiciRicambi");
    ASSERT_NE(codici, nullptr);
    ASSERT_EQ(codici->count(), 1);
    EXPECT_TRUE(prova::controllo<QWidget>(*f, "FrameNascosto1")->isHidden());

    dialoghi_.answerText("AB-2");
    bottone(*f, "cmdAggiungiCodiceRicambio")->click();
    EXPECT_EQ(dialoghi_.last().prompt, "Inserisci il Codice del Ricambio");
    EXPECT_EQ(dialoghi_.last().title, "Codice Ricambio");
    EXPECT_EQ(dialoghi_.last().defaultText, "");
    ASSERT_EQ(codici->count(), 2);
    EXPECT_EQ(codici->itemText(1), "AB-2");
    // An empty entry must leave the list at two codes.
    dialoghi_.answerText("");
    bottone(*f, "cmdAggiungiCodiceRicambio")->click();
    EXPECT_EQ(codici->count(), 2);

    // Both the copy and the deletion act on the chosen entry, so the new code is selected first.
    // GH97-1 remains and is the one row found after the save.
    codici->setCurrentIndex(1);
    bottone(*f, "cmdCopyMemoryRicambio")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "AB-2");
    bottone(*f, "cmdEliminaCodiceRicambio")->click();
    ASSERT_EQ(codici->count(), 1);
    EXPECT_EQ(codici->itemText(0), "GH97-1");
    bottone(*f, "cmdSalva")->click();
    EXPECT_EQ(conta("Select Count(*) From TRicambiScheda"), 1);
}

// Runs each test of the fixture once per database engine that the test support lists, with the
// engine in the test's name.
INSTANTIATE_TEST_SUITE_P(
    Engines, JobCardLinesWindow, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
