/*
 * These tests drive the printer test dialog through its named child widgets, as a user would, and
 * watch the results through hooks. PreviewCatcher takes over each report preview: it records what
 * was shown, prints it to a PDF and closes it, so a modal preview does not hold up the run.
 * DialogScript records message boxes in the same way. A test must create both before it clicks
 * cmdStampa, and then compares the recorded document, the PDF and the requested messages with what
 * the boxes held.
 */
#include "main/joblist/frmTestStampante.h"

#include "platform/report/Output.h"
#include "platform/report/ReportTestSupport.h"
#include "platform/ui/DialogScript.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::joblist;
using namespace fx::report;

namespace {

// A widget that is not found is recorded as a failure and returned as null. EXPECT is used because
// the ASSERT macros cannot return from a function that yields a value, so the test goes on after a
// miss.
template <class T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Every preview opened while it lives: its page count and its document, then printed to
// a PDF file and closed.
class PreviewCatcher {
public:
    // The path is copied into the printer hook, but the preview hook holds this object's address.
    // The catcher must therefore outlive every preview that it is to record.
    explicit PreviewCatcher(const QString& pdf)
    {
        setPrinterHook([pdf](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        setPreviewHook([this](Preview& preview) {
            ++opened;
            title = preview.windowTitle();
            modal = preview.isModal();
            // The page count is known only after the preview has been laid out, so the update has
            // to come before pageCount().
            preview.view()->updatePreview();
            pages = preview.view()->pageCount();
            // Kept in a member so that the tests can look at the document after the preview has
            // been accepted and closed.
            document = preview.document();
            preview.view()->print();
            preview.accept();
        });
    }
    // The hooks are global and one of them points to this object, so both are emptied before it
    // goes. Otherwise the next test's preview would call into a destroyed catcher.
    ~PreviewCatcher()
    {
        setPreviewHook({});
        setPrinterHook({});
    }
    int opened = 0;
    int pages = 0;
    bool modal = false;
    QString title;
    Document document;
};

TEST(frmTestStampante, ShowsItsControlsWithTheInitialValues)
{
    frmTestStampante w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test Stampante Ricevute"));
    const struct {
        const char* name;
        const char* text;
    } boxes[] = {{"txtAltezzaCarta", "100"}, {"txtLarghezzaCarta", "80"}, {"txtMargineSup", "4"}, {"txtMargineInf", "4"},
        {"txtMargineSin", "4"}, {"txtMargineDes", "4"}, {"txtWidthRigheSupInf", "92"}, {"txtAltezzaLineeLat", "68"}};
    for (const auto& b : boxes) {
        // child() has already recorded a missing box, so the loop skips it and still checks the
        // others.
        if (auto* e = child<QLineEdit>(w, b.name)) {
            EXPECT_EQ(e->text(), QString::fromLatin1(b.text)) << b.name;
        }
    }
    EXPECT_EQ(child<QGroupBox>(w, "FrameMargini")->title(), QStringLiteral("Distanza dai Margini della Carta in Millimetri"));
    EXPECT_EQ(child<QGroupBox>(w, "FrameOrientamento")->title(), QStringLiteral("Orientamento del Foglio"));
    EXPECT_EQ(child<QRadioButton>(w, "OptionOrientamento_0")->text(), QStringLiteral("Verticale"));
    EXPECT_FALSE(child<QRadioButton>(w, "OptionOrientamento_0")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(w, "OptionOrientamento_1")->isChecked());
    EXPECT_EQ(child<QPushButton>(w, "cmdStampa")->text(), QStringLiteral("Stampa"));
    EXPECT_EQ(child<QPushButton>(w, "cmdChiudi")->text(), QStringLiteral("Chiudi"));
}

TEST(frmTestStampante, StampaShowsTheTestPageInAModalPreviewThatPrints)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("test.pdf"));
    PreviewCatcher preview(pdf);
    fx::ui::DialogScript dialogs;
    frmTestStampante w;
    w.show();
    child<QPushButton>(w, "cmdStampa")->click();
    EXPECT_TRUE(dialogs.requests().empty());
    ASSERT_EQ(preview.opened, 1);
    EXPECT_TRUE(preview.modal);
    EXPECT_EQ(preview.title, QStringLiteral("Test Stampante"));
    EXPECT_EQ(preview.pages, 1);
    EXPECT_EQ(preview.document.page.paperSize, PaperSize::Custom);
    EXPECT_TRUE(preview.document.page.landscape());
    // The first values leave OptionOrientamento_1 checked, so the longer side lies across.
    // VerticalePrintsInPortrait expects the same two numbers swapped, 230 x 288.
    EXPECT_EQ(test::pdfPageSize(pdf), QStringLiteral("288 x 230 pts"));
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Test Ricevuta")));
    EXPECT_TRUE(w.isVisible());
}

TEST(frmTestStampante, VerticalePrintsInPortrait)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("verticale.pdf"));
    PreviewCatcher preview(pdf);
    frmTestStampante w;
    // Checking one radio button unchecks its neighbour, because Qt makes buttons of the same
    // parent exclusive.
    child<QRadioButton>(w, "OptionOrientamento_0")->setChecked(true);
    child<QPushButton>(w, "cmdStampa")->click();
    ASSERT_EQ(preview.opened, 1);
    EXPECT_EQ(preview.document.page.orientation, Orientation::Portrait);
    EXPECT_EQ(test::pdfPageSize(pdf), QStringLiteral("230 x 288 pts"));
}

TEST(frmTestStampante, WrongBoxesShowAMessageAndNoPreview)
{
    // Each case spoils one box and leaves the rest at their first values. With 4 still in the
    // opposite margin, 80 adds up to 84 millimetres, more than the 80 of the paper's shorter side.
    // A word and an empty box are both expected as type errors, so empty does not count as zero.
    const struct {
        const char* box;
        const char* text;
        const char* message;
        const char* title;
    } cases[] = {
        {"txtMargineSup", "80", "I margini superano le dimensioni della carta.", "Attenzione"},
        {"txtMargineSin", "80", "I margini superano le dimensioni della carta.", "Attenzione"},
        {"txtMargineInf", "quattro", "Tipo non corrispondente", "Errore"},
        {"txtAltezzaLineeLat", "", "Tipo non corrispondente", "Errore"},
    };
    QTemporaryDir dir;
    // The catcher, the dialog script and the window are made anew for each case, so counts start
    // at zero and no wrong text carries over.
    for (const auto& c : cases) {
        PreviewCatcher preview(dir.filePath(QStringLiteral("no.pdf")));
        fx::ui::DialogScript dialogs;
        frmTestStampante w;
        w.show();
        child<QLineEdit>(w, c.box)->setText(QString::fromLatin1(c.text));
        child<QPushButton>(w, "cmdStampa")->click();
        EXPECT_EQ(preview.opened, 0) << c.box;
        ASSERT_EQ(dialogs.requests().size(), 1u) << c.box;
        EXPECT_EQ(dialogs.last().prompt, QString::fromLatin1(c.message));
        EXPECT_EQ(dialogs.last().title, QString::fromLatin1(c.title));
        EXPECT_TRUE(w.isVisible());
        // All cases share this file name, so one stray print would show up here.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no.pdf"))));
    }
}

TEST(frmTestStampante, ChiudiClosesTheWindow)
{
    frmTestStampante w;
    w.show();
    child<QPushButton>(w, "cmdChiudi")->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

} // namespace
