// The document list on both engines: the default filters, the grid's columns, the delete
// with its questions, the insert and the modify through the editor, the print options over
// the last search, and the program's start.
#include "parts_documents/DocumentiDiProva.h"

#include "parts_documents/Programma.h"
#include "parts_documents/frmOpzioniStampa.h"
#include "parts_documents/frmPezziCarichi.h"
#include "parts_documents/frmPezziCarichiEdit.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace fx;
using namespace fx::documenti;

namespace {

constexpr std::int64_t GialloPallido = 0x0080FFFF;

// Gives each test three documents around the default period: a load dated yesterday, a job card's
// unload of ten days ago, and a load two years old that the default From date leaves out. The
// totals the tests expect follow from the lines: A1 is 2 x 10,00 plus 22%, so 24,40, and 5 is 2 x
// 2,25 plus 10%, so 4,95.
class ElencoMovimenti : public test::DocumentiDiProva {
protected:
    void SetUp() override
    {
        DocumentiDiProva::SetUp();
        // A fatal assertion in the base's SetUp ends that function alone, so the failure is
        // checked here before documents are written to a half-prepared database.
        if (HasFatalFailure())
            return;
        ieri_ = documento("A1", Carico, qPrintable(italian::formatDate(QDate::currentDate().addDays(-1))),
            {{QStringLiteral("DSP01"), 2, euro("10"), 22}}, 0, fornitore_, "Primo ordine");
        scheda_doc_ = documento("5", Scarico, qPrintable(italian::formatDate(QDate::currentDate().addDays(-10))),
            {{QStringLiteral("BAT02"), 2, euro("2,25"), 10}}, scheda_);
        documento("VECCHIO", Carico, qPrintable(italian::formatDate(QDate::currentDate().addYears(-2))));
    }
    void TearDown() override
    {
        // The hook goes first because the print test's one refers to locals that are gone by now.
        // The window goes before the base's teardown, since it was built on the base's database
        // and util.
        report::setPreviewHook({});
        f_.reset();
        DocumentiDiProva::TearDown();
    }
    // The fixture owns the window; the reference is good until TearDown or the next call, which
    // replaces it.
    frmPezziCarichi& apri()
    {
        f_ = std::make_unique<frmPezziCarichi>(database().connectionString(), QString(), *util);
        f_->show();
        return *f_;
    }
    // Reads one column from top to bottom. Row 0 holds the headings and is skipped, so comparing
    // the result with a list checks the order and the number of rows together.
    QStringList colonna(int col) const
    {
        QStringList c;
        for (int r = 1; r < f_->FG->rows(); ++r) c << f_->FG->textMatrix(r, col);
        return c;
    }
    long long ieri_ = 0, scheda_doc_ = 0;
    std::unique_ptr<frmPezziCarichi> f_;
};

TEST_P(ElencoMovimenti, TheListAndThePrintOptionsFitTheScreen)
{
    frmPezziCarichi& f = apri();
    QStringList p = test::problemiImpaginazione(&f, QStringLiteral("PezziCarichi_frmPezziCarichi"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    frmOpzioniStampa o(database().connectionString());
    p = test::problemiImpaginazione(&o, QStringLiteral("PezziCarichi_frmOpzioniStampa"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    // The period's two dates on one line, the supplier's lookup before its boxes.
    EXPECT_EQ(f.txtDataDal->y(), f.txtDataAl->y());
    EXPECT_LT(f.cmdCercaFornitore->x(), f.txtID_Fornitore->x());
    EXPECT_LT(f.txtID_Fornitore->width(), f.txtDesFornitore->width());
}

TEST_P(ElencoMovimenti, TheListOpensOnTheLastThreeMonthsNewestFirst)
{
    frmPezziCarichi& f = apri();
    EXPECT_EQ(f.windowTitle(), "Documenti di Movimentazione Ricambi");
    const QDate oggi = QDate::currentDate();
    EXPECT_EQ(f.txtDataDal->text(), italian::formatDate(oggi.addMonths(-3)));
    EXPECT_EQ(f.txtDataAl->text(), QStringLiteral("31/12/") + QString::number(oggi.year()));
    EXPECT_EQ(f.cboTipoMov->currentText(), "T - Tutto");
    EXPECT_EQ(f.txtID_Fornitore->text(), "0");
    // Yesterday's load comes before the unload of ten days ago; VECCHIO is older than the From
    // date.
    EXPECT_EQ(colonna(3), (QStringList{"A1", "5"}));
    EXPECT_EQ(colonna(4), (QStringList{"E", "U"}));
    EXPECT_EQ(colonna(5), (QStringList{"Ricambi Srl", ""}));
    EXPECT_EQ(colonna(6), (QStringList{"", "321"}));
    EXPECT_EQ(colonna(8), (QStringList{"24,40", "4,95"}));
    EXPECT_TRUE(f.FG->colHidden(1));
    EXPECT_EQ(f.lblTotRecords->text(), "Records: 2");

    // An empty period lists every date; a type keeps its own.
    f.txtDataDal->clear();
    // Index 1 selects the loads: VECCHIO comes in now that the period has no start, while 5 goes
    // out as an unload.
    f.cboTipoMov->setCurrentIndex(1);
    f.cmdCerca->click();
    EXPECT_EQ(colonna(3), (QStringList{"A1", "VECCHIO"}));
    f.txtCodArt->setText(QStringLiteral("DSP01"));
    // In Qt setText does not raise editingFinished, so the signal is emitted by hand to run the
    // description's lookup.
    emit f.txtCodArt->editingFinished();
    EXPECT_EQ(f.txtDescrizioneArticolo->text(), "Display");
    f.cmdCerca->click();
    EXPECT_EQ(colonna(3), (QStringList{"A1"}));
    EXPECT_EQ(f.titoloFiltri(), QStringLiteral("Dal  al 31/12/%1 - Movimenti: Entrate - Articolo: DSP01").arg(oggi.year()));
    // Reset puts the filters back and searches by itself: the two default rows return without a
    // click on cmdCerca.
    f.cmdReset->click();
    EXPECT_EQ(f.txtCodArt->text(), "");
    EXPECT_EQ(colonna(3), (QStringList{"A1", "5"}));
}

TEST_P(ElencoMovimenti, AJobCardsDocumentIsDeletedOnlyAfterASecondQuestion)
{
    frmPezziCarichi& f = apri();
    ui::DialogScript risposte;
    // Row 2 is the job card's unload, because A1, the newer one, has row 1.
    f.FG->select(2, 1);
    risposte.answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::No);
    f.cmdElimina->click();
    // Asserted rather than expected, because the next lines index the requests.
    ASSERT_EQ(risposte.requests().size(), 2u);
    EXPECT_EQ(risposte.requests()[0].prompt, "Cancellare il Record Selezionato?");
    EXPECT_EQ(risposte.requests()[1].prompt, "La movimentazione riguarda una scheda di riparazione. Proseguire?");
    EXPECT_EQ(risposte.requests()[1].style, ui::YesNo + ui::Critical);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi Where ID = ?"), {Value(scheda_doc_)}), 1);
    EXPECT_EQ(f.FG->rows(), 3);

    risposte.answer(ui::MsgBoxResult::Yes).answer(ui::MsgBoxResult::Yes);
    f.cmdElimina->click();
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi Where ID = ?"), {Value(scheda_doc_)}), 0);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TRicambiMovim Where ID_PezziCarichi = ?"), {Value(scheda_doc_)}), 0);
    EXPECT_EQ(colonna(3), (QStringList{"A1"}));

    // A load asks once; No deletes nothing.
    f.FG->select(1, 1);
    risposte.answer(ui::MsgBoxResult::No);
    f.cmdElimina->click();
    // The requests add up over the whole test: two, two more, and a single one for the load, which
    // belongs to no job card.
    EXPECT_EQ(risposte.requests().size(), 5u);
    EXPECT_EQ(conta(QStringLiteral("Select Count(*) From TPezziCarichi Where ID = ?"), {Value(ieri_)}), 1);
}

TEST_P(ElencoMovimenti, TheEditorsSaveComesBackAsOneRow)
{
    frmPezziCarichi& f = apri();
    // Set before the click that opens the editor, the handler does the user's part in it. The
    // checks after the click count on the editor being closed by then.
    test::QuandoSiApre<frmPezziCarichiEdit>([](frmPezziCarichiEdit* e) {
        // An ID of 0 marks an insert; the modify further down must find the row's own ID.
        EXPECT_EQ(e->IDRecord, 0);
        e->txtNumDoc->setText(QStringLiteral("NUOVO"));
        e->FG->setTextMatrix(1, ColCodice, QStringLiteral("DSP01"));
        emit e->FG->afterEdit(1, ColCodice);
        e->cmdSalva->click();
    });
    f.cmdInserisci->click();
    EXPECT_EQ(colonna(3), (QStringList{"A1", "5", "NUOVO"}));
    // Of the line only the code was typed, so the quantity, price and VAT behind 12,20 are filled
    // in by the editor.
    EXPECT_EQ(f.FG->textMatrix(3, 8), "12,20");

    // Closed without saving: the list stays as it was.
    ui::DialogScript risposte;
    risposte.answer(ui::MsgBoxResult::No);
    test::QuandoSiApre<frmPezziCarichiEdit>([](frmPezziCarichiEdit* e) { e->cmdChiudi->click(); });
    f.cmdInserisci->click();
    EXPECT_EQ(f.FG->rows(), 4);

    // A modify keeps the row's place and paints it.
    f.FG->select(1, 1);
    test::QuandoSiApre<frmPezziCarichiEdit>([&](frmPezziCarichiEdit* e) {
        EXPECT_EQ(e->IDRecord, ieri_);
        e->txtAnnotazione->setText(QStringLiteral("Corretto"));
        e->cmdSalva->click();
    });
    emit f.FG->dblClick();
    EXPECT_EQ(colonna(3), (QStringList{"A1", "5", "NUOVO"}));
    EXPECT_EQ(f.FG->textMatrix(1, 7), "Corretto");
    EXPECT_EQ(f.FG->cellBackColor(1, 2), GialloPallido);
    EXPECT_EQ(f.FG->row(), 1);
}

TEST_P(ElencoMovimenti, TheCountIsTheRowsShownAfterAnInsertAndADelete)
{
    frmPezziCarichi& f = apri();
    EXPECT_EQ(f.lblTotRecords->text(), "Records: 2");
    for (const char* numero : {"N1", "N2"}) {
        test::QuandoSiApre<frmPezziCarichiEdit>([numero](frmPezziCarichiEdit* e) {
            e->txtNumDoc->setText(QString::fromLatin1(numero));
            e->cmdSalva->click();
        });
        f.cmdInserisci->click();
    }
    // The grid counts its headings as a row: 2 + 2 documents make 5 rows but 4 records, and after
    // the delete 4 rows and 3 records.
    EXPECT_EQ(f.FG->rows(), 5);
    EXPECT_EQ(f.lblTotRecords->text(), "Records: 4");
    ui::DialogScript risposte;
    risposte.answer(ui::MsgBoxResult::Yes);
    f.FG->select(1, 1);
    f.cmdElimina->click();
    EXPECT_EQ(f.FG->rows(), 4);
    EXPECT_EQ(f.lblTotRecords->text(), "Records: 3");
}

TEST_P(ElencoMovimenti, ThePrintOptionsPrintTheDocumentsOfTheLastSearch)
{
    frmPezziCarichi& f = apri();
    f.txtCodArt->setText(QStringLiteral("BAT02"));
    f.cmdCerca->click();
    QStringList testi;
    // Takes the user's place at the preview: each report is written to a PDF in a temporary
    // directory, its title and text are kept for the checks below, and the preview is closed.
    report::setPreviewHook([&](report::Preview& p) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
        report::writePdf(p.document(), pdf);
        testi << p.windowTitle() + u'\n' + report::test::pdfText(pdf);
        p.close();
    });
    QString filtri;
    test::QuandoSiApre<frmOpzioniStampa>([&](frmOpzioniStampa* o) {
        filtri = o->TitoloFiltri;
        EXPECT_TRUE(o->OptionTipoStampa0->isChecked());
        o->cmdStampa->click();
        // The first option prints the movements and the second the documents' summary, so testi
        // holds them in that order.
        o->OptionTipoStampa1->setChecked(true);
        o->cmdStampa->click();
        // It stays open after its prints.
        EXPECT_TRUE(o->isVisible());
        o->cmdChiudi->click();
    });
    f.cmdStampaMovim->click();
    // Just the end is compared, because the beginning holds the period, which changes with the
    // day.
    EXPECT_TRUE(filtri.endsWith(QStringLiteral(" - Movimenti: Tutti - Articolo: BAT02"))) << filtri.toStdString();
    ASSERT_EQ(testi.size(), 2);
    EXPECT_TRUE(testi[0].startsWith(QStringLiteral("Movimentazioni di Magazzino\n")));
    EXPECT_TRUE(testi[0].contains(QStringLiteral("Batteria")));
    // The search finds BAT02 in one unload of 2 and in no load, so the total is 0 - 2 = -2.
    EXPECT_TRUE(testi[0].contains(QStringLiteral("Totale Q.t\u00e0: -2"))) << testi[0].toStdString();
    EXPECT_FALSE(testi[0].contains(QStringLiteral("A1")));
    EXPECT_TRUE(testi[1].startsWith(QStringLiteral("Documenti di Movimentazione Ricambi\n")));
    EXPECT_TRUE(testi[1].contains(QStringLiteral("Riepilogo Movimentazioni Magazzino Ricambi")));
    EXPECT_FALSE(testi[1].contains(QStringLiteral("A1")));
}

