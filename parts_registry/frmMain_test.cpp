// The article list on both engines: the search with its filters, the commands on the
// current row, the inventory print read back from its PDF, and the program's start on each
// kind of command line.
#include "parts_registry/RegistroDiProva.h"

#include "parts_registry/Giacenza.h"
#include "parts_registry/Programma.h"
#include "parts_registry/frmMain.h"
#include "parts_registry/frmOpzioniStampa.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Grid.h"
#include "shared/programma/Errori.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/Modale.h"
#include "testsupport/RigaAvvio.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace fx;
using namespace fx::registry;

namespace {

// Must equal the colours in frmMain.cpp, which sit in an unnamed namespace and cannot be used from
// here.
constexpr std::int64_t Giallo = 0x0000FFFF;
constexpr std::int64_t Bianco = 0x00FFFFFF;

// Three articles chosen to differ: DSP01 has brand, type and negative stock, BAT02 has stock equal
// to its minimum, and VTR'03 has no brand, type, price or movement, and an apostrophe in its code.
// Many expected values below derive from these, so a change in SetUp reaches most of the cases.
class ElencoArticoli : public test::RegistroDiProva {
protected:
    void SetUp() override
    {
        RegistroDiProva::SetUp();
        // A fatal failure in the base SetUp only returns from that function; without this check
        // the lines below would go on with an unprepared database.
        if (HasFatalFailure())
            return;
        // The last purchase price is left unset on purpose: it gives the blank cell in column 9
        // and the 0,00 on the printed inventory.
        Articolo a = articolo("DSP01", "Display iPhone", "8001234567890");
        a.idMarca = apple_;
        a.idTipoApparecchio = cellulare_;
        a.przList[0] = euro("120");
        a.prezzoAcq = euro("60,5");
        a.aliqIvaAcquisto = 22;
        a.aliqIvaVendita = 22;
        a.scortaMin = 5;
        dsp_ = nuovo(a);
        a = articolo("BAT02", "Batteria Nokia", "8001234567891");
        a.idMarca = nokia_;
        a.przList[0] = euro("10");
        a.prezzoUltAcq = euro("4");
        a.aliqIvaAcquisto = 10;
        a.aliqIvaVendita = 22;
        a.scortaMin = 2;
        bat_ = nuovo(a);
        // The apostrophes in code and description check that searches, commands and the program's
        // start pass such text through whole.
        a = articolo("VTR'03", "Vetro d'iPhone");
        a.annotazioni = QStringLiteral("Originale");
        vtr_ = nuovo(a);
        // Quantity, then direction: 10 in and 12 out leave DSP01 at -2, while BAT02 stays at 2,
        // exactly its minimum.
        riga("DSP01", 10, 1);
        riga("DSP01", 12, -1);
        riga("BAT02", 2, 1);
    }
    void TearDown() override
    {
        // A case that stopped halfway may have left a hook that refers to variables already gone.
        report::setPreviewHook({});
        // The options window has no parent, so destroying the list would leave it behind. It has
        // to go first, while the list still holds the pointer to it.
        if (f_ && f_->opzioniStampa())
            delete f_->opzioniStampa();
        // The list holds an open connection, so it is destroyed before the base class clears up
        // the database.
        f_.reset();
        RegistroDiProva::TearDown();
    }
    frmMain& apri()
    {
        f_ = std::make_unique<frmMain>(database().connectionString(), *util);
        // Nobody has called the window's own apri, so showing it makes Form_Load open the
        // connection, fill the lists and run the first search.
        f_->show();
        return *f_;
    }
    // Column 2 (the code) of each row.
    QStringList codici() const
    {
        // Starts at 1 to skip the headings and keeps the grid's order, so comparisons check the
        // sorting as well as the content.
        QStringList out;
        for (int r = 1; r < f_->FG->rows(); ++r) out << f_->FG->textMatrix(r, 2);
        return out;
    }
    // The inventory's text laid out as on its pages (pages split by form feeds), with the
    // options ticked, read back from its PDF.
    QString stampa(const std::vector<QCheckBox * frmOpzioniStampa::*>& spunte, int* pagine = nullptr)
    {
        // Goes the way the user does: the list's button opens the options, the boxes are ticked,
        // the print button builds the report, and the hook receives the preview, writes the PDF
        // and closes it.
        f_->cmdStampa->click();
        frmOpzioniStampa* o = f_->opzioniStampa();
        EXPECT_NE(o, nullptr);
        if (!o)
            return {};
        EXPECT_TRUE(o->isVisible());
        EXPECT_EQ(o->windowTitle(), "Opzioni di Stampa");
        // The boxes are passed as member pointers because the options window does not exist until
        // the click above.
        for (QCheckBox* frmOpzioniStampa::*s : spunte) (o->*s)->setChecked(true);
        QString testo;
        bool aperta = false;
        // Set before the click on print: the preview comes up during that click, and the hook
        // fills the local variables.
        report::setPreviewHook([&](report::Preview& p) {
            aperta = true;
            EXPECT_EQ(p.windowTitle(), "Inventario Materiali e Ricambi");
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("inventario.pdf"));
            report::writePdf(p.document(), pdf);
            testo = report::test::pdfText(pdf, true);
            if (pagine)
                *pagine = report::test::pdfPageCount(pdf);
            p.close();
        });
        o->cmdStampa->click();
        // The hook refers to local variables, so it must not outlive this call.
        report::setPreviewHook({});
        EXPECT_TRUE(aperta);
        // The options window unloads after its print.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pointer turns null only once the deferred deletion has run. That gives the next call
        // a new window with no box ticked.
        EXPECT_EQ(f_->opzioniStampa(), nullptr);
        return testo;
    }
    // The line of the PDF text that holds the code, blanks collapsed.
    static QString lineaDi(const QString& testo, const QString& codice)
    {
        // Takes the first line holding the code. No match gives an empty string, so a missing
        // article fails the comparison instead of passing unnoticed.
        for (QString l : testo.split(u'\n'))
            if (l.contains(codice))
                return l.simplified();
        return QString();
    }

