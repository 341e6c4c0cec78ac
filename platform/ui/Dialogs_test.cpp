/*
 * Checks the dialog functions and the placing of new windows. Some tests queue answers in a
 * DialogScript and then read back the requests it recorded. Others let a real modal box open: the
 * call blocks in the box's own event loop, so the code that reads and closes the box is armed
 * beforehand with whenModalOpens and runs from a timer inside that loop, passing what it saw out
 * through captured locals. The placement tests show real windows and compare their frames with the
 * opener or with the screen's available area.
 */
#include "platform/ui/DialogScript.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UiSetup.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fx::ui;

namespace {

// Runs `act` on the first modal dialog that opens.
template <class D, class F> void whenModalOpens(F act)
{
    // On the heap and without a parent, because this function returns before the dialog opens. The
    // timer polls every 10 ms and frees itself once it finds an active modal widget of type D; one
    // of another type is left alone.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act]() {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Stopped before `act`, so that events processed while `act` runs cannot start it a
            // second time. deleteLater, because deleting the timer here would destroy the lambda
            // that is still running.
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}

// The order of the buttons depends on the platform's style, so the texts are sorted and expected
// lists must be written sorted too. The "&" that marks a shortcut key is dropped.
QStringList buttonTexts(QMessageBox* box)
{
    QStringList out;
    for (QAbstractButton* b : box->buttons()) out << b->text().remove(u'&');
    out.sort();
    return out;
}

} // namespace

TEST(Dialogs, ScriptAnswersAndRecordsWhatWasAsked)
{
    setProgramTitle("Fixora");
    DialogScript script;
    // Each request takes the next answer: Yes goes to the first MsgBox, "ABC123" to the first
    // InputBox, the cancel to the password box. The three calls after those find the queue empty
    // and get Ok, No and an empty path.
    script.answer(MsgBoxResult::Yes).answerText("ABC123").cancel();
    EXPECT_EQ(MsgBox("Eliminare il cliente selezionato?", YesNo + Question, "Attenzione"), MsgBoxResult::Yes);
    EXPECT_EQ(InputBox("Inserire il codice", "Codice Ricambio", "X1"), "ABC123");
    EXPECT_EQ(InputBox("Inserire la password", "Password", QString(), true), ""); // cancelled
    EXPECT_EQ(MsgBox("Fatto."), MsgBoxResult::Ok); // nothing scripted
    EXPECT_EQ(MsgBox("Continuare?", YesNo), MsgBoxResult::No);
    EXPECT_EQ(GetOpenFileName(nullptr, "Apri", "/tmp"), "");

    // Three message boxes, two input boxes and one file dialog. ASSERT stops the test here on a
    // wrong count, since the indexes below would read past the end.
    ASSERT_EQ(script.requests().size(), 6u);
    const DialogRequest& first = script.requests()[0];
    EXPECT_EQ(first.kind, DialogRequest::Kind::Message);
    EXPECT_EQ(first.title, "Attenzione");
    EXPECT_EQ(first.style, YesNo + Question);
    EXPECT_EQ(script.requests()[1].defaultText, "X1");
    EXPECT_TRUE(script.requests()[2].masked);
    EXPECT_EQ(script.requests()[3].title, "Fixora"); // no title of its own: the program's
    EXPECT_EQ(script.requests()[5].kind, DialogRequest::Kind::OpenFile);
    EXPECT_EQ(script.requests()[5].directory, "/tmp");
    // Six requests less the three scripted answers.
    EXPECT_EQ(script.unanswered(), 3);
    EXPECT_EQ(script.messages(), (std::vector<QString>{"Eliminare il cliente selezionato?", "Fatto.", "Continuare?"}));
}

