/*
 * Runs a grouped report over a real database table, from the SQL statement to the text of the
 * written PDF. A fixture fills a temporary print table on the test's connection, and the tests
 * check a list with two groups, an empty table and a failing statement. Each test is repeated for
 * every engine the test database offers.
 */
#include "platform/report/Output.h"
#include "platform/report/ReportTestLayouts.h"
#include "platform/report/ReportTestSupport.h"
#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::report;
using fx::test::EngineTest;

namespace {

class ReportOnDatabase : public EngineTest {
protected:
    // A temporary print table on the test's connection, as the list prints fill it.
    void fillPrintTable(int alfa, int beta)
    {
        db().execute(QStringLiteral("Create Table tmp_StampaProva (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, "
                                    "NumeroScheda INTEGER, Committente TEXT(30), CostoAddebitato MONEY)"));
        // Incremented before use, so numbering starts at 101 and runs on from Alfa to Beta. Rows
        // 101 and 102 cost 1000 and 200, all others 50.25; with at least two Alfa rows, Beta holds
        // equal amounts only.
        int n = 100;
        auto add = [&](const QString& committente, int count) {
            for (int i = 0; i < count; ++i) {
                ++n;
                const QString cost = n == 101 ? QStringLiteral("1000")
                    : n == 102                ? QStringLiteral("200")
                                              : QStringLiteral("50.25");
                db().execute(QStringLiteral("Insert Into tmp_StampaProva (NumeroScheda, Committente, CostoAddebitato) "
                                            "Values (%1, '%2', %3)")
                                 .arg(n)
                                 .arg(committente, cost));
            }
        };
        add(QStringLiteral("Alfa"), alfa);
        add(QStringLiteral("Beta"), beta);
    }
    static QString statement()
    {
        // Sorting by Committente first keeps the rows of each one together; the report compares
        // only neighbouring rows and would otherwise open the same group several times.
        return QStringLiteral("Select NumeroScheda, Committente, CostoAddebitato From tmp_StampaProva "
                              "Order By Committente, NumeroScheda");
    }
};

TEST_P(ReportOnDatabase, GroupedListOverATemporaryPrintTable)
{
    fillPrintTable(3, 40);
    test::GroupedList report;
    report.setDataSource(db(), statement());
    const Document doc = report.run();
    EXPECT_EQ(report.rowCount(), 43);
    EXPECT_EQ(report.connection(), &db());
    // An assertion that ends the test here, as does the one on the PDF pages, which guards the
    // indexing below.
    ASSERT_EQ(doc.pageCount(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    writePdf(doc, pdf);
    const QStringList pages = test::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Alfa")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Nr. di apparecchiature elencate: 3")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1.250,25"))); // 1000 + 200 + 50,25
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Beta")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Nr. di apparecchiature elencate: 40")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("2.010,00"))); // 40 × 50,25
    EXPECT_TRUE(pages[1].contains(QStringLiteral("50,25")));
    // Text extracted from a PDF may be split by spaces or line breaks, so both are removed before
    // looking for the page number.
    const QString footer = QString(pages[1]).remove(u' ').remove(u'\n');
    EXPECT_TRUE(footer.contains(QStringLiteral("Pag.2/3")));
}

TEST_P(ReportOnDatabase, EmptyPrintTablePrintsNoDetail)
{
    fillPrintTable(0, 0);
    test::GroupedList report;
    report.setDataSource(db(), statement());
    const Document doc = report.run();
    EXPECT_EQ(report.rowCount(), 0);
    // A source without rows still yields one page, but no group band, so the count line of the
    // group must be missing.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_FALSE(doc.texts().join(u'|').contains(QStringLiteral("Nr. di apparecchiature")));
}

TEST_P(ReportOnDatabase, StatementErrorsReachTheCaller)
{
    test::GroupedList report;
    // Stands outside the expectation because setting the source does not run the statement; the
    // error has to come from run(), passed on unchanged as a DbError.
    report.setDataSource(db(), QStringLiteral("Select * From TabellaCheNonEsiste"));
    EXPECT_THROW(report.run(), fx::db::DbError);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ReportOnDatabase, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
