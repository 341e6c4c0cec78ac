/*
 * Runs small reports and checks the laid-out Document (items, positions in twips, page count) and,
 * where the drawn result matters, the PDF or picture read back with external tools. The tests
 * build a report, set its rows, columns or handlers and then call run(), which works from what is
 * set by then. Positions are measured from the paper's corner, so expected values are sums of
 * margin, page header and band heights. The closing tests cover the functions that fit a box or a
 * font to its text.
 */
#include "platform/report/Barcode.h"
#include "platform/report/CutTexts.h"
#include "platform/report/Output.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTestLayouts.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/types/ItalianFormat.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::report;
using fx::Currency;
using fx::Value;

namespace {

using test::GroupedList;
const QColor Grey = test::GroupedList::Shading;

// Makes one run of rows per pair, in the order given. Numbers go on from 101 across the groups;
// the first two rows cost 1000 and 200 and the others 50, so a first group of three adds up to
// 1.250,00.
std::unique_ptr<MemoryRows> cards(const std::vector<std::pair<Value, int>>& groups)
{
    auto rows = std::make_unique<MemoryRows>(QStringList{"NumeroScheda", "Committente", "CostoAddebitato"});
    int n = 100;
    for (const auto& [committente, count] : groups)
        for (int i = 0; i < count; ++i) {
            ++n;
            const Currency cost = n == 101 ? Currency::fromUnits(1000)
                : n == 102                 ? Currency::fromUnits(200)
                                           : Currency::fromUnits(50);
            rows->addRow({Value(n), committente, Value(cost)});
        }
    return rows;
}

// Matches the whole text of an item and returns the first hit in the page's item order. The
// pointer refers into the page, so the Document must outlive it; null means the text is not
// printed there, which some tests expect.
const PageItem* findText(const Page& page, const QString& text)
{
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

// Looks for a grey fill whose top lies within half a twip of the given one. The top of a row's
// number can be passed in because that field sits at 0 in its band.
bool shadedAt(const Page& page, double top)
{
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Fill && item.fill == Grey && std::abs(item.rect.top() - top) < 0.5)
            return true;
    return false;
}

// pdftotext may put blanks between labels and fields placed side by side, so "Pag. 1 / 3" is
// compared as "Pag.1/3".
QString squeeze(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s+")));
}

TEST(Report, GroupedListWithTotalsShadingAndPageNumbers)
{
    QTemporaryDir dir;
    GroupedList report;
    // Three cards for "Alfa", then 40 for "Beta": Beta runs over two pages.
    report.setRows(cards({{Value("Alfa"), 3}, {Value("Beta"), 40}}));
    const Document doc = report.run();
    ASSERT_EQ(doc.pageCount(), 3); // no empty page after the last group

    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    writePdf(doc, pdf);
    const QStringList pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Alfa")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Beta")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Nr. di apparecchiature elencate: 3")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1.250,00")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Beta")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Nr. di apparecchiature")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Nr. di apparecchiature elencate: 40")));
    // 40 × 50 euro, the first three cards being Alfa's.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("2.000,00")));
    for (int i = 0; i < 3; ++i) {
        // The first page must already show the final total of 3, which is known only once all
        // pages are laid out.
        EXPECT_TRUE(squeeze(pages[i]).contains(QStringLiteral("Pag.%1/3").arg(i + 1))) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Elenco Apparecchiature")));
    }

    // Shading: first row of each group plain, the second shaded, and so on.
    auto rowTop = [&](int page, int number) {
        const PageItem* item = findText(doc.pages[size_t(page)], QString::number(number));
        EXPECT_NE(item, nullptr) << number;
        return item ? item->rect.top() : -1.0;
    };
    EXPECT_FALSE(shadedAt(doc.pages[0], rowTop(0, 101)));
    EXPECT_TRUE(shadedAt(doc.pages[0], rowTop(0, 102)));
    EXPECT_FALSE(shadedAt(doc.pages[0], rowTop(0, 103)));
    // Alfa's three rows leave the flag on, so 104 would be shaded if the group header did not
    // reset it.
    EXPECT_FALSE(shadedAt(doc.pages[1], rowTop(1, 104)));
    EXPECT_TRUE(shadedAt(doc.pages[1], rowTop(1, 105)));
    EXPECT_FALSE(shadedAt(doc.pages[1], rowTop(1, 106)));
}

