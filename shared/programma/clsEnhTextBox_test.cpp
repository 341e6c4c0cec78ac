/*
 * Checks how clsEnhTextBox guards a QLineEdit: entering the box prepares its text for editing, and
 * leaving it checks, restores or formats that text and may raise Changed. Most tests use a Form,
 * where enter() and tab() move the real focus and then run the queued events, because the rules
 * act on focus changes. The outcome is read from the box's text, the signal spy and the requests
 * gathered by DialogScript. The same leaving rules are also run as a table through enhTextOnLeave,
 * which needs no window.
 */
#include "shared/programma/clsEnhTextBox.h"

#include "platform/types/Currency.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/BoxLimit.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DialogScript.h"
#include "platform/ui/Kit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using fx::frame::clsEnhTextBox;
using fx::frame::enhTextOnLeave;

namespace {

// A window with the wrapped box between two plain boxes, as a window lays out its fields.
struct Form {
    // Declared first and so destroyed last: the wrapper goes before the window and the boxes the
    // window owns.
    QWidget window;
    QLineEdit* before;
    QLineEdit* box;
    QLineEdit* after;
    clsEnhTextBox wrapper;
    fx::ui::DialogScript dialogs;

    // A limit above 0 is the kit's (kitLimit) or Qt's own, set before the wrapper takes the box.
    Form(const QString& kind, bool mandatory, bool selAll = false, int limit = 0, bool kitLimit = true)
    {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("txtPrima");
        box = kitLimit ? fx::ui::box(&window, QStringLiteral("txtImporto"), limit) : new QLineEdit(&window);
        box->setObjectName("txtImporto");
        // With kitLimit false a test must give a limit above 0, since a Qt maximum length of 0
        // lets no character in.
        if (!kitLimit)
            box->setMaxLength(limit);
        after = new QLineEdit(&window);
        after->setObjectName("txtDopo");
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        wrapper.SetProp(box, kind, mandatory, selAll);
        window.show();
        // ASSERT cannot be used in a constructor, so a window that is not exposed in time is
        // reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        // The focus starts outside the wrapped box, so that enter() makes a true focus change.
        before->setFocus();
        settle();
    }
    static void settle() { QCoreApplication::processEvents(); }
    // Searches by object name at each call, while the box member is a stored pointer that dangles
    // once a test deletes the box.
    QLineEdit* field(const char* name) { return window.findChild<QLineEdit*>(name); }
    void enter()
    {
        field("txtImporto")->setFocus(Qt::TabFocusReason);
        settle();
    }
    void tab()
    {
        // The key goes to whichever widget holds the focus, so this leaves the wrapped box only
        // after enter().
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
};

} // namespace

// With no comma in the text, the point typed in 12.5 counts as the decimal separator; the
// formatted text has the Italian comma and two decimals.
TEST(clsEnhTextBox, AmountTypedWithAPointIsFormattedAndRaisesChanged)
{
    Form f("Numero", false);
    f.wrapper.setFormatta(true);
    QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
    f.enter();
    QTest::keyClicks(f.field("txtImporto"), "12.5");
    f.tab();
    EXPECT_EQ(f.field("txtImporto")->text(), "12,50");
    EXPECT_EQ(changed.count(), 1);
    // The test sets no mask: this is the one the wrapper holds after the leave that gave 12,50.
    EXPECT_EQ(f.wrapper.maskFormatCurrency, "#,##0.00");
    EXPECT_EQ(QApplication::focusWidget(), f.field("txtDopo"));
    EXPECT_TRUE(f.dialogs.requests().empty());
}

TEST(clsEnhTextBox, UneditedAmountRaisesNothing)
{
    Form f("Numero", false);
    f.wrapper.setFormatta(true);
    f.field("txtImporto")->setText("1.234,50");
    // Created after the text is set, so it counts only what the visit itself raises.
    QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
    f.enter();
    EXPECT_EQ(f.field("txtImporto")->text(), "1234,50"); // thousands points go while editing
    // The old value is the formatted text, though the box now shows 1234,50; leaving must not take
    // that difference for an edit.
    EXPECT_EQ(f.wrapper.aOldVal, "1.234,50");
    f.tab();
    EXPECT_EQ(f.field("txtImporto")->text(), "1.234,50");
    EXPECT_EQ(changed.count(), 0);
}

TEST(clsEnhTextBox, FocusColourAndSelectAll)
{
    Form f("", false, true);
    f.field("txtImporto")->setText("testo");
    f.enter();
    // Pale yellow marks the box while it has the focus; leaving must bring the window background
    // back.
    EXPECT_EQ(f.field("txtImporto")->palette().color(QPalette::Base), QColor(255, 255, 192));
    EXPECT_EQ(f.field("txtImporto")->selectedText(), "testo");
    f.tab();
    EXPECT_EQ(f.field("txtImporto")->palette().color(QPalette::Base), fx::ui::fromOleColor(fx::ui::WindowBackground));
}

// 31/02/2024 has the shape of a date but is not in the calendar. The refusal restores the text
// found on entry, 10/02/2024, and so raises no Changed.
TEST(clsEnhTextBox, ImpossibleDateIsRefusedAndTheFieldKeepsTheFocus)
{
    Form f("Data", false);
    f.field("txtImporto")->setText("10/02/2024");
    QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
    f.enter();
    // Setting the text runs no check by itself; the date is judged when the box is left.
    f.field("txtImporto")->setText("31/02/2024");
    f.tab();
    ASSERT_EQ(f.dialogs.requests().size(), 1u);
    EXPECT_EQ(f.dialogs.last().prompt, "Data errata!");
    EXPECT_EQ(f.dialogs.last().title, "Errore");
    EXPECT_EQ(f.dialogs.last().style, fx::ui::OkOnly);
    EXPECT_EQ(f.field("txtImporto")->text(), "10/02/2024");
    EXPECT_EQ(QApplication::focusWidget(), f.field("txtImporto"));
    EXPECT_EQ(changed.count(), 0);
}

// Unlike a wrong date, a missing mandatory one does not hold the focus: the box is filled with
// 01/01/2000 and, although its text differs from the empty one at entry, Changed stays silent.
TEST(clsEnhTextBox, EmptyMandatoryDateBecomesThePlaceholder)
{
    Form f("Data", true);
    QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
    f.enter();
    f.tab();
    ASSERT_EQ(f.dialogs.requests().size(), 1u);
    EXPECT_EQ(f.dialogs.last().prompt, "L'inserimento \u00e8 obbligatorio.");
    EXPECT_EQ(f.dialogs.last().title, "Attenzione!");
    EXPECT_EQ(f.field("txtImporto")->text(), "01/01/2000");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.field("txtDopo")); // the user may go on
}

