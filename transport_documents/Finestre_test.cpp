// The windows for real on the offscreen platform: the list (range, insert with the cards of
// the command line, delete), the editor (number proposal, reason chosen again, save and its
// refusals, the job-card opener) and the program's start.
#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Kit.h"
#include "shared/programma/AvvioSP.h"
#include "testsupport/AttesaFile.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"
#include "testsupport/RigaAvvio.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ValoriVecchi.h"
#include "transport_documents/TabDettaglio.h"
#include "transport_documents/TabTrasporto.h"
#include "transport_documents/frmEdit.h"
#include "transport_documents/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::bolle;

namespace {

// The clock is read at each call, so the expected texts move with the day of the run.
// QDate::addMonths keeps to the target month's last day: from 31 August, oggi(6) gives 28 or 29
// February.
QString oggi(int mesi = 0)
{
    return QDate::currentDate().addMonths(mesi).toString(QStringLiteral("dd/MM/yyyy"));
}

// Chooses the lookup's row (from 1) once it opens, or closes it without a choice (0).
void nellaRicerca(int riga, QString* titolo = nullptr)
{
    // Called before the click that opens the lookup, because that click returns only when the
    // dialog has closed. The action waits until then, so the variable behind titolo must still be
    // alive when the lookup shows.
    test::QuandoSiApre<QDialog>([riga, titolo](QDialog* w) {
        EXPECT_EQ(w->objectName(), "frmZoomGenerale");
        if (titolo)
            *titolo = w->windowTitle();
        auto* fg = w->findChild<ui::Grid*>(QStringLiteral("FG"));
        ASSERT_NE(fg, nullptr);
        fg->setFocus();
        // Row 0 of the grid is its header, which is why 0 is free to mean no choice. Return takes
        // the selected row, Escape leaves the caller's boxes as they were.
        if (riga > 0)
            fg->select(riga, 1);
        QTest::keyClick(fg, riga > 0 ? Qt::Key_Return : Qt::Key_Escape);
    });
}

// Each test gets the rows that SetUp stores. The windows open connections of their own from the
// same connection string, while the tests prepare and check through db(); a check on db()
// therefore tells what was stored, a check on a box or a grid what is shown.
class Finestre : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only. Without this test
        // the inserts below would run on a database that may not be there.
        if (HasFatalFailure())
            return;
        // The numbers expected below start here: with 14 as the last number the first proposal is
        // R and 15, and after one saved outgoing document it is 16.
        db().execute(QStringLiteral("Update TImpostazioni Set SiglaDDT = 'R', UltNumDDT = 14"));
        db().execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')"));
        nord_ = db().insertGetId(QStringLiteral("Insert Into TCentriAss (RagioneSociale) Values ('Centro Nord')"));
        alfa_ = db().insertGetId(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (1, 'Alfa Srl')"));
        // Two cards that no document has taken and that wait for no centre: card 12 has serial
        // SN12, card 15 has SN15. With the brand above, the line text of the first becomes "SN12
        // Nokia M [12] ". The card number 15 and the first proposed document number 15 are equal
        // only by coincidence.
        for (int n : {12, 15})
            db().execute(
                QStringLiteral("Insert Into TApparecchi (NumeroScheda, SerialNumber, Modello, Cod_Marca, ID_UltDDTUscita, "
                               "ID_CentroAss, isRiconsegnato, DataIngresso) Values (?, ?, 'M', 3, 0, 0, False, ?)"),
                {Value(n), Value(QStringLiteral("SN%1").arg(n)), Value(QDate::currentDate())});
        // The windows receive this folder as the program's own, and the card opener is looked for
        // in it. It is created here because opening a file for writing does not create its folder.
        sp_ = database().install().path(QStringLiteral("SP"));
        QDir().mkpath(sp_);
    }

    long long documento(const QDate& data, const char* num, const char* tipo = "U")
    {
        // Written straight to the table, past the editor: UltNumDDT stays at 14 and no lines are
        // stored. The reason is 1 whatever the direction, so a test that needs a coherent incoming
        // document changes ID_Causale itself.
        return db().insertGetId(QStringLiteral("Insert Into TDocTrasporto (DataDoc, DataReg, Sigla, Num, TipoMovim, ID_Causale, "
                                               "ID_CentroAss, ID_Committente) Values (?, ?, 'R', ?, ?, 1, ?, 0)"),
            {Value(data), Value(data), Value(QString::fromLatin1(num)), Value(QString::fromLatin1(tipo)), Value(nord_)});
    }

    std::unique_ptr<frmMain> elenco(const QString& schede = QString())
    {
        // The third argument stands for the card numbers of the command line, separated by
        // semicolons as in "12;15"; an empty text means a start without cards.
        auto f = std::make_unique<frmMain>(database().connectionString(), sp_, schede);
        f->show();
        return f;
    }

