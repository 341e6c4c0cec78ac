/*
 * Runs the printing of a job card and of its device label against a test database and checks what
 * comes out: the returned result, the print queue, the captured previews, and the text, size and
 * barcodes of the PDF. Two fixtures share the method: a printer hook turns a print into a PDF
 * file, and a preview hook records the document and closes the window at once, so no printer or
 * operator is needed. The hooks are global to the report code, so each fixture removes them after
 * the test. The fixture tests run once per database engine; two plain tests check the switch
 * parser and the label's size arithmetic without a database.
 */
#include "main/jobcard/StampaScheda.h"

#include "main/cardprints/StampeDiProva.h"
#include "platform/types/ComError.h"
#include "testsupport/AttesaFile.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/RigaAvvio.h"
#include "testsupport/StampeTagliate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>

using namespace fx;
using namespace fx::jobcard;

namespace {

// Each test changes settings in the database, calls stampa() and then looks at three traces:
// coda() for the queue, stampe_ for direct prints, anteprime_ and documento_ for previews.
class PrintCommand : public test::StampeDiProva {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function, so the failure is checked
        // here before the database is used.
        StampeDiProva::SetUp();
        if (HasFatalFailure())
            return;
        // Redirects the printer to a file in the test's folder, so the existence of stampato()
        // also tells whether anything was really printed.
        report::setPrinterHook([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(stampato());
            ++stampe_;
        });
        // Keeps the caption and the document before closing the preview, since the preview object
        // belongs to the caller. Closing it lets stampa() return.
        report::setPreviewHook([this](report::Preview& p) {
            anteprime_ << p.document().caption;
            documento_ = p.document();
            p.close();
        });
        // A known start for each test: no preview, two copies, report type 0. A test then sets
        // only what it is about.
        database().exec("Update TImpostazioni Set MostraAnteprimaStampa = False, NoDoppiaCopia = False, TipoRicevuta = 0");
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are removed before it is destroyed; a later
        // print would otherwise call into a dead object.
        report::setPrinterHook({});
        report::setPreviewHook({});
        StampeDiProva::TearDown();
    }
    QString stampato() const { return dir_.filePath(QStringLiteral("stampante.pdf")); }
    EsitoStampa stampa(long long id, bool riconsegnato = false)
    {
        // The password is added only to the text handed to StampaScheda, not to the open
        // connection, so a test can look for it in what a module receives.
        StampaScheda s(db(), database().connectionString() + QStringLiteral(";Password=segreta"), cartella());
        return s.stampa(id, riconsegnato);
    }
    void imposta(const char* nome, const QString& valore)
    {
        // Changes an existing row only: a setting whose row is not there stays missing, with no
        // error from here.
        database().exec(
            QStringLiteral("Update TConfig Set ValoreSetting = ? Where NomeSetting = ?"), {valore, QString::fromLatin1(nome)});
    }
    // The card IDs in the print queue, one row per copy. The query has no order, which does not
    // matter while a test queues a single card.
    std::vector<long long> coda()
    {
        std::vector<long long> ids;
        for (const auto& r : database().rows("Select IDScheda From TStampaScheda")) ids.push_back(r[0].toInt());
        return ids;
    }
    // The fake receipt module installed under the given name.
    QString installaModulo(const QString& nome)
    {
        // Returns the folder, not the file, because the fake module leaves its argomenti.txt
        // there. QFile::copy does not overwrite, so installing the same name twice in one test
        // fails the check.
        const QString dir = cartella() + QStringLiteral("/SP/ModuliStampaRicevute");
        QDir().mkpath(dir);
        const QString file = dir + u'/' + nome;
        EXPECT_TRUE(QFile::copy(test::buildPath(MODULO_DI_PROVA), file));
        // Adds the owner's execute permission to those the copy already has; without it the module
        // could not be started on Unix.
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
        return dir;
    }
    // What the fake module wrote: its working folder, then its arguments.
    static QStringList argomentiRicevuti(const QString& dir)
    {
        QFile f(dir + QStringLiteral("/argomenti.txt"));
        // The module is a separate program, so its file is waited for. An empty list means that it
        // did not appear or could not be opened; callers check the size before they index.
        if (!test::AttendiFile(f.fileName()) || !f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    int stampe_ = 0; // printers set up: direct prints (a preview sets one up too)
    // Captions of the previews in the order they were shown, so its size is also the number of
    // previews.
    QStringList anteprime_;
    // The document of the latest preview; each new one replaces it.
    report::Document documento_;
};

TEST_P(PrintCommand, JobSheetInTwoCopiesStraightToThePrinter)
{
    const long long id = schedaCompleta();
    EXPECT_EQ(stampa(id), EsitoStampa::SchedaAssistenza);
    // Two copies mean two queue rows for the same card, yet the printer below is set up once.
    EXPECT_EQ(coda(), (std::vector<long long>{id, id}));
    EXPECT_EQ(stampe_, 1);
    EXPECT_TRUE(anteprime_.isEmpty());
    const QStringList pagine = report::test::pdfPages(stampato());
    ASSERT_EQ(pagine.size(), 1);
    // Both copies share the single page: the customer's name is found twice here and once when a
    // single copy is asked for in the next test.
    EXPECT_EQ(pagine[0].count(QStringLiteral("Scheda manutenzione N.: 42")), 4);
    EXPECT_EQ(pagine[0].count(QStringLiteral("Mario Rossi")), 2);
}

TEST_P(PrintCommand, OneCopyWithNoDoppiaCopiaAndAPreviewWhenAsked)
{
    database().exec("Update TImpostazioni Set MostraAnteprimaStampa = True, NoDoppiaCopia = True");
    const long long id = schedaCompleta();
    EXPECT_EQ(stampa(id), EsitoStampa::SchedaAssistenza);
    EXPECT_EQ(coda(), (std::vector<long long>{id}));
    // The preview is closed without printing, so the PDF must not exist.
    EXPECT_FALSE(QFile::exists(stampato()));
    EXPECT_EQ(anteprime_, QStringList{"Scheda assistenza"});
    EXPECT_EQ(documento_.texts().count(QStringLiteral("Mario Rossi")), 1);
}

TEST_P(PrintCommand, TipoRicevutaChoosesTheReport)
{
    database().exec("Update TImpostazioni Set MostraAnteprimaStampa = True");
    const long long id = schedaCompleta();
    database().exec("Update TImpostazioni Set TipoRicevuta = 1");
    EXPECT_EQ(stampa(id), EsitoStampa::RicevutaMini);
    EXPECT_EQ(anteprime_, QStringList{"Ricevuta assistenza mini"});
    // NoDoppiaCopia is still False, so the mini receipt carries its number twice, once for each
    // copy.
    EXPECT_EQ(documento_.texts().count(QStringLiteral("Scheda N. 42")), 2);

    database().exec("Update TImpostazioni Set TipoRicevuta = 2");
    // Emptied so that the two rows found afterwards can only come from this call.
    database().exec("Delete From TStampaScheda");
    EXPECT_EQ(stampa(id), EsitoStampa::Nulla);
    EXPECT_EQ(coda(), (std::vector<long long>{id, id})); // the queue is written all the same
    // Still the one preview of the mini receipt: type 2 adds none, and prints nothing either.
    EXPECT_EQ(anteprime_.size(), 1);
    EXPECT_FALSE(QFile::exists(stampato()));
}

TEST_P(PrintCommand, IntakeModuleStartedInsteadOfTheReport)
{
    const long long id = schedaCompleta();
    const QString dir = installaModulo(QStringLiteral("Modulo_Accettazione1"));
    imposta("AttivaRicevutaAccettazione", QStringLiteral("1"));
    imposta("ModuloRicevutaAccettazione", QStringLiteral("Modulo_Accettazione1"));
    EXPECT_EQ(stampa(id), EsitoStampa::ModuloAccettazione);
    const QStringList ricevuti = argomentiRicevuti(dir);
    // Two lines are expected: the working folder and one single argument. A fatal check, because
    // both entries are indexed below.
    ASSERT_EQ(ricevuti.size(), 2) << ricevuti.join(u'|').toStdString();
    // Canonical paths, since the temporary folder may be reached through a symbolic link and the
    // module may report the resolved name.
    EXPECT_EQ(QDir(ricevuti[0]).canonicalPath(), QDir(dir).canonicalPath());
    // One argument: the connection string (no password), the main folder and the card's ID.
    EXPECT_EQ(ricevuti[1], test::campiAvvio({database().connectionString(), QDir::cleanPath(cartella()), QString::number(id)}));
    // stampa() put this password in the connection string it passed, so it must have been removed
    // on the way to the module's command line.
    EXPECT_FALSE(ricevuti[1].contains(QStringLiteral("segreta")));
    EXPECT_EQ(stampe_, 0);
    EXPECT_TRUE(anteprime_.isEmpty());
}

TEST_P(PrintCommand, ReturnModuleOnlyForAReturnedCard)
{
    const long long id = schedaCompleta();
    const QString dir = installaModulo(QStringLiteral("Modulo_Riconsegna1"));
    imposta("AttivaRicevutaAccettazione", QStringLiteral("1"));
    // An intake module that is not installed: if a returned card wrongly took the intake path, the
    // call would throw FileNotFound instead of returning a result.
    imposta("ModuloRicevutaAccettazione", QStringLiteral("Manca"));
    imposta("ModuloRicevutaRiconsegna", QStringLiteral("Modulo_Riconsegna1"));
    // Returned, with the return module off: the built-in report, not the intake module.
    imposta("AttivaRicevutaRiconsegna", QStringLiteral("0"));
    EXPECT_EQ(stampa(id, true), EsitoStampa::SchedaAssistenza);
    EXPECT_EQ(stampe_, 1);
    imposta("AttivaRicevutaRiconsegna", QStringLiteral("1"));
    EXPECT_EQ(stampa(id, true), EsitoStampa::ModuloRiconsegna);
    const QStringList ricevuti = argomentiRicevuti(dir);
    ASSERT_EQ(ricevuti.size(), 2);
    // The card's ID is the last field of the argument; the separator in front makes sure that the
    // whole field matches and not just its final digits.
    EXPECT_TRUE(ricevuti[1].endsWith(test::SeparatoreCampi + QString::number(id)));
    // Unchanged from the first call: starting the module sets up no printer.
    EXPECT_EQ(stampe_, 1);
}

TEST_P(PrintCommand, EmptyOrMissingSwitchesAreOff)
{
    const long long id = schedaCompleta();
    // First the row is there with an empty value, then the row itself is deleted; both must lead
    // to the built-in report rather than to an error.
    imposta("AttivaRicevutaAccettazione", QString());
    EXPECT_EQ(stampa(id), EsitoStampa::SchedaAssistenza);
    database().exec("Delete From TConfig Where NomeSetting = 'AttivaRicevutaAccettazione'");
    EXPECT_EQ(stampa(id), EsitoStampa::SchedaAssistenza);
    // One direct print for each of the two calls.
    EXPECT_EQ(stampe_, 2);
}

TEST_P(PrintCommand, ModuleNameThatIsNotABareInstalledFileStartsNothing)
{
    const long long id = schedaCompleta();
    // A real module is in place, so the failures below come from the names and not from an empty
    // folder.
    installaModulo(QStringLiteral("Modulo_Accettazione1"));
    // A program outside the folder, reached by a path in the setting.
    database().install().writeFile(QStringLiteral("SP/Altro"), "#!/bin/sh\n");
    imposta("AttivaRicevutaAccettazione", QStringLiteral("1"));
    // In turn: no name, a file not installed, a relative path to a file that exists, an absolute
    // path to a program, the parent folder, and the installed name with an extension added. Each
    // must raise FileNotFound, and none may fall back on the built-in report.
    for (const char* nome : {"", "Manca", "../Altro", "/bin/sh", "..", "Modulo_Accettazione1.exe"}) {
        imposta("ModuloRicevutaAccettazione", QString::fromLatin1(nome));
        try {
            stampa(id);
            ADD_FAILURE() << nome;
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), ComError::FileNotFound) << nome;
        }
    }
    EXPECT_EQ(stampe_, 0);
    // The installed module writes this file when it runs.
    EXPECT_FALSE(QFile::exists(cartella() + QStringLiteral("/SP/ModuliStampaRicevute/argomenti.txt")));
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintCommand, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

// The numbers tried other than zero are on, -1 and 2 as well as 1. Blank text, even a lone space,
// is off, and True and false are accepted as words. A word outside these raises an error instead
// of counting as off.
TEST(PrintSwitch, Values)
{
    const struct {
        const char* valore;
        bool acceso;
    } casi[]
        = {{"1", true}, {"0", false}, {"", false}, {" ", false}, {"-1", true}, {"True", true}, {"false", false}, {"2", true}};
    for (const auto& c : casi) EXPECT_EQ(interruttoreAttivo(QString::fromLatin1(c.valore)), c.acceso) << c.valore;
    EXPECT_THROW(interruttoreAttivo(QStringLiteral("forse")), ComError);
}

// Unlike PrintCommand it sets no hooks of its own: each test that needs one installs it, and
// TearDown removes it.
class LabelPrint : public test::StampeDiProva {
protected:
    void TearDown() override
    {
        // The tests' hooks capture local variables by reference, and those are gone once the test
        // body ends. Left in place, they would be called with dangling references by the next
        // print.
        report::setPrinterHook({});
        report::setPreviewHook({});
        StampeDiProva::TearDown();
    }
    // The name has 30 characters, more than the 24 the label shows, so that the cut can be seen:
    // "Giovanni Battista Alessa" is what remains. Only the barcode text varies between tests.
    static TestiEtichetta testi(const QString& codice)
    {
        return {codice, QStringLiteral("05/03/2024"), QStringLiteral("42"), QStringLiteral("Giovanni Battista Alessandrini"),
            QStringLiteral("Lumia 800"), QStringLiteral("SN123"), QStringLiteral("Fragile")};
    }
};

TEST_P(LabelPrint, SeedSettingsGiveThe55By30Label)
{
    const ImpostazioniEtichetta imp = leggiImpostazioniEtichetta(db());
    EXPECT_EQ(imp.orientamento, "Verticale");
    const PaginaEtichetta p = paginaEtichetta(imp);
    // In twips, 1440 to the inch. The expected figures fit about 56.7 twips per millimetre of
    // width and 58.96 of height: 55 gives 3119 and 30 gives 1769.
    EXPECT_EQ(p.larghezza, 3119);
    EXPECT_EQ(p.altezza, 1769);

    database().exec("Update TImpostEtichette Set StampantePredef = 'Etichette', OrientamentoCarta = 'Orizzontale'");
    EXPECT_EQ(preparaEtichetta(leggiImpostazioniEtichetta(db()), testi(QStringLiteral("42")))->printerName, "Etichette");
    const QString pdf = dir_.filePath(QStringLiteral("etichetta.pdf"));
    report::setPrinterHook([&](QPrinter& pr) {
        pr.setOutputFormat(QPrinter::PdfFormat);
        pr.setOutputFileName(pdf);
    });
    stampaEtichetta(db(), testi(QStringLiteral("400638133393")), true);
    // A paper of 1769 x 3119 twips, turned.
    EXPECT_EQ(report::test::pdfPageSize(pdf), "156 x 88 pts");
}

// Without a stored size the label comes out on an A4 sheet, not on the printer's own paper.
TEST_P(LabelPrint, WithoutAStoredSizeTheLabelIsOnA4)
{
    const QString pdf = dir_.filePath(QStringLiteral("a4.pdf"));
    report::setPrinterHook([&](QPrinter& pr) {
        pr.setOutputFormat(QPrinter::PdfFormat);
        pr.setOutputFileName(pdf);
    });
    // Each text is the tail of the Update below: the width's value, then the assignment of the
    // height. "55, AltezzaCarta = 0" stores a width without a height, so the list also shows that
    // one missing side is enough to fall back on A4.
    for (const char* misure :
        {"Null, AltezzaCarta = Null", "0, AltezzaCarta = 0", "55, AltezzaCarta = 0", "Null, AltezzaCarta = 30"}) {
        database().exec(QStringLiteral("Update TImpostEtichette Set LarghezzaCarta = %1").arg(QLatin1String(misure)));
        // Removes the previous round's PDF, so that the checks cannot pass on an old file.
        QFile::remove(pdf);
        stampaEtichetta(db(), testi(QStringLiteral("400638133393")), true);
        EXPECT_EQ(report::test::pdfPaper(pdf), "A4") << misure;
        // A4 is 210 x 297 mm, which is 595 x 842 points.
        EXPECT_EQ(report::test::pdfPageSize(pdf), "595 x 842 pts") << misure;
        EXPECT_TRUE(report::test::pdfText(pdf).contains(QStringLiteral("N. 42"))) << misure;
    }
    // With no settings row at all the outcome is the same as with empty sizes.
    database().exec("Delete From TImpostEtichette");
    QFile::remove(pdf);
    stampaEtichetta(db(), testi(QStringLiteral("42")), true);
    EXPECT_EQ(report::test::pdfPaper(pdf), "A4");
}

TEST_P(LabelPrint, LandscapeLabelIsPrintedWhole)
{
    database().exec("Update TImpostEtichette Set OrientamentoCarta = 'Orizzontale'");
    const auto r = preparaEtichetta(leggiImpostazioniEtichetta(db()), testi(QStringLiteral("400638133393")));
    // The paper is stored upright, 1769 x 3119, and turned by the orientation. The content is
    // therefore laid out 3119 wide and 1769 high, which fills the turned sheet exactly.
    EXPECT_EQ(r->page.orientation, report::Orientation::Landscape);
    EXPECT_EQ(r->printWidth, 3119);
    EXPECT_EQ(r->detail().height, 1769);

    const QString pdf = dir_.filePath(QStringLiteral("orizzontale.pdf"));
    report::setPrinterHook([&](QPrinter& pr) {
        pr.setOutputFormat(QPrinter::PdfFormat);
        pr.setOutputFileName(pdf);
    });
    stampaEtichetta(db(), testi(QStringLiteral("400638133393")), true);
    // Content wider or higher than the turned sheet would spill onto a second page.
    EXPECT_EQ(report::test::pdfPageCount(pdf), 1);
    const QString testo = report::test::pdfText(pdf);
    for (const char* atteso : {"05/03/2024", "N. 42", "Giovanni Battista Alessa", "Lumia 800", "sn: SN123", "Fragile"})
        EXPECT_TRUE(testo.contains(QString::fromLatin1(atteso))) << atteso << " in " << testo.toStdString();

    const QString immagine = dir_.filePath(QStringLiteral("orizzontale"));
    // Starts at -1, so a run that sets no exit code fails the check below.
    int uscita = -1;
    // With -singlefile the tool adds only .png to the given name, with no page number. At 600 dpi
    // the narrow bars are sharp enough to decode.
    report::test::run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, immagine},
        &uscita);
    ASSERT_EQ(uscita, 0);
    const QImage pagina(immagine + QStringLiteral(".png"));
    ASSERT_FALSE(pagina.isNull());
    EXPECT_GT(pagina.width(), pagina.height());
    // Twelve digits become an EAN-13 with its check digit added. For 400638133393 the odd places
    // add up to 20 and the even ones to 23; 20 + 3 x 23 = 89, so 1 completes the next ten.
    EXPECT_EQ(report::test::decodeBarcodes(pagina), QStringList{"EAN-13:4006381333931"});
}

