/*
 * Drives the statistics window as a user would, by setting its boxes and clicking its buttons,
 * against a fixture database on each engine, and checks the grid, the printed text and the message
 * boxes. Scripted dialogs and a preview hook stand in for the user, so nothing waits for input.
 * Most tests build the window directly and call Form_Load with a fixed date, so the expected
 * period does not move with the calendar; the master password test goes through the main window's
 * command and the single instance instead. The last suite runs on SQLite alone and takes the
 * database file away before the window opens.
 */
#include "main/joblist/StatisticheDiProva.h"
#include "main/joblist/frmStatCostiRicavi.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "main/frame/MainForm.h"
#include "main/frame/Operatori.h"

#include "platform/db/Connection.h"
#include "platform/report/Output.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/FileVia.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::joblist;

namespace {

// Looks a control up by object name and type, so a renamed control fails here with its name.
// EXPECT_NE does not stop the test: callers that dereference the result rely on the control being
// there.
template <class T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class frmStatCostiRicaviTest : public test::StatisticheDiProva {
protected:
    void SetUp() override
    {
        // Must come first, since the next line reads the connection string of the fixture's
        // database.
        StatisticheDiProva::SetUp();
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
    }
    void TearDown() override
    {
        // A test that stops halfway can leave the single instance open, and the next test would
        // find it. With no window open this deletes null, which does nothing.
        delete frmStatCostiRicavi::Aperta();
        frame::Finestre::azzera();
    }
    // The texts the grid shows in one data row, columns 1 to 4.
    static QStringList mostrati(const ui::Grid& g, int row)
    {
        QStringList out;
        // The model counts from zero and leaves out the heading row and column 0, so grid row 1,
        // column 1 is index (0, 0). Reading DisplayRole gives the formatted text, "40,00", as the
        // user sees it.
        for (int c = 1; c <= 4; ++c) out << g.model()->data(g.model()->index(row - 1, c - 1), Qt::DisplayRole).toString();
        return out;
    }

    frame::Contesto contesto;
};

TEST_P(frmStatCostiRicaviTest, ControlsAndProposedDates)
{
    frmStatCostiRicavi w(contesto);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Statistiche Costi e Ricavi"));
    EXPECT_EQ(child<QGroupBox>(w, "Frame2")->title(), QStringLiteral("Data di Riparazione"));
    EXPECT_EQ(child<QLabel>(w, "lblRicaviTipoApparecchio")->text(), QStringLiteral("Ricavi per tipo di apparecchio"));
    EXPECT_EQ(child<QPushButton>(w, "cmdCalcola")->text(), QStringLiteral("Calcola"));
    EXPECT_EQ(child<QPushButton>(w, "cmdStampa")->text(), QStringLiteral("Stampa"));
    EXPECT_EQ(child<QPushButton>(w, "cmdChiudi")->text(), QStringLiteral("&Chiudi"));
    auto* stato = child<QComboBox>(w, "cboStatoRip");
    // The constructor has already run Form_Load, so the states are there without a further call:
    // the entry for all states plus five.
    ASSERT_EQ(stato->count(), 6);
    EXPECT_EQ(stato->currentText(), QStringLiteral("0 - TUTTI - TUTTI"));
    EXPECT_EQ(stato->itemText(5), QStringLiteral("5 - NON RIP. - Non riparabile"));
    // The constructor used today's date, so the expected years are worked out from it.
    const int anno = QDate::currentDate().year();
    EXPECT_EQ(child<QLineEdit>(w, "txtDataIngressoDal")->text(), QStringLiteral("01/01/%1").arg(anno - 1));
    EXPECT_EQ(child<QLineEdit>(w, "txtDataIngressoAl")->text(), QStringLiteral("31/12/%1").arg(anno));
    // Before the first Calcola the grid has its heading row and no data.
    EXPECT_EQ(child<ui::Grid>(w, "FG")->rows(), 1);

    // A second load with a fixed date replaces the period, and the combo still has six entries
    // because it is cleared before being filled.
    w.Form_Load(QDate(2025, 3, 15));
    EXPECT_EQ(w.txtDataIngressoDal->text(), QStringLiteral("01/01/2024"));
    EXPECT_EQ(w.txtDataIngressoAl->text(), QStringLiteral("31/12/2025"));
    EXPECT_EQ(w.cboStatoRip->count(), 6);
}

TEST_P(frmStatCostiRicaviTest, CalcolaShowsRevenueCostAndProfitPerType)
{
    frmStatCostiRicavi w(contesto);
    w.resize(800, 500);
    w.Form_Load(QDate(2025, 3, 15));
    w.cmdCalcola->click();
    ui::Grid& g = *w.FG;
    // Five device types plus the heading row.
    ASSERT_EQ(g.rows(), 6);
    ASSERT_EQ(g.cols(), 5);
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("Tipo di Apparecchiatura"));
    EXPECT_EQ(g.textMatrix(0, 2), QStringLiteral("Ricavi"));
    EXPECT_EQ(g.textMatrix(0, 3), QStringLiteral("Costi"));
    EXPECT_EQ(g.textMatrix(0, 4), QStringLiteral("Utile"));
    // Cards without a device type get a row of their own, with an empty name, ahead of the named
    // ones. Profit is revenue less cost: 40 - 10 = 30.
    EXPECT_EQ(
        mostrati(g, 1), (QStringList{QString(), QStringLiteral("40,00"), QStringLiteral("10,00"), QStringLiteral("30,00")}));
    EXPECT_EQ(mostrati(g, 2),
        (QStringList{QStringLiteral("Cellulare"), QStringLiteral("150,00"), QStringLiteral("50,00"), QStringLiteral("100,00")}));
    // A type whose amounts are all zero still keeps its row.
    EXPECT_EQ(mostrati(g, 3),
        (QStringList{
            QStringLiteral("Orologio d'epoca"), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")}));
    EXPECT_EQ(mostrati(g, 4),
        (QStringList{QStringLiteral("Tablet"), QStringLiteral("80,25"), QStringLiteral("0,00"), QStringLiteral("80,25")}));
    EXPECT_EQ(
        mostrati(g, 5), (QStringList{test::TipoLungo, QStringLiteral("10,00"), QStringLiteral("5,00"), QStringLiteral("5,00")}));
    // A pixel is 15 twips at 96 dpi, so a margin of 20 allows for rounding by one pixel.
    EXPECT_NEAR(g.colWidth(1), g.gridWidthTwips() / 2, 20);

    // With a state: only its cards.
    w.cboStatoRip->setCurrentIndex(3);
    w.cmdCalcola->click();
    // Two types are left besides the heading. Cellulare falls from 150 and 50 to 100 and 30, since
    // its other cards are in other states, while Tablet keeps its full 80,25.
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(mostrati(g, 1),
        (QStringList{QStringLiteral("Cellulare"), QStringLiteral("100,00"), QStringLiteral("30,00"), QStringLiteral("70,00")}));
    EXPECT_EQ(mostrati(g, 2),
        (QStringList{QStringLiteral("Tablet"), QStringLiteral("80,25"), QStringLiteral("0,00"), QStringLiteral("80,25")}));
}

TEST_P(frmStatCostiRicaviTest, StampaPrintsTheComputedRowsWithTheBoxesAsTheyAreNow)
{
    frmStatCostiRicavi w(contesto);
    w.Form_Load(QDate(2025, 3, 15));
    w.cmdCalcola->click();
    // Changed after Calcola and not computed again: the print must name the new end date and still
    // carry the rows already computed.
    w.txtDataIngressoAl->setText(QStringLiteral("30/06/2025"));
    int anteprime = 0;
    bool modale = false;
    QString testi;
    // The hook receives the preview in place of the user; accept() closes it, so that the click
    // below can return.
    report::setPreviewHook([&](report::Preview& p) {
        ++anteprime;
        modale = p.isModal();
        testi = p.document().texts().join(u'|');
        p.accept();
    });
    w.cmdStampa->click();
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    report::setPreviewHook({});
    ASSERT_EQ(anteprime, 1);
    EXPECT_TRUE(modale);
    EXPECT_TRUE(testi.contains(QStringLiteral("Parametri di stampa: Dal 01/01/2024 al 30/06/2025")));
    // The last three are the totals of the five rows: revenue 40 + 150 + 0 + 80,25 + 10 = 280,25,
    // cost 10 + 50 + 0 + 0 + 5 = 65, profit 280,25 - 65 = 215,25. The apostrophe of "Orologio
    // d'epoca" comes out in print as a backquote.
    for (const char* t : {"Cellulare", "150,00", "100,00", "Orologio d`epoca", "80,25", "280,25", "65,00", "215,25"})
        EXPECT_TRUE(testi.contains(QString::fromLatin1(t))) << t;
}

TEST_P(frmStatCostiRicaviTest, DateThatIsNoDateIsReportedAndTheGridKept)
{
    frmStatCostiRicavi w(contesto);
    w.Form_Load(QDate(2025, 3, 15));
    w.cmdCalcola->click();
    ASSERT_EQ(w.FG->rows(), 6);
    w.txtDataIngressoDal->setText(QStringLiteral("32/01/2024"));
    // Created after the first Calcola, so it records only what the second one shows.
    ui::DialogScript script;
    w.cmdCalcola->click();
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].contains(QStringLiteral("Tipo non corrispondente")));
    EXPECT_TRUE(script.requests()[0].style & ui::Critical);
    // Still the six rows of the first Calcola: the error came before the grid was touched.
    EXPECT_EQ(w.FG->rows(), 6);
}

TEST_P(frmStatCostiRicaviTest, MainWindowCommandAsksTheMasterPassword)
{
    {
        // The block ends this connection before the main window is built.
        auto cn = db::Connection::open(database().connectionString());
        frame::ImpostaPasswordMaster(*cn, QStringLiteral("Segreta1"));
    }
    // The main window's command opens the window with the program's own context.
    frame::ContestoProgramma() = contesto;
    // Gives the frame the functions that open and close this window, so that the command can reach
    // it.
    frame::Finestre::registra(frame::Finestra::StatCostiRicavi, frmStatCostiRicavi::Mostra, frmStatCostiRicavi::Chiudi);
    frame::MainForm main;
    QAction* comando = main.azione(frame::Comando::StatCostiRicavi);
    {
        ui::DialogScript script;
        script.answerText(QStringLiteral("sbagliata"));
        comando->trigger();
        // Two boxes: the password prompt and then the refusal.
        ASSERT_EQ(script.requests().size(), 2u);
        EXPECT_EQ(script.requests()[0].prompt, QStringLiteral("Inserire la password Master"));
        EXPECT_EQ(script.requests()[0].title, QStringLiteral("Area protetta"));
        EXPECT_EQ(script.requests()[1].prompt, QStringLiteral("La password digitata non è corretta"));
        EXPECT_EQ(frmStatCostiRicavi::Aperta(), nullptr);
    }
    {
        ui::DialogScript script;
        script.cancel();
        comando->trigger();
        EXPECT_EQ(frmStatCostiRicavi::Aperta(), nullptr);
    }
    ui::DialogScript script;
    script.answerText(QStringLiteral("Segreta1"));
    comando->trigger();
    // Only the prompt: the right password opens the window with no further box.
    EXPECT_EQ(script.requests().size(), 1u);
    frmStatCostiRicavi* finestra = frmStatCostiRicavi::Aperta();
    ASSERT_NE(finestra, nullptr);
    EXPECT_TRUE(finestra->isVisible());
    EXPECT_FALSE(finestra->isModal());
    // A second command brings the same window forward.
    script.answerText(QStringLiteral("Segreta1"));
    comando->trigger();
    EXPECT_EQ(frmStatCostiRicavi::Aperta(), finestra);

    // "Chiudi" unloads it; the next command makes a new one.
    QPointer<frmStatCostiRicavi> chiusa = finestra;
    finestra->cmdChiudi->click();
    // Closing only posts the deletion, and no event loop runs here to carry it out, so the posted
    // event is delivered by hand. The QPointer then turns null, which a plain pointer would not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chiusa.isNull());
    EXPECT_EQ(frmStatCostiRicavi::Aperta(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, frmStatCostiRicaviTest, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// On SQLite, whose file can be taken away from the folder.
class frmStatCostiRicaviSqlite : public frmStatCostiRicaviTest { };

// Opened with the database away: one box, the dates proposed, no states; with the database back,
// Calcola fills the states and computes, with no box.
TEST_P(frmStatCostiRicaviSqlite, OpenedWithTheDatabaseAwayCalcolaWorksOnceItIsBack)
{
    test::FileVia via(database().connectionString());
    // From here until torna() the database file is not in its place.
    ASSERT_TRUE(via.via());
    ui::DialogScript dialoghi;
    frmStatCostiRicavi w(contesto);
    // The constructor runs Form_Load, so the failure has already been shown before any click.
    ASSERT_EQ(dialoghi.requests().size(), 1u);
    EXPECT_TRUE(dialoghi.last().style & ui::Critical) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(w.cboStatoRip->count(), 0);
    EXPECT_FALSE(w.txtDataIngressoDal->text().isEmpty());
    via.torna();
    // The period of the cards the fixture holds.
    w.txtDataIngressoDal->setText(QStringLiteral("01/01/2024"));
    w.txtDataIngressoAl->setText(QStringLiteral("31/12/2025"));
    w.cmdCalcola->click();
    // Still the one box from opening, so Calcola itself reported nothing.
    EXPECT_EQ(dialoghi.requests().size(), 1u) << dialoghi.last().prompt.toStdString();
    EXPECT_EQ(w.cboStatoRip->count(), 6);
    EXPECT_EQ(w.FG->rows(), 6);
}

INSTANTIATE_TEST_SUITE_P(Motori, frmStatCostiRicaviSqlite, ::testing::Values(db::Engine::SQLite), test::EngineParamName());

} // namespace
