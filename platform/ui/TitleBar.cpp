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
    const QFontMetrics m(QApplication::font("QMdiSubWindowTitleBar"));
    return m.horizontalAdvance(title) + 4 * bar + 2 * (bar / 6);
}

} // namespace fx::ui
