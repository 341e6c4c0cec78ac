/*
 * Builds a separate top-level window with a read-only text box and a close button; SetHelpText
 * fills it afterwards and may be called again while it is open.
 */
#include "main/frame/winHelp.h"

#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace fx::frame {

winHelp::winHelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("winHelp"));
    setWindowTitle(QStringLiteral("Aiuto"));
    // Closing destroys the window, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    fx::ui::Form f(this);
    TextHelp = f.wide(fx::ui::textArea(this, QStringLiteral("TextHelp")));
    TextHelp->setReadOnly(true);
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdChiudi});
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
}

void winHelp::SetHelpText(const QString& testo)
{
    TextHelp->setPlainText(testo);
}

} // namespace fx::frame