TEST(Report, OpaqueShapeHidesWhatLiesUnderIt)
{
    QTemporaryDir dir;
    GroupedList report;
    report.setRows(cards({{Value("Alfa"), 1}}));
    const Document doc = report.run();
    const QString pdf = dir.filePath(QStringLiteral("copertura.pdf"));
    writePdf(doc, pdf);
    test::run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            dir.filePath(QStringLiteral("p"))});
    QImage img(dir.filePath(QStringLiteral("p.png")));
    ASSERT_FALSE(img.isNull());
    // Dark pixels inside a region given in twips from the paper's corner.
    auto ink = [&](double left, double top, double width, double height) {
        int dark = 0;
        // At 72 dots per inch and 1440 twips per inch a pixel is 20 twips: the first region starts
        // at 500 by 1100 twips, which is pixel 25, 55.
        const double s = 72.0 / 1440.0;
        for (int y = int(top * s); y < int((top + height) * s); ++y)
            for (int x = int(left * s); x < int((left + width) * s); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    // The margin of 500 is added because the header's controls are placed inside it. The second
    // region shows that the first is blank because of the cover and not because nothing was drawn.
    EXPECT_EQ(ink(500, 500 + 600, 3000, 300), 0);
    EXPECT_GT(ink(500 + 5000, 500 + 600, 3000, 300), 0);
}

TEST(Report, NullAndEmptyTextAreGroupsOfTheirOwn)
{
    GroupedList report;
    report.setRows(cards({{Value::null(), 1}, {Value(""), 1}, {Value("Alfa"), 1}}));
    const Document doc = report.run();
    // Each group but the last breaks the page, so three pages with a count of 1 show that
    // neighbouring keys were not merged.
    ASSERT_EQ(doc.pageCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(findText(doc.pages[size_t(i)], QStringLiteral("Nr. di apparecchiature elencate: 1")));
}

TEST(Report, GroupColumnSetAtRunTime)
{
    GroupedList report;
    auto rows = std::make_unique<MemoryRows>(QStringList{"NumeroScheda", "Committente", "CentroAssistenza", "CostoAddebitato"});
    rows->addRow({Value(1), Value("Alfa"), Value("Centro Uno"), Value(Currency::fromUnits(10))});
    rows->addRow({Value(2), Value("Beta"), Value("Centro Uno"), Value(Currency::fromUnits(10))});
    report.setRows(std::move(rows));
    // Grouped by Committente these rows would make two groups on two pages; by CentroAssistenza
    // they share one value, so one footer counts 2. The column the header prints is a separate
    // setting and has to change as well.
    report.group(0).column = QStringLiteral("CentroAssistenza");
    report.control<Field>(QStringLiteral("fldCommittente")).dataField = QStringLiteral("CentroAssistenza");
    const Document doc = report.run();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(findText(doc.pages[0], QStringLiteral("Centro Uno")));
    EXPECT_TRUE(findText(doc.pages[0], QStringLiteral("Nr. di apparecchiature elencate: 2")));
}

TEST(Report, ZeroRowsPrintNoDetail)
{
    QTemporaryDir dir;
    GroupedList report;
    report.setRows(cards({}));
    const Document doc = report.run();
    // An empty source still gives one page with its header and footer, but no detail and no group
    // footer. A report with no source at all behaves differently: its detail prints once.
    ASSERT_EQ(doc.pageCount(), 1);
    const QString pdf = dir.filePath(QStringLiteral("vuota.pdf"));
    writePdf(doc, pdf);
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Elenco Apparecchiature")));
    EXPECT_TRUE(squeeze(text).contains(QStringLiteral("Pag.1/1")));
    EXPECT_FALSE(text.contains(QStringLiteral("Nr. di apparecchiature")));
    EXPECT_FALSE(text.contains(QStringLiteral("NumeroScheda")));
}

// A plain list of numbered rows on a small page.
class Rows : public Report {
public:
    // The top margin and the page header fix where the rows start: 500 + 300 = 800 twips. Changing
    // either shifts the tops that the tests expect.
    explicit Rows(Twips rowHeight)
    {
        page.setCustomPaper(5000, 5000);
        page.setMargins(500);
        printWidth = 4000;
        pageHeader().height = 300;
        pageHeader().addLabel(QStringLiteral("lblTesta"), 0, 0, 4000, 250, QStringLiteral("Testata"));
        pageFooter().height = 300;
        detail().height = rowHeight;
        detail().addField(QStringLiteral("fldN"), 0, 0, 2000, 250, QStringLiteral("N"));
    }
    static std::unique_ptr<MemoryRows> numbers(int n)
    {
        auto rows = std::make_unique<MemoryRows>(QStringList{"N"});
        for (int i = 1; i <= n; ++i) rows->addRow({Value(i)});
        return rows;
    }
};

TEST(Report, BandTallerThanWhatIsLeftMovesWholeToTheNextPage)
{
    // Body from 800 to 4200 twips: 3400 twips hold two bands of 1500, not a third.
    Rows report(1500);
    report.setRows(Rows::numbers(3));
    const Document doc = report.run();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(findText(doc.pages[0], QStringLiteral("1"))->rect.top(), 800);
    EXPECT_EQ(findText(doc.pages[0], QStringLiteral("2"))->rect.top(), 2300);
    EXPECT_EQ(findText(doc.pages[0], QStringLiteral("3")), nullptr);
    EXPECT_EQ(findText(doc.pages[1], QStringLiteral("3"))->rect.top(), 800);
    EXPECT_TRUE(findText(doc.pages[1], QStringLiteral("Testata")));
}

TEST(Report, HiddenSectionTakesNoSpaceAndHeightCanChange)
{
    Rows report(400);
    report.setRows(Rows::numbers(4));
    // The handler runs before the band is placed, so what it sets applies to that same row. Both
    // settings are written for every row because the section is one shared object and would
    // otherwise keep the values of row 2 or 3.
    report.detail().onFormat = [&report] {
        const auto n = report.field(QStringLiteral("N")).toInt();
        report.detail().visible = n != 2;
        report.detail().height = n == 3 ? 1000 : 400;
    };
    const Document doc = report.run();
    const Page& p = doc.pages[0];
    EXPECT_EQ(findText(p, QStringLiteral("1"))->rect.top(), 800);
    EXPECT_EQ(findText(p, QStringLiteral("2")), nullptr);
    // Row 1 ends at 1200 and the hidden row 2 adds nothing; row 3 is 1000 high, so row 4 starts at
    // 2200.
    EXPECT_EQ(findText(p, QStringLiteral("3"))->rect.top(), 1200);
    EXPECT_EQ(findText(p, QStringLiteral("4"))->rect.top(), 2200);
}

TEST(Report, TextThatCanGrowGrowsItsSection)
{
    Rows report(300);
    auto& f = report.control<Field>(QStringLiteral("fldN"));
    f.canGrow = true;
    f.width = 600;
    auto rows = std::make_unique<MemoryRows>(QStringList{"N"});
    rows->addRow({Value("uno due tre quattro cinque sei sette otto")});
    rows->addRow({Value("fine")});
    report.setRows(std::move(rows));
    const Document doc = report.run();
    const PageItem* first = findText(doc.pages[0], QStringLiteral("uno due tre quattro cinque sei sette otto"));
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->rect.height(), 500);
    // The grown field ends below the band's set height of 300, so the band ends where the field
    // does and the next row starts right there.
    EXPECT_EQ(findText(doc.pages[0], QStringLiteral("fine"))->rect.top(), first->rect.bottom());
}

TEST(Report, WithoutDataTheDetailPrintsOnce)
{
    Rows report(300);
    // There are no rows to read a column from; with dataField cleared the field prints its own
    // text.
    report.control<Field>(QStringLiteral("fldN")).dataField.clear();
    report.control<Field>(QStringLiteral("fldN")).text = QStringLiteral("solo");
    int formats = 0;
    report.detail().onFormat = [&] {
        ++formats;
        EXPECT_FALSE(report.hasRow());
    };
    const Document doc = report.run();
    EXPECT_EQ(formats, 1);
    EXPECT_EQ(doc.texts(), (QStringList{"Testata", "solo"}));
}

TEST(Report, EventsRunInOrder)
{
    Rows report(300);
    report.setRows(Rows::numbers(2));
    QStringList events;
    report.onReportStart = [&] { events << "start"; };
    report.onDataInitialize = [&] { events << QStringLiteral("data %1").arg(report.rowCount()); };
    report.pageHeader().onFormat = [&] { events << QStringLiteral("page %1").arg(report.pageNumber()); };
    report.detail().onFormat = [&] { events << QStringLiteral("row %1").arg(report.field("N").toInt()); };
    report.pageFooter().onFormat = [&] { events << "footer"; };
    report.onReportEnd = [&] { events << "end"; };
    report.run();
    EXPECT_EQ(events, (QStringList{"start", "data 2", "page 1", "row 1", "row 2", "footer", "end"}));
}

// A document with its lines in a sub-report whose totals the parent prints.
class Lines : public Report {
public:
    Lines()
    {
        printWidth = 6000;
        detail().height = 250;
        detail().addField(QStringLiteral("fldDescr"), 0, 0, 3000, 250, QStringLiteral("Descrizione"));
        detail().addField(QStringLiteral("fldPrezzo"), 3000, 0, 1500, 250, QStringLiteral("Prezzo"), QStringLiteral("#,##0.00"));
        detail().onFormat = [this] { total += field(QStringLiteral("Prezzo")).toCurrency(); };
    }
    // Public so that the parent's footer can read it. It grows while the rows are formatted and is
    // complete only after the last one.
    Currency total;
};

// The parent has no rows of its own, so its detail prints once and the lines flow inside it. Its
// group names no column and serves to place one footer after that detail.
class Header : public Report {
public:
    explicit Header(int lines)
    {
        page.setMargins(500);
        printWidth = 10000;
        pageHeader().height = 400;
        pageHeader().addLabel(QStringLiteral("Label4"), 0, 0, 8000, 300, QStringLiteral("Documento di prova"));
        detail().height = 600;
        detail().addLabel(QStringLiteral("lblPrima"), 0, 0, 3000, 250, QStringLiteral("Righe:"));
        auto& sub = detail().addSubReport(QStringLiteral("SubReportRighe"), 500, 300, 6000, 100);
        auto lineReport = std::make_unique<Lines>();
        auto rows = std::make_unique<MemoryRows>(QStringList{"Descrizione", "Prezzo"});
        // Raw units are ten-thousandths, so 22500 is 2,25.
        for (int i = 1; i <= lines; ++i) rows->addRow({Value(QStringLiteral("Riga %1").arg(i)), Value(Currency::fromRaw(22500))});
        lineReport->setRows(std::move(rows));
        sub.report = std::move(lineReport);
        Group& g = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 0, 300);
        g.footer.addLabel(QStringLiteral("lblTotale"), 0, 0, 5000, 250, QString());
        g.footer.onFormat = [this] {
            // The cast holds because the constructor puts a Lines report here; a sub-report of
            // another type would break it. The total is final by now, since the detail with its
            // sub-report is formatted before the group footer.
            const auto& righe = static_cast<Lines&>(*control<SubReport>(QStringLiteral("SubReportRighe")).report);
            control<Label>(QStringLiteral("lblTotale")).text
                = QStringLiteral("Totale ") + fx::italian::format(righe.total, QStringLiteral("#,##0.00"));
        };
    }
};

