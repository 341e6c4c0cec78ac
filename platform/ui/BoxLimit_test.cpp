#include "platform/ui/BoxLimit.h"

#include "platform/ui/Binding.h"
#include "platform/ui/Kit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <functional>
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
    struct Case {
        int limit;
        QString stored;
    };
    const Case cases[]
        = {{6, QStringLiteral("2026001")}, {100, nota}, {8, QStringLiteral("1.234.567,00")}, {5, QStringLiteral("12345")}};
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

// A paste keeps what fits, the start of the clipboard's text, as Qt's own limit does; one
// into a full box changes nothing and signals nothing.
TEST(BoxLimit, APastePastTheLimitIsCutToWhatFits)
{
    struct Case {
        const char* stored;
        int from, to; // the selection the paste replaces (from == to: the cursor)
        const char* clipboard;
        const char* shown;
    };
    const Case cases[] = {
        {"12", 2, 2, "ABCDEF", "12ABC"},
        {"12", 0, 0, "ABCDEF", "ABC12"},
        {"12345", 1, 3, "ABCDEF", "1AB45"},
        {"", 0, 0, "ABC", "ABC"},
        {"2026001", 7, 7, "9", "2026001"}, // stored past the limit: never lengthened
        {"2026001", 0, 2, "ABCD", "AB26001"},
    };
    for (const bool perTasti : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.stored) + " + " + c.clipboard + (perTasti ? " Ctrl+V" : " paste()"));
            ShownBox s(5);
            s.box->setText(QString::fromLatin1(c.stored));
            s.box->setSelection(c.from, c.to - c.from);
            if (c.from == c.to)
                s.box->setCursorPosition(c.from);
            QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
            QSignalSpy changed(s.box, &QLineEdit::textChanged);
            if (perTasti)
                QTest::keyClick(s.box, Qt::Key_V, Qt::ControlModifier);
            else
                s.box->paste();
            EXPECT_EQ(s.box->text(), QString::fromLatin1(c.shown));
            EXPECT_EQ(changed.count(), QString::fromLatin1(c.shown) == QString::fromLatin1(c.stored) ? 0 : 1);
            EXPECT_EQ(maxLength(s.box), 5);
        }
    // Full, a paste or a key adds nothing and leaves the box as it was.
    ShownBox s(5);
    s.type("ABCDE");
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    QSignalSpy changed(s.box, &QLineEdit::textChanged);
    s.box->paste();
    s.type("Z");
    EXPECT_EQ(s.box->text(), "ABCDE");
    EXPECT_EQ(changed.count(), 0);
    // A cut paste is the user's edit: typing goes on within the limit.
    s.box->clear();
    QApplication::clipboard()->setText(QStringLiteral("123456789"));
    s.box->paste();
    EXPECT_EQ(s.box->text(), "12345");
    EXPECT_TRUE(s.box->isModified());
    s.key(Qt::Key_Backspace);
    s.type("XY");
    EXPECT_EQ(s.box->text(), "1234X");
}

namespace {

// The paste command of the control's own context menu, opened as by the menu key.
void pasteFromTheMenu(QWidget* control)
{
    QContextMenuEvent apri(QContextMenuEvent::Keyboard, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(control, &apri);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    const QString tasto = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction* incolla = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().endsWith(tasto))
            incolla = a;
    ASSERT_TRUE(incolla);
    incolla->trigger();
    menu->close();
    QApplication::processEvents();
}

const QString Galaxy = QStringLiteral("Galaxy");
const QString Incollato = QStringLiteral("Samsung Galaxy S20 FE 5G SM-G781B/DS 128GB Cloud Navy display rotto"); // 67

} // namespace