    std::unique_ptr<frmEdit> editor(long long id = 0, const QString& schede = QString())
    {
        // The constructor gets no document, so the ID and the card list are set before show(); the
        // tests read the filled boxes as soon as this returns. ID 0 is a new document.
        auto e = std::make_unique<frmEdit>(database().connectionString(), sp_);
        e->ID_Record = id;
        e->strElencoSchedeIns = schede;
        e->show();
        return e;
    }

    // The reason, then the service centre, as the operator chooses them.
    static void destinatario(frmEdit* e, long long centro)
    {
        // A box keeps the ID in its tag and the readable name in its text, so both are set. No
        // lookup opens on this path, so the tests that use it have no dialog to answer.
        ui::setTag(e->txtCausale, QStringLiteral("1"));
        e->txtCausale->setText(QStringLiteral("Invio a Centro Esterno"));
        ui::setTag(e->txtID_CentroAss, QString::number(centro));
        e->txtID_CentroAss->setText(QStringLiteral("Centro Nord"));
    }

    long long conta(const QString& sql) { return db().scalar(sql).toInt(); }

    void TearDown() override
    {
        // The hook is global and outlives a test. If an exception leaves anteprime early, the hook
        // would still refer to a local list that is gone, so it is emptied here too.
        report::setPreviewHook({});
        SchemaTest::TearDown();
    }

    // The titles and texts of the previews that open while `azione` runs; each is closed.
    std::vector<std::pair<QString, QStringList>> anteprime(const std::function<void()>& azione)
    {
        std::vector<std::pair<QString, QStringList>> viste;
        // The title and texts are copied before the close, since the list must not depend on a
        // preview that has ended. Closing it also lets the print command that opened it go on.
        report::setPreviewHook([&](report::Preview& p) {
            viste.emplace_back(p.windowTitle(), p.document().texts());
            p.close();
        });
        azione();
        // The hook holds viste by reference, so it has to go before the function returns the list.
        report::setPreviewHook({});
        return viste;
    }

    long long nord_ = 0, alfa_ = 0;
    QString sp_;
};