TEST(clsEnhTextBox, EnterMovesTheFocusAndTypesNothing)
{
    Form f("", false);
    f.enter();
    QTest::keyClicks(f.field("txtImporto"), "abc");
    QTest::keyClick(f.field("txtImporto"), Qt::Key_Return);
    Form::settle();
    EXPECT_EQ(f.field("txtImporto")->text(), "abc");
    EXPECT_EQ(QApplication::focusWidget(), f.field("txtDopo"));
    EXPECT_EQ(f.field("txtDopo")->text(), "");
}

// An empty text is not a number even when the box is not mandatory, so clearing it is refused like
// a wrong entry.
TEST(clsEnhTextBox, ClearedNumberGetsItsEntryTextBack)
{
    Form f("Numero", false);
    f.field("txtImporto")->setText("15");
    f.enter();
    f.field("txtImporto")->clear();
    f.tab();
    EXPECT_EQ(f.dialogs.last().prompt, "Il dato immesso non \u00e8 un numero. Immettere solo numeri!");
    EXPECT_EQ(f.field("txtImporto")->text(), "15");
    EXPECT_EQ(QApplication::focusWidget(), f.field("txtImporto"));
}

// Without a DialogScript a real modal box opens and takes the focus itself; that second loss of
// focus must not bring a second message.
TEST(clsEnhTextBox, RealMessageBoxShowsOnceAndTheFieldGetsTheFocusBack)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    clsEnhTextBox wrapper;
    wrapper.SetProp(box, "Data", false, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    box->setText("32/01/2024");
    int boxes = 0;
    QTimer closer;
    closer.setInterval(20);
    // Runs from a timer because a modal box spins its own event loop, where the code after the
    // focus change cannot reach it.
    QObject::connect(&closer, &QTimer::timeout, [&]() {
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            EXPECT_EQ(m->text(), "Data errata!");
            m->accept();
        }
    });
    closer.start();
    next->setFocus(Qt::TabFocusReason);
    // At least 200 ms of events against a 20 ms timer, so that a second box would also be closed
    // and counted.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    closer.stop();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(window.focusWidget(), box); // the window's focus, once it is active again
}

