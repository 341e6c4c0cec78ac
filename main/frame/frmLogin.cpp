/*
 * Asks for name and password and checks them against the database at start. The result is
 * NomeUtenteLoggato: cmdLogin_Click accepts the dialog whatever VerificaLogin returned, so the
 * caller has to look at the name, not only at the dialog's result. Only a database error keeps the
 * dialog open.
 */
#include "main/frame/frmLogin.h"

#include "main/frame/Contesto.h"
#include "main/frame/Operatori.h"
#include "shared/programma/Errori.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Kit.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>

namespace fx::frame {

frmLogin::frmLogin(Contesto& contesto, QWidget* parent) : QDialog(parent), contesto_(contesto)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    fx::ui::Form f(this);
    txtNomeUtente = fx::ui::sized(fx::ui::box(this, QStringLiteral("txtNomeUtente")), 20);
    txtPwdUtente = fx::ui::sized(fx::ui::box(this, QStringLiteral("txtPwdUtente")), 20);
    txtPwdUtente->setEchoMode(QLineEdit::Password);
    cmdLogin = fx::ui::button(this, QStringLiteral("cmdLogin"), QStringLiteral("Login"));
    cmdEsci = fx::ui::button(this, QStringLiteral("cmdEsci"), QStringLiteral("Esci"));
    f.row(QStringLiteral("Nome Utente:"), txtNomeUtente);
    f.row(QStringLiteral("Password:"), txtPwdUtente);
    f.buttons({cmdLogin, cmdEsci});

    // Enter in the name moves on to the password; Enter there logs in.
    connect(txtNomeUtente, &QLineEdit::returnPressed, txtPwdUtente, [this] { txtPwdUtente->setFocus(); });
    connect(txtPwdUtente, &QLineEdit::returnPressed, this, &frmLogin::cmdLogin_Click);
    connect(cmdLogin, &QPushButton::clicked, this, &frmLogin::cmdLogin_Click);
    connect(cmdEsci, &QPushButton::clicked, this, &frmLogin::cmdEsci_Click);
}

void frmLogin::cmdLogin_Click()
{
    // Emptied first, so that an attempt ending in an error cannot leave the name of an earlier
    // one.
    NomeUtenteLoggato.clear();
    try {
        auto cn = fx::db::Connection::open(contesto_.StrConnessioneDB);
        NomeUtenteLoggato = VerificaLogin(*cn, txtNomeUtente->text(), txtPwdUtente->text());
    } catch (const fx::db::DbError& e) {
        // Both boxes keep their text, and the login can be tried again.
        MostraErrore(e);
        return;
    }
    txtPwdUtente->clear();
    accept();
}

void frmLogin::cmdEsci_Click()
{
    NomeUtenteLoggato.clear();
    reject();
}

void frmLogin::closeEvent(QCloseEvent* e)
{
    // Closing from the title bar leaves no name, as Esci does.
    NomeUtenteLoggato.clear();
    QDialog::closeEvent(e);
}

} // namespace fx::frame