// A box or a text area holding a loaded value longer than its limit is bounded by that value:
// a paste cut there is told with the bound it was cut to.
TEST(BoxLimit, TheTooltipOfACutPasteNamesTheBoundOfALongerLoadedValue)
{
    const QString caricato(255, u'v');
    {
        ShownBox s(100);
        s.box->setText(caricato);
        s.box->setSelection(250, 5);
        QApplication::clipboard()->setText(Incollato);
        QTest::keyClick(s.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(s.box->text(), caricato.left(250) + Incollato.left(5));
        EXPECT_EQ(s.box->toolTip(), QStringLiteral("Testo incollato tagliato a 255 caratteri"));
    }
    QWidget window;
    QPlainTextEdit* area = textArea(&window, QStringLiteral("txtProva"));
    setMaxLength(area, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    area->setFocus();
    area->setPlainText(caricato);
    QTextCursor c = area->textCursor();
    c.setPosition(250);
    c.setPosition(255, QTextCursor::KeepAnchor);
    area->setTextCursor(c);
    QApplication::clipboard()->setText(Incollato);
    QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(area->toPlainText(), caricato.left(250) + Incollato.left(5));
    EXPECT_EQ(area->toolTip(), QStringLiteral("Testo incollato tagliato a 255 caratteri"));
}

// A paste cut at the limit is one step of the undo history, as in Qt's own boxes: undo takes
// it back and leaves the typing before it, which a further undo takes back. The box's tooltip
// tells that it was cut, until the next change of its text.
TEST(BoxLimit, ACutPasteIsOneStepThatUndoTakesBackAndTheTooltipTells)
{
    ASSERT_EQ(Incollato.size(), 67);
    const QString tagliato = Galaxy + Incollato.left(44);
    const struct {
        const char* come;
        std::function<void(QLineEdit*)> incolla;
    } modi[] = {
        {"Ctrl+V", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the context menu", [](QLineEdit* b) { pasteFromTheMenu(b); }},
    };
    for (const auto& m : modi) {
        SCOPED_TRACE(m.come);
        ShownBox s(50);
        s.box->setToolTip(QStringLiteral("Il modello"));
        s.type("Galaxy");
        QApplication::clipboard()->setText(Incollato);
        QSignalSpy changed(s.box, &QLineEdit::textChanged);
        m.incolla(s.box);
        EXPECT_EQ(s.box->text(), tagliato);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(s.box->isModified());
        EXPECT_EQ(s.box->toolTip(), QStringLiteral("Testo incollato tagliato a 50 caratteri"));
        QTest::keyClick(s.box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(s.box->text(), Galaxy);
        EXPECT_EQ(s.box->toolTip(), QStringLiteral("Il modello"));
        QTest::keyClick(s.box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(s.box->text(), QString());
        s.box->redo();
        s.box->redo();
        EXPECT_EQ(s.box->text(), tagliato);
        // An edit after the paste is a step of its own; a paste replaces the selection.
        s.key(Qt::Key_Backspace);
        EXPECT_EQ(s.box->text(), tagliato.chopped(1));
        s.box->undo();
        EXPECT_EQ(s.box->text(), tagliato);
        s.box->setSelection(0, 6);
        m.incolla(s.box);
        EXPECT_EQ(s.box->text(), Incollato.left(6) + Incollato.left(44));
        s.box->undo();
        EXPECT_EQ(s.box->text(), tagliato);
    }
    // A paste that fits is Qt's own and tells nothing.
    ShownBox s(50);
    s.type("Galaxy");
    QApplication::clipboard()->setText(QStringLiteral(" S20"));
    QTest::keyClick(s.box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.box->text(), QStringLiteral("Galaxy S20"));
    EXPECT_EQ(s.box->toolTip(), QString());
    s.box->undo();
    EXPECT_EQ(s.box->text(), Galaxy);
}

// A text the box's own value written another way (an amount formatted for show, its points
// taken away for the edit) stands whole, but never widens the bound: a number typed up to
// the limit and formatted over and over never lets more be typed.
TEST(BoxLimit, ARewrittenTextStandsWholeAndNeverWidensTheBound)
{
    ShownBox s(8);
    for (int giro = 0; giro < 3; ++giro) {
        SCOPED_TRACE(giro);
        s.box->selectAll();
        s.type("1234567890");
        EXPECT_EQ(s.box->text(), "12345678");
        rewriteText(s.box, QStringLiteral("12.345.678,00"));
        EXPECT_EQ(s.box->text(), "12.345.678,00");
        rewriteText(s.box, QStringLiteral("12345678,00"));
        EXPECT_EQ(s.box->text(), "12345678,00");
        // Longer than the bound: edited in place, shortened, never lengthened.
        s.key(Qt::Key_End);
        s.type("9");
        EXPECT_EQ(s.box->text(), "12345678,00");
        s.box->setSelection(9, 2);
        s.type("5");
        EXPECT_EQ(s.box->text(), "12345678,5");
        s.type("0");
        EXPECT_EQ(s.box->text(), "12345678,5");
    }
    EXPECT_EQ(maxLength(s.box), 8);

    // A value the program loads past the limit stands and bounds the edit by its length; its
    // rewrite for the edit (the points taken away) lowers that bound to its own.
    s.box->setText(QStringLiteral("12.345.678,00"));
    rewriteText(s.box, QStringLiteral("12345678,00"));
    s.box->selectAll();
    s.type("12345678901234");
    EXPECT_EQ(s.box->text(), "12345678901");
    rewriteText(s.box, QStringLiteral("12.345.678.901,00"));
    rewriteText(s.box, QStringLiteral("12345678901,00"));
    s.box->selectAll();
    s.type("12345678901234");
    EXPECT_EQ(s.box->text(), "12345678901");

    // A box without the kit's limit takes the text as it is.
    QLineEdit semplice(&s.window);
    rewriteText(&semplice, QStringLiteral("1.234,00"));
    EXPECT_EQ(semplice.text(), "1.234,00");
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

// The same in a text area: a cut paste is one step undo takes back, the typing before it
// another, and the area's tooltip tells that it was cut; a character typed at the bound is
// dropped without a word.
TEST(AreaLimit, ACutPasteIsOneStepThatUndoTakesBackAndTheTooltipTells)
{
    const struct {
        const char* come;
        std::function<void(QPlainTextEdit*)> incolla;
    } modi[] = {
        {"Ctrl+V", [](QPlainTextEdit* a) { QTest::keyClick(a, Qt::Key_V, Qt::ControlModifier); }},
        {"the context menu", [](QPlainTextEdit* a) { pasteFromTheMenu(a); }},
    };
    for (const auto& m : modi) {
        SCOPED_TRACE(m.come);
        QWidget window;
        QPlainTextEdit* area = textArea(&window, QStringLiteral("txtProva"));
        setMaxLength(area, 50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        area->setFocus();
        QTest::keyClicks(area, Galaxy);
        QApplication::clipboard()->setText(Incollato);
        m.incolla(area);
        EXPECT_EQ(area->toPlainText(), Galaxy + Incollato.left(44));
        EXPECT_EQ(area->toolTip(), QStringLiteral("Testo incollato tagliato a 50 caratteri"));
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(area->toPlainText(), Galaxy);
        EXPECT_EQ(area->toolTip(), QString());
        // The typing, a step or a step a character.
        for (qsizetype i = 0; i < Galaxy.size() && area->document()->isUndoAvailable(); ++i) area->undo();
        EXPECT_EQ(area->toPlainText(), QString());
        QTest::keyClicks(area, QString(51, u'x'));
        EXPECT_EQ(area->toPlainText(), QString(50, u'x'));
        EXPECT_EQ(area->toolTip(), QString());
    }
}