    std::unique_ptr<frmMain> f_;
    long long dsp_ = 0, bat_ = 0, vtr_ = 0;
};

// With no article of a device type, its column shows nothing: a 13-digit barcode beside it is
// shown whole.
TEST_P(ElencoArticoli, TheListAndThePrintOptionsFitTheScreen)
{
    db().execute(QStringLiteral("Update TPezziSchedario Set ID_TipoApparecchio = 0"));
    QStringList p = test::problemiImpaginazione(&apri(), QStringLiteral("PezziSchedario_frmMain"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    frmOpzioniStampa o(database().connectionString());
    p = test::problemiImpaginazione(&o, QStringLiteral("PezziSchedario_frmOpzioniStampa"));
    EXPECT_TRUE(p.isEmpty()) << qPrintable(p.join(u'\n'));
    // The barcode box is sized for 20 characters, while the description box has no such fixed
    // size.
    EXPECT_LT(f_->txtCodBarre->width(), f_->txtDescrizione->width());
}

TEST_P(ElencoArticoli, EveryArticleByCodeWithZeroPricesBlank)
{
    frmMain& f = apri();
    EXPECT_EQ(f.windowTitle(), "Schede Materiali Ricambi");
    // DSP01 was created first, so this order shows the sorting by code.
    EXPECT_EQ(codici(), (QStringList{"BAT02", "DSP01", "VTR'03"}));
    const QStringList intestazioni
        = {"ID", "Codice", "Codice a Barre", "Descrizione", "Tipo", "Marca", "Listino 1", "Prz Acq", "Prz Ult Acq"};
    // Nine data columns plus column 0, which carries no field.
    ASSERT_EQ(f.FG->cols(), 10);
    for (int c = 1; c <= 9; ++c) EXPECT_EQ(f.FG->textMatrix(0, c), intestazioni[c - 1]);
    EXPECT_EQ(f.FG->textMatrix(2, 1), QString::number(dsp_));
    EXPECT_EQ(f.FG->textMatrix(2, 5), "Cellulare");
    EXPECT_EQ(f.FG->textMatrix(2, 6), "Apple");
    EXPECT_EQ(f.FG->textMatrix(2, 7), "120");
    // The cell text is the plain value; the two decimals belong to the column format and do not
    // show up here.
    EXPECT_EQ(f.FG->textMatrix(2, 8), "60,5");
    EXPECT_EQ(f.FG->textMatrix(2, 9), "");
    EXPECT_EQ(f.FG->textMatrix(3, 5), "");
    EXPECT_EQ(f.FG->textMatrix(3, 7), "");
    EXPECT_EQ(f.FG->row(), 1);
    EXPECT_EQ(f.cboMarca->itemText(0), "Non Specificato - 0");
    EXPECT_EQ(f.cboTipoApparecchio->itemText(0), "Non Specificato - 0");
}

TEST_P(ElencoArticoli, TheSearchTakesTheFiltersAndResetClearsThemOnly)
{
    frmMain& f = apri();
    // The search is a prefix match that ignores case, and the leading % lets it match inside the
    // text: "Display iPhone" and "Vetro d'iPhone" qualify, "Batteria Nokia" does not.
    f.txtDescrizione->setText(QStringLiteral("%iphone"));
    f.cmdCerca->click();
    EXPECT_EQ(codici(), (QStringList{"DSP01", "VTR'03"}));
    f.txtDescrizione->setText(QStringLiteral("Vetro d'"));
    f.cmdCerca->click();
    EXPECT_EQ(codici(), QStringList{"VTR'03"});
    f.txtDescrizione->clear();
    // The last digit is missing. Unlike the texts, the barcode must match in full, so twelve
    // digits out of thirteen find nothing.
    f.txtCodBarre->setText(QStringLiteral("800123456789"));
    f.cmdCerca->click();
    EXPECT_EQ(codici(), QStringList());
    f.txtCodBarre->setText(QStringLiteral("8001234567890"));
    f.cmdCerca->click();
    EXPECT_EQ(codici(), QStringList{"DSP01"});
    f.txtCodBarre->clear();
    f.cboMarca->setCurrentIndex(f.cboMarca->findText(QStringLiteral("Nokia")));
    f.cmdCerca->click();
    EXPECT_EQ(codici(), QStringList{"BAT02"});

    f.cmdResetFiltri->click();
    EXPECT_EQ(f.cboMarca->currentIndex(), 0);
    EXPECT_EQ(codici(), QStringList{"BAT02"}); // not searched again
    f.cmdCerca->click();
    // Only this second click applies the cleared filters and brings back the three articles.
    EXPECT_EQ(codici().size(), 3);
}

TEST_P(ElencoArticoli, ANewArticleShowsAtTheTopHighlightedWhateverTheFilters)
{
    frmMain& f = apri();
    // With this filter a search would not return ZZZ, so its row below can only come from
    // AggiornaRiga.
    f.txtCodice->setText(QStringLiteral("DSP"));
    f.cmdCerca->click();
    ASSERT_EQ(codici(), QStringList{"DSP01"});
    QString titolo;
    // Registered before the click, because the click does not return until the modal window has
    // closed.
    test::QuandoSiApre<frmEdit>([&](frmEdit* e) {
        titolo = e->windowTitle();
        EXPECT_EQ(e->ID_Record, 0);
        e->txtCodice->setText(QStringLiteral("ZZZ"));
        e->txtDescrizione->setText(QStringLiteral("Cover"));
        e->cmdSalva->click();
    });
    f.cmdInserisci->click();
    EXPECT_EQ(titolo, "Inserimento Record");
    EXPECT_EQ(codici(), (QStringList{"ZZZ", "DSP01"}));
    EXPECT_EQ(f.FG->row(), 1);
    EXPECT_EQ(f.FG->cellBackColor(1, 2), Giallo);
    EXPECT_TRUE(f.FG->cellFontBold(1, 2));
    // DSP01 moved down to row 2 and must not share the highlight.
    EXPECT_EQ(f.FG->cellBackColor(2, 2), Bianco);
    EXPECT_EQ(f.FG->textMatrix(1, 4), "Cover");

    // Closed without saving: the list stays as it is.
    test::QuandoSiApre<frmEdit>([](frmEdit* e) { e->cmdChiudi->click(); });
    // The record keeps ID 0 when nothing is saved, so no row is read again or added.
    f.cmdInserisci->click();
    EXPECT_EQ(codici(), (QStringList{"ZZZ", "DSP01"}));
}

TEST_P(ElencoArticoli, AChangedArticleIsReadAgainInItsRow)
{
    frmMain& f = apri();
    f.FG->select(2, 1);
    test::QuandoSiApre<frmEdit>([&](frmEdit* e) {
        EXPECT_EQ(e->windowTitle(), "Modifica Articolo");
        EXPECT_EQ(e->ID_Record, dsp_);
        EXPECT_EQ(e->txtCodice->text(), "DSP01");
        e->txtDescrizione->setText(QStringLiteral("Display iPhone 12"));
        e->cmdSalva->click();
    });
    f.cmdModifica->click();
    // The row is taken out and put back at the same position, so the order does not change.
    EXPECT_EQ(codici(), (QStringList{"BAT02", "DSP01", "VTR'03"}));
    EXPECT_EQ(f.FG->textMatrix(2, 4), "Display iPhone 12");
    EXPECT_EQ(f.FG->row(), 2);
    EXPECT_EQ(f.FG->cellBackColor(2, 1), Giallo);
    // Not saved: re-read and highlighted all the same.
    f.FG->select(3, 1);
    test::QuandoSiApre<frmEdit>([](frmEdit* e) { e->cmdChiudi->click(); });
    f.cmdModifica->click();
    EXPECT_EQ(f.FG->row(), 3);
    EXPECT_EQ(f.FG->cellBackColor(3, 1), Giallo);
    // Each refresh whitens the whole grid before colouring its own row, so the highlight moves
    // from row 2 to row 3.
    EXPECT_EQ(f.FG->cellBackColor(2, 1), Bianco);
}

TEST_P(ElencoArticoli, TheDuplicateAsksForAValidNewCodeAndCopiesWithoutTheBarcode)
{
    frmMain& f = apri();
    f.FG->select(2, 1);
    ui::DialogScript risposte;
    // Answers are used in the order the boxes appear. "dsp01" is the article's own code in another
    // case and is refused; "bat02" belongs to another article and is refused too; "dsp01_nuovo" is
    // accepted.
    risposte.answer(ui::MsgBoxResult::Yes)
        .answerText(QStringLiteral("dsp01"))
        .answer(ui::MsgBoxResult::Ok)
        .answerText(QStringLiteral("bat02"))
        .answer(ui::MsgBoxResult::Ok)
        .answerText(QStringLiteral("dsp01_nuovo"));
    f.cmdDuplica->click();
    const auto& r = risposte.requests();
    // One confirmation, three requests for a code and two warnings.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].prompt, "Duplicare l'Articolo Attualmente Selezionato?");
    EXPECT_EQ(r[0].title, "Conferma");
    EXPECT_EQ(r[1].prompt, "Inserire il Nuovo Codice Articolo");
    EXPECT_EQ(r[1].title, "Nuovo Codice");
    EXPECT_EQ(r[1].defaultText, "DSP01_NUOVO");
    EXPECT_EQ(r[2].prompt, "Inserisci un Codice Valido");
    EXPECT_EQ(r[4].prompt, "Il Codice Articolo inserito \u00e8 gi\u00e0 stato assegnato all'Articolo Batteria Nokia");
    // The code is stored in upper case although it was typed in lower case, and the copy goes to
    // row 1 because its ID was not yet in the grid.
    EXPECT_EQ(codici(), (QStringList{"DSP01_NUOVO", "BAT02", "DSP01", "VTR'03"}));
    EXPECT_EQ(f.FG->cellBackColor(1, 1), Giallo);
    EXPECT_EQ(f.FG->textMatrix(1, 3), "");
    EXPECT_EQ(f.FG->textMatrix(1, 7), "120");
    // Movements are not copied: DSP01 stands at -2, its duplicate starts at 0.
    EXPECT_EQ(Giacenza(db(), QStringLiteral("DSP01_NUOVO")), 0);

    // No, or an empty code, writes nothing.
    risposte.clear();
    risposte.answer(ui::MsgBoxResult::No);
    f.cmdDuplica->click();
    // An empty answer counts as giving up, so the loop ends without a warning.
    risposte.answer(ui::MsgBoxResult::Yes).answerText(QString());
    f.cmdDuplica->click();
    // The three articles of SetUp and the one duplicate made above.
    EXPECT_EQ(articoli(), 4);
}

TEST_P(ElencoArticoli, AnArticleWithLinesStaysOneWithoutLeavesListAndTable)
{
    frmMain& f = apri();
    ui::DialogScript risposte;
    f.FG->select(2, 1); // DSP01, with lines
    f.cmdElimina->click();
    // The only message is the refusal: the check for movements comes before the question.
    EXPECT_EQ(risposte.messages(),
        std::vector<QString>{"Impossibile eliminare l'articolo in quanto \u00e8 stato utilizzato nelle registrazioni"});
    EXPECT_EQ(codici().size(), 3);

    risposte.clear();
    f.FG->select(3, 1); // VTR'03
    risposte.answer(ui::MsgBoxResult::No);
    f.cmdElimina->click();
    // The question alone, since VTR'03 has no movements and the answer was No.
    EXPECT_EQ(risposte.messages(), std::vector<QString>{"Eliminare il Record Selezionato?"});
    EXPECT_EQ(codici().size(), 3);
    risposte.answer(ui::MsgBoxResult::Yes);
    f.cmdElimina->click();
    EXPECT_EQ(codici(), (QStringList{"BAT02", "DSP01"}));
    EXPECT_EQ(articoli(), 2);
}

TEST_P(ElencoArticoli, TheRowCommandsDoNothingOnAnEmptyList)
{
    frmMain& f = apri();
    f.txtCodice->setText(QStringLiteral("NESSUNO"));
    f.cmdCerca->click();
    // Only the heading row is left, so there is no current article and the three commands must
    // return before asking or opening a window.
    ASSERT_EQ(f.FG->rows(), 1);
    ui::DialogScript risposte;
    f.cmdModifica->click();
    f.cmdDuplica->click();
    f.cmdElimina->click();
    EXPECT_TRUE(risposte.requests().empty());
    EXPECT_EQ(articoli(), 3);
}

TEST_P(ElencoArticoli, TheInventoryPrintsStockMinimumAndPrices)
{
    apri();
    int pagine = 0;
    const QString p = stampa({}, &pagine);
    EXPECT_EQ(pagine, 1);
    for (const char* t : {"Inventario Materiali e Ricambi", "Codice", "Descrizione", "Marca", "Prz List 1", "Prz. Acq.",
             "Prz. Ult.", "Entrate", "Uscite", "Giacenza", "Sc. Min."})
        EXPECT_TRUE(p.contains(QString::fromUtf8(t))) << t;
    // Blanks and line breaks are removed first, because text read back from a PDF may be spaced
    // differently from how it was written.
    EXPECT_TRUE(QString(p).remove(u' ').remove(u'\n').contains(QStringLiteral("Pag.1/1"))) << p.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")).match(p).hasMatch());
    // By code: loads, unloads, stock (negative too) and minimum stock; no lines, empty loads.
    EXPECT_LT(p.indexOf(QStringLiteral("BAT02")), p.indexOf(QStringLiteral("DSP01")));
    EXPECT_LT(p.indexOf(QStringLiteral("DSP01")), p.indexOf(QStringLiteral("VTR'03")));
    // List price, purchase price, last purchase price, then loads 2, stock 2 and minimum 2. The
    // empty unloads column vanishes when blanks are collapsed.
    EXPECT_EQ(lineaDi(p, QStringLiteral("BAT02")), "BAT02 Batteria Nokia Nokia 10,00 0,00 4,00 2 2 2");
    // All four figures are present here: 10 in, 12 out, stock -2, minimum 5.
    EXPECT_EQ(lineaDi(p, QStringLiteral("DSP01")), "DSP01 Display iPhone Apple 120,00 60,50 0,00 10 12 -2 5");
    EXPECT_EQ(lineaDi(p, QStringLiteral("VTR'03")), "VTR'03 Vetro d'iPhone 0,00 0,00 0,00 0 0");
}

TEST_P(ElencoArticoli, TheInventoryWithVatAndItsRowRules)
{
    apri();
    const QString iva = stampa({&frmOpzioniStampa::chkPrezziConIva});
    // The list price takes the sales rate and the purchase prices the purchase rate: 10 plus 22%
    // is 12,20, while 4 plus 10% is 4,40.
    EXPECT_EQ(lineaDi(iva, QStringLiteral("BAT02")), "BAT02 Batteria Nokia Nokia 12,20 0,00 4,40 2 2 2");
    // Both rates are 22% here: 120 becomes 146,40 and 60,50 becomes 73,81.
    EXPECT_EQ(lineaDi(iva, QStringLiteral("DSP01")), "DSP01 Display iPhone Apple 146,40 73,81 0,00 10 12 -2 5");

    // Only a stock of exactly zero is left out: DSP01 at -2 stays, VTR'03 at 0 goes.
    const QString senzaZero = stampa({&frmOpzioniStampa::chkEscludiGiacZero});
    EXPECT_TRUE(senzaZero.contains(QStringLiteral("DSP01")));
    EXPECT_TRUE(senzaZero.contains(QStringLiteral("BAT02")));
    EXPECT_FALSE(senzaZero.contains(QStringLiteral("VTR'03")));

    // At or below the minimum stock; a minimum of 0 is never printed.
    const QString sotto = stampa({&frmOpzioniStampa::chkSottoScorta});
    // DSP01 has -2 against 5, and BAT02 has 2 against 2, so equality counts as low stock.
    EXPECT_TRUE(sotto.contains(QStringLiteral("DSP01")));
    EXPECT_TRUE(sotto.contains(QStringLiteral("BAT02")));
    EXPECT_FALSE(sotto.contains(QStringLiteral("VTR'03")));
    // With the minimum lowered to 1, the stock of 2 is above it and BAT02 drops out. The list is
    // not searched again: the print reads the database itself.
    db().execute(QStringLiteral("Update TPezziSchedario Set ScortaMin = 1 Where Codice = 'BAT02'"));
    EXPECT_FALSE(stampa({&frmOpzioniStampa::chkSottoScorta}).contains(QStringLiteral("BAT02")));
}

TEST_P(ElencoArticoli, TheInventoryByBrandAndWithTheListsFilters)
{
    frmMain& f = apri();
    const QString marca = stampa({&frmOpzioniStampa::chkOrdinaMarca});
    // No brand first, then Apple, then Nokia.
    EXPECT_LT(marca.indexOf(QStringLiteral("VTR'03")), marca.indexOf(QStringLiteral("DSP01")));
    EXPECT_LT(marca.indexOf(QStringLiteral("DSP01")), marca.indexOf(QStringLiteral("BAT02")));

    // The rows follow the last search; the description names the brand chosen since.
    f.txtDescrizione->setText(QStringLiteral("%iphone"));
    f.cmdCerca->click();
    f.cboMarca->setCurrentIndex(f.cboMarca->findText(QStringLiteral("Nokia")));
    const QString filtrata = stampa({});
    // The brand comes from the box as it stands at the click, although no search has used it.
    EXPECT_TRUE(filtrata.contains(QStringLiteral("Marca: Nokia")));
    EXPECT_TRUE(filtrata.contains(QStringLiteral("DSP01")));
    EXPECT_TRUE(filtrata.contains(QStringLiteral("VTR'03")));
    EXPECT_FALSE(filtrata.contains(QStringLiteral("BAT02")));
}

TEST_P(ElencoArticoli, ALongInventoryNumbersItsPages)
{
    // Sixty more articles, ART001 to ART060, padded to three digits; with the three of SetUp they
    // overflow a single page.
    for (int i = 1; i <= 60; ++i)
        nuovo(articolo(QStringLiteral("ART%1").arg(i, 3, 10, QChar(u'0')).toLatin1().constData(), "Cover"));
    apri();
    int pagine = 0;
    const QString p = stampa({}, &pagine);
    ASSERT_GE(pagine, 2);
    const QStringList fogli = p.split(u'\f', Qt::SkipEmptyParts);
    // Pages are split at form feeds. There must be at least as many pieces as pages, or the loop
    // below would read past the end.
    ASSERT_GE(fogli.size(), pagine);
    for (int i = 0; i < pagine; ++i)
        EXPECT_TRUE(QString(fogli[i]).remove(u' ').remove(u'\n').contains(QStringLiteral("Pag.%1/%2").arg(i + 1).arg(pagine)))
            << i;
    EXPECT_TRUE(p.contains(QStringLiteral("ART060")));
}

TEST_P(ElencoArticoli, TheOptionsStayOpenAndAreRefilledByTheList)
{
    frmMain& f = apri();
    f.cmdStampa->click();
    frmOpzioniStampa* o = f.opzioniStampa();
    ASSERT_NE(o, nullptr);
    // The first search had no filters, so there is no condition to hand over.
    EXPECT_TRUE(o->strFiltriQuery.sql.isEmpty());
    EXPECT_EQ(o->strFiltriDescrizione, "");
    for (QCheckBox* c : {o->chkOrdinaMarca, o->chkEscludiGiacZero, o->chkPrezziConIva, o->chkSottoScorta})
        EXPECT_FALSE(c->isChecked());
    f.txtCodice->setText(QStringLiteral("DSP"));
    f.cmdCerca->click();
    // Type and brand are chosen after the search, so they show up in the description below but not
    // in the SQL.
    f.cboTipoApparecchio->setCurrentIndex(f.cboTipoApparecchio->findText(QStringLiteral("Cellulare")));
    f.cboMarca->setCurrentIndex(f.cboMarca->findText(QStringLiteral("Apple")));
    f.cmdStampa->click();
    // The second click reuses the open window instead of making another one.
    EXPECT_EQ(f.opzioniStampa(), o);
    EXPECT_EQ(o->strFiltriQuery.sql, " and t1.Codice Like ?");
    EXPECT_EQ(o->strFiltriQuery.params, Params{"DSP%"});
    EXPECT_EQ(o->strFiltriDescrizione, "Tipo: Cellulare - Marca: Apple");
    // Closing the list leaves the options open.
    f.cmdChiudi->click();
    // The options window is not a child of the list, so closing the list does not take it along.
    EXPECT_TRUE(o->isVisible());
    o->cmdChiudi->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.opzioniStampa(), nullptr);
}

TEST_P(ElencoArticoli, APrintThatCannotReadIsReportedAndTheOptionsStay)
{
    QTemporaryDir dir;
    // The window is built directly with a connection string to a file that does not exist, so the
    // failure comes from the print itself and not from a list that could not load.
    frmOpzioniStampa o(QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("manca.db")));
    o.show();
    ui::DialogScript risposte;
    bool aperta = false;
    report::setPreviewHook([&](report::Preview& p) {
        aperta = true;
        p.close();
    });
    o.cmdStampa->click();
    // Reading fails before there is a report to show, so the preview never opens; one message
    // appears and the user can try again.
    EXPECT_FALSE(aperta);
    EXPECT_EQ(risposte.messages().size(), 1u);
    EXPECT_TRUE(o.isVisible());
}

