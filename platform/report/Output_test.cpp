/*
 * Runs small in-memory reports through the ways out, PDF, printer, preview and spreadsheet, then
 * reads the results back to check pages, texts and amounts. Many tests start from amounts(), which
 * returns a Document already laid out, and write it into a temporary folder of their own. The
 * printer and preview hooks are global state: a test that sets one has to clear it before the
 * locals it captured go away. The last tests fill a Workbook cell by cell, where nothing may reach
 * the disk before close().
 */
#include "platform/report/Output.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTestSupport.h"

#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace fx::report;
using fx::Currency;
using fx::Value;

namespace {

// A list of amounts, 30 rows a page.
Document amounts(int rows)
{
    Report report;
    // The caption differs from the document name, so the preview test can tell which of the two
    // becomes the window title.
    report.caption = QStringLiteral("Prova anteprima");
    report.documentName = QStringLiteral("Prova");
    report.page.setMargins(720);
    report.pageHeader().height = 500;
    report.pageHeader().addLabel(QStringLiteral("lblTitolo"), 0, 0, 6000, 400, QStringLiteral("Elenco importi"));
    report.detail().height = 480;
    report.detail().addField(QStringLiteral("fldDescr"), 0, 0, 3000, 300, QStringLiteral("Descrizione"));
    report.detail().addField(
        QStringLiteral("fldImporto"), 4000, 0, 1500, 300, QStringLiteral("Importo"), QStringLiteral("#,##0.00"));
    auto data = std::make_unique<MemoryRows>(QStringList{"Descrizione", "Importo"});
    // Row i is worth 1000 * i, so an amount identifies its row: row 40 prints as 40.000,00 and
    // goes into a spreadsheet as 40000.
    for (int i = 1; i <= rows; ++i) data->addRow({Value(QStringLiteral("Voce %1").arg(i)), Value(Currency::fromUnits(1000 * i))});
    report.setRows(std::move(data));
    return report.run();
}

// Sends what is printed during its lifetime to a PDF file and counts how often a printer was set
// up. The hook keeps a pointer to this object, so the object must not be copied or moved and has
// to outlive the printing.
class PrinterToPdf {
public:
    explicit PrinterToPdf(const QString& path)
    {
        setPrinterHook([path, this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            ++prepared;
        });
    }
    // Drops the hook before the counter it points to is gone, so later tests do not inherit it.
    ~PrinterToPdf() { setPrinterHook({}); }
    int prepared = 0;
};

TEST(ReportOutput, PdfThatCannotBeWrittenIsAnError)
{
    EXPECT_THROW(writePdf(amounts(1), QStringLiteral("/nonexistent-folder/x.pdf")), ReportError);
}

TEST(ReportOutput, DirectPrintingGoesThroughTheReportsPrinter)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    PrinterToPdf hook(pdf);
    Document doc = amounts(40);
    // The 40 rows must spill on to a second page, or the checks on pages[1] would mean nothing.
    ASSERT_EQ(doc.pageCount(), 2);
    print(doc);
    // The hook runs once for the whole print job, not once for each page.
    EXPECT_EQ(hook.prepared, 1);
    EXPECT_EQ(test::pdfPageCount(pdf), 2);
    const QStringList pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    // The line break keeps Voce 10 to Voce 19 from matching.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Voce 1\n")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("40.000,00")));
    EXPECT_TRUE(test::pdfPageSize(pdf).startsWith(QStringLiteral("595"))); // A4 portrait
}