TEST(Report, SubReportFlowsInsideItsParentAndGivesItsTotals)
{
    Header report(2);
    const Document doc = report.run();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.texts(), (QStringList{"Documento di prova", "Righe:", "Riga 1", "2,25", "Riga 2", "2,25", "Totale 4,50"}));
    const Page& p = doc.pages[0];
    // Across: margin 500 plus the frame's 500. Down: margin 500, page header 400 and the frame's
    // 300, so 1200; the next line lies 250 lower.
    EXPECT_EQ(findText(p, QStringLiteral("Riga 1"))->rect.topLeft(), QPointF(500 + 500, 500 + 400 + 300));
    EXPECT_EQ(findText(p, QStringLiteral("Riga 2"))->rect.top(), 500 + 400 + 300 + 250);
}

TEST(Report, LongSubReportRunsOverPagesWithTheParentsPageHeader)
{
    QTemporaryDir dir;
    Header report(120);
    const Document doc = report.run();
    ASSERT_GT(doc.pageCount(), 1);
    const QString pdf = dir.filePath(QStringLiteral("righe.pdf"));
    writePdf(doc, pdf);
    const QStringList pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), doc.pageCount());
    for (const QString& page : pages) EXPECT_TRUE(page.contains(QStringLiteral("Documento di prova")));
    const QString all = pages.join(QString());
    // Counted over the joined pages, so a line lost or repeated at a page break would change the
    // number. The label "Righe:" does not match.
    EXPECT_EQ(all.count(QStringLiteral("Riga ")), 120);
    EXPECT_TRUE(all.contains(QStringLiteral("Riga 120\n")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Totale 270,00")));
}

TEST(Report, MarginsLargerThanThePaperAreRefused)
{
    Rows report(300);
    // 3000 + 2000 is exactly the paper's height of 5000, so margins that leave a body of no height
    // are refused as well.
    report.page.topMargin = 3000;
    report.page.bottomMargin = 2000;
    try {
        report.run();
        FAIL() << "run() accepted margins larger than the paper";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("I margini superano le dimensioni della carta."));
    }
}