// The list, with a document of no principal (its column empty) and the longest reason, and the
// editor on both of its tabs, on a small screen.
TEST_P(Finestre, TheListAndTheEditorFitTheScreen)
{
    ui::DialogScript risposte;
    const long long ricevuto = documento(QDate::currentDate(), "1", "E");
    // The helper wrote reason 1 for this incoming document; reason 2, "Ricezione da Centro
    // Esterno", is both the matching direction and the longer text for the column.
    db().execute(QStringLiteral("Update TDocTrasporto Set ID_Causale = 2 Where ID = ?"), {Value(ricevuto)});
    auto f = elenco();
    QStringList p = test::problemiImpaginazione(f.get(), QStringLiteral("BolleViaggio_frmMain"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    auto e = editor();
    p = test::problemiImpaginazione(e.get(), QStringLiteral("BolleViaggio_frmEdit"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    e->show();
    QApplication::processEvents();
    EXPECT_EQ(e->txtNum->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // A bound on proportions, not on pixels: a date box 90 wide needs a principal box wider than
    // 180.
    EXPECT_LT(e->txtDataDoc->width() * 2, e->txtID_Committente->width());
    EXPECT_GT(e->SSTab1->height(), e->height() / 2) << "the lines take what the header leaves";
    EXPECT_TRUE(QFile::exists(QStringLiteral("impaginazione/BolleViaggio_frmEdit_1.png")));
}

// Each column takes its share of the grid as the window shows it, with documents or none.
TEST_P(Finestre, TheColumnsTakeTheirSharesOfTheGridShown)
{
    // Widths are compared in the grid's own units with a tolerance of 2 for rounding: in a grid
    // 10000 wide, a share of 0.11 must give a column between 1098 and 1102. The assertion on the
    // grid's width stops only this lambda, not the test.
    const auto quote = [](ui::Grid* fg, std::initializer_list<std::pair<int, double>> colonne) {
        const int larghezza = fg->gridWidthTwips();
        ASSERT_GT(fg->width(), 300);
        int usata = 0;
        for (const auto& [c, quota] : colonne) {
            EXPECT_NEAR(fg->colWidth(c), larghezza * quota, 2.0) << "column " << c;
            usata += fg->colWidth(c);
        }
        EXPECT_GT(usata, larghezza * 0.9);
    };
    // These shares add up to 0.95, as do the editor's below, so the columns pass the 0.9 bound and
    // still leave a margin. Column 1, which holds the document's ID, is missing because it is
    // checked for a width of 50 and not for a share.
    const std::initializer_list<std::pair<int, double>> elencoQuote
        = {{2, 0.11}, {3, 0.05}, {4, 0.09}, {5, 0.20}, {6, 0.28}, {7, 0.22}};
    // The empty list comes first, because the document added in the second round stays in the
    // database. One row then means the header alone, two the header and the document.
    for (bool conDocumenti : {false, true}) {
        if (conDocumenti)
            documento(QDate::currentDate(), "1");
        const auto f = elenco();
        QApplication::processEvents();
        ASSERT_EQ(f->FG->rows(), conDocumenti ? 2 : 1);
        quote(f->FG, elencoQuote);
        EXPECT_EQ(f->FG->colWidth(1), 50);
        // Widening the window after it is shown checks that the shares are worked out again, not
        // just once at the opening.
        f->resize(f->width() + 200, f->height());
        QApplication::processEvents();
        quote(f->FG, elencoQuote);
    }

    const auto e = editor(0, QStringLiteral("12"));
    QApplication::processEvents();
    ui::Grid* fg = e->dettaglio->FG;
    quote(fg, {{1, 0.10}, {2, 0.17}, {3, 0.61}, {4, 0.07}});
    e->resize(e->width() + 300, e->height());
    QApplication::processEvents();
    quote(fg, {{1, 0.10}, {2, 0.17}, {3, 0.61}, {4, 0.07}});
}

// A read-only box shows how its text starts: one longer than the box is not scrolled to its end.
TEST_P(Finestre, AReadOnlyBoxShowsTheStartOfItsText)
{
    const long long id = documento(QDate::currentDate(), "7");
    const auto e = editor(id);
    EXPECT_EQ(e->txtCausale->text(), "Invio a Centro Esterno");
    EXPECT_EQ(e->txtID_CentroAss->text(), "Centro Nord");
    for (QLineEdit* b : {e->txtCausale, e->txtID_CentroAss, e->txtID_Committente}) EXPECT_EQ(b->cursorPosition(), 0);
    // The boxes above were filled by loading the document; a choice in the lookup sets the text by
    // another path, so the cursor is checked again after it.
    nellaRicerca(2);
    e->cmdSelezCausale->click();
    EXPECT_EQ(e->txtCausale->text(), "Ricezione da Centro Esterno");
    EXPECT_EQ(e->txtCausale->cursorPosition(), 0);
    // Narrower than its text, the box still draws its first letters at its left edge.
    e->txtCausale->setFixedWidth(e->txtCausale->fontMetrics().horizontalAdvance(QStringLiteral("Ricezione")));
    QApplication::processEvents();
    EXPECT_EQ(e->txtCausale->cursorPosition(), 0);
    // The cursor stands before the first letter, so where it is drawn tells whether the text has
    // scrolled. In a box 80 wide its left edge must be below 20.
    EXPECT_LT(e->txtCausale->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), e->txtCausale->width() / 4);
}

// The editor's own connection does not open: the error is told and the editor closes.
TEST_P(Finestre, AnEditorWhoseConnectionFailsReportsItAndCloses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "manca" does not exist, and SQLite creates a missing file but not a missing
    // folder, so the opening fails. The text names SQLite whichever engine the test runs for.
    const QString nessuno = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("manca/nessuno.db"));
    ui::DialogScript risposte;
    frmEdit e(nessuno, sp_);
    // Two rounds of the modal loop after the show: an editor still open then is a failure.
    QMetaObject::invokeMethod(
        &e,
        [&e] {
            QMetaObject::invokeMethod(
                &e,
                [&e] {
                    // Both calls are queued before exec() and run inside its loop. Rejecting an
                    // editor that is still open ends exec(), so a failure is reported and the run
                    // does not hang.
                    if (e.isVisible()) {
                        ADD_FAILURE() << "the editor stayed open";
                        e.reject();
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    const int esito = e.exec();
    EXPECT_EQ(esito, QDialog::Rejected);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(e.ID_Record, 0);
}

// The boxes start at six months before and after today, so the document of seven months ago is
// left out and three rows remain: the header, tomorrow's and yesterday's.
TEST_P(Finestre, TheListOpensOnAYearAroundTodayNewestFirst)
{
    // Outside the range: not listed.
    documento(QDate::currentDate().addMonths(-7), "1");
    const long long ieri = documento(QDate::currentDate().addDays(-1), "2");
    const long long domani = documento(QDate::currentDate().addDays(1), "3");
    const auto f = elenco();
    EXPECT_EQ(f->windowTitle(), "Elenco Documenti di Trasporto");
    EXPECT_EQ(f->txtDataDal->text(), oggi(-6));
    EXPECT_EQ(f->txtDataAl->text(), oggi(6));
    ASSERT_EQ(f->FG->rows(), 3);
    EXPECT_EQ(f->FG->textMatrix(1, 1).toLongLong(), domani);
    EXPECT_EQ(f->FG->textMatrix(2, 1).toLongLong(), ieri);
    EXPECT_EQ(f->FG->textMatrix(1, 4), "3");
    EXPECT_EQ(f->FG->textMatrix(1, 5), "Invio a Centro Esterno");
    EXPECT_EQ(f->FG->textMatrix(1, 6), "Centro Nord");
    EXPECT_EQ(f->FG->row(), 1);
    // The number narrows the list together with the dates, which stay in their boxes: of the two
    // documents in range only yesterday's has number 2.
    f->txtNumDoc->setText(QStringLiteral("2"));
    f->cmdCerca->click();
    ASSERT_EQ(f->FG->rows(), 2);
    EXPECT_EQ(f->FG->textMatrix(1, 1).toLongLong(), ieri);
}

// The editor opens inside the click on the insert button, so the checks in the lambda run while
// that click is still waiting. Later checks see the saved document and the list after the editor
// has closed.
TEST_P(Finestre, TheFirstNewDocumentTakesTheCardsOfTheCommandLineOnly)
{
    const auto f = elenco(QStringLiteral("12;15"));
    bool aperto = false;
    test::QuandoSiApre<frmEdit>([&](frmEdit* e) {
        aperto = true;
        ui::Grid* fg = e->dettaglio->FG;
        EXPECT_EQ(e->txtTipoMovim->text(), "U");
        EXPECT_EQ(e->txtSigla->text(), "R");
        EXPECT_EQ(e->txtNum->text(), "15");
        EXPECT_EQ(e->txtDataDoc->text(), oggi());
        // One header row, a row for each of the two cards and 50 empty rows in which the operator
        // can type further lines.
        EXPECT_EQ(fg->rows(), 1 + 2 + 50);
        EXPECT_EQ(fg->textMatrix(1, 1), "12");
        EXPECT_EQ(fg->textMatrix(1, 2), "SN12");
        EXPECT_EQ(fg->textMatrix(1, 3), "SN12  Nokia M [12] ");
        EXPECT_EQ(fg->textMatrix(2, 1), "15");
        EXPECT_EQ(e->txtNumColli->text(), "2");
        destinatario(e, nord_);
        e->cmdSalva->click();
    });
    f->cmdInserisci->click();
    // Without this, an editor that never opened would skip the checks in the lambda and leave only
    // later, less clear failures.
    ASSERT_TRUE(aperto);
    ASSERT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 1);
    const long long id = conta(QStringLiteral("Select ID From TDocTrasporto"));
    // Saving writes the document's ID on both cards and moves the last number from 14 to 15; the
    // second editor below proposes 16 from it.
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TApparecchi Where ID_UltDDTUscita = %1").arg(id)), 2);
    EXPECT_EQ(conta(QStringLiteral("Select UltNumDDT From TImpostazioni")), 15);
    // The saved document stands first, highlighted.
    EXPECT_EQ(f->FG->textMatrix(1, 1).toLongLong(), id);
    EXPECT_EQ(f->FG->cellBackColor(1, 3), 0x0000FFFF);
    EXPECT_TRUE(f->FG->cellFontBold(1, 3));
    // Once the list is emptied, the next insert cannot put the same two cards on a second
    // document.
    EXPECT_TRUE(f->strElencoSchedeAvvio().isEmpty());

    // A second new document starts empty; closed, it changes nothing.
    test::QuandoSiApre<frmEdit>([&](frmEdit* e) {
        EXPECT_EQ(e->dettaglio->FG->rows(), 1 + 50);
        EXPECT_EQ(e->txtNum->text(), "16");
        e->cmdChiudi->click();
    });
    f->cmdInserisci->click();
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 1);
}

TEST_P(Finestre, TheDeleteAsksAndTakesTheRow)
{
    documento(QDate::currentDate(), "5");
    const auto f = elenco();
    ASSERT_EQ(f->FG->rows(), 2);
    {
        // No answer is prepared here, and the row survives: a question without an answer is
        // recorded but does not count as a yes.
        ui::DialogScript no;
        f->cmdElimina->click();
        ASSERT_EQ(no.messages().size(), 1u);
        EXPECT_EQ(no.messages()[0], "Eliminare il documento selezionato?");
    }
    EXPECT_EQ(f->FG->rows(), 2);
    ui::DialogScript si;
    si.answer(ui::MsgBoxResult::Yes);
    f->cmdElimina->click();
    EXPECT_EQ(f->FG->rows(), 1);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 0);
    // Nothing left to delete or modify.
    f->cmdElimina->click();
    // With only the header left, neither button has a document to work on. The count stays at the
    // one question of the delete that succeeded, and no editor opens to block the test.
    f->cmdModifica->click();
    EXPECT_EQ(si.messages().size(), 1u);
}

namespace {

// The room a box gives its text: its contents less Qt's margin of two pixels at each side.
int spazioPerIlTesto(const QLineEdit* b)
{
    // The option is filled by hand because QLineEdit::initStyleOption is protected. The frame
    // width has to be in it, or the style would compute the contents as if the box had no border.
    QStyleOptionFrame o;
    o.initFrom(b);
    o.rect = b->rect();
    o.lineWidth = b->hasFrame() ? b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, b) : 0;
    const QMargins m = b->textMargins();
    // With contents 200 wide and no text margins, 196 remain for the letters.
    return b->style()->subElementRect(QStyle::SE_LineEditContents, &o, b).width() - m.left() - m.right() - 4;
}

} // namespace

// The stored reason shows whole in its read-only box, and so would a reason of the full 30
// characters its column holds.
TEST_P(Finestre, AStoredReasonShowsWholeInItsBox)
{
    const long long id = documento(QDate::currentDate(), "7");
    const auto e = editor(id);
    QApplication::processEvents();
    const QLineEdit* b = e->txtCausale;
    ASSERT_EQ(b->text(), "Invio a Centro Esterno");
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), spazioPerIlTesto(b));
    // An estimate from the font's average letter: at 7 pixels each, 30 characters need 210 pixels
    // of room.
    EXPECT_LE(b->fontMetrics().averageCharWidth() * 30, spazioPerIlTesto(b));
}

// Follows riproponeNumero through its cases. A new document takes a fresh proposal at each choice:
// empty for E, then 15 for U. A stored one keeps its 7 when the reason goes from U to another U,
// and loses it only when the direction changes.
TEST_P(Finestre, TheReasonChosenAgainKeepsAStoredNumberOfTheSameDirection)
{
    const auto e = editor();
    QString titolo;
    // Reasons by ID: 1 "Invio a Centro Esterno" U, 2 "Ricezione da Centro Esterno" E.
    nellaRicerca(2, &titolo);
    e->cmdSelezCausale->click();
    EXPECT_EQ(titolo, "Elenco Causali di Movimentazione");
    EXPECT_EQ(e->txtTipoMovim->text(), "E");
    EXPECT_TRUE(e->txtSigla->text().isEmpty());
    EXPECT_TRUE(e->txtNum->text().isEmpty());
    nellaRicerca(1);
    e->cmdSelezCausale->click();
    // Again 15 and not 16, because a proposal reserves nothing: UltNumDDT is still 14.
    EXPECT_EQ(e->txtNum->text(), "15");

    const long long id = documento(QDate(2024, 3, 10), "7");
    const auto stored = editor(id);
    EXPECT_EQ(stored->txtNum->text(), "7");
    EXPECT_EQ(stored->txtCausale->text(), "Invio a Centro Esterno");
    nellaRicerca(3);
    stored->cmdSelezCausale->click();
    EXPECT_EQ(stored->txtCausale->text(), "Uscita");
    EXPECT_EQ(stored->txtNum->text(), "7");
    nellaRicerca(4);
    stored->cmdSelezCausale->click();
    EXPECT_TRUE(stored->txtNum->text().isEmpty());
}

TEST_P(Finestre, ARefusedSaveKeepsTheEditorAndASecondSaveStoresOneDocument)
{
    // The row takes number 15 without moving UltNumDDT, so the editor proposes 15 as well and its
    // save meets a number already used.
    documento(QDate::currentDate(), "15");
    const auto e = editor();
    ui::DialogScript risposte;
    e->cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], "Compilare tutti i campi necessari.");
    EXPECT_EQ(risposte.last().title, "Attenzione");
    destinatario(e.get(), nord_);
    e->cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 2u);
    EXPECT_EQ(risposte.messages()[1], "Il numero risulta già utilizzato");
    EXPECT_TRUE(e->isVisible());
    // A refused save must leave the ID at 0, so that the next attempt still inserts a new
    // document. At the end the table holds two: the one prepared above and the one saved as 16.
    EXPECT_EQ(e->ID_Record, 0);
    e->txtNum->setText(QStringLiteral("16"));
    e->cmdSalva->click();
    EXPECT_EQ(risposte.messages().size(), 2u);
    EXPECT_GT(e->ID_Record, 0);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 2);
}

