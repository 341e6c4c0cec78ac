// The opener's prints: its own job sheet or the small receipt through the queue (never a
// receipt module), and the label; each read back from its PDF.
#include "card_opener/VistaDiProva.h"

#include "main/cardprints/rptSchedaAssistenza.h"
#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

using namespace fx;
using namespace fx::jobcard;

namespace {

// Fixture that turns what the opener prints into numbered PDF files in the test folder, so that a
// test can read the text back. Direct prints are numbered from 1 and previews from 101, and the
// two counters tell a test which file to open. Each test runs once per database engine.
class OpenerPrint : public vista::prova::Vista {
protected:
    void SetUp() override
    {
        Vista::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here; otherwise the inserts below would run without a working base.
        if (HasFatalFailure())
            return;
        // The counter goes up before the name is built, so the first print is stampa1.pdf and
        // stampe_ is at any time the number of the latest print.
        report::setPrinterHook([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf(++stampe_));
        });
        // Stands in for the user at the preview: the document is saved, the first as
        // stampa101.pdf, and the preview is closed at once so that the click can return.
        report::setPreviewHook([this](report::Preview& p) {
            ++anteprime_;
            report::writePdf(p.document(), pdf(100 + anteprime_));
            p.close();
        });
        // The starting point for the tests: straight to the printer, one copy, receipt kind 0,
        // which gives the job sheet. A test changes only what it is about.
        database().exec("Update TImpostazioni Set MostraAnteprimaStampa = False, NoDoppiaCopia = True, TipoRicevuta = 0, "
                        "InfoSchedaManut = 'Condizioni generali'");
        cliente_ = inserisci("Insert Into TClienti (NomeCognome, Citta) Values ('Mario Rossi', 'Torino')");
        // The card has two identities: 57 is the number printed on paper, while id_ is the key
        // that opens the card and that the queue holds.
        id_ = db().insertGetId(
            "Insert Into TApparecchi (NumeroScheda, ID_Cliente, Modello, SerialNumber, DataIngresso, DataPrevRip, "
            "CostoPreventivo, DataPreventivo, AttivaCQ) Values (57, ?, 'Lumia', 'SN123', #2024-03-05#, #2024-03-12#, 10, "
            "#2024-03-06#, True)",
            {cliente_});
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they are taken out before it goes away; a later
        // print would otherwise call into a destroyed object.
        report::setPrinterHook({});
        report::setPreviewHook({});
        Vista::TearDown();
    }
    QString pdf(int n) { return cartella() + QStringLiteral("/stampa%1.pdf").arg(n); }
    // Form KC turns compatibility characters from the PDF, such as a joined "fi" or a no-break
    // space, into the plain ones that the expected texts use.
    QString stampato(int n = 1) { return report::test::pdfText(pdf(n)).normalized(QString::NormalizationForm_KC); }
    std::vector<long long> coda()
    {
        std::vector<long long> ids;
        // The query sets no order. The tests compare only with lists that repeat one id, so the
        // order of the rows does not matter to them.
        for (const auto& r : database().rows("Select IDScheda From TStampaScheda")) ids.push_back(r[0].toInt());
        return ids;
    }

    long long cliente_ = 0;
    long long id_ = 0;
    int stampe_ = 0;
    int anteprime_ = 0;
};