TEST_P(LabelPrint, TextsAndBarcodeOfTheLabel)
{
    const auto r = preparaEtichetta(leggiImpostazioniEtichetta(db()), testi(QStringLiteral("400638133393")));
    const report::Document doc = r->run();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.page.paperSize, report::PaperSize::Custom);
    // No margins, because the custom paper is the label itself and the content covers it edge to
    // edge.
    for (const double m : {doc.page.leftMargin, doc.page.rightMargin, doc.page.topMargin, doc.page.bottomMargin}) EXPECT_EQ(m, 0);
    const QStringList t = doc.texts();
    for (const char* atteso : {"05/03/2024", "N. 42", "Giovanni Battista Alessa", "Lumia 800", "sn: SN123", "Fragile"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(atteso))) << atteso;
    // This looks for a whole entry of the list, not a part of one, so it proves that the name was
    // cut and not merely that its start is present.
    EXPECT_FALSE(t.contains(QStringLiteral("Giovanni Battista Alessandrini")));
    EXPECT_EQ(report::test::decodeBarcodes(report::renderPage(doc, 0, 600)), QStringList{"EAN-13:4006381333931"});

    // A text with letters and dashes cannot be an EAN, so it is coded as CODE-128, unchanged.
    const auto lungo = preparaEtichetta(leggiImpostazioniEtichetta(db()), testi(QStringLiteral("SCH-2024-000042")));
    EXPECT_EQ(report::test::decodeBarcodes(report::renderPage(lungo->run(), 0, 600)), QStringList{"CODE-128:SCH-2024-000042"});

    // An empty code leaves out the bars altogether, while the rest of the label is still produced.
    const auto senza = preparaEtichetta(leggiImpostazioniEtichetta(db()), testi(QString()));
    const report::Document vuoto = senza->run();
    EXPECT_TRUE(std::none_of(vuoto.pages[0].items.begin(), vuoto.pages[0].items.end(),
        [](const report::PageItem& i) { return i.kind == report::PageItem::Kind::Bars; }));
    EXPECT_TRUE(vuoto.texts().contains(QStringLiteral("N. 42")));
}