TEST_P(Finestre, APrincipalAfterACentreEmptiesTheCentreAndTicksTheReturn)
{
    // The destination belongs to the principal only. The centre has none of its own, and its
    // choice puts "IDEM" in the box; the principal's choice replaces that with this row's name,
    // address and town.
    db().execute(
        QStringLiteral("Insert Into TDestinazioni (ID_Committente, ID_CentroAssistenza, Predefinita, Nome, Indirizzo, Cap, "
                       "Citta, Prov) Values (?, 0, True, 'Magazzino', 'Via Lago 3', '22100', 'Como', 'CO')"),
        {Value(alfa_)});
    const auto e = editor();
    ui::DialogScript risposte;
    nellaRicerca(1);
    e->cmdCercaCentroAssistenza->click();
    EXPECT_EQ(e->txtID_CentroAss->text(), "Centro Nord");
    EXPECT_EQ(e->trasporto->txtDestinazione->toPlainText(), "IDEM");
    // No card waits for that centre: nothing is asked.
    EXPECT_TRUE(risposte.messages().empty());
    nellaRicerca(1);
    e->cmdCercaCommittente->click();
    EXPECT_EQ(e->txtID_Committente->text(), "Alfa Srl");
    // The tag matters more than the text here: it holds the recipient's ID, and "0" means none.
    // The two recipients exclude each other, so choosing the principal resets the centre.
    EXPECT_EQ(ui::tag(e->txtID_CentroAss), "0");
    EXPECT_TRUE(e->txtID_CentroAss->text().isEmpty());
    EXPECT_TRUE(e->chkAggiornaDatiUscitaACommittente->isChecked());
    EXPECT_EQ(e->trasporto->txtDestinazione->toPlainText(), "Magazzino\nVia Lago 3\n22100 Como CO");
    QTest::keyClick(e->txtID_Committente, Qt::Key_Delete);
    EXPECT_EQ(ui::tag(e->txtID_Committente), "0");
}