// --- The start -----------------------------------------------------------------------

class AvvioSchedario : public ElencoArticoli {
protected:
    // The line as the program reads it, with its own rules.
    frame::RigaAvvio riga(const QString& codice)
    {
        // Builds a command line with the program's path, the connection and the code, then parses
        // it with the program's own rules. It hides the base fixture's riga that records
        // movements, so cases of this class cannot call that one by its plain name.
        const auto r = frame::leggiRigaAvvio(
            test::rigaAvvio(test::distDir() + QStringLiteral("/SP/PezziSchedario"), {database().connectionString(), codice}),
            regoleAvvio());
        EXPECT_TRUE(r);
        // If parsing failed, an empty line is returned: the case is already marked as failed and
        // goes on without reading a missing value.
        return r.value_or(frame::RigaAvvio{});
    }
    static QWidget* elencoAperto()
    {
        // The start creates the list itself and hands back no pointer, so it is looked for by
        // object name among the visible top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMain") && w->isVisible())
                return w;
        return nullptr;
    }
};

TEST_P(AvvioSchedario, AnEmptyCodeOpensTheList)
{
    ui::DialogScript risposte;
    // True means a window is open and the program has to keep running; the cases with a code
    // expect false.
    EXPECT_TRUE(avviaSchedario(riga(QString()), *util));
    QWidget* w = elencoAperto();
    ASSERT_NE(w, nullptr);
    // Three articles and the heading row.
    EXPECT_EQ(w->findChild<ui::Grid*>(QStringLiteral("FG"))->rows(), 4);
    w->close();
    // Closing only schedules the deletion, so the pending event is delivered before looking again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(elencoAperto(), nullptr);
    EXPECT_TRUE(risposte.requests().empty());
}