TEST(Report, UnknownControlOrColumnIsAnError)
{
    Rows report(300);
    EXPECT_THROW(report.control<Label>(QStringLiteral("fldN")), ReportError); // a field, not a label
    EXPECT_THROW(report.control<Field>(QStringLiteral("nessuno")), ReportError);
    // Any name can be assigned here; the error comes from run(), when the rows and their columns
    // are at hand.
    report.control<Field>(QStringLiteral("fldN")).dataField = QStringLiteral("Manca");
    report.setRows(Rows::numbers(1));
    EXPECT_THROW(report.run(), ReportError);
}

// Prints one barcode on a small label. There are no rows, so the detail prints once, and its 1500
// twips fit the 1800 between the margins.
class Label13 : public Report {
public:
    Label13(const QString& value, Barcode::Symbology symbology)
    {
        page.setCustomPaper(4000, 2000);
        page.setMargins(100);
        printWidth = 3800;
        detail().height = 1500;
        auto& b = detail().addBarcode(QStringLiteral("Barcode1"), 200, 100, 3400, 1200, symbology);
        b.value = value;
    }
};

TEST(Report, Ean13BarcodeDecodesBackToItsDigits)
{
    // Twelve digits are given and the check digit is added. Weights 1 and 3 in turn give 20 + 3 ×
    // 23 = 89, so the digit 1 brings the sum to 90.
    Label13 report(QStringLiteral("400638133393"), Barcode::Symbology::Ean13);
    const Document doc = report.run();
    EXPECT_EQ(test::decodeBarcodes(renderPage(doc, 0, 300)), QStringList{"EAN-13:4006381333931"});
    // Through the PDF as well.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("etichetta.pdf"));
    writePdf(doc, pdf);
    test::run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            dir.filePath(QStringLiteral("e"))});
    EXPECT_EQ(test::decodeBarcodes(QImage(dir.filePath(QStringLiteral("e.png")))), QStringList{"EAN-13:4006381333931"});
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("4006381333931")));
}