// The sheet under the settings that switch its parts: each row a setting and what the
// printed sheet then holds or lacks.
TEST_P(OpenerPrint, TheJobSheetFollowsItsSettings)
{
    // The first two texts are pasted after "Set" in an update of the settings and of the card. A
    // null in either of the last two skips that check.
    struct Caso {
        const char* impostazione;
        const char* scheda;
        const char* presente;
        const char* assente;
    };
    // Rows build on one another, because nothing is put back between them. The sixth row hides the
    // deposit, for instance, so the eighth has to switch it on again before it looks for the
    // amount. Mind this when adding or moving a row.
    const Caso casi[] = {
        {"NascondiConsegnaPrevista = False", "", "Consegna prevista:", nullptr},
        {"NascondiConsegnaPrevista = True", "", nullptr, "Consegna prevista:"},
        {"StampaCheckOnLine = True, OnLineWebBaseAddress = 'www.esempio.it'", "",
            "Controlla lo stato di riparazione sul sito www.esempio.it", nullptr},
        {"StampaCheckOnLine = False, OnLineWebBaseAddress = 'www.esempio.it'", "", nullptr, "www.esempio.it"},
        {"NascondiAcconto = False", "", "Acconto:", nullptr},
        {"NascondiAcconto = True", "", nullptr, "Acconto:"},
        {"UtilizzaNotePerStampaCQ = True", "", "Condizioni generali", "SPEAKER"},
        {"NascondiAcconto = False", "CostoPreventivo = 10", "€. 10,00", nullptr},
        {"NascondiAcconto = False", "CostoPreventivo = 0", nullptr, "Preventivo di costo"},
    };
    // The test result is tied to the card number 57, not to id_. It is stored before the loop, so
    // every row prints a card that has one.
    database().exec(QStringLiteral("Insert Into TTestCQSchede (NumScheda, ID_TestCQ, Esito) Values (57, %1, True)")
                        .arg(conta("Select Min(ID) From TTestCQ")));
    for (const Caso& caso : casi) {
        database().exec(QStringLiteral("Update TImpostazioni Set ") + QString::fromUtf8(caso.impostazione));
        if (*caso.scheda)
            database().exec(QStringLiteral("Update TApparecchi Set ") + QString::fromUtf8(caso.scheda));
        // The card is opened anew after the updates, so the row's values count whether they are
        // read on opening or on printing.
        auto f = apri(id_);
        ASSERT_TRUE(f);
        const int prima = stampe_;
        c<QPushButton>(*f, "cmdStampa")->click();
        // This has to stop the test: had nothing been printed, stampe_ would still name the
        // previous row's PDF and the checks below would read the wrong sheet.
        ASSERT_EQ(stampe_, prima + 1) << caso.impostazione;
        const QString testo = stampato(stampe_);
        EXPECT_TRUE(testo.contains("Scheda manutenzione N.: 57")) << caso.impostazione;
        if (caso.presente) {
            EXPECT_TRUE(testo.contains(QString::fromUtf8(caso.presente))) << caso.impostazione << "\n" << testo.toStdString();
        }
        if (caso.assente) {
            EXPECT_FALSE(testo.contains(QString::fromUtf8(caso.assente))) << caso.impostazione << "\n" << testo.toStdString();
        }
    }
    EXPECT_TRUE(dialoghi_.requests().empty());
}

// Two copies unless one is asked for; the queue holds each copy.
TEST_P(OpenerPrint, TheQueueHoldsOneRowPerCopy)
{
    // The heading stands twice on each copy, hence 2 for one copy and 4 for two, all in a single
    // PDF. The second pass expects exactly two queue rows, not three, so the row of the first pass
    // must be gone by then.
    for (const bool una : {true, false}) {
        database().exec(QStringLiteral("Update TImpostazioni Set NoDoppiaCopia = %1").arg(una ? "True" : "False"));
        auto f = apri(id_);
        ASSERT_TRUE(f);
        c<QPushButton>(*f, "cmdStampa")->click();
        EXPECT_EQ(coda(), std::vector<long long>(una ? 1 : 2, id_));
        EXPECT_EQ(stampato(stampe_).count("Scheda manutenzione N.: 57"), una ? 2 : 4);
    }
}

// The small receipt for 1; nothing at all for any other kind, the queue filled all the same.
TEST_P(OpenerPrint, TheReceiptKindChoosesTheReport)
{
    // With the preview on, the output reaches the preview hook, so the text is in stampa101.pdf
    // and stampe_ does not count it.
    database().exec("Update TImpostazioni Set TipoRicevuta = 1, MostraAnteprimaStampa = True");
    auto f = apri(id_);
    ASSERT_TRUE(f);
    c<QPushButton>(*f, "cmdStampa")->click();
    ASSERT_EQ(anteprime_, 1);
    EXPECT_TRUE(report::test::pdfText(pdf(101)).contains("Lumia"));
    EXPECT_FALSE(report::test::pdfText(pdf(101)).contains("Scheda manutenzione"));

    database().exec("Update TImpostazioni Set TipoRicevuta = 2");
    // Emptied by hand, so that the row found at the end can only come from the second click.
    database().exec("Delete From TStampaScheda");
    const int stampe = stampe_;
    // The same open card is used again, so the new kind has to take effect at the click, without
    // reopening.
    c<QPushButton>(*f, "cmdStampa")->click();
    EXPECT_EQ(anteprime_, 1);
    EXPECT_EQ(stampe_, stampe);
    EXPECT_EQ(coda(), std::vector<long long>(1, id_));
}

