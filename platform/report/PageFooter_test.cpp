// The lists' page footer in its two arrangements, rendered to PDF and read back.
#include "platform/report/PageFooter.h"

#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::report;
using fx::Value;

namespace {

// A list of one column with the footer under test. The start handler holds this, so the object
// must stay where it was built; the prefix is copied because the handler runs after the
// constructor has returned.
class Elenco : public Report {
public:
    explicit Elenco(const PageFooter& piede, const QString& prefisso)
    {
        detail().height = 300;
        detail().addField(QStringLiteral("fldRiga"), 0, 0, 3000, 250, QStringLiteral("Riga"));
        addPageFooter(*this, piede);
        onReportStart = [this, prefisso] { stampPrintTime(*this, prefisso); };
    }
};

// Prints the given number of rows and returns the text of each page. The PDF is read before the
// temporary folder is removed on return.
QStringList pagine(const PageFooter& piede, const QString& prefisso, int righe)
{
    Elenco r(piede, prefisso);
    auto rows = std::make_unique<MemoryRows>(QStringList{"Riga"});
    for (int i = 0; i < righe; ++i) rows->addRow({Value(QStringLiteral("riga %1").arg(i))});
    r.setRows(std::move(rows));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("piede.pdf"));
    writePdf(r.run(), pdf);
    return test::pdfPages(pdf);
}

TEST(PageFooterTest, EveryPageCarriesItsNumberTheCountAndThePrintTime)
{
    struct Caso {
        PageFooter piede;
        const char* prefisso;
        const char* pagina; // with %1 the page, %2 the count, spaces removed
    };
    const Caso casi[] = {
        {PageFooter(), "Stampato il ", "Pag.%1/%2"},
        {{.pages = PageFooter::Pages::Right, .height = 400}, "", "Pag.%1di%2"},
    };
    // Day, month, four-digit year and time with seconds, such as 05/03/2024 09:07:00.
    const QRegularExpression ora(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    for (const Caso& c : casi) {
        const QStringList p = pagine(c.piede, QString::fromUtf8(c.prefisso), 120);
        // A single page could not show that the number changes while the count stays.
        ASSERT_GE(p.size(), 2);
        for (int i = 0; i < p.size(); ++i) {
            // The footer's parts are separate controls, so the extracted text may hold gaps
            // between them: "Pag. 2 / 3" becomes "Pag.2/3".
            const QString senzaSpazi = QString(p[i]).remove(u' ').remove(u'\n');
            EXPECT_TRUE(senzaSpazi.contains(QString::fromUtf8(c.pagina).arg(i + 1).arg(p.size()))) << p[i].toStdString();
            if (*c.prefisso) {
                // Without a match captured() is empty and this would test the prefix alone, so the
                // time has its own check below.
                EXPECT_TRUE(p[i].contains(QString::fromUtf8(c.prefisso) + ora.match(p[i]).captured())) << p[i].toStdString();
            }
            EXPECT_TRUE(ora.match(p[i]).hasMatch()) << p[i].toStdString();
            EXPECT_FALSE(p[i].contains(QStringLiteral("data e ora della stampa")));
        }
    }
}

} // namespace