TEST_P(Finestre, TheCardOpenerStartsBesideTheProgramAndAMissingOneIsReported)
{
    const auto e = editor(0, QStringLiteral("15"));
    ui::Grid* fg = e->dettaglio->FG;
    fg->select(1, 1);
    {
        ui::DialogScript risposte;
        // The opener does not exist yet in the program's folder, so the start fails. The failure
        // has to end in a message, with the editor still open.
        e->dettaglio->cmdApriScheda->click();
        ASSERT_EQ(risposte.messages().size(), 1u);
        EXPECT_EQ(risposte.last().title, "Errore");
        EXPECT_TRUE(e->isVisible());
    }
    // A stand-in opener writes its command line and renames the file into place.
    const QString uscita = sp_ + QStringLiteral("/campi.txt");
    // The wait below looks for the final name only. Writing to a temporary name and renaming it
    // means the test cannot read a half-written file. printf '%s' adds no line end, so the text
    // can be compared exactly.
    QFile script(sp_ + QStringLiteral("/VistaPratica"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n").arg(uscita).toUtf8());
    // Closing flushes the script to disk, and Linux refuses to run a file that is still open for
    // writing. The execute permission is then needed as well, since the script is started as a
    // program.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The grid shows the card's number, but the opener is given its ID, so the ID is read for the
    // comparison.
    const long long id = conta(QStringLiteral("Select ID From TApparecchi Where NumeroScheda = 15"));
    ui::DialogScript risposte;
    e->dettaglio->cmdApriScheda->click();
    EXPECT_TRUE(risposte.messages().empty());
    ASSERT_TRUE(test::AttendiFile(uscita));
    QFile letto(uscita);
    ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(letto.readAll()), test::campiAvvio({database().connectionString(), QString::number(id)}));
    // An empty row opens nothing.
    QFile::remove(uscita);
    // The only card is in row 1, so row 5 is one of the empty rows.
    fg->select(5, 1);
    e->dettaglio->cmdApriScheda->click();
    EXPECT_TRUE(risposte.messages().empty());
}

TEST_P(Finestre, AnEditedCellFillsTheLineAndTheSpareModesExcludeEachOther)
{
    const auto e = editor();
    ui::Grid* fg = e->dettaglio->FG;
    bool annulla = false;
    // The signals are emitted by hand in the order of a real edit: before it the editor sets the
    // length limit, then the text changes, and after it the editor looks up the serial and
    // completes the line.
    emit fg->beforeEdit(3, 2, &annulla);
    EXPECT_EQ(fg->editMaxLength(), 50);
    fg->setTextMatrix(3, 2, QStringLiteral("SN12"));
    emit fg->afterEdit(3, 2);
    EXPECT_EQ(fg->textMatrix(3, 1), "12");
    EXPECT_EQ(e->txtNumColli->text(), "1");
    emit fg->beforeEdit(4, 2, &annulla);
    fg->setTextMatrix(4, 2, QStringLiteral("SN12"));
    emit fg->afterEdit(4, 2);
    // The serial repeated in row 4 marks that row and leaves row 3 without a colour. The repeated
    // line still counts as a package, so the total goes from 1 to 2.
    EXPECT_EQ(fg->cellBackColor(4, 1), 0x000000FF);
    EXPECT_EQ(fg->cellBackColor(3, 1), -1);
    EXPECT_EQ(e->txtNumColli->text(), "2");

    // click() is used because setChecked() does not emit clicked, the signal a user's action
    // gives.
    e->chkInserisciRicambiUsati->click();
    e->chkRiconsegnaRicambi->click();
    EXPECT_FALSE(e->chkInserisciRicambiUsati->isChecked());
    e->chkInserisciRicambiUsati->click();
    EXPECT_FALSE(e->chkRiconsegnaRicambi->isChecked());
}

TEST_P(Finestre, PrintSavesAndShowsAnOutgoingDocumentOnlyThenCloses)
{
    const auto entrata = editor(0, QStringLiteral("12"));
    destinatario(entrata.get(), nord_);
    // The helper chose the outgoing reason, so the document is turned into an incoming one by
    // hand. The sigla and number are typed too, since no proposal exists for that direction.
    ui::setTag(entrata->txtCausale, QStringLiteral("2"));
    entrata->txtTipoMovim->setText(QStringLiteral("E"));
    entrata->txtSigla->setText(QStringLiteral("X"));
    entrata->txtNum->setText(QStringLiteral("9"));
    EXPECT_TRUE(anteprime([&] { entrata->cmdStampa->click(); }).empty());
    EXPECT_GT(entrata->ID_Record, 0);
    EXPECT_TRUE(entrata->isVisible());

    const auto uscita = editor(0, QStringLiteral("15"));
    destinatario(uscita.get(), nord_);
    // The number is R15 although another document was saved just before: the incoming one with X
    // and 9 did not move UltNumDDT.
    const auto viste = anteprime([&] { uscita->cmdStampa->click(); });
    ASSERT_EQ(viste.size(), 1u);
    EXPECT_EQ(viste[0].first, "Documento di trasporto");
    EXPECT_TRUE(viste[0].second.contains(QStringLiteral("R15")));
    EXPECT_TRUE(viste[0].second.contains(QStringLiteral("SN15  Nokia M [15] ")));
    EXPECT_FALSE(uscita->isVisible());
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 2);
}