// Receipt modules switched on in the named settings: the opener prints its own sheet.
TEST_P(OpenerPrint, ReceiptModulesNeverReplaceTheOpenersSheet)
{
    // These switches are rows of TConfig found by name, while the kind stays at the 0 that SetUp
    // wrote to TImpostazioni; the sheet of that kind is still expected.
    database().exec("Update TConfig Set ValoreSetting = '1' Where NomeSetting = 'AttivaRicevutaAccettazione'");
    database().exec("Update TConfig Set ValoreSetting = 'Modulo_Accettazione1' Where NomeSetting = 'ModuloRicevutaAccettazione'");
    auto f = apri(id_);
    ASSERT_TRUE(f);
    c<QPushButton>(*f, "cmdStampa")->click();
    ASSERT_EQ(stampe_, 1);
    EXPECT_TRUE(stampato().contains("Scheda manutenzione N.: 57"));
    EXPECT_TRUE(dialoghi_.requests().empty());
}

// A stored card not marked modified prints as stored: nothing written, nothing logged.
TEST_P(OpenerPrint, AnUnchangedCardPrintsWithoutASave)
{
    auto f = apri(id_);
    ASSERT_TRUE(f);
    c<QPushButton>(*f, "cmdStampa")->click();
    EXPECT_EQ(stampe_, 1);
    EXPECT_TRUE(logComandi().isEmpty());
    // Modified, it is saved first.
    c<QLineEdit>(*f, "txtModello")->setText("Lumia 800");
    // Setting the text from code does not emit the textEdited signal that typing does, so the test
    // marks the card itself.
    f->SegnaModificato();
    c<QPushButton>(*f, "cmdStampa")->click();
    EXPECT_EQ(stampe_, 2);
    EXPECT_TRUE(stampato(2).contains("Lumia 800"));
    // The log covers both prints. It was empty after the first, so the single update belongs to
    // the second.
    EXPECT_EQ(logComandi().count("Update TApparecchi Set"), 1);
}

TEST_P(OpenerPrint, TheLabelPrintsWhatTheBoxesShow)
{
    database().exec("Update TImpostEtichette Set LarghezzaCarta = 60, AltezzaCarta = 30, OrientamentoCarta = 'Verticale'");
    auto f = apri(id_);
    ASSERT_TRUE(f);
    // The stored serial number stays SN123 and the card is not marked modified, so IMEI99 on the
    // label can only come from the box.
    c<QLineEdit>(*f, "txtSerialNumber")->setText("IMEI99");
    c<QCheckBox>(*f, "chkNoAnteprimaEtichetta")->setChecked(true);
    c<QPushButton>(*f, "cmdStampaEtichetta")->click();
    // If no print came, the first dialog's message is shown as the reason; the empty check keeps
    // front() off an empty list.
    ASSERT_EQ(stampe_, 1) << (dialoghi_.requests().empty() ? std::string() : dialoghi_.messages().front().toStdString());
    const QString testo = stampato();
    EXPECT_TRUE(testo.contains("N. 57"));
    EXPECT_TRUE(testo.contains("sn: IMEI99"));
    EXPECT_TRUE(testo.contains("Mario Rossi"));
    EXPECT_TRUE(logComandi().isEmpty()); // the label does not save the card
}

// The logo at the picture's own size; none when the setting names a missing file.
TEST_P(OpenerPrint, TheLogoTakesThePicturesSize)
{
    QImage logo(200, 50, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // 3780 dots per metre are 96 dpi (3780 x 0.0254 = 96.01). The size expected below depends on
    // this density as well as on the pixels.
    logo.setDotsPerMeterX(3780);
    logo.setDotsPerMeterY(3780);
    ASSERT_TRUE(logo.save(cartella() + QStringLiteral("/logo.png")));
    for (const auto& [nome, visibile] : {std::pair{"logo.png", true}, std::pair{"manca.png", false}, std::pair{"", false}}) {
        database().exec(QStringLiteral("Update TImpostazioni Set FileLogo = ?"), {QString::fromLatin1(nome)});
        // The report is run directly, without the opener or a printer, and its picture control is
        // inspected afterwards.
        joblist::rptSchedaAssistenza r(db(), cartella(), joblist::VarianteScheda::Vista);
        r.setScheda(id_, 1);
        r.run();
        auto& immagine = r.control<report::Picture>(QStringLiteral("Image1"));
        EXPECT_EQ(immagine.visible, visibile) << nome;
        if (visibile) {
            // 200 pixels at 96 dpi: 5291.7 hundredths of a millimetre, over 1.774.
            EXPECT_NEAR(immagine.width, 2983, 2);
            // 50 pixels at the same density are 1322.9 hundredths of a millimetre, over 1.774
            // about 745.7, which is within 2 of 744.
            EXPECT_NEAR(immagine.height, 744, 2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, OpenerPrint, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
