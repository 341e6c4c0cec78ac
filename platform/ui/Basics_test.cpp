/*
 * Exercises the interface helpers on live Qt widgets: colour numbers, twips, key codes, key
 * handlers, fonts and single-instance windows. The key tests follow a press from the Qt event to a
 * handler that receives the Windows code by reference and can set it to 0 to stop it. They need a
 * running QApplication and a screen, and one of them needs windows that can be shown and
 * activated.
 */
#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Kit.h"
#include "platform/ui/SingleInstance.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiSetup.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fx::ui;

TEST(Colors, WindowsNumbersHaveRedInTheLowByte)
{
    EXPECT_EQ(fromOleColor(8454016), QColor(128, 255, 128)); // light green of the lookup marks
    EXPECT_EQ(fromOleColor(0x0000FFFF), QColor(255, 255, 0)); // yellow of refreshed rows
    // The high byte is blue: 0xFF8080 gives 128, 128, 255. The first case reads the same in both
    // directions, so this one and the yellow prove the order.
    EXPECT_EQ(fromOleColor(0xFF8080), QColor(128, 128, 255));
    EXPECT_EQ(fromOleColor(0xC0FFFF), QColor(255, 255, 192));
    EXPECT_EQ(rgb(128, 255, 128), 8454016u);
    EXPECT_EQ(toOleColor(QColor(255, 192, 192)), rgb(255, 192, 192));
    // A system colour has no bytes of its own to unpack and is looked up in the palette.
    EXPECT_EQ(fromOleColor(WindowBackground), QApplication::palette().color(QPalette::Base));
}

TEST(Twips, ConvertAtTheScreenResolution)
{
    const double perPixel = twipsPerPixelX();
    EXPECT_GT(perPixel, 0);
    // 1440 twips are one inch; at 15 twips per pixel that makes 96 pixels.
    EXPECT_EQ(twipsToPixelsX(1440), int(std::lround(1440 / perPixel)));
    // The way back starts from whole pixels, so the expected value repeats both roundings; it
    // equals 14880 only where the resolution divides it evenly.
    EXPECT_EQ(pixelsToTwipsX(twipsToPixelsX(14880)), int(std::lround(std::lround(14880 / perPixel) * perPixel)));
    QWidget w;
    setGeometryTwips(&w, 0, 480, 14715, 7200);
    EXPECT_EQ(w.width(), twipsToPixelsX(14715));
    EXPECT_EQ(w.height(), twipsToPixelsY(7200));
    // The width was rounded to whole pixels, so it may differ from the request by a fraction of
    // one.
    EXPECT_NEAR(widthTwips(&w), 14715, perPixel);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(screenSizeTwips(), QSize(pixelsToTwipsX(screen.width()), pixelsToTwipsY(screen.height())));
    EXPECT_GT(screenSizeTwips().height(), 0);
}

TEST(Keys, WindowsKeyCodes)
{
    struct Case {
        int qt;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},
        {Qt::Key_Escape, 27},
        {Qt::Key_Delete, 46},
        {Qt::Key_Backspace, 8},
        {Qt::Key_Tab, 9},
        {Qt::Key_F2, 113},
        {Qt::Key_F5, 116},
        {Qt::Key_A, 65},
        {Qt::Key_5, 53},
        {Qt::Key_Cancel, 3},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.qt, Qt::NoModifier);
        EXPECT_EQ(windowsKeyCode(e), c.vk) << c.qt;
        // Return and Enter share code 13, and the way back can name just one of them, so Enter is
        // exempt.
        EXPECT_EQ(qtKeyFor(c.vk) == c.qt || c.qt == Qt::Key_Enter, true) << c.vk;
    }
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
    // The modifiers combine as bits in one number.
    EXPECT_EQ(shiftState(shifted), ShiftMask | CtrlMask);
}

TEST(Keys, KeyDownHandlerSeesAndSwallowsKeys)
{
    QLineEdit box;
    std::vector<int> seen;
    onKeyDown(&box, [&](int& code, int) {
        seen.push_back(code);
        if (code == vbKeyDelete) {
            box.clear();
            // Zero tells the filter to swallow the key, so the box does not handle Delete as well.
            code = 0;
        }
    });
    QTest::keyClicks(&box, "ab");
    QTest::keyClick(&box, Qt::Key_Delete);
    QTest::keyClick(&box, Qt::Key_C);
    // Codes name keys, not characters: typing "ab" gives 65 and 66, the codes of the capitals. The
    // final "c" shows that keys left alone still reach the box.
    EXPECT_EQ(seen, (std::vector<int>{65, 66, 46, 67}));
    EXPECT_EQ(box.text(), "c");
}