TEST(Report, Code128BarcodeDecodesBackToItsText)
{
    Label13 report(QStringLiteral("SCH-000123-2024"), Barcode::Symbology::Code128);
    EXPECT_EQ(test::decodeBarcodes(renderPage(report.run(), 0, 300)), QStringList{"CODE-128:SCH-000123-2024"});
}

TEST(Report, InvalidBarcodeDataDrawsNothing)
{
    const struct {
        const char* value;
        Barcode::Symbology symbology;
    } cases[] = {
        {"", Barcode::Symbology::Code128},
        {"12345", Barcode::Symbology::Ean13},
        {"4006381333932", Barcode::Symbology::Ean13}, // wrong check digit
        {"40063813339A", Barcode::Symbology::Ean13},
    };
    // Bad data is not an error for the report: encodeBarcode() returns null, run() succeeds and
    // the page has no items. 12345 is too short, 4006381333932 ends in 2 where the check digit is
    // 1, and the last value holds a letter.
    for (const auto& c : cases) {
        EXPECT_EQ(encodeBarcode(c.symbology, QString::fromLatin1(c.value)), nullptr) << c.value;
        Label13 report(QString::fromLatin1(c.value), c.symbology);
        const Document doc = report.run();
        EXPECT_TRUE(doc.pages[0].items.empty()) << c.value;
    }
}

