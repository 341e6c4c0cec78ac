#include "main/frame/frmInputBox.h"

#include "main/frame/Operatori.h"

#include "main/frame/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Kit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fx::frame {

frmInputBox::frmInputBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInputBox"));
    auto* colonna = new QVBoxLayout(this);
    lblDescrizioneInput = new QLabel(this);
    lblDescrizioneInput->setObjectName(QStringLiteral("lblDescrizioneInput"));
    txtInputString = fx::ui::box(this, QStringLiteral("txtInputString"));
    txtInputString->setEchoMode(QLineEdit::Password);
    cmdOK = fx::ui::button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    colonna->addWidget(lblDescrizioneInput);
    colonna->addWidget(txtInputString);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addWidget(cmdOK);
    pulsanti->addWidget(cmdChiudi);
    colonna->addLayout(pulsanti);
    connect(txtInputString, &QLineEdit::returnPressed, this, &frmInputBox::cmdOK_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmInputBox::cmdOK_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmInputBox::cmdChiudi_Click);
}

void frmInputBox::cmdOK_Click()
{
    if (txtInputString->text().isEmpty())
        return;
    try {
        auto cn = fx::db::Connection::open(StrConn);
        strOperatore = OperatoreConPassword(*cn, txtInputString->text());
    } catch (const fx::db::DbError& e) {
        MostraErrore(e);
        return;
    }
    txtInputString->clear();
    accept();
}

void frmInputBox::cmdChiudi_Click()
{
    strOperatore = QStringLiteral("-1");
    reject();
}

void frmInputBox::closeEvent(QCloseEvent* e)
{
    strOperatore = QStringLiteral("-1");
    QDialog::closeEvent(e);
}

} // namespace fx::frame
