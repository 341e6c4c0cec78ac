#include "main/cardprints/rptEtichetta.h"

#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::joblist;

namespace {

// The paper the label comes out on, read back from its PDF: a stored size as it stands,
// turned for a landscape label; without one an A4 sheet with the label at its corner.
TEST(LabelPaper, StoredSizeAsItStandsOtherwiseA4)
{
    const struct {
        int larghezza, altezza;
        bool orizzontale;
        const char* pagina;
        const char* carta;
    } casi[] = {
        {3119, 1769, false, "156 x 88 pts", ""},
        {1769, 3119, true, "156 x 88 pts", ""},
        {5670, 2948, false, "283 x 147 pts", ""},
        {0, 0, false, "595 x 842 pts", "A4"},
        {0, 0, true, "595 x 842 pts", "A4"},
        {3119, 0, false, "595 x 842 pts", "A4"},
    };
    QTemporaryDir dir;
    for (const auto& c : casi) {
        rptEtichetta r;
        r.impostaCarta(c.larghezza, c.altezza, c.orizzontale);
        r.control<report::Label>(QStringLiteral("lblNumScheda")).text = QStringLiteral("N. 42");
        r.control<report::Label>(QStringLiteral("lblSeriale")).text = QStringLiteral("sn: SN123");
        const report::Document doc = r.run();
        ASSERT_EQ(doc.pageCount(), 1);
        const QString pdf = dir.filePath(QStringLiteral("etichetta.pdf"));
        report::writePdf(doc, pdf);
        const QString caso = QStringLiteral("%1 x %2 %3").arg(c.larghezza).arg(c.altezza).arg(c.orizzontale);
        EXPECT_EQ(report::test::pdfPageSize(pdf), QLatin1String(c.pagina)) << qPrintable(caso);
        EXPECT_EQ(report::test::pdfPaper(pdf), QLatin1String(c.carta)) << qPrintable(caso);
        const QString testo = report::test::pdfText(pdf);
        EXPECT_TRUE(testo.contains(QStringLiteral("N. 42")) && testo.contains(QStringLiteral("sn: SN123"))) << qPrintable(caso);
        // The label keeps the size it was laid out for on the sheet.
        if (c.larghezza <= 0 || c.altezza <= 0) {
            EXPECT_EQ(r.printWidth, 3119);
            EXPECT_EQ(r.detail().height, 1769);
        }
    }
}

} // namespace