// A box of a page footer that takes the lines of its text: its frame and the box beside it grow
// with it, what lies below moves down, the band grows, and the page prints the text whole.
TEST(Report, GrowToTextGivesABoxTheLinesItsTextNeeds)
{
    Report r;
    Section& piede = r.pageFooter();
    piede.height = 1000;
    Shape& cornice = piede.addShape(QStringLiteral("cornice"), 0, 100, 3000, 500);
    Shape& accanto = piede.addShape(QStringLiteral("accanto"), 3100, 100, 3000, 500);
    Label& sopra = piede.addLabel(QStringLiteral("sopra"), 3160, 120, 2880, 200, QStringLiteral("Firma"));
    Label& testo = piede.addLabel(QStringLiteral("testo"), 60, 150, 2880, 400, QString());
    for (int i = 0; i < 12; ++i) testo.text += QStringLiteral("parola%1 ").arg(i);
    Line& riga = piede.addLine(QStringLiteral("riga"), 0, 650, 6100, 650);
    Label& sotto = piede.addLabel(QStringLiteral("sotto"), 0, 700, 3000, 250, QStringLiteral("sotto"));
    // Measured with the text, font and width of the box itself, before anything grows. If 1000
    // were needed, piu would be 600: the frame would go to 1100, the line to 1250 and the band to
    // 1600.
    const Twips serve = textHeight(testo.text, testo.font, testo.width, true);
    ASSERT_GT(serve, 400);
    const Twips piu = serve - 400;

    // testo ends at 550. The two shapes start above that and reach past it (100 to 600), so they
    // are stretched; sopra ends at 320 and stays; riga and sotto start below it and move down by
    // piu.
    growToText(piede, testo);
    EXPECT_EQ(testo.height, serve);
    EXPECT_EQ(cornice.height, 500 + piu);
    EXPECT_EQ(accanto.height, 500 + piu);
    EXPECT_EQ(sopra.top, 120);
    EXPECT_EQ(sopra.height, 200);
    EXPECT_EQ(riga.y1, 650 + piu);
    EXPECT_EQ(riga.y2, 650 + piu);
    EXPECT_EQ(sotto.top, 700 + piu);
    EXPECT_EQ(piede.height, 1000 + piu);
    EXPECT_TRUE(cutTexts(r.run()).empty());

    // A text that fits leaves the band as it is.
    testo.text = QStringLiteral("breve");
    growToText(piede, testo);
    // The function only enlarges: the height gained for the long text is kept.
    EXPECT_EQ(testo.height, serve);
    EXPECT_EQ(piede.height, 1000 + piu);
}

