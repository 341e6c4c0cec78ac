/*
 * Runs the list and record windows of the final tests against a real database, once for each
 * engine. Most tests store a few rows, open the list through avviaCollaudiFinali, press its
 * buttons by object name and then read the tables back. DialogScript supplies the answers to
 * message boxes. What happens inside the modal record window is given to QuandoSiApre before the
 * button that opens it is pressed, because that press returns only when the window has closed.
 */
#include "editors/CollaudiFinali/CollaudiFinali.h"
#include "editors/CollaudiFinali/TestCQ.h"

#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/Modale.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::editors;

namespace {

// Red is the lowest byte here, so red and green at full make yellow; read as RGB the same number
// would be cyan.
constexpr std::int64_t Giallo = 0x0000FFFF;

// The fixture starts each test with two categories, 1 Cellulare and 2 Tablet, and no tests, so
// that row counts and positions in the grids can be worked out from what the test itself adds.
class CollaudiTest : public test::SchemaTest {
protected:
    void SetUp() override
    {
        test::SchemaTest::SetUp();
        // The new database's own categories and tests stay out of the way.
        database().exec(QStringLiteral("Delete From TTestCQ"));
        // The categories go after the tests, which refer to them by code.
        database().exec(QStringLiteral("Delete From TTipiApparecchi"));
        database().exec(
            QStringLiteral("Insert Into TTipiApparecchi (Codice, TipoApparecchio) Values (1, 'Cellulare'), (2, 'Tablet')"));
    }
    void TearDown() override
    {
        // A list left open would still be visible to the next test, and apri could return it in
        // place of the new one. The deferred deletions are delivered by hand, as no event loop is
        // running to do it, before the base takes its own part down.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmMain*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::SchemaTest::TearDown();
    }
    long long test(long long categoria, const QString& descrizione, bool attivo = true)
    {
        return db().insertGetId(
            QStringLiteral("Insert Into TTestCQ (Cod_TipoApparecchio, DescrizioneTest, Attivo) Values (?, ?, ?)"),
            {Value(categoria), descrizione, Value(attivo)});
    }
    // One result on job card 1 is enough to make a test count as used, which blocks its removal
    // and that of its whole category.
    void risultato(long long idTest)
    {
        database().exec(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (1, ?, True)"), {idTest});
    }
    // Goes through the program's own start, which returns only a bool, so the window is then
    // looked for among the visible top-level ones. Null when there is none: callers assert on it.
    frmMain* apri()
    {
        frame::RigaAvvio r;
        r.strConn = database().connectionString();
        EXPECT_TRUE(avviaCollaudiFinali(r));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmMain*>(w); f && f->isVisible())
                return f;
        return nullptr;
    }
    // The name must be that of a button inside w, as the pointer is used unchecked. The click runs
    // its slots before returning.
    static void premi(QWidget* w, const char* nome) { w->findChild<QPushButton*>(QString::fromLatin1(nome))->click(); }
    static ui::Grid* griglia(QWidget* w) { return w->findChild<ui::Grid*>(QStringLiteral("FG")); }
};

TEST_P(CollaudiTest, TheSaveWritesTheGridAsTypedInOneGo)
{
    const long long acceso = test(1, QStringLiteral("Accensione"));
    const long long vecchio = test(1, QStringLiteral("Vecchio"));
    const long long usato = test(1, QStringLiteral("Usato"));
    risultato(usato);
    const QString lunga = QStringLiteral("Tasto \\ volume dell'auricolare e del vivavoce, entrambi i lati");
    // The entry with ID 0 and no description must leave no row, and of the two IDs to delete only
    // vecchio may go. That leaves three rows, in ID order: acceso, usato and the new one.
    salvaTest(db(), 1, {{acceso, QStringLiteral("Accensione e spegnimento"), false}, {0, lunga, true}, {0, QString(), true}},
        {vecchio, usato});
    const auto righe = database().rows(QStringLiteral("Select ID, DescrizioneTest, Attivo From TTestCQ Order By ID"));
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0][1].toString(), QStringLiteral("Accensione e spegnimento"));
    EXPECT_FALSE(righe[0][2].toBool());
    // A test with results stays even when removed from the grid.
    EXPECT_EQ(righe[1][0].toInt(), usato);
    // Stored as typed, cut to the column: the backslash is one character.
    EXPECT_EQ(righe[2][1].toString(), lunga.left(50));
    EXPECT_TRUE(righe[2][2].toBool());
}

