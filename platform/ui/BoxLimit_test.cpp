#include "platform/ui/BoxLimit.h"

#include "platform/ui/Binding.h"
#include "platform/ui/Kit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fx::ui;

namespace {

// A shown window with one kit box of the given limit, focused.
struct ShownBox {
    QWidget window;
    QLineEdit* box;
    explicit ShownBox(int limit)
    {
        box = fx::ui::box(&window, QStringLiteral("txtProva"), limit);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        box->setFocus();
    }
    void type(const char* keys) const { QTest::keyClicks(box, QString::fromLatin1(keys)); }
    void key(Qt::Key k) const { QTest::keyClick(box, k); }
};

} // namespace

TEST(BoxLimit, AStoredValueLongerThanTheLimitIsShownWholeAndReadBackUnchanged)
{
    const QString nota = QString(240, u'n');
    struct Case { int limit; QString stored; };
    const Case cases[] = {{6, QStringLiteral("2026001")}, {100, nota}, {8, QStringLiteral("1.234.567,00")}, {5, QStringLiteral("12345")}};
    for (const Case& c : cases) {
        ShownBox s(c.limit);
        Binding campi;
        campi.bind(QStringLiteral("txtProva"), s.box);
        campi.setText(QStringLiteral("txtProva"), c.stored);
        EXPECT_EQ(s.box->text(), c.stored) << c.limit;
        EXPECT_EQ(campi.text(QStringLiteral("txtProva")), c.stored) << c.limit;
        EXPECT_FALSE(s.box->isModified());
        EXPECT_EQ(maxLength(s.box), c.limit);
        // Leaving the box unedited changes nothing either.
        s.key(Qt::Key_Tab);
        EXPECT_EQ(s.box->text(), c.stored) << c.limit;
    }
}

TEST(BoxLimit, TypingStopsAtTheLimit)
{
    ShownBox s(5);
    s.type("ABCDEFGH");
    EXPECT_EQ(s.box->text(), "ABCDE");
    s.key(Qt::Key_Home);
    s.type("Z");
    EXPECT_EQ(s.box->text(), "ABCDE");
    s.key(Qt::Key_Backspace); // nothing before the cursor
    s.key(Qt::Key_Delete);
    s.type("Z");
    EXPECT_EQ(s.box->text(), "ZBCDE");
    // Typing over a selection replaces it within the limit.
    s.box->selectAll();
    s.type("1234567");
    EXPECT_EQ(s.box->text(), "12345");
}

TEST(BoxLimit, AnOverLongStoredValueMayBeShortenedButNeverLengthened)
{
    ShownBox s(6);
    s.box->setText(QStringLiteral("2026001"));
    s.key(Qt::Key_End);
    s.type("9");
    EXPECT_EQ(s.box->text(), "2026001");
    s.box->setCursorPosition(2);
    s.type("9");
    EXPECT_EQ(s.box->text(), "2026001");
    s.key(Qt::Key_End);
    s.key(Qt::Key_Backspace);
    EXPECT_EQ(s.box->text(), "202600");
    EXPECT_TRUE(s.box->isModified());
    // What was taken away may be typed back, up to the stored length.
    s.type("78");
    EXPECT_EQ(s.box->text(), "2026007");
    s.box->selectAll();
    s.type("15");
    EXPECT_EQ(s.box->text(), "15");
}

TEST(BoxLimit, APasteThatWouldPassTheLimitIsRefusedWhole)
{
    ShownBox s(5);
    s.box->setText(QStringLiteral("12"));
    s.key(Qt::Key_End);
    QApplication::clipboard()->setText(QStringLiteral("ABCDEF"));
    s.box->paste();
    EXPECT_EQ(s.box->text(), "12");
    QTest::keyClick(s.box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.box->text(), "12");
    QApplication::clipboard()->setText(QStringLiteral("ABC"));
    s.box->paste();
    EXPECT_EQ(s.box->text(), "12ABC");
}

TEST(BoxLimit, ANewShorterValueBoundsTypingByTheLimitAgain)
{
    for (const bool perClear : {false, true}) {
        ShownBox s(4);
        s.box->setText(QStringLiteral("ABCDEFGHIJ"));
        if (perClear)
            s.box->clear();
        else
            s.box->setText(QStringLiteral("AB"));
        s.key(Qt::Key_End);
        s.type("CDEFGH");
        EXPECT_EQ(s.box->text(), perClear ? "CDEF" : "ABCD") << perClear;
    }
}

TEST(BoxLimit, TheKitsLimitReplacesQtsAndCanBeLifted)
{
    ShownBox s(3);
    EXPECT_EQ(s.box->maxLength(), 32767); // Qt's own limit would cut what is set
    setMaxLength(s.box, 0);
    EXPECT_EQ(maxLength(s.box), 32767);
    s.type("ABCDEF");
    EXPECT_EQ(s.box->text(), "ABCDEF");

    // A box given Qt's limit elsewhere is taken over, its text kept.
    QLineEdit altra(&s.window);
    altra.setMaxLength(4);
    altra.setText(QStringLiteral("WXYZ"));
    setMaxLength(&altra, 2);
    EXPECT_EQ(altra.maxLength(), 32767);
    EXPECT_EQ(maxLength(&altra), 2);
    EXPECT_EQ(altra.text(), "WXYZ");
    altra.setText(QStringLiteral("0123456789"));
    EXPECT_EQ(altra.text(), "0123456789");
    // A plain box reports Qt's limit.
    QLineEdit semplice;
    semplice.setMaxLength(7);
    EXPECT_EQ(maxLength(&semplice), 7);
}

// A text area: what the program sets stands whole, whatever the limit; the user's typing and
// pasting stop at the limit, or at the stored length when that is longer.
TEST(AreaLimit, AStoredTextStandsWholeAndTypingStopsAtTheBound)
{
    QWidget window;
    QPlainTextEdit* area = textArea(&window, QStringLiteral("txtProva"));
    setMaxLength(area, 5);
    EXPECT_EQ(maxLength(area), 5);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    area->setFocus();

    QTest::keyClicks(area, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(area->toPlainText(), QStringLiteral("ABCDE"));

    const QString stored(255, u'n');
    area->setPlainText(stored);
    EXPECT_EQ(area->toPlainText(), stored);
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, QStringLiteral("xy"));
    EXPECT_EQ(area->toPlainText(), stored) << "never lengthened";
    QTest::keyClick(area, Qt::Key_Backspace);
    QTest::keyClicks(area, QStringLiteral("xy"));
    EXPECT_EQ(area->toPlainText(), stored.left(254) + u'x') << "typed back up to its stored length";

    // A new shorter text bounds typing by the limit again; a paste keeps what fits.
    area->setPlainText(QStringLiteral("AB"));
    area->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("CDEFG"));
    area->paste();
    EXPECT_EQ(area->toPlainText(), QStringLiteral("ABCDE"));

    area->clear();
    setMaxLength(area, 0);
    EXPECT_EQ(maxLength(area), 0);
    QTest::keyClicks(area, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(area->toPlainText(), QStringLiteral("ABCDEFGH"));
}