// A box that may grow to a most: it stops there, and a smaller body brings the text into it.
TEST(Report, ABoxGrowsToItsMostAndASmallerBodyFitsTheTextThere)
{
    Report r;
    Section& piede = r.pageFooter();
    piede.height = 1000;
    Label& testo = piede.addLabel(QStringLiteral("testo"), 60, 100, 2880, 250, QString());
    testo.font.size = 9;
    for (int i = 0; i < 30; ++i) testo.text += QStringLiteral("parola%1 ").arg(i);
    Label& sotto = piede.addLabel(QStringLiteral("sotto"), 0, 400, 3000, 250, QStringLiteral("sotto"));
    ASSERT_GT(textHeight(testo.text, testo.font, testo.width, true), 800);

    // The font is chosen first and the box grown after, because the height needed depends on the
    // font. The arguments 9, 800 and 5 are the largest body, the most height in twips and the
    // smallest body.
    fitToHeight(testo, 9, 800, 5);
    EXPECT_LT(testo.font.size, 9);
    EXPECT_GE(testo.font.size, 5);
    EXPECT_LE(textHeight(testo.text, testo.font, testo.width, true), 800);
    // The largest body that fits: a quarter point more does not.
    FontSpec piuGrande = testo.font;
    piuGrande.size += 0.25;
    EXPECT_GT(textHeight(testo.text, piuGrande, testo.width, true), 800);
    growToText(piede, testo, 800);
    EXPECT_LE(testo.height, 800);
    EXPECT_EQ(sotto.top, 400 + testo.height - 250);
    EXPECT_TRUE(cutTexts(r.run()).empty());

    // Past the smallest body the box still keeps its most, and its text is cut there.
    testo.text = QStringLiteral("riga\n").repeated(100);
    testo.height = 250;
    // A hundred lines cannot fit in 800 twips, which is 40 points, so the search ends at the
    // smallest body of 5.
    fitToHeight(testo, 9, 800, 5);
    EXPECT_EQ(testo.font.size, 5);
    growToText(piede, testo, 800);
    EXPECT_EQ(testo.height, 800);
}

// A number of a column of fixed width takes the largest body at which it fits its room.
TEST(Report, ANumberTakesTheLargestBodyItsRoomHolds)
{
    Label n(QStringLiteral("numero"));
    n.text = QStringLiteral("2147483647");
    fitToWidth(n, 8, 10000, 4);
    EXPECT_EQ(n.font.size, 8);
    const Twips intero = textWidth(n.text, n.font);
    fitToWidth(n, 8, intero / 2, 2);
    EXPECT_LE(textWidth(n.text, n.font), intero / 2);
    // Width follows size roughly in proportion, so half the width ends near 4; the tolerance
    // leaves room for size steps and rounded glyph widths. The floor of 2 is low enough not to
    // interfere.
    EXPECT_NEAR(n.font.size, 4, 0.5);
    FontSpec piuGrande = n.font;
    piuGrande.size += 0.25;
    EXPECT_GT(textWidth(n.text, piuGrande), intero / 2);
    // Never below the smallest body asked for.
    fitToWidth(n, 8, 10, 4);
    // 10 twips are half a point, so the number does not fit even at 4 and stays wider than its
    // room.
    EXPECT_EQ(n.font.size, 4);
}

} // namespace