TEST_P(CollaudiTest, TheListShowsCategoriesAndGuardsTheirDelete)
{
    test(1, QStringLiteral("Accensione"));
    const long long usato = test(2, QStringLiteral("Schermo"));
    test(2, QStringLiteral("Batteria"));
    risultato(usato);
    ui::DialogScript risposte;
    frmMain* f = apri();
    ASSERT_NE(f, nullptr);
    ui::Grid* fg = griglia(f);
    // Three tests but two categories: the header and two rows.
    ASSERT_EQ(fg->rows(), 3);
    // The order of the categories is not taken for granted: Tablet is in row 1 or 2, and 3 -
    // tablet is the other row.
    int tablet = fg->textMatrix(1, 1) == QLatin1String("2") ? 1 : 2;
    EXPECT_EQ(fg->textMatrix(tablet, 2), QStringLiteral("Tablet"));
    fg->select(tablet, 1);
    premi(f, "cmdElimina");
    // The refusal is the only box shown: the guard comes before any request to confirm.
    ASSERT_EQ(risposte.requests().size(), 1u);
    EXPECT_EQ(risposte.last().prompt,
        QStringLiteral("I test sono stati utilizzati per una o più riparazioni. Impossibili eliminarli."));
    EXPECT_EQ(fg->rows(), 3);
    // The other category goes whole.
    fg->select(3 - tablet, 1);
    risposte.answer(ui::MsgBoxResult::Yes);
    premi(f, "cmdElimina");
    EXPECT_EQ(fg->rows(), 2);
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TTestCQ Where Cod_TipoApparecchio = 1"))[0][0].toInt(), 0);
}

TEST_P(CollaudiTest, TheRecordWindowEditsTheTestsOfOneCategory)
{
    const long long acceso = test(1, QStringLiteral("Accensione"));
    const long long usato = test(1, QStringLiteral("Usato"));
    risultato(usato);
    ui::DialogScript risposte;
    frmMain* f = apri();
    ASSERT_NE(f, nullptr);
    griglia(f)->select(1, 1);
    test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
        auto* e = qobject_cast<frmEditCollaudi*>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->cboTipoApparecchio->isEnabled());
        EXPECT_EQ(e->cboTipoApparecchio->currentText(), QStringLiteral("Cellulare"));
        ui::Grid* g = e->FG;
        // The header, 49 empty rows and the two stored tests make 52, so row 3 is the first free
        // one.
        EXPECT_EQ(g->rows(), 1 + 49 + 2);
        EXPECT_EQ(g->textMatrix(1, 1), QString::number(acceso));
        EXPECT_EQ(g->textMatrix(1, 3), QStringLiteral("-1"));
        // The ID column cannot be edited.
        bool rifiutata = false;
        // The signals are emitted by hand to run the window's handlers without opening a cell
        // editor.
        emit g->beforeEdit(1, 1, &rifiutata);
        EXPECT_TRUE(rifiutata);
        // A description typed in a new row checks its box; the last rows bring five more.
        g->setTextMatrix(3, 2, QStringLiteral("Altoparlante"));
        emit g->afterEdit(3, 2);
        EXPECT_EQ(g->textMatrix(3, 3), QStringLiteral("-1"));
        EXPECT_EQ(g->rows(), 52);
        // Row 50 is past 52 - 3 = 49, so five rows are added; the edit in row 3 above added none.
        g->setTextMatrix(50, 2, QStringLiteral("Ultimo"));
        emit g->afterEdit(50, 2);
        EXPECT_EQ(g->rows(), 57);
        // A test with results cannot be removed; one without can.
        g->select(2, 1);
        risposte.answer(ui::MsgBoxResult::Yes);
        premi(e, "cmdEliminaRiga");
        EXPECT_EQ(
            risposte.last().prompt, QStringLiteral("Il test è stato utilizzato nelle riparazioni. Impossibile cancellarlo."));
        EXPECT_EQ(g->textMatrix(2, 1), QString::number(usato));
        g->select(1, 1);
        risposte.answer(ui::MsgBoxResult::Yes);
        premi(e, "cmdEliminaRiga");
        // Only the removal that went through is noted; the refused one left no ID behind.
        EXPECT_EQ(e->TestEliminati(), std::vector<long long>{acceso});
        premi(e, "cmdSalva");
    });
    premi(f, "cmdModifica");
    const auto righe = database().rows(QStringLiteral("Select DescrizioneTest From TTestCQ Order By DescrizioneTest"));
    // Accensione was deleted by the save, Usato stayed and the two typed rows were added; the rows
    // left empty stored nothing.
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0][0].toString(), QStringLiteral("Altoparlante"));
    EXPECT_EQ(righe[1][0].toString(), QStringLiteral("Ultimo"));
    EXPECT_EQ(righe[2][0].toString(), QStringLiteral("Usato"));
    // After a change the list highlights the category's row, unlike after an insertion.
    EXPECT_EQ(griglia(f)->cellBackColor(1, 1), Giallo);
}