TEST(clsEnhTextBox, LeavingRules)
{
    // One visit each: oldVal is the text at entry, an empty message means the text was accepted,
    // and textAfter and oldAfter are what the box and the old value hold afterwards.
    struct Case {
        const char* kind;
        const char* text;
        bool obbligo;
        bool formatta;
        const char* oldVal;
        const char* message;
        const char* textAfter;
        const char* oldAfter;
        bool changed;
    };
    // A lone point is decimal (1234.5) but groups thousands when a comma follows (1.234,5); both
    // give 1.234,50. An exponent is a number, so 1e3 formats as 1.000,00. A refused number goes
    // back to the old value, or to 0 for both when there was none. An empty mandatory box gets 0
    // or a dash and leaves the old value alone. A good date such as 5/3/24 stays as typed.
    const Case cases[] = {
        {"Numero", "", false, false, "", "Il dato immesso non \u00e8 un numero. Immettere solo numeri!", "0", "0", false},
        {"Numero", "1.2.3", false, false, "5", "Il dato immesso non \u00e8 un numero. Immettere solo numeri!", "5", "5", false},
        {"Numero", "12-", false, false, "5", "Il dato immesso non \u00e8 un numero. Immettere solo numeri!", "5", "5", false},
        {"Numero", "1e3", false, false, "5", "", "1e3", "5", true},
        {"Numero", "1e3", false, true, "5", "", "1.000,00", "5", true},
        {"Numero", "1234.5", false, true, "", "", "1.234,50", "", true},
        {"Numero", "1.234,5", false, true, "", "", "1.234,50", "", true},
        {"Numero", "", true, false, "7", "L'inserimento \u00e8 obbligatorio.", "0", "7", false},
        {"", "", true, false, "x", "L'inserimento \u00e8 obbligatorio.", "-", "x", false},
        {"Data", "", false, false, "01/01/2024", "", "", "01/01/2024", true},
        {"Data", "5/3/24", false, false, "", "", "5/3/24", "", true},
        {"data", "31/02/2024", false, false, "", "", "31/02/2024", "", true}, // kinds compare exactly
        {"", "nuovo", false, false, "vecchio", "", "nuovo", "vecchio", true},
        {"", "uguale", false, false, "uguale", "", "uguale", "uguale", false},
    };
    for (const Case& c : cases) {
        const auto r = enhTextOnLeave(
            QString::fromUtf8(c.kind), QString::fromUtf8(c.text), c.obbligo, c.formatta, QString::fromUtf8(c.oldVal), QString());
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.kind << " " << c.text;
        EXPECT_EQ(r.text, QString::fromUtf8(c.textAfter)) << c.kind << " " << c.text;
        EXPECT_EQ(r.oldVal, QString::fromUtf8(c.oldAfter)) << c.kind << " " << c.text;
        EXPECT_EQ(r.changed, c.changed) << c.kind << " " << c.text;
    }
    // A mask of three decimals pads 1234,5 to 1.234,500; the empty mask in the rows above gives
    // two.
    EXPECT_EQ(enhTextOnLeave("Numero", "1234,5", false, true, "", "#,##0.000").text, "1.234,500");
}

TEST(clsEnhTextBox, SettingTextRunsNoCheck)
{
    Form f("Numero", true);
    QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
    f.wrapper.setText("abc");
    EXPECT_EQ(f.wrapper.Text(), "abc");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(f.dialogs.requests().empty());
    EXPECT_TRUE(f.wrapper.isNumber("1.234,5"));
    // Two points without a comma make no number, as with 1.2.3 in the leaving rules.
    EXPECT_FALSE(f.wrapper.isNumber("1.234.567"));
}

TEST(clsEnhTextBox, ABoxDestroyedWithTheFocusIsNotCheckedOnItsWayOut)
{
    // Left as it stands, the refused text would ask for a message box and a changed one
    // would raise Changed: a box being destroyed does neither.
    for (const char* typed : {"abc", "12.5"}) {
        Form f("Numero", false);
        f.wrapper.setFormatta(true);
        QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
        f.enter();
        QTest::keyClicks(f.field("txtImporto"), typed);
        ASSERT_EQ(QApplication::focusWidget(), f.box);
        // Qt takes the focus from a widget being destroyed, which would look like a normal leave.
        // The box also drops out of its parent's children, so the window does not delete it again.
        delete f.box;
        f.settle();
        EXPECT_EQ(f.wrapper.ctl(), nullptr) << typed;
        EXPECT_EQ(changed.count(), 0) << typed;
        EXPECT_TRUE(f.dialogs.requests().empty()) << typed;
    }
}