TEST_P(Finestre, TheSummaryShowsTheGridAsItIsWithoutSaving)
{
    const auto e = editor(0, QStringLiteral("12;15"));
    // The typed 77 is stored nowhere, so finding "R 77 del" in the preview shows that the summary
    // reads the boxes and the grid, not the database.
    e->txtNum->setText(QStringLiteral("77"));
    const auto viste = anteprime([&] { e->dettaglio->cmdStampaApparatiCommittenti->click(); });
    ASSERT_EQ(viste.size(), 1u);
    EXPECT_EQ(viste[0].first, "Stampa elenco apparati per committente");
    EXPECT_TRUE(viste[0].second.contains(QStringLiteral("R 77 del ") + oggi()));
    EXPECT_TRUE(viste[0].second.contains(QStringLiteral("SN12  Nokia M [12] ")));
    EXPECT_TRUE(viste[0].second.contains(QStringLiteral("SN15  Nokia M [15] ")));
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TDocTrasporto")), 0);
}

TEST_P(Finestre, AModifiedDocumentKeepsItsRowOutsideTheRange)
{
    const long long id = documento(QDate::currentDate(), "5");
    documento(QDate::currentDate().addDays(-1), "4");
    const auto f = elenco();
    ASSERT_EQ(f->FG->rows(), 3);
    f->FG->select(1, 1);
    ui::DialogScript risposte;
    test::QuandoSiApre<frmEdit>([&](frmEdit* e) {
        EXPECT_EQ(e->ID_Record, id);
        // The new date is far before the start of the range, so running the list's filter again
        // would drop this document. Its row must nevertheless return, first and highlighted,
        // beside the other document's plain row.
        e->txtDataDoc->setText(QStringLiteral("01/01/2001"));
        e->cmdSalva->click();
    });
    f->cmdModifica->click();
    EXPECT_TRUE(risposte.messages().empty());
    ASSERT_EQ(f->FG->rows(), 3);
    EXPECT_EQ(f->FG->textMatrix(1, 1).toLongLong(), id);
    EXPECT_EQ(f->FG->textMatrix(1, 2), "01/01/2001");
    EXPECT_EQ(f->FG->cellBackColor(1, 2), 0x0000FFFF);
    EXPECT_EQ(f->FG->cellBackColor(2, 2), -1);
}

