/*
 * Checks the printer test page from the typed millimetres to the rendered PDF. Most cases fill a
 * ValoriTestStampante, apply it to a fresh report and compare the settings in twips, at 57.6 per
 * millimetre. Others run the report as well and look at its line items, its page size or its text.
 * Single-precision conversion makes values such as 230.4 inexact, which is why many comparisons
 * allow a small tolerance.
 */
#include "main/joblist/TestStampante.h"

#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "testsupport/StampeTagliate.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::joblist;
using namespace fx::report;

namespace {

// Returns the line at a zero-based position among the page's line items, or nullptr when there are
// fewer. The counter advances only on lines because && skips n++ for other kinds of item.
const PageItem* lineAt(const Page& page, int index)
{
    int n = 0;
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Line && n++ == index)
            return &item;
    return nullptr;
}

TEST(TestStampante, BoxesReadAsWholeMillimetres)
{
    // The pair "4,5" and "5,5" tells rounding to even from rounding halves up, which would give 5
    // and 6. Surrounding spaces are accepted, and so is a minus sign, as no check for negative
    // values is made at this level.
    const struct {
        const char* text;
        long mm;
    } cases[] = {{"4", 4}, {"4,5", 4}, {"5,5", 6}, {"4,4", 4}, {"4,6", 5}, {" 100 ", 100}, {"-3", -3}};
    for (const auto& c : cases) EXPECT_EQ(millimetri(QString::fromLatin1(c.text)), c.mm) << c.text;
    // An empty box is an error rather than zero, and a unit after the number or a second comma is
    // refused as well.
    for (const char* bad : {"", "abc", "4 mm", "1,2,3"}) try {
            millimetri(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const fx::ComError& e) {
            EXPECT_EQ(e.number(), fx::ComError::TypeMismatch) << bad;
            EXPECT_EQ(e.description(), QStringLiteral("Tipo non corrispondente")) << bad;
        }
    EXPECT_DOUBLE_EQ(twips(80), 4608);
    // The expected value is the float widened to double; comparing with the double 230.4 would
    // fail.
    EXPECT_DOUBLE_EQ(twips(4), double(230.4f));
}

TEST(TestStampante, InitialValuesGiveTheCustomLandscapePage)
{
    rptTestStampante report;
    ImpostaTestStampante(report, ValoriTestStampante{});
    EXPECT_EQ(report.page.paperSize, PaperSize::Custom);
    EXPECT_EQ(report.page.orientation, Orientation::Landscape);
    EXPECT_DOUBLE_EQ(report.page.paperWidth, 4608);
    EXPECT_DOUBLE_EQ(report.page.paperHeight, 5760);
    for (double m : {report.page.topMargin, report.page.bottomMargin, report.page.leftMargin, report.page.rightMargin})
        EXPECT_NEAR(m, 230.4, 1e-4);
    // The band is the paper height less both margins, 5760 - 2 × 230.4 = 5299.2, and the digit
    // column is 100 twips shorter.
    EXPECT_NEAR(report.detail().height, 5299.2, 1e-3);
    EXPECT_DOUBLE_EQ(report.printWidth, 4608);
    EXPECT_NEAR(report.control<Label>(QStringLiteral("LabelColonnaNumeri")).height, 5199.2, 1e-3);
    const auto& top = report.control<Line>(QStringLiteral("LineTop"));
    const auto& bottom = report.control<Line>(QStringLiteral("LineBottom"));
    const auto& left = report.control<Line>(QStringLiteral("LineLeft"));
    const auto& right = report.control<Line>(QStringLiteral("LineRight"));
    // The proposed 92 mm give 92 × 57.6 = 5299.2 and 68 mm give 3916.8. Lengths are measured from
    // the start points, which keep their designed places.
    EXPECT_NEAR(top.x2 - top.x1, 5299.2, 1e-3);
    EXPECT_NEAR(bottom.x2 - bottom.x1, 5299.2, 1e-3);
    EXPECT_NEAR(left.y2 - left.y1, 3916.8, 1e-3);
    EXPECT_NEAR(right.y2 - right.y1, 3916.8, 1e-3);
    EXPECT_NEAR(bottom.y1, 3916.8, 1e-3);
    EXPECT_NEAR(right.x1, 5299.2, 1e-3);
}

TEST(TestStampante, PageRendersWithItsMarginsAndLines)
{
    rptTestStampante report;
    ImpostaTestStampante(report, ValoriTestStampante{});
    const Document doc = report.run();
    ASSERT_EQ(doc.pageCount(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("test.pdf"));
    writePdf(doc, pdf);
    // 5760 × 4608 twips: the 4608 × 5760 paper turned to landscape (page sizes in whole points).
    EXPECT_EQ(test::pdfPageSize(pdf), QStringLiteral("288 x 230 pts"));
    const QString text = test::pdfText(pdf);
    for (const char* t : {"Alto SX", "Orientamento orizzontale del testo", "Test Ricevuta"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t;
    // The digits one under the other.
    EXPECT_TRUE(text.contains(QStringLiteral("1\n2\n3\n4\n"))) << text.toStdString();

    // Lines from the top-left corner of the printable area (230.4 twips from the edges).
    const double m = double(230.4f);
    // The offsets of 10 are the top line's height and the left line's distance from the edge; both
    // come from the report's design, as ImpostaTestStampante leaves them alone.
    const QLineF expected[] = {
        {m + 0, m + 10, m + 5299.2, m + 10}, // LineTop
        {m + 0, m + 3916.8, m + 5299.2, m + 3916.8}, // LineBottom
        {m + 10, m + 0, m + 10, m + 3916.8}, // LineLeft
        {m + 5299.2, m + 0, m + 5299.2, m + 3916.8}, // LineRight
    };
    // The comparison goes by position, so the page must hold its lines in the order top, bottom,
    // left, right.
    for (int i = 0; i < 4; ++i) {
        const PageItem* line = lineAt(doc.pages[0], i);
        ASSERT_NE(line, nullptr) << i;
        EXPECT_NEAR(line->line.x1(), expected[i].x1(), 1e-3) << i;
        EXPECT_NEAR(line->line.y1(), expected[i].y1(), 1e-3) << i;
        EXPECT_NEAR(line->line.x2(), expected[i].x2(), 1e-3) << i;
        EXPECT_NEAR(line->line.y2(), expected[i].y2(), 1e-3) << i;
    }
}

// The test page holds no data: every text shows whole but the column of digits, which its
// narrow box sets one under the other by design, clear of the texts beside it.
TEST(TestStampante, OnlyTheColumnOfDigitsBreaksItsText)
{
    rptTestStampante report;
    ImpostaTestStampante(report, ValoriTestStampante{});
    QTemporaryDir dir;
    const QStringList t = fx::test::testiTagliati(report.run(), dir.filePath(QStringLiteral("test.pdf")));
    EXPECT_EQ(fx::test::controlliTagliati(t), (std::set<std::string>{"LabelColonnaNumeri"})) << t.join(u'\n').toStdString();
}

TEST(TestStampante, PortraitAndOtherSizes)
{
    rptTestStampante report;
    ValoriTestStampante v;
    v.verticale = true;
    v.altezzaCarta = QStringLiteral("150");
    v.margineSup = v.margineInf = QStringLiteral("10");
    ImpostaTestStampante(report, v);
    EXPECT_EQ(report.page.orientation, Orientation::Portrait);
    // The paper is 150 × 57.6 = 8640 twips high and each 10 mm margin takes 576, which leaves
    // 7488.
    EXPECT_NEAR(report.detail().height, 7488, 1e-3);
    EXPECT_NEAR(report.control<Label>(QStringLiteral("LabelColonnaNumeri")).height, 7388, 1e-3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("verticale.pdf"));
    writePdf(report.run(), pdf);
    // Portrait keeps the width first: 4608 / 20 = 230.4 and 8640 / 20 = 432 points.
    EXPECT_EQ(test::pdfPageSize(pdf), QStringLiteral("230 x 432 pts"));
}

TEST(TestStampante, LinesLongerThanThePrintableWidthAreKept)
{
    rptTestStampante report;
    ValoriTestStampante v;
    v.widthRigheSupInf = QStringLiteral("150");
    ImpostaTestStampante(report, v);
    // 150 mm are 8640 twips, more than either side of the paper, yet the length is neither refused
    // nor cut in the settings or on the rendered page.
    EXPECT_NEAR(report.control<Line>(QStringLiteral("LineTop")).x2, 8640, 1e-3);
    const Document doc = report.run();
    EXPECT_NEAR(lineAt(doc.pages[0], 0)->line.x2(), double(230.4f) + 8640, 1e-3);
}

TEST(TestStampante, MarginsLargerThanThePaperAreRefused)
{
    // The first case leaves a band of exactly zero, the second a negative one, and in the third 80
    // + 4 mm exceed the 80 mm width. The last passes both checks in ImpostaTestStampante, with 20
    // mm of height left, so its refusal rests on page.validate(): turned to landscape, the page is
    // only 80 mm high.
    const struct {
        const char* sup;
        const char* inf;
        const char* sin;
        bool verticale;
    } cases[] = {{"50", "50", "4", false}, {"60", "45", "4", true}, {"4", "4", "80", true}, {"40", "40", "4", false}};
    for (const auto& c : cases) {
        rptTestStampante report;
        ValoriTestStampante v;
        v.margineSup = QString::fromLatin1(c.sup);
        v.margineInf = QString::fromLatin1(c.inf);
        v.margineSin = QString::fromLatin1(c.sin);
        v.verticale = c.verticale;
        try {
            ImpostaTestStampante(report, v);
            FAIL() << c.sup << " " << c.inf << " " << c.sin;
        } catch (const ReportError& e) {
            EXPECT_EQ(e.description(), QStringLiteral("I margini superano le dimensioni della carta."));
        }
    }
}

TEST(TestStampante, BoxThatIsNotANumberStopsThereKeepingWhatCameBefore)
{
    rptTestStampante report;
    ValoriTestStampante v;
    // The bottom margin is the fourth box read, after the paper height, the paper width and the
    // top margin. Those stay applied, while the bottom margin and the band height keep the values
    // of the design.
    v.margineInf = QStringLiteral("x");
    EXPECT_THROW(ImpostaTestStampante(report, v), fx::ComError);
    EXPECT_DOUBLE_EQ(report.page.paperHeight, 5760);
    EXPECT_NEAR(report.page.topMargin, 230.4, 1e-4);
    EXPECT_DOUBLE_EQ(report.page.bottomMargin, 500); // as designed
    EXPECT_DOUBLE_EQ(report.detail().height, 4000);
}

} // namespace