// The page header's labels, shaped once for the whole document, print where and as every
// other text does: the same words at the same places in the PDF, the same pixels.
TEST(ReportOutput, RepeatedLabelsPrintAsTheOtherTexts)
{
    Report report;
    report.page.setMargins(720);
    Section& header = report.pageHeader();
    header.height = 900;
    header.addLabel(QStringLiteral("lblTitolo"), 0, 0, 6000, 400, QStringLiteral("Elenco importi")).font
        = {QStringLiteral("Tahoma"), 14, true};
    // This label and the next share one box and differ in alignment. Their starting points depend
    // on the measured width, so an error in it would show as a shift.
    header.addLabel(QStringLiteral("lblCentro"), 0, 450, 9000, 300, QStringLiteral("Centrato è così")).alignment
        = Alignment::Center;
    header.addLabel(QStringLiteral("lblDestra"), 0, 450, 9000, 300, QStringLiteral("a destra")).alignment = Alignment::Right;
    report.detail().height = 400;
    report.detail().addField(QStringLiteral("fldDescr"), 0, 0, 3000, 300, QStringLiteral("Descrizione"));
    auto data = std::make_unique<MemoryRows>(QStringList{"Descrizione"});
    for (int i = 1; i <= 100; ++i) data->addRow({Value(QStringLiteral("Voce %1").arg(i))});
    report.setRows(std::move(data));
    const Document shaped = report.run();
    // With more than two pages the labels do repeat, and pages 0 and 1 exist for the image
    // comparison at the end.
    ASSERT_GT(shaped.pageCount(), 2);
    Document plain = shaped;
    int repeated = 0;
    // std::exchange clears the flag and yields its old value, so the sum counts the marked items
    // while the copy loses its marks and is drawn by the ordinary text path.
    for (Page& page : plain.pages)
        for (PageItem& item : page.items) repeated += std::exchange(item.repeated, false);
    // Three header labels on each page and nothing else: a marked detail text would raise the sum.
    // Three pages give 9.
    EXPECT_EQ(repeated, 3 * shaped.pageCount());

    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.pdf")), b = dir.filePath(QStringLiteral("b.pdf"));
    writePdf(shaped, a);
    writePdf(plain, b);
    // The words and their boxes; the head holds the file's creation time, which differs when
    // the two files are written in different seconds.
    const auto body = [](const QString& pdf) {
        const QString all = test::run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        return all.mid(all.indexOf(QStringLiteral("<body>")));
    };
    const QString words = body(a);
    // Keeps the comparison below from passing on two empty outputs.
    EXPECT_TRUE(words.contains(QStringLiteral(">Centrato</word>")));
    EXPECT_EQ(words, body(b));
    EXPECT_EQ(test::pdfText(a).count(QStringLiteral("Elenco importi")), shaped.pageCount());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(renderPage(shaped, i, 150), renderPage(plain, i, 150)) << i;
}

// A report that sets no paper comes out on A4, upright unless its layout turns it, to a
// file and through the printer alike.
TEST(ReportOutput, WithoutPaperSettingsTheReportIsOnA4)
{
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("stampa.pdf"));
    PrinterToPdf hook(printed);
    // Each turn overwrites the same two files, so the checks have to stay inside the loop.
    for (const Orientation o : {Orientation::Default, Orientation::Portrait, Orientation::Landscape}) {
        Report report;
        report.page.orientation = o;
        report.detail().height = 400;
        report.detail().addLabel(QStringLiteral("lblTesto"), 0, 0, 3000, 300, QStringLiteral("Carta"));
        const Document doc = report.run();
        const QString file = dir.filePath(QStringLiteral("file.pdf"));
        writePdf(doc, file);
        print(doc);
        // A point is 20 twips: 11906 / 20 is 595.3 and 16838 / 20 is 841.9. Landscape swaps the
        // two.
        const QString size = o == Orientation::Landscape ? QStringLiteral("842 x 595 pts") : QStringLiteral("595 x 842 pts");
        for (const QString& pdf : {file, printed}) {
            EXPECT_EQ(test::pdfPaper(pdf), QStringLiteral("A4")) << int(o);
            EXPECT_EQ(test::pdfPageSize(pdf), size) << int(o);
            EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Carta")));
        }
    }
}

