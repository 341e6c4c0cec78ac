#pragma once
// Every message box, input box and file or folder choice of the suite goes through here,
// so that the titles, icons and Italian button texts are the same everywhere and tests
// can answer them (setDialogHook, DialogScript).
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class QApplication;
class QWidget;

namespace fx::ui {

// Buttons, icon and default button, added together as the windows write them
// (YesNo + Question).
enum MsgBoxStyle : int {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};

enum class MsgBoxResult : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The title of a box that has none of its own; the application name until set.
void setProgramTitle(const QString& title);
QString programTitle();

MsgBoxResult MsgBox(const QString& prompt, int style = OkOnly, const QString& title = QString());

// The text typed, or empty text when the box is cancelled. Masked shows "*" for each
// character (passwords).
QString InputBox(
    const QString& prompt, const QString& title = QString(), const QString& defaultText = QString(), bool masked = false);
// The same, telling a cancelled box (nullopt) from an empty answer.
std::optional<QString> InputBoxOrCancel(
    const QString& prompt, const QString& title = QString(), const QString& defaultText = QString(), bool masked = false);

// The chosen path, or empty text when the dialog is cancelled. The filter uses Qt's syntax
// ("Immagini (*.jpg *.bmp)"); empty means every file.
QString GetOpenFileName(QWidget* parent, const QString& title, const QString& directory, const QString& fileName = QString(),
    const QString& filter = QString());
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& directory, const QString& fileName = QString(),
    const QString& filter = QString());
QString BrowseForFolder(QWidget* parent, const QString& title, const QString& startDirectory);

// Once per program: a window shown for the first time opens centred on the window that opens
// it (its parent's window, else the active one) and within that window's screen; one that its
// own code placed before showing it keeps its place; with no window open, on the screen's centre.
// One taller than the screen's available area, with its frame, is shortened to fit it.
void centreNewWindows(QApplication& app);
// Where such a window of that size opens beside an opener (null: none): the top left corner
// of its frame, the frame and the window inside the screen's available area.
QPoint centredPosition(const QWidget* window, const QWidget* opener);
// Where to move such a window about to show so that its frame opens at centredPosition
// (before its first show the window system has not told the frame yet).
QPoint openingPosition(const QWidget* window, const QWidget* opener);

struct DialogRequest {
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder };
    Kind kind = Kind::Message;
    QString prompt; // message or input prompt
    QString title; // as shown (the program title when the caller gave none)
    int style = OkOnly; // message boxes
    QString defaultText; // input boxes
    bool masked = false; // input boxes
    QString directory; // file and folder dialogs
    QString fileName;
    QString filter;
};

struct DialogAnswer {
    MsgBoxResult button = MsgBoxResult::Ok; // message boxes
    std::optional<QString> text; // input and file dialogs; none = cancelled
};

// When set, no dialog is shown: the hook receives each request and gives the answer.
using DialogHook = std::function<DialogAnswer(const DialogRequest&)>;
void setDialogHook(DialogHook hook);

} // namespace fx::ui
