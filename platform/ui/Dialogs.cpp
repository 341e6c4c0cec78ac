#include "platform/ui/Dialogs.h"

#include "platform/ui/TitleBar.h"
#include "platform/ui/UiSetup.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>

namespace fx::ui {

namespace {

DialogHook& hook()
{
    static DialogHook h;
    return h;
}

QString& titleStore()
{
    static QString t;
    return t;
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? programTitle() : title;
}

struct ButtonSpec {
    QMessageBox::StandardButton button;
    MsgBoxResult result;
    const char* italian;
};

std::vector<ButtonSpec> buttonsOf(int style)
{
    using B = QMessageBox;
    switch (style & 7) {
    case OkCancel:
        return {{B::Ok, MsgBoxResult::Ok, "OK"}, {B::Cancel, MsgBoxResult::Cancel, "Annulla"}};
    case AbortRetryIgnore:
        return {{B::Abort, MsgBoxResult::Abort, "Interrompi"}, {B::Retry, MsgBoxResult::Retry, "Riprova"},
            {B::Ignore, MsgBoxResult::Ignore, "Ignora"}};
    case YesNoCancel:
        return {{B::Yes, MsgBoxResult::Yes, "S\u00ec"}, {B::No, MsgBoxResult::No, "No"},
            {B::Cancel, MsgBoxResult::Cancel, "Annulla"}};
    case YesNo:
        return {{B::Yes, MsgBoxResult::Yes, "S\u00ec"}, {B::No, MsgBoxResult::No, "No"}};
    case RetryCancel:
        return {{B::Retry, MsgBoxResult::Retry, "Riprova"}, {B::Cancel, MsgBoxResult::Cancel, "Annulla"}};
    default:
        return {{B::Ok, MsgBoxResult::Ok, "OK"}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case Critical:
        return QMessageBox::Critical;
    case Question:
        return QMessageBox::Question;
    case Exclamation:
        return QMessageBox::Warning;
    case Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

std::optional<QString> fileRequest(DialogRequest::Kind kind, QWidget* parent, const QString& title, const QString& directory,
    const QString& fileName, const QString& filter)
{
    DialogRequest r;
    r.kind = kind;
    r.title = title;
    r.directory = directory;
    r.fileName = fileName;
    r.filter = filter;
    if (hook())
        return hook()(r).text;
    const QString start = fileName.isEmpty() ? directory : QDir(directory).filePath(fileName);
    QString chosen;
    switch (kind) {
    case DialogRequest::Kind::OpenFile:
        chosen = QFileDialog::getOpenFileName(parent, title, start, filter);
        break;
    case DialogRequest::Kind::SaveFile:
        chosen = QFileDialog::getSaveFileName(parent, title, start, filter);
        break;
    default:
        chosen = QFileDialog::getExistingDirectory(parent, title, directory);
        break;
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(chosen);
}

// A window the window system frames: no menu, tip or splash screen, and not maximised,
// full screen or minimised.
bool framedWindow(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
        break;
    default:
        return false;
    }
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

bool placedOnShow(const QWidget* w)
{
    return framedWindow(w) && !w->testAttribute(Qt::WA_Moved);
}

QMargins marginsOf(const QWidget* w)
{
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    return {
        inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom()};
}

bool frameKnown(const QWidget* w)
{
    return !marginsOf(w).isNull() || (w->windowFlags() & Qt::FramelessWindowHint);
}

// The frame the window manager draws round a window. Before its first show it is not known
// yet: the opener's stands for it, else another framed window's, else a title bar's height
// (the window is fitted again once the manager has framed it, fitFramed).
QMargins frameOf(const QWidget* window, const QWidget* opener)
{
    if (frameKnown(window))
        return marginsOf(window);
    if (opener && frameKnown(opener))
        return marginsOf(opener);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && framedWindow(w) && !marginsOf(w).isNull())
            return marginsOf(w);
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

QRect roomFor(const QWidget* window, const QWidget* opener)
{
    const QScreen* screen = opener ? opener->screen() : window->screen();
    return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), window->frameGeometry().size());
}

// The window that opens a window about to show: its parent's window, else the active one.
QWidget* openerOf(const QWidget* window)
{
    QWidget* opener = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    return opener == window || (opener && !opener->isVisible()) ? nullptr : opener;
}

// A window taller than the screen's room, with its frame, is shortened to fit it (no shorter
// than its minimum).
void fitOnScreen(QWidget* window, const QWidget* opener)
{
    const QMargins frame = frameOf(window, opener);
    const int fits = roomFor(window, opener).height() - frame.top() - frame.bottom();
    if (window->height() > fits)
        window->resize(window->width(), std::max(fits, window->minimumHeight()));
}

// A window placed before its frame was known, once the manager has framed it: shortened to
// the screen's room with the real frame, and its frame moved onto the screen where it stands
// past an edge. Once only, so that the window stays where the user then moves it.
const char* const kFittedProperty = "fx_fittedToFrame";

void fitFramed(QWidget* window)
{
    if (window->property(kFittedProperty).toBool() || !frameKnown(window))
        return;
    window->setProperty(kFittedProperty, true);
    const QRect room = roomFor(window, nullptr);
    fitOnScreen(window, nullptr);
    const QSize outer = window->size().grownBy(marginsOf(window));
    const QPoint at = window->frameGeometry().topLeft();
    const QPoint inside(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
        std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    if (inside != at)
        window->move(inside);
}

} // namespace

QPoint openingPosition(const QWidget* window, const QWidget* opener)
{
    const QMargins frame = frameOf(window, opener);
    const QPoint at = centredPosition(window, opener);
    // Until the window system knows the frame, a window's position is its inner area's.
    return frameKnown(window) ? at : at + QPoint(frame.left(), frame.top());
}

namespace {

// Runs before the window's own show handling, so that a dialog's centring on the screen
// (Qt's, for one without a parent) gives way to its opener's.
class WindowPlacer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && framedWindow(w)) {
                QWidget* opener = openerOf(w);
                fitOnScreen(w, opener);
                if (placedOnShow(w))
                    w->move(openingPosition(w, opener));
                // Placed with a frame guessed: fitted again when the real one is known.
                w->setProperty(kFittedProperty, frameKnown(w));
            }
        } else if (event->type() == QEvent::Expose && watched->isWindowType()) {
            // The manager frames a window before it maps it: the frame is known at its first exposure.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == watched && w->isVisible() && framedWindow(w) && w->property(kFittedProperty).isValid())
                    fitFramed(w);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Qt sizes a message box to its text as it shows, after the placer centred it at its first
// size, leaving a short text's title cut in the bar: it takes its title's width, as every
// window does, and is centred again at its own size.
class MessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Qt sizes it again at each request of its layout.
    bool event(QEvent* e) override
    {
        const bool handled = QMessageBox::event(e);
        if (e->type() == QEvent::LayoutRequest && widenToTitle())
            move(openingPosition(this, openerOf(this)));
        return handled;
    }
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e);
        widenToTitle();
        fitOnScreen(this, openerOf(this));
        move(openingPosition(this, openerOf(this)));
    }

private:
    // Against the width the box fixed for its text, not the one it has this instant: a size the
    // window manager reports on its way (narrower than the title) would otherwise be fixed for
    // good, and the text laid out for the wider box cut at the title's width.
    bool widenToTitle()
    {
        const int title = frameWidthForTitle(this);
        if (minimumWidth() >= title)
            return false;
        setFixedWidth(title);
        return true;
    }
};

} // namespace

