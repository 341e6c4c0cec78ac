// The check of cut prints on a page made for it: a text whole in its box, a page footer's
// number, bar and count printed close beside each other (pdftotext reads them as one word),
// and a text its box cuts, found by the engine's measure and in the PDF; boxes drawn one over
// another, beside those that lie inside another or only touch it.
#include "testsupport/StampeTagliate.h"

#include "platform/report/PageFooter.h"
#include "platform/report/Report.h"

#include <QTemporaryDir>
#include <functional>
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

TEST(StampeTagliate, BoxesInsideOrBesideOneAnotherAreNotNamed)
{
    report::Report r;
    report::Section& d = r.detail();
    d.height = 3300;
    report::Shape& banda = d.addShape(QStringLiteral("shpBanda"), 0, 0, 6000, 400);
    banda.backStyle = report::BackStyle::Opaque;
    banda.backColor = QColor(224, 224, 224);
    d.addLabel(QStringLiteral("lblSullaBanda"), 60, 60, 3000, 255, QStringLiteral("Sulla banda"));
    d.addShape(QStringLiteral("shpCasella"), 0, 500, 3000, 800);
    d.addLabel(QStringLiteral("lblDidascalia"), 60, 520, 2880, 200, QStringLiteral("Didascalia")).font.size = 7;
    d.addLabel(QStringLiteral("lblValore"), 60, 740, 2880, 500, QStringLiteral("Valore"));
    d.addShape(QStringLiteral("shpAccanto"), 3000, 500, 3000, 800);
    // A frame drawn after the texts it holds, and one inside it with its own.
    d.addLabel(QStringLiteral("lblNelRiquadro"), 60, 1520, 2000, 255, QStringLiteral("Nel riquadro"));
    d.addShape(QStringLiteral("shpRiquadro"), 0, 1500, 6000, 1200);
    d.addShape(QStringLiteral("shpInterno"), 3000, 1800, 2800, 800);
    d.addLabel(QStringLiteral("lblNellInterno"), 3060, 1820, 2000, 255, QStringLiteral("Nell'interno"));
    d.addLine(QStringLiteral("linRiga"), 0, 2800, 6000, 2800);
    d.addLabel(QStringLiteral("lblSottoLaRiga"), 0, 2850, 3000, 255, QStringLiteral("Sotto la riga"));
    QTemporaryDir dir;
    const QStringList t = test::testiTagliati(r.run(), dir.filePath(QStringLiteral("accanto.pdf")));
    EXPECT_TRUE(t.isEmpty()) << t.join(u'\n').toStdString();
}

