/*
 * Queues a key press and its release for the object that has the focus. postKeyToFocus returns
 * before either is handled; they arrive in that order once the event loop runs.
 */
#include "platform/os/KeyPress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace fx::os {

namespace {
QString textOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        // Qt gives these keys their ASCII codes, so Key_A (0x41) yields "A", upper case whatever
        // the modifiers.
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
            return QString(QChar(key));
        return QString();
    }
}
} // namespace

bool postKeyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QObject* target = QApplication::focusWidget();
    if (!target)
        target = QGuiApplication::focusObject();
    if (!target)
        return false;
    const QString text = textOf(key);
    // The event queue takes ownership and deletes the events, so they must come from new.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
    return true;
}

} // namespace fx::os
