#pragma once
// The login at start, when operators are managed.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace fx::frame {

struct Contesto;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(Contesto& contesto, QWidget* parent = nullptr);

    QString NomeUtenteLoggato; // the operator who logged in; empty when nobody did

    QLineEdit* txtNomeUtente;
    QLineEdit* txtPwdUtente;
    QPushButton* cmdLogin;
    QPushButton* cmdEsci;

    void cmdLogin_Click();
    void cmdEsci_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Contesto& contesto_;
};

} // namespace fx::frame
