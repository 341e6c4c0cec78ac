/*
 * Estimates the width a window's frame needs to show its title in full.
 */
#include "platform/ui/TitleBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

namespace fx::ui {

int frameWidthForTitle(const QWidget* window)
{
    QString title = window->windowTitle();
    title.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
    if (title.isEmpty())
        return 0;
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // With a bar 20 pixels high, 80 + 10 = 90 pixels are added to the text.
    return QFontMetrics(font).horizontalAdvance(title) + 4 * bar + bar / 2;
}

} // namespace fx::ui