TEST_P(AvvioSchedario, AKnownCodeOpensItsRecordAndTheProgramEndsWithIt)
{
    for (const auto& [codice, id] : {std::pair{QStringLiteral("DSP01"), dsp_}, std::pair{QStringLiteral("VTR'03"), vtr_}}) {
        // Starts at -1, which is neither an article's ID nor the 0 of a new record, so a window
        // that never opened cannot pass.
        long long mostrato = -1;
        QString testo;
        test::QuandoSiApre<frmEdit>([&](frmEdit* e) {
            mostrato = e->ID_Record;
            testo = e->txtCodice->text();
            e->cmdChiudi->click();
        });
        // The record window is modal: when the call returns it has already closed, nothing is left
        // on screen and the program can end.
        EXPECT_FALSE(avviaSchedario(riga(codice), *util));
        EXPECT_EQ(mostrato, id);
        EXPECT_EQ(testo, codice);
        EXPECT_EQ(elencoAperto(), nullptr);
    }
}

// "Ç" is no separator here: it belongs to the code.
TEST_P(AvvioSchedario, ACodeHoldingAnUpperCaseCedillaOpensThatArticle)
{
    const long long a = nuovo(articolo("A", "Adattatore"));
    const long long ac1 = nuovo(articolo("AÇ1", "Adattatore rapido"));
    for (const auto& [codice, id] : {std::pair{QStringLiteral("AÇ1"), ac1}, std::pair{QStringLiteral("A"), a}}) {
        const frame::RigaAvvio r = riga(codice);
        // The connection string and the code. A split at "Ç" would give three fields.
        EXPECT_EQ(r.campi.size(), 2);
        // Fields count from 1: the first is the connection string, the second the code.
        EXPECT_EQ(r.campo(2), codice);
        long long mostrato = -1;
        test::QuandoSiApre<frmEdit>([&](frmEdit* e) {
            mostrato = e->ID_Record;
            e->cmdChiudi->click();
        });
        EXPECT_FALSE(avviaSchedario(r, *util));
        EXPECT_EQ(mostrato, id) << codice.toStdString();
    }
}