void centreNewWindows(QApplication& app)
{
    static WindowPlacer* placer = nullptr;
    if (!placer) {
        placer = new WindowPlacer(&app);
        app.installEventFilter(placer);
    }
}

QPoint centredPosition(const QWidget* window, const QWidget* opener)
{
    const QRect room = roomFor(window, opener);
    const QRect around = opener ? opener->frameGeometry() : room;
    const QSize size = window->size().grownBy(frameOf(window, opener));
    const QPoint centred = around.center() - QPoint(size.width() / 2, size.height() / 2);
    return {std::clamp(centred.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())),
        std::clamp(centred.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()))};
}

void setProgramTitle(const QString& title)
{
    titleStore() = title;
}

QString programTitle()
{
    return titleStore().isEmpty() ? QCoreApplication::applicationName() : titleStore();
}

void setDialogHook(DialogHook h)
{
    hook() = std::move(h);
}

MsgBoxResult MsgBox(const QString& prompt, int style, const QString& title)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::Message;
    r.prompt = prompt;
    r.title = titleOr(title);
    r.style = style;
    if (hook())
        return hook()(r).button;

    MessageBox box(iconOf(style), r.title, prompt, QMessageBox::NoButton, QApplication::activeWindow());
    const std::vector<ButtonSpec> specs = buttonsOf(style);
    std::vector<QAbstractButton*> buttons;
    for (const ButtonSpec& s : specs) {
        QPushButton* b = box.addButton(s.button);
        if (!italianTranslationsLoaded())
            b->setText(QString::fromUtf8(s.italian));
        buttons.push_back(b);
    }
    const std::size_t def = (style & DefaultButton3) ? 2 : (style & DefaultButton2) ? 1 : 0;
    box.setDefaultButton(static_cast<QPushButton*>(buttons[std::min(def, buttons.size() - 1)]));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (buttons[i] == clicked)
            return specs[i].result;
    }
    // Closed with Esc or the close box: Cancel where there is one, else the only/last button.
    for (const ButtonSpec& s : specs) {
        if (s.result == MsgBoxResult::Cancel)
            return s.result;
    }
    return specs.back().result;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, bool masked)
{
    return InputBoxOrCancel(prompt, title, defaultText, masked).value_or(QString());
}

std::optional<QString> InputBoxOrCancel(const QString& prompt, const QString& title, const QString& defaultText, bool masked)
{
    DialogRequest r;
    r.kind = DialogRequest::Kind::Input;
    r.prompt = prompt;
    r.title = titleOr(title);
    r.defaultText = defaultText;
    r.masked = masked;
    if (hook())
        return hook()(r).text;
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), r.title, prompt, masked ? QLineEdit::Password : QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString GetOpenFileName(
    QWidget* parent, const QString& title, const QString& directory, const QString& fileName, const QString& filter)
{
    return fileRequest(DialogRequest::Kind::OpenFile, parent, title, directory, fileName, filter).value_or(QString());
}

QString GetSaveFileName(
    QWidget* parent, const QString& title, const QString& directory, const QString& fileName, const QString& filter)
{
    return fileRequest(DialogRequest::Kind::SaveFile, parent, title, directory, fileName, filter).value_or(QString());
}

QString BrowseForFolder(QWidget* parent, const QString& title, const QString& startDirectory)
{
    return fileRequest(DialogRequest::Kind::Folder, parent, title, startDirectory, QString(), QString()).value_or(QString());
}

} // namespace fx::ui