TEST(Kit, DeleteEmptiesALookupBoxAndOtherKeysReachIt)
{
    // Sent as events: QTest types no Cancel key.
    const auto premi = [](QWidget* w, Qt::Key tasto, const QString& testo = QString()) {
        QKeyEvent e(QEvent::KeyPress, tasto, Qt::NoModifier, testo);
        QApplication::sendEvent(w, &e);
    };
    QWidget w;
    QLineEdit* scelta = box(&w, QStringLiteral("txtScelta"));
    emptiedByDelete(scelta);
    int svuotate = 0;
    QLineEdit* fornitore = box(&w, QStringLiteral("txtID_Fornitore"));
    // With its own action and key list, the box is not emptied by the helper: the action runs
    // instead, and only for the listed keys.
    emptiedByDelete(fornitore, [&] { ++svuotate; }, {Qt::Key_Delete, Qt::Key_Backspace});
    struct Caso {
        Qt::Key tasto;
        const char* testo;
        bool svuota;
    };
    for (const Caso& c : {Caso{Qt::Key_Delete, "", true}, Caso{Qt::Key_Cancel, "", true}, Caso{Qt::Key_Backspace, "", false},
             Caso{Qt::Key_A, "a", false}}) {
        scelta->setText(QStringLiteral("Centro Sud"));
        // In mid text, Backspace and the letter change a character and leave the rest, so an empty
        // box can only come from the helper.
        scelta->setCursorPosition(3);
        setTag(scelta, QStringLiteral("7"));
        premi(scelta, c.tasto, QString::fromLatin1(c.testo));
        EXPECT_EQ(scelta->text().isEmpty(), c.svuota) << c.tasto;
        // The tag holds the chosen row's key, so emptying the text must also reset it to 0, or the
        // old choice would remain behind an empty box.
        EXPECT_EQ(tag(scelta), c.svuota ? "0" : "7") << c.tasto;
    }
    fornitore->setText(QStringLiteral("12"));
    premi(fornitore, Qt::Key_Backspace);
    premi(fornitore, Qt::Key_Delete);
    premi(fornitore, Qt::Key_Cancel);
    // Backspace and Delete count; Cancel is not in this box's list.
    EXPECT_EQ(svuotate, 2);
    EXPECT_EQ(fornitore->text(), "12"); // the window's own emptying decides what is left
}

TEST(Keys, TheWindowPreviewsTheKeysOfItsControls)
{
    QWidget form;
    auto* box = new QLineEdit(&form);
    QWidget other;
    auto* otherBox = new QLineEdit(&other);
    std::vector<int> seen;
    onFormKeyDown(&form, [&](int& code, int shift) {
        seen.push_back(code);
        // The shift state is compared too, so Escape is stopped only when pressed without
        // modifiers.
        if (code == vbKeyEscape && shift == 0)
            code = 0;
    });
    form.show();
    // Keys and focus need a window on screen, so the test stops here if it does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_X);
    QTest::keyClick(box, Qt::Key_Escape); // ignored by the box: travels up, seen once
    QTest::keyClick(box, Qt::Key_F5);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    otherBox->setFocus();
    QTest::keyClick(otherBox, Qt::Key_Y); // another window's key
    // 89, the Y typed in the other window, is absent: the preview covers the form's own controls
    // and not the whole application.
    EXPECT_EQ(seen, (std::vector<int>{88, 27, 116}));
    EXPECT_EQ(box->text(), "x");
}

TEST(Fonts, TahomaAndVerdanaFallBackToDejaVuSans)
{
    // The setup must run before the fonts are resolved, since it is what the substitution is
    // checked against.
    setUpItalianUi(*qApp);
    EXPECT_TRUE(italianTranslationsLoaded());
    for (const char* family : {"Tahoma", "Verdana"}) {
        QFont f(QString::fromLatin1(family), 8);
        // QFontInfo tells the family really used, where QFont would repeat the one asked for;
        // DejaVu Sans must be installed on the machine.
        EXPECT_EQ(QFontInfo(f).family(), "DejaVu Sans") << family;
    }
}

namespace {
class frmProva : public QWidget { };
} // namespace

TEST(SingleInstance, SameWindowUntilItIsDestroyed)
{
    frmProva* a = SingleInstance<frmProva>::get();
    EXPECT_EQ(SingleInstance<frmProva>::get(), a);
    EXPECT_TRUE(SingleInstance<frmProva>::exists());
    // Deleted directly, without going through the holder, which must notice it and not keep a
    // dangling pointer.
    delete a;
    EXPECT_FALSE(SingleInstance<frmProva>::exists());
    // Not compared with the first pointer, because a freed address can be handed out again.
    frmProva* b = SingleInstance<frmProva>::get();
    EXPECT_TRUE(SingleInstance<frmProva>::exists());
    SingleInstance<frmProva>::release();
    EXPECT_FALSE(SingleInstance<frmProva>::exists());
    (void)b;
}

namespace {
// Counts its completed constructions in the caller's variable; an empty title throws before the
// count, which gives the test below a construction that fails.
class frmConArgomenti : public QWidget {
public:
    frmConArgomenti(int& costruite, const QString& titolo)
    {
        if (titolo.isEmpty())
            throw std::runtime_error("senza titolo");
        ++costruite;
        setWindowTitle(titolo);
    }
};
} // namespace

TEST(SingleInstance, TheFirstUseHandsItsArgumentsAndAFailedOneLeavesNone)
{
    int costruite = 0;
    // find looks without creating, so before the first get it gives null.
    EXPECT_EQ(SingleInstance<frmConArgomenti>::find(), nullptr);
    // A constructor that throws must leave nothing registered, so that the next get builds the
    // window afresh.
    EXPECT_THROW(SingleInstance<frmConArgomenti>::get(costruite, QString()), std::runtime_error);
    EXPECT_FALSE(SingleInstance<frmConArgomenti>::exists());
    frmConArgomenti* a = SingleInstance<frmConArgomenti>::get(costruite, QStringLiteral("Primo"));
    // The window already exists, so the second title is ignored and the first one stays.
    EXPECT_EQ(SingleInstance<frmConArgomenti>::get(costruite, QStringLiteral("Secondo")), a);
    EXPECT_EQ(SingleInstance<frmConArgomenti>::find(), a);
    EXPECT_EQ(a->windowTitle(), "Primo");
    // One construction in three calls: the first threw before counting and the third reused the
    // window.
    EXPECT_EQ(costruite, 1);
    SingleInstance<frmConArgomenti>::release();
    EXPECT_EQ(SingleInstance<frmConArgomenti>::find(), nullptr);
}