TEST_P(AvvioSchedario, AnUnknownOrBlankCodeEndsSilently)
{
    ui::DialogScript risposte;
    // An unknown code, a blank one and one full of quotes are all looked up as plain codes and
    // match no article. Blanks do not count as the empty code that opens the list.
    for (const QString& codice : {QStringLiteral("NESSUNO"), QStringLiteral("   "), QStringLiteral("' or 1=1 or '")}) {
        EXPECT_FALSE(avviaSchedario(riga(codice), *util)) << codice.toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(elencoAperto(), nullptr);
    }
    EXPECT_TRUE(risposte.requests().empty());
}

// A database that does not open is reported, for the list and for an article alike, and no
// window stays: the program ends.
TEST_P(AvvioSchedario, ADatabaseThatDoesNotOpenIsReportedAndNoWindowStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& codice : {QString(), QStringLiteral("DSP01")}) {
        frame::RigaAvvio r;
        // The folder is missing as well as the file, so the database cannot simply be created on
        // opening.
        r.strConn = QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath(QStringLiteral("manca/FixoraDB.db"));
        r.campi = QStringList{r.strConn, codice};
        ui::DialogScript risposte;
        bool avviato = true;
        // The start's own failure goes to the start's trap (eseguiProgrammaSP), which ends the program.
        const bool riuscito = frame::Intercetta([&] { avviato = avviaSchedario(r, *util); });
        // Either way of failing is accepted: an exception caught by the trap, or a start that
        // returns false.
        EXPECT_TRUE(!riuscito || !avviato) << codice.toStdString();
        // Exactly one box, so the failure is not reported twice on its way up.
        ASSERT_EQ(risposte.requests().size(), 1u) << codice.toStdString();
        EXPECT_TRUE(risposte.last().style & ui::Critical);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(elencoAperto(), nullptr);
    }
}