// The limit of 8 counts what is typed, comma included: 12345,67 just fits. Formatting may exceed
// it: 12345678 becomes 12.345.678,00, which is 13 characters and must not be cut.
TEST(clsEnhTextBox, APriceBoxsLimitBoundsTheTypedNumberNeverItsFormattedText)
{
    struct Case {
        const char* typed;
        const char* shown;
        const char* stripped;
    };
    const Case cases[] = {{"12345,67", "12.345,67", "12345,67"}, {"1234567", "1.234.567,00", "1234567,00"},
        {"12345678", "12.345.678,00", "12345678,00"}};
    for (const bool kitLimit : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (kitLimit ? " kit" : " Qt"));
            Form f("Numero", true, true, 8, kitLimit);
            f.wrapper.setFormatta(true);
            QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
            f.enter();
            QTest::keyClicks(f.box, QString::fromLatin1(c.typed));
            f.tab();
            EXPECT_EQ(f.box->text(), c.shown);
            // Compares the amounts and not the texts, so a digit lost to the limit would show up
            // here.
            EXPECT_EQ(fx::italian::parseAmount(f.box->text()), fx::italian::parseAmount(QString::fromLatin1(c.typed)));
            EXPECT_EQ(changed.count(), 1);
            EXPECT_EQ(fx::ui::maxLength(f.box), 8);
            // Entered again the separators go and the number stands whole, however long; left
            // unedited it is formatted back and nothing changed.
            f.enter();
            // 12345678,00 is 11 characters under a limit of 8: the text put back on entry must not
            // be cut either.
            EXPECT_EQ(f.box->text(), c.stripped);
            f.tab();
            EXPECT_EQ(f.box->text(), c.shown);
            EXPECT_EQ(changed.count(), 1);
            EXPECT_TRUE(f.dialogs.requests().empty());
        }
    // Typing stays within the limit.
    Form f("Numero", true, true, 8);
    f.enter();
    QTest::keyClicks(f.box, QStringLiteral("1234567890"));
    // The ninth and tenth keys are dropped.
    EXPECT_EQ(f.box->text(), "12345678");
}

// A stored amount passed through unedited keeps the text it had, its four decimals whole;
// edited, it is formatted as typed.
TEST(clsEnhTextBox, AnAmountPassedThroughUneditedKeepsItsDecimals)
{
    Form f("Numero", true, true, 8);
    f.wrapper.setFormatta(true);
    QSignalSpy changed(&f.wrapper, &clsEnhTextBox::Changed);
    f.box->setText(QStringLiteral("1.234,5678"));
    f.enter();
    EXPECT_EQ(f.box->text(), "1234,5678");
    f.tab();
    EXPECT_EQ(f.box->text(), "1.234,5678");
    EXPECT_EQ(changed.count(), 0);
    f.enter();
    // End drops the selection made on entry, so Backspace removes just the last digit: 1234,567 is
    // then rounded to 1.234,57.
    QTest::keyClick(f.box, Qt::Key_End);
    QTest::keyClick(f.box, Qt::Key_Backspace);
    f.tab();
    EXPECT_EQ(f.box->text(), "1.234,57");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(f.dialogs.requests().empty());
}

// An amount the program set without separators (a price shown with VAT) and passed through
// unedited is formatted by the mask from then on, every decimal it holds kept; the limit of
// the number as typed never grows with the visits.
TEST(clsEnhTextBox, AnUneditedAmountIsFormattedByItsMaskKeepingItsDecimals)
{
    // An empty mask formats with two decimals. A mask with fewer decimals than the amount does not
    // round it: 22,25 under one decimal stays 22,25.
    const struct {
        const char* mask;
        const char* set;
        const char* entered;
        const char* left;
    } cases[] = {
        {"", "1506,16", "1506,16", "1.506,16"},
        {"#,##0.00", "1234,5678", "1234,5678", "1.234,5678"},
        {"#,##0.0", "22,25", "22,25", "22,25"},
        {"#,##0.0", "1234,0", "1234,0", "1.234,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Form f("Numero", true, true, 8);
        f.wrapper.setFormatta(true);
        f.wrapper.maskFormatCurrency = QString::fromUtf8(c.mask);
        f.box->setText(QString::fromUtf8(c.set));
        // The second visit starts from the formatted text and must end the same, so repeated
        // visits do not alter the amount.
        for (int visit = 0; visit < 2; ++visit) {
            f.enter();
            EXPECT_EQ(f.box->text(), QString::fromUtf8(c.entered));
            f.tab();
            EXPECT_EQ(f.box->text(), QString::fromUtf8(c.left));
        }
        EXPECT_TRUE(f.dialogs.requests().empty());
    }

    Form f("Numero", true, true, 8);
    f.wrapper.setFormatta(true);
    for (int visit = 0; visit < 4; ++visit) {
        SCOPED_TRACE(visit);
        f.enter();
        // From the second visit the box opens with 98765432,00, so everything is selected for the
        // keys to replace it; of the 14 typed, 8 fit each time.
        f.box->selectAll();
        QTest::keyClicks(f.box, QStringLiteral("98765432109876"));
        EXPECT_EQ(f.box->text(), "98765432");
        f.tab();
        EXPECT_EQ(f.box->text(), "98.765.432,00");
    }
    EXPECT_EQ(fx::ui::maxLength(f.box), 8);
}