TEST(StampeTagliate, BoxesDrawnOverEachOtherAreNamed)
{
    const struct {
        const char* caso;
        std::function<void(report::Section&)> disegna;
        const char* primo;
        const char* secondo;
        const char* nelPdf = nullptr; // the pair whose strings the PDF draws one over another
    } casi[] = {
        {"a text over another",
            [](report::Section& d) {
                d.addLabel(QStringLiteral("lblPrimo"), 0, 0, 3000, 255, QStringLiteral("Primo testo"));
                d.addLabel(QStringLiteral("lblSecondo"), 500, 100, 3000, 255, QStringLiteral("Secondo testo"));
            },
            "lblPrimo", "lblSecondo", "lblPrimo sopra lblSecondo"},
        {"a line through a text",
            [](report::Section& d) {
                d.addLabel(QStringLiteral("lblTesto"), 0, 0, 3000, 255, QStringLiteral("Un testo"));
                d.addLine(QStringLiteral("linRiga"), 0, 100, 3000, 100);
            },
            "lblTesto", "linRiga"},
        {"a frame across a frame",
            [](report::Section& d) {
                d.addShape(QStringLiteral("shpPrima"), 0, 0, 3000, 800);
                d.addShape(QStringLiteral("shpSeconda"), 2000, 400, 3000, 800);
            },
            "shpPrima", "shpSeconda"},
        {"a text across a frame's edge",
            [](report::Section& d) {
                d.addShape(QStringLiteral("shpCasella"), 0, 0, 3000, 800);
                d.addLabel(QStringLiteral("lblACavallo"), 2500, 100, 3000, 255, QStringLiteral("Testo a cavallo"));
            },
            "shpCasella", "lblACavallo"},
        {"a caption put into the next box",
            [](report::Section& d) {
                d.addShape(QStringLiteral("shpPrima"), 0, 0, 3000, 800);
                d.addLabel(QStringLiteral("lblPrima"), 60, 20, 2880, 200, QStringLiteral("Prima"));
                d.addShape(QStringLiteral("shpSeconda"), 3000, 0, 3000, 800);
                d.addLabel(QStringLiteral("lblSeconda"), 60, 400, 2880, 200, QStringLiteral("Seconda"));
            },
            "shpPrima", "lblSeconda"},
        {"a caption put into the next box beside its caption",
            [](report::Section& d) {
                d.addShape(QStringLiteral("shpPrima"), 0, 0, 3000, 800);
                d.addLabel(QStringLiteral("lblPrima"), 60, 20, 1000, 200, QStringLiteral("Prima"));
                d.addShape(QStringLiteral("shpSeconda"), 3000, 0, 3000, 800);
                d.addLabel(QStringLiteral("lblSeconda"), 1500, 20, 1000, 200, QStringLiteral("Seconda"));
                d.addLabel(QStringLiteral("lblValore"), 3060, 300, 2880, 200, QStringLiteral("Valore"));
            },
            "shpPrima", "lblSeconda"},
        {"a value put into the room of the next box's value",
            [](report::Section& d) {
                d.addShape(QStringLiteral("shpPrima"), 0, 0, 3000, 800);
                d.addLabel(QStringLiteral("lblPrima"), 60, 20, 2880, 200, QStringLiteral("Prima"));
                d.addLabel(QStringLiteral("lblValorePrima"), 4500, 240, 1400, 500, QStringLiteral("Uno"));
                d.addShape(QStringLiteral("shpSeconda"), 3000, 0, 3000, 800);
                d.addLabel(QStringLiteral("lblSeconda"), 3060, 20, 2880, 200, QStringLiteral("Seconda"));
                d.addLabel(QStringLiteral("lblValoreSeconda"), 3060, 240, 2880, 500, QStringLiteral("Due"));
            },
            "lblValorePrima", "shpSeconda"},
        {"a frameless line put into the room of a box's value",
            [](report::Section& d) {
                d.addShape(QStringLiteral("shpCasella"), 0, 0, 6000, 800);
                d.addLabel(QStringLiteral("lblDidascalia"), 60, 20, 5880, 200, QStringLiteral("Note"));
                d.addLabel(QStringLiteral("lblValore"), 60, 240, 5880, 500, QStringLiteral("Breve"));
                report::Label& riga = d.addLabel(QStringLiteral("lblRiga"), 0, 400, 6000, 220, QStringLiteral("Una riga"));
                riga.alignment = report::Alignment::Center;
            },
            "shpCasella", "lblRiga"},
    };
    QTemporaryDir dir;
    for (const auto& c : casi) {
        report::Report r;
        r.detail().height = 2000;
        c.disegna(r.detail());
        const QStringList t = test::testiTagliati(r.run(), dir.filePath(QStringLiteral("sopra.pdf")));
        std::set<std::string> nomi{c.primo};
        if (c.nelPdf)
            nomi.insert(c.nelPdf);
        EXPECT_EQ(test::controlliTagliati(t), nomi) << c.caso << ": " << t.join(u'\n').toStdString();
        ASSERT_EQ(t.size(), nomi.size()) << c.caso << ": " << t.join(u'\n').toStdString();
        EXPECT_TRUE(t[0].contains(QStringLiteral("disegnato sopra ") + QString::fromLatin1(c.secondo))) << t[0].toStdString();
    }
}

// What the PDF draws is compared, not the controls' names: an amount that runs on over the
// next caption is named as the pair, though its own box is named among the cut ones as well,
// and a text cut in its box draws nothing over the box below it.
TEST(StampeTagliate, AStringDrawnOverTheNextCaptionIsNamedAsThePair)
{
    report::Report r;
    report::Section& d = r.detail();
    d.height = 1500;
    report::Label& importo = d.addLabel(QStringLiteral("fldImporto"), 0, 0, 460, 189, QStringLiteral("9.999.999,99"));
    importo.font.size = 7;
    importo.wordWrap = false;
    importo.clip = false;
    d.addLabel(QStringLiteral("lblAcconto"), 770, 0, 750, 189, QStringLiteral("Acconto:")).font.size = 7;
    // Its second line lies under the next box, clipped away.
    d.addLabel(QStringLiteral("lblTagliato"), 0, 400, 1500, 220, QStringLiteral("Una riga e poi la seconda riga"));
    d.addLabel(QStringLiteral("lblSotto"), 0, 620, 1500, 220, QStringLiteral("Sotto"));
    QTemporaryDir dir;
    const QStringList t = test::testiTagliati(r.run(), dir.filePath(QStringLiteral("importo.pdf")));
    const std::set<std::string> nomi = test::controlliTagliati(t);
    EXPECT_TRUE(nomi.contains("fldImporto sopra lblAcconto")) << t.join(u'\n').toStdString();
    EXPECT_TRUE(nomi.contains("lblTagliato")) << t.join(u'\n').toStdString();
    EXPECT_FALSE(nomi.contains("lblTagliato sopra lblSotto")) << t.join(u'\n').toStdString();
}

} // namespace
