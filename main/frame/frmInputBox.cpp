/*
 * Asks for a password and looks up the operator it belongs to. The caller sets StrConn before
 * running the dialog and reads strOperatore afterwards. OK closes with accept() whatever the
 * lookup returned, so the answer is in strOperatore, not in the dialog's result.
 */
#include "main/frame/frmInputBox.h"

#include "main/frame/Operatori.h"

#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace fx::frame {

frmInputBox::frmInputBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInputBox"));
    fx::ui::Form f(this);
    lblDescrizioneInput = f.wide(new QLabel(this));
    lblDescrizioneInput->setObjectName(QStringLiteral("lblDescrizioneInput"));
    lblDescrizioneInput->setWordWrap(true);
    // A question of a few words stays on one line.
    lblDescrizioneInput->setMinimumWidth(fx::ui::widthFor(lblDescrizioneInput, 40));
    txtInputString = f.row(QString(), fx::ui::sized(fx::ui::box(this, QStringLiteral("txtInputString")), 20));
    txtInputString->setEchoMode(QLineEdit::Password);
    cmdOK = fx::ui::button(this, QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdChiudi = fx::ui::button(this, QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    f.buttons({cmdOK, cmdChiudi});
    connect(txtInputString, &QLineEdit::returnPressed, this, &frmInputBox::cmdOK_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmInputBox::cmdOK_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &frmInputBox::cmdChiudi_Click);
}

// Reached from the button and from Enter in the box. An empty password is ignored; a database
// error is shown and leaves the dialog open with the text still typed, ready for another try.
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
    // The password does not stay in the box after the dialog is done.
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
    // The title bar's close counts as Chiudi: no operator.
    strOperatore = QStringLiteral("-1");
    QDialog::closeEvent(e);
}

} // namespace fx::frame
