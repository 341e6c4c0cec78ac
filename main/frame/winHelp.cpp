#include "main/frame/winHelp.h"

#include "platform/ui/Kit.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::frame {

winHelp::winHelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("winHelp"));
    setWindowTitle(QStringLiteral("Aiuto"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* colonna = new QVBoxLayout(this);
    TextHelp = fx::ui::textArea(this, QStringLiteral("TextHelp"));
    TextHelp->setReadOnly(true);
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    colonna->addWidget(TextHelp);
    colonna->addWidget(cmdChiudi);
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
}

void winHelp::SetHelpText(const QString& testo)
{
    TextHelp->setPlainText(testo);
}

} // namespace fx::frame