// The program itself: a line without "ç" (an upper-case "Ç" is none), an unknown code and a
// blank code end it at once. Article A is there: a code split at its "Ç" would open it.
TEST_P(AvvioSchedario, TheProgramEndsAtOnceWithoutAnArticleOrASeparator)
{
    nuovo(articolo("A", "Adattatore"));
    const QString strConn = database().connectionString();
    // In turn: no code, an unknown code, a blank code, no argument at all, a lone "Ç", "Ç" used as
    // separator, and a code holding "Ç" that no article has here.
    for (const QStringList& argomenti :
        {QStringList{strConn}, QStringList{test::campiAvvio({strConn, QStringLiteral("NESSUNO")})},
            QStringList{test::campiAvvio({strConn, QStringLiteral("  ")})}, QStringList{}, QStringList{QStringLiteral("Ç")},
            QStringList{strConn + QStringLiteral("ÇA")}, QStringList{test::campiAvvio({strConn, QStringLiteral("AÇ1")})}}) {
        QProcess p;
        p.start(test::distDir() + QStringLiteral("/SP/PezziSchedario"), argomenti);
        // A program that opened a window would wait for the user forever; after a minute it is
        // killed and the case fails.
        const bool finito = p.waitForFinished(60000);
        if (!finito)
            p.kill();
        EXPECT_TRUE(finito) << argomenti.join(u'|').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // Having nothing to open is a normal end, so the exit code is 0 here too.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
}

// Both suites need their own line: the derived fixture does not inherit the instantiation, and
// without it its cases would not run. Each case runs once per database engine.
INSTANTIATE_TEST_SUITE_P(Motori, AvvioSchedario, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());
INSTANTIATE_TEST_SUITE_P(Motori, ElencoArticoli, ::testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
