#include "main/frame/winHelp.h"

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
    TextHelp = new QPlainTextEdit(this);
    TextHelp->setObjectName(QStringLiteral("TextHelp"));
    TextHelp->setReadOnly(true);
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    colonna->addWidget(TextHelp);
    colonna->addWidget(cmdChiudi);
    connect(cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
}

void winHelp::SetHelpText(const QString& testo)
{
    TextHelp->setPlainText(testo);
}

} // namespace fx::frame