TEST_P(Finestre, TheCardsWaitingForTheCentreComeInOnRequest)
{
    // Giving card 15 a centre, while no document has taken it, makes it one that waits to be sent.
    // Card 12 keeps centre 0 and must not come in.
    db().execute(QStringLiteral("Update TApparecchi Set ID_CentroAss = ? Where NumeroScheda = 15"), {Value(nord_)});
    const auto e = editor();
    ui::DialogScript risposte;
    // The answer is prepared before the click because the question appears while the click is
    // still running.
    risposte.answer(ui::MsgBoxResult::Yes);
    nellaRicerca(1);
    e->cmdCercaCentroAssistenza->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(risposte.messages()[0], "Inserire tutte le schede in attesa di invio al centro di assistenza?");
    EXPECT_EQ(e->dettaglio->FG->textMatrix(1, 1), "15");
    EXPECT_EQ(e->dettaglio->FG->textMatrix(1, 3), "SN15  Nokia M [15] ");
    // Not recounted until the next edit.
    EXPECT_EQ(e->txtNumColli->text(), "0");
}

// Without "ç" the program still starts, with no connection string: the list window reports
// the database it cannot open and stays closed.
TEST_P(Finestre, AStartLineWithoutTheSeparatorReportsTheMissingConnection)
{
    frame::RegoleAvvio regole;
    // This rule lets the line be accepted without its separator, and the connection string then
    // comes out empty. The text that was passed is not taken for one.
    regole.separatoreFacoltativo = true;
    const auto riga
        = frame::leggiRigaAvvio({test::distDir() + QStringLiteral("/SP/BolleViaggio"), database().connectionString()}, regole);
    ASSERT_TRUE(riga);
    EXPECT_EQ(riga->strConn, QString());
    ui::DialogScript risposte;
    frmMain f(riga->strConn, riga->cartellaPropria, riga->campo(2));
    EXPECT_FALSE(f.apri());
    EXPECT_EQ(risposte.messages().size(), 1u);
    EXPECT_FALSE(f.isVisible());
}