TEST_P(CollaudiTest, ClosingWithoutSavingKeepsEveryTest)
{
    test(1, QStringLiteral("Accensione"));
    ui::DialogScript risposte;
    frmMain* f = apri();
    ASSERT_NE(f, nullptr);
    griglia(f)->select(1, 1);
    test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
        auto* e = qobject_cast<frmEditCollaudi*>(w);
        e->FG->select(1, 1);
        risposte.answer(ui::MsgBoxResult::Yes);
        // The removal is confirmed, but it only reaches the window's own list of IDs, which is
        // dropped when cmdChiudi closes it without a save.
        premi(e, "cmdEliminaRiga");
        premi(e, "cmdChiudi");
    });
    premi(f, "cmdModifica");
    EXPECT_EQ(database().rows(QStringLiteral("Select Count(*) From TTestCQ"))[0][0].toInt(), 1);
}

TEST_P(CollaudiTest, ANewCategorysTestsReloadTheList)
{
    test(1, QStringLiteral("Accensione"));
    frmMain* f = apri();
    ASSERT_NE(f, nullptr);
    test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
        auto* e = qobject_cast<frmEditCollaudi*>(w);
        EXPECT_TRUE(e->cboTipoApparecchio->isEnabled());
        // A new record starts on the first category, so Tablet has to be chosen for the test to
        // land under code 2.
        e->cboTipoApparecchio->setCurrentIndex(e->cboTipoApparecchio->findText(QStringLiteral("Tablet")));
        e->FG->setTextMatrix(1, 2, QStringLiteral("Schermo"));
        emit e->FG->afterEdit(1, 2);
        premi(e, "cmdSalva");
    });
    premi(f, "cmdInserisci");
    ui::Grid* fg = griglia(f);
    // Tablet had no tests and so no row before; the reloaded list has the header and both
    // categories, neither highlighted.
    ASSERT_EQ(fg->rows(), 3);
    EXPECT_NE(fg->cellBackColor(1, 1), Giallo);
    EXPECT_NE(fg->cellBackColor(2, 1), Giallo);
    const auto righe
        = database().rows(QStringLiteral("Select Cod_TipoApparecchio, Attivo From TTestCQ Where DescrizioneTest = 'Schermo'"));
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0][0].toInt(), 2);
    // The box was never ticked by hand: afterEdit did it when the description was entered in a row
    // with no ID.
    EXPECT_TRUE(righe[0][1].toBool());
}

// A description pasted into a cell is cut to the column's 50 characters, as one typed; a
// stored one at its full size takes no more.
TEST_P(CollaudiTest, ADescriptionPastedIntoTheGridIsKeptToItsFirstFifty)
{
    const QString piena = QString(50, u'p');
    const long long pieno = test(1, piena);
    const QString incollata = QStringLiteral("Altoparlante, microfono e vibrazione: prova a volume massimo!");
    ASSERT_EQ(incollata.size(), 61);
    frmMain* f = apri();
    ASSERT_NE(f, nullptr);
    griglia(f)->select(1, 1);
    test::QuandoSiApre<FinestraRecord>([&](FinestraRecord* w) {
        auto* e = qobject_cast<frmEditCollaudi*>(w);
        ASSERT_NE(e, nullptr);
        // Pastes through real key events, so that the editor's own length limit is what cuts the
        // text. With allaFine the cursor goes to the end and the old text stays; otherwise the
        // paste replaces it all.
        const auto incolla = [&](int riga, bool allaFine) {
            e->FG->select(riga, 2);
            e->FG->setFocus();
            QTest::keyClick(e->FG, Qt::Key_F2);
            auto* editor = e->FG->findChild<QLineEdit*>();
            // A failed assertion here leaves only this lambda, not the test.
            ASSERT_NE(editor, nullptr);
            if (allaFine)
                QTest::keyClick(editor, Qt::Key_End);
            else
                editor->selectAll();
            QApplication::clipboard()->setText(incollata);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        // Row 2 is the first empty one. Of the 61 characters pasted, 50 stay, ending in "volu",
        // and the box is ticked as for typed text.
        incolla(2, false);
        EXPECT_EQ(e->FG->textMatrix(2, 2), incollata.left(50));
        EXPECT_EQ(e->FG->textMatrix(2, 3), QStringLiteral("-1"));
        // The stored text already fills the 50 characters, so a paste at its end adds nothing.
        incolla(1, true);
        EXPECT_EQ(e->FG->textMatrix(1, 2), piena);
        premi(e, "cmdSalva");
    });
    premi(f, "cmdModifica");
    const auto righe = database().rows(QStringLiteral("Select ID, DescrizioneTest, Attivo From TTestCQ Order By ID"));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0][0].toInt(), pieno);
    EXPECT_EQ(righe[0][1].toString(), piena);
    EXPECT_EQ(righe[1][1].toString(), incollata.left(50));
    EXPECT_TRUE(righe[1][2].toBool());
}

INSTANTIATE_TEST_SUITE_P(
    Motori, CollaudiTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
