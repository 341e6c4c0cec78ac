// The check of cut prints on a page made for it: a text whole in its box, a page footer's
// number, bar and count printed close beside each other (pdftotext reads them as one word),
// and a text its box cuts, found by the engine's measure and in the PDF.
#include "testsupport/StampeTagliate.h"

#include "platform/report/PageFooter.h"
#include "platform/report/Report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx;

namespace {

TEST(StampeTagliate, OnlyTheTextItsBoxCutsIsNamed)
{
    report::Report r;
    report::Section& d = r.detail();
    d.height = 1500;
    d.addLabel(QStringLiteral("lblIntero"), 0, 0, 4000, 255, QStringLiteral("Un testo intero"));
    d.addLabel(QStringLiteral("lblTagliato"), 0, 600, 900, 255, QStringLiteral("Un testo che la sua casella non tiene"));
    report::addPageFooter(r);
    QTemporaryDir dir;
    const QStringList t = test::testiTagliati(r.run(), dir.filePath(QStringLiteral("prova.pdf")));
    EXPECT_EQ(test::controlliTagliati(t), (std::set<std::string>{"lblTagliato"})) << t.join(u'\n').toStdString();
    // Named by the engine's measure and by the words missing from its box in the PDF.
    EXPECT_EQ(t.size(), 2) << t.join(u'\n').toStdString();
}

} // namespace