TEST(ReportOutput, ModalPreviewShowsThePagesAndPrints)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("anteprima.pdf"));
    PrinterToPdf hook(pdf);
    // Stays -1 if the hook never runs, which then fails the page count check.
    int pages = -1;
    QString title;
    bool modal = false;
    // Plays the user's part while showPreview runs. It captures locals by reference, so it is
    // cleared right after the call. A failed ASSERT_NE leaves only this lambda, not the test.
    setPreviewHook([&](Preview& preview) {
        modal = preview.isModal();
        title = preview.windowTitle();
        QPrintPreviewWidget* view = preview.view();
        ASSERT_NE(view, nullptr);
        // Has the pages generated now, since the count is read on the next line.
        view->updatePreview();
        pages = view->pageCount();
        // Prints through the printer hook above, so the pages end up in the PDF checked below.
        view->print();
        preview.accept();
    });
    showPreview(amounts(70));
    setPreviewHook({});
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, QStringLiteral("Prova anteprima"));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(test::pdfPageCount(pdf), 3);
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Voce 70")));
}

TEST(ReportOutput, ModelessPreviewStaysOpen)
{
    // Unlike showPreview, this returns with the window still open, so the test drives it directly
    // without a hook.
    Preview* preview = openPreview(amounts(5));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->isModal());
    ASSERT_NE(preview->toolBar(), nullptr);
    preview->view()->updatePreview();
    EXPECT_EQ(preview->view()->pageCount(), 1);
    preview->close();
}

TEST(ReportOutput, SpreadsheetHoldsTextsAndAmountsRowByRow)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("elenco.xlsx"));
    writeXlsx(amounts(40), xlsx);
    // An xlsx file is a zip archive; the cells are in the XML of its sheet.
    const QString sheet = test::zipMember(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // Title, then one row per printed line; the amounts are numbers.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Elenco importi</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Voce 1</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Voce 40</t>")));
    // The bare number, without the separators and decimals of the field's print format.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>40000</v>")));
    // Rows keep the order of the report: sorted as text, Voce 10 would come before Voce 9.
    EXPECT_LT(sheet.indexOf(QStringLiteral("<t>Voce 9</t>")), sheet.indexOf(QStringLiteral("<t>Voce 10</t>")));
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 40 + 2); // a title on each of the two pages
    const QString workbook = test::zipMember(xlsx, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Foglio1\"")));
}

TEST(ReportOutput, SpreadsheetThatCannotBeWrittenIsAnError)
{
    EXPECT_THROW(writeXlsx(amounts(1), QStringLiteral("/nonexistent-folder/x.xlsx")), ReportError);
}

TEST(ReportOutput, WorkbookWritesNamedSheetTextsAndWidthsCellByCell)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("celle.xlsx"));
    {
        Workbook w(xlsx, QStringLiteral("Lavorazioni"));
        w.setColumnWidth(0, 20);
        w.writeText(0, 0, QStringLiteral("Città"));
        // An empty text must leave no cell at all, hence the check below that B1 is missing.
        w.writeText(0, 1, QString());
        // Rows and columns count from 0 here, so (1, 2) is cell C2.
        w.writeText(1, 2, QStringLiteral("12"));
        // Cells written so far must not have created the file; close() does that.
        EXPECT_FALSE(QFile::exists(xlsx));
        w.close();
    }
    const QString sheet = test::zipMember(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t>Città</t></is></c>")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"B1\"")));
    // Texts stay texts, numbers included.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\" t=\"inlineStr\"><is><t>12</t></is></c>")));
    // Column 0 appears as column 1 in the file, and the stored width is a little larger than the
    // 20 asked for.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"20.7109375\"")));
    EXPECT_TRUE(test::zipMember(xlsx, QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("name=\"Lavorazioni\"")));
}

TEST(ReportOutput, WorkbookDroppedWithoutCloseWritesNothing)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("annullata.xlsx"));
    {
        // The inner scope destroys the workbook without close(), which must count as giving up the
        // file.
        Workbook w(xlsx, QStringLiteral("Foglio"));
        w.writeText(0, 0, QStringLiteral("x"));
    }
    EXPECT_FALSE(QFile::exists(xlsx));
}

TEST(ReportOutput, WorkbookThatCannotBeWrittenIsAnError)
{
    // The constructor and writeText stand outside the check: a path that cannot be written must
    // raise its error at close() and not earlier.
    Workbook w(QStringLiteral("/nonexistent-folder/x.xlsx"), QStringLiteral("Foglio"));
    w.writeText(0, 0, QStringLiteral("x"));
    EXPECT_THROW(w.close(), ReportError);
}

} // namespace