// Runs each test of the fixture once for each engine that TestDatabase reports; the engine becomes
// part of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, Finestre, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace

namespace {

// What an older release left in the header (a text in the packages, written with the checks
// dropped; line breaks stored as CR LF) survives a save of another field; a changed text is
// stored as typed.
class BollaValoriVecchi : public Finestre { };

TEST_P(BollaValoriVecchi, TheHeadersOlderValuesSurviveASaveOfAnotherField)
{
    const long long id = documento(QDate::currentDate(), "3");
    db().execute(
        QStringLiteral("Update TDocTrasporto Set Destinazione = ?, Annotazioni = ?, TrasportoEseguitoDa = ? Where ID = ?"),
        {Value(QStringLiteral("Via Roma 1\r\n56100 Pisa")), Value(QStringLiteral("Fragile\r\nAlto")),
            Value(QStringLiteral("Vettore\r\nSpa")), Value(id)});
    const QString cs = database().connectionString();
    test::scriviValoreVecchio(cs, QStringLiteral("TDocTrasporto"), QStringLiteral("NumColli"), id, QStringLiteral("'abc'"));
    const QStringList colonne{QStringLiteral("NumColli"), QStringLiteral("Destinazione"), QStringLiteral("Annotazioni"),
        QStringLiteral("TrasportoEseguitoDa")};
    std::map<QString, QString> prima;
    // The stored values are read before the editor opens and compared after the save in the same
    // form, which keeps the quotes of a text and the CR LF. A box would not show a change of
    // either.
    for (const QString& c : colonne) prima[c] = test::valoreMemorizzato(cs, QStringLiteral("TDocTrasporto"), c, id);
    // Makes sure the CR LF really reached the table; otherwise the later comparison would pass
    // without testing line breaks.
    ASSERT_TRUE(prima[QStringLiteral("Destinazione")].contains(QStringLiteral("\r\n")));

    ui::DialogScript risposte;
    auto e = editor(id);
    EXPECT_EQ(e->txtNumColli->text(), QStringLiteral("abc"));
    // Two fields really change, so the save has something to write. The untouched ones must come
    // back exactly as stored, even 'abc' in the packages, which would be refused if it were typed
    // now.
    e->trasporto->txtPeso->setText(QStringLiteral("3"));
    e->trasporto->txtTrasportoEseguitoDa->setPlainText(QStringLiteral("Mittente\nin sede"));
    e->cmdSalva->click();
    // The message after the operator is evaluated only when the check fails, so the first element
    // is read only when there is one.
    EXPECT_TRUE(risposte.messages().empty()) << risposte.messages()[0].toStdString();
    EXPECT_EQ(e->result(), QDialog::Accepted);
    for (const QString& c : {QStringLiteral("NumColli"), QStringLiteral("Destinazione"), QStringLiteral("Annotazioni")}) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(test::valoreMemorizzato(cs, QStringLiteral("TDocTrasporto"), c, id), prima[c]);
    }
    // This text was edited, so it is stored as the box gives it, with a bare line feed and not the
    // CR LF that the old value had.
    EXPECT_EQ(db().scalar(QStringLiteral("Select TrasportoEseguitoDa From TDocTrasporto Where ID = ?"), {Value(id)}).toString(),
        QStringLiteral("Mittente\nin sede"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("Select Peso From TDocTrasporto Where ID = ?"), {Value(id)}).toString(), QStringLiteral("3"));

    // The packages changed to what is no number refuse the save; typed as a number, they are stored.
    risposte.clear();
    auto d = editor(id);
    // One letter more makes the value a changed one, so it no longer passes as an old value and
    // must be a number. The refusal leaves 'abc' in the table; a 4 is then stored without quotes,
    // as a number.
    d->txtNumColli->setText(QStringLiteral("abcd"));
    d->cmdSalva->click();
    ASSERT_EQ(risposte.messages().size(), 1u);
    EXPECT_EQ(
        test::valoreMemorizzato(cs, QStringLiteral("TDocTrasporto"), QStringLiteral("NumColli"), id), QStringLiteral("'abc'"));
    d->txtNumColli->setText(QStringLiteral("4"));
    d->cmdSalva->click();
    EXPECT_EQ(test::valoreMemorizzato(cs, QStringLiteral("TDocTrasporto"), QStringLiteral("NumColli"), id), QStringLiteral("4"));
}

// SQLite only, because its columns can keep a text where a number is declared. The derived fixture
// is a suite of its own, so the tests of Finestre do not run a second time here.
INSTANTIATE_TEST_SUITE_P(SQLite, BollaValoriVecchi, ::testing::Values(db::Engine::SQLite), test::EngineParamName());

} // namespace