// The label with what the card's boxes show at their columns' full size (the free text at its
// box's 30): on a 55 x 30 mm label the model and the serial number keep their one line and cut
// what it cannot hold; the number, the date, the name's first 24 and the free text show whole.
TEST_P(LabelPrint, AtFullSizeOnlyTheModelAndTheSerialNumberAreCut)
{
    const auto scheda = test::valoriAlLimite(QStringLiteral("TApparecchi"), {}, test::Testi::AParole);
    const auto cliente = test::valoriAlLimite(QStringLiteral("TClienti"), {}, test::Testi::AParole);
    // Picks a column's value at full size by the column's name.
    const auto testo = [](const std::vector<test::ValoreAlLimite>& v, const char* c) {
        return test::valoreDi(v, QString::fromLatin1(c)).pieno.toString();
    };
    const TestiEtichetta t{QStringLiteral("8001234000017"), QStringLiteral("31/12/9999"), QString::number(test::Contatore9Cifre),
        testo(cliente, "NomeCognome"), testo(scheda, "Modello"), testo(scheda, "SerialNumber"),
        test::testoAParole(QStringLiteral("TestoLibero"), 30)};
    QTemporaryDir dir;
    const QStringList tagliati = test::testiTagliati(
        preparaEtichetta(leggiImpostazioniEtichetta(db()), t)->run(), dir.filePath(QStringLiteral("e.pdf")));
    // Compared as an exact set: a further control that gets cut fails the test, and so does one of
    // these two if it starts to fit.
    EXPECT_EQ(test::controlliTagliati(tagliati), (std::set<std::string>{"lblModelloApparecchiatura", "lblSeriale"}))
        << tagliati.join(u'\n').toStdString();
}