TEST(Dialogs, FileAndFolderChoicesThroughTheScript)
{
    DialogScript script;
    // File, save and folder dialogs draw on the same queue as input boxes, and the paths come back
    // as written here.
    script.answerText("/home/u/file.csv").answerText("/home/u/out.xlsx").answerText("/home/u/Backup");
    EXPECT_EQ(GetOpenFileName(nullptr, "Apri", "/home/u", "file.csv"), "/home/u/file.csv");
    EXPECT_EQ(GetSaveFileName(nullptr, "Salva", "/home/u", "", "Excel (*.xlsx)"), "/home/u/out.xlsx");
    EXPECT_EQ(BrowseForFolder(nullptr, "Seleziona la destinazione", "/"), "/home/u/Backup");
    EXPECT_EQ(script.requests()[0].fileName, "file.csv");
    EXPECT_EQ(script.requests()[1].filter, "Excel (*.xlsx)");
    EXPECT_EQ(script.requests()[2].kind, DialogRequest::Kind::Folder);
}

TEST(Dialogs, RealMessageBoxHasItalianButtonsTitleAndIcon)
{
    setUpItalianUi(*qApp);
    struct Case {
        int style;
        QStringList buttons;
        QMessageBox::Icon icon;
    };
    // Styles are sums: YesNo + Question is 4 + 32 = 36, YesNoCancel + Exclamation is 3 + 48 = 51.
    // OkCancel alone is 1, with no icon part, hence NoIcon.
    const Case cases[] = {
        {YesNo + Question, {"No", "S\u00ec"}, QMessageBox::Question},
        {YesNoCancel + Exclamation, {"Annulla", "No", "S\u00ec"}, QMessageBox::Warning},
        {OkOnly + Critical, {"OK"}, QMessageBox::Critical},
        {OkCancel, {"Annulla", "OK"}, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        QStringList seen;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // What the box shows is copied out while it is open. Any button will do to close it, so
        // the result of MsgBox is not checked here.
        whenModalOpens<QMessageBox>([&](QMessageBox* box) {
            seen = buttonTexts(box);
            title = box->windowTitle();
            icon = box->icon();
            box->buttons().front()->click();
        });
        MsgBox("Domanda", c.style, "Conferma");
        EXPECT_EQ(seen, c.buttons) << c.style;
        EXPECT_EQ(title, "Conferma");
        EXPECT_EQ(icon, c.icon);
    }
}

TEST(Dialogs, RealMessageBoxReturnsTheButtonPressed)
{
    // Buttons are found by their standard role, so this does not depend on the language of their
    // texts.
    whenModalOpens<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(MsgBox("Eliminare?", YesNo, "Conferma"), MsgBoxResult::No);
    whenModalOpens<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(MsgBox("Eliminare?", YesNoCancel, "Conferma"), MsgBoxResult::Yes);
    whenModalOpens<QMessageBox>([](QMessageBox* box) { box->reject(); });
    EXPECT_EQ(MsgBox("Eliminare?", YesNoCancel, "Conferma"), MsgBoxResult::Cancel);
}

// A box with a short text takes its title's width as windows do: the title bar shows it whole.
TEST(Dialogs, ARealMessageBoxIsAsWideAsItsTitle)
{
    // One text longer than its title (22 characters against 16) and one much shorter (6 against
    // 31), where the title has to set the width.
    const struct {
        const char* testo;
        const char* titolo;
    } casi[] = {{"Configurazione Salvata", "Fine Salvataggio"}, {"Fatto.", "Ricostruzione Database e Indici"}};
    for (const auto& c : casi) {
        int larghezza = 0, serve = 0;
        QSize dentro, tutto;
        whenModalOpens<QMessageBox>([&](QMessageBox* box) {
            larghezza = box->width();
            serve = frameWidthForTitle(box);
            dentro = box->layout()->totalMinimumSize();
            tutto = box->size();
            box->buttons().front()->click();
        });
        MsgBox(QString::fromUtf8(c.testo), OkOnly, QString::fromUtf8(c.titolo));
        // Both widths start at 0, so without this check the next one would pass as 0 >= 0 even if
        // no box had opened.
        EXPECT_GT(serve, 0) << c.titolo;
        EXPECT_GE(larghezza, serve) << c.titolo;
        EXPECT_GE(tutto.height(), dentro.height()) << c.titolo;
    }
}

TEST(Dialogs, RealInputBoxMasksPasswords)
{
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    whenModalOpens<QInputDialog>([&](QInputDialog* d) {
        mode = d->textEchoMode();
        d->setTextValue("segreta");
        d->accept();
    });
    EXPECT_EQ(InputBox("Inserire la password Master", "Area protetta", QString(), true), "segreta");
    EXPECT_EQ(mode, QLineEdit::Password);
    // Text typed before cancelling is dropped, and the default does not come back either: the
    // answer is empty.
    whenModalOpens<QInputDialog>([](QInputDialog* d) {
        d->setTextValue("scritto");
        d->reject();
    });
    EXPECT_EQ(InputBox("Data", "Data", "01/01/2024"), "");
}

TEST(Dialogs, CancelledInputBoxToldFromEmptyAnswer)
{
    whenModalOpens<QInputDialog>([](QInputDialog* d) { d->reject(); });
    EXPECT_EQ(InputBoxOrCancel("Abreviazione:", "Abreviazione", "RIPARATO"), std::nullopt);
    whenModalOpens<QInputDialog>([](QInputDialog* d) {
        d->setTextValue(QString());
        d->accept();
    });
    // An optional without a value never equals a QString, so this fails if an accepted empty
    // answer is reported as cancelled. A null and an empty QString compare equal.
    EXPECT_EQ(InputBoxOrCancel("Abreviazione:", "Abreviazione", "RIPARATO"), QString());
    DialogScript script;
    // Created after the real boxes above, because a script answers in place of showing them.
    script.cancel().answerText(QString()).answerText("IN LAV.");
    EXPECT_EQ(InputBoxOrCancel("Abreviazione:"), std::nullopt);
    EXPECT_EQ(InputBoxOrCancel("Abreviazione:"), QString());
    EXPECT_EQ(InputBoxOrCancel("Abreviazione:"), "IN LAV.");
}

namespace {

// Measured on the frame, since a title bar puts the centre of the inner area lower than the centre
// of the whole window.
QPoint centreOf(const QWidget& w)
{
    return w.frameGeometry().center();
}

} // namespace

// A window opens centred on the window that opens it: the active one for a window without
// a parent (the main window's own), its parent's for a dialog; one its code placed stays.
TEST(WindowPlacement, ANewWindowOpensCentredOnTheWindowThatOpensIt)
{
    QWidget opener;
    opener.setGeometry(420, 260, 300, 200);
    opener.show();
    opener.activateWindow();
    QApplication::processEvents();
    // A window without a parent is centred on the active one, so the checks below mean nothing
    // unless the opener is active.
    ASSERT_EQ(QApplication::activeWindow(), &opener);

    QWidget news;
    news.resize(120, 80);
    news.show();
    // The sum of the horizontal and vertical distances: one pixel off each way, as halving odd
    // sizes can give, makes 2 and passes.
    EXPECT_LE((centreOf(news) - centreOf(opener)).manhattanLength(), 2);

    QDialog parentless;
    parentless.resize(100, 60);
    parentless.show();
    EXPECT_LE((centreOf(parentless) - centreOf(opener)).manhattanLength(), 2);

    // Centred near (120, 95), far from the opener's (570, 360), so the check tells the parent from
    // the active window.
    QWidget other;
    other.setGeometry(20, 20, 200, 150);
    other.show();
    QDialog child(&other);
    child.resize(80, 40);
    child.show();
    EXPECT_LE((centreOf(child) - centreOf(other)).manhattanLength(), 2);

    // setGeometry gives a position as well as a size, where the windows above had only resize.
    QWidget placed;
    placed.setGeometry(5, 7, 90, 50);
    placed.show();
    EXPECT_EQ(placed.geometry().topLeft(), QPoint(5, 7));
}

// A window bigger than the room beside its opener stays on the screen.
TEST(WindowPlacement, AWindowStaysOnItsScreen)
{
    QWidget opener;
    const QRect screen = opener.screen()->availableGeometry();
    // The opener sits in the bottom right corner. A window of half the screen's size centred on it
    // would run past both edges, so it has to be moved back.
    opener.setGeometry(screen.right() - 100, screen.bottom() - 100, 100, 100);
    opener.show();
    opener.activateWindow();
    QApplication::processEvents();
    QWidget big;
    big.resize(screen.width() / 2, screen.height() / 2);
    big.show();
    EXPECT_TRUE(screen.contains(big.frameGeometry())) << big.frameGeometry().x() << "," << big.frameGeometry().y();
}

// A window taller than the screen shrinks to fit it with its frame, as the window system
// draws it or, before the first show, a title bar; one its code centres on the screen keeps
// its title bar on the screen too. None gets shorter than its minimum.
TEST(WindowPlacement, AWindowTallerThanTheScreenShrinksToFitWithItsFrame)
{
    QWidget opener;
    const QRect screen = opener.screen()->availableGeometry();
    opener.setGeometry(screen.left() + 40, screen.top() + 40, 200, 200);
    opener.show();
    opener.activateWindow();
    QApplication::processEvents();
    // The outer rectangle of a window. When frame and inner area are the same, a title bar's
    // height is added above, so that room for one is still required.
    const auto cornice = [](const QWidget& w) {
        const QRect fuori = w.frameGeometry();
        return fuori != w.geometry() ? fuori : w.geometry().adjusted(0, -w.style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    };

    QWidget tall;
    tall.resize(300, screen.height() + 200);
    tall.show();
    EXPECT_TRUE(screen.contains(cornice(tall))) << cornice(tall).y() << " " << cornice(tall).height();
    // Guards against shrinking too far: at most two title bars' height may be lost from the
    // screen's height.
    EXPECT_GE(tall.height(), screen.height() - 2 * tall.style()->pixelMetric(QStyle::PM_TitleBarHeight));

    // As the list windows do as they load.
    struct CentredOnLoad : QWidget {
        void showEvent(QShowEvent* e) override
        {
            QWidget::showEvent(e);
            centreOnScreen(this);
        }
    } centred;
    // Fits the screen by itself with 4 pixels to spare, but not once a taller title bar is added.
    centred.resize(300, screen.height() - 4);
    centred.show();
    EXPECT_TRUE(screen.contains(cornice(centred))) << cornice(centred).y() << " " << cornice(centred).height();

    QWidget unshrinkable;
    // Shrinking from 100 pixels over the screen's height must stop at the minimum, 50 over.
    unshrinkable.setMinimumHeight(screen.height() + 50);
    unshrinkable.resize(300, screen.height() + 100);
    unshrinkable.show();
    EXPECT_EQ(unshrinkable.height(), screen.height() + 50);
}

// A long message box, which Qt sizes to its text only as it shows, opens centred on its
// window all the same.
TEST(WindowPlacement, ALongMessageBoxOpensCentredOnItsWindow)
{
    QWidget opener;
    const QRect screen = opener.screen()->availableGeometry();
    opener.setGeometry(screen.left() + 40, screen.top() + 40, screen.width() - 80, screen.height() - 80);
    opener.show();
    opener.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &opener);
    // The word has 11 letters, so the joined texts are 35, 719 and 1919 characters long. A
    // position worked out from the size before the text was laid out would be off centre.
    for (const int parole : {3, 60, 160}) {
        QPoint centro;
        QSize dimensione;
        // Centre and size are taken from inside the box's event loop, when it is already on show.
        whenModalOpens<QMessageBox>([&](QMessageBox* box) {
            centro = centreOf(*box);
            dimensione = box->size();
            box->buttons().front()->click();
        });
        MsgBox(QStringList(parole, QStringLiteral("Impossibile")).join(u' '), OkOnly + Exclamation, "Attenzione");
        EXPECT_LE((centro - centreOf(opener)).manhattanLength(), 2)
            << parole << " parole: " << dimensione.width() << "x" << dimensione.height() << " a " << centro.x() << ","
            << centro.y();
    }
}