TEST_P(ElencoMovimenti, TheProgramOpensTheListOnlyWithASeparator)
{
    frame::RigaAvvio riga;
    riga.strConn = database().connectionString();
    // The second field is there but empty, and that is enough for the list to open; the third must
    // make no difference.
    riga.campi = QStringList{riga.strConn, QString(), QStringLiteral("ignorato")};
    EXPECT_TRUE(avviaDocumenti(riga, *util));
    QWidget* elenco = nullptr;
    // avviaDocumenti returns just a bool, so the window is looked up by object name among the
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmPezziCarichi") && w->isVisible())
            elenco = w;
    ASSERT_NE(elenco, nullptr);
    EXPECT_EQ(elenco->findChild<ui::Grid*>(QStringLiteral("FG"))->rows(), 3);
    elenco->close();

    QProcess p;
    // Started with the connection string alone, the built program must end by itself with code 0
    // within sixty seconds.
    p.start(test::distDir() + QStringLiteral("/SP/PezziCarichi"), {riga.strConn});
    const bool finito = p.waitForFinished(60000);
    if (!finito)
        p.kill();
    EXPECT_TRUE(finito);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// A database that does not open is reported, and no window stays: the program ends.
TEST_P(ElencoMovimenti, ADatabaseThatDoesNotOpenIsReportedAndNoWindowStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    frame::RigaAvvio riga;
    // The folder manca is not created, so SQLite can neither open nor create the file inside it.
    riga.strConn = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("manca/FixoraDB.db"));
    riga.campi = QStringList{riga.strConn, QString()};
    ui::DialogScript risposte;
    EXPECT_FALSE(avviaDocumenti(riga, *util));
    ASSERT_EQ(risposte.requests().size(), 1u);
    EXPECT_TRUE(risposte.last().style & ui::Critical);
    // A window released with deleteLater is destroyed when that event is delivered. No event loop
    // runs here, so the event is sent by hand before the widgets are looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("frmPezziCarichi") && w->isVisible());
}

// Runs each test above once for every engine that TestDatabase::engines() gives.
INSTANTIATE_TEST_SUITE_P(Motori, ElencoMovimenti, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