TEST_P(LabelPrint, PreviewUnlessPrintedStraightAway)
{
    QStringList anteprime;
    report::setPreviewHook([&](report::Preview& p) {
        anteprime << p.document().caption;
        p.close();
    });
    // The last argument asks for direct printing; with false the label goes to the preview.
    stampaEtichetta(db(), testi(QStringLiteral("42")), false);
    EXPECT_EQ(anteprime, QStringList{"Etichetta"});
}

INSTANTIATE_TEST_SUITE_P(Engines, LabelPrint, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

TEST(LabelPage, SizesOrientationAndLimits)
{
    // Builds the settings with an empty printer name, which plays no part in the size.
    auto pagina = [](Value l, Value a, const char* orientamento) {
        return paginaEtichetta({QString(), QString::fromLatin1(orientamento), l, a});
    };
    // Millimetres in, twips out; Orizzontale swaps the two results. The last row is the largest
    // size accepted: at about 56.7 and 58.96 twips per millimetre, 577 gives 32716 and 555 gives
    // 32723, just under the 16-bit limit of 32767.
    const struct {
        int l, a;
        const char* orientamento;
        int w, h;
    } casi[] = {
        {55, 30, "Verticale", 3119, 1769},
        {55, 30, "Orizzontale", 1769, 3119},
        {55, 30, "orizzontale", 3119, 1769}, // the case matters
        {100, 50, "", 5670, 2948},
        {577, 555, "", 32716, 32723},
    };
    for (const auto& c : casi) {
        const PaginaEtichetta p = pagina(Value(c.l), Value(c.a), c.orientamento);
        EXPECT_EQ(p.larghezza, c.w) << c.l << "x" << c.a << " " << c.orientamento;
        EXPECT_EQ(p.altezza, c.h) << c.l << "x" << c.a << " " << c.orientamento;
    }
    // One millimetre more on either side: 578 would give about 32773 and 556 about 32782, both
    // past 32767. Each pair has one side in range, so the width and the height are checked
    // separately.
    for (const auto& [l, a] : {std::pair{578, 30}, std::pair{55, 556}}) {
        try {
            pagina(Value(l), Value(a), "Verticale");
            ADD_FAILURE() << l << "x" << a;
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), ComError::Overflow);
        }
    }
    try {
        // A missing width is an error for paginaEtichetta itself, although stampaEtichetta prints
        // on A4 in that case; the fallback is therefore decided before this function is reached.
        pagina(Value::null(), Value(30), "Verticale");
        ADD_FAILURE();
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::InvalidCall);
    }
}

} // namespace
