#pragma once
// The window "ParametriPosta": the SMTP settings of the single row of TImpostEmail, and
// the door to the e-mail templates (frmModelli). It opens a connection only for the
// length of a load or a save. The stored password is never put into the window: the box
// starts empty, an empty box keeps the stored password, a typed one replaces it.
#include "platform/os/SecretStore.h"
#include "platform/types/Value.h"

#include <QDialog>
#include <QString>
#include <map>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fx::frame {
struct RigaAvvio;
}

namespace fx::editors::posta {

class frmMain : public QDialog {
    Q_OBJECT
public:
    // segreti: the store that seals a typed password (the installation's in the program).
    frmMain(QString strConn, os::SecretStore segreti, QWidget* parent = nullptr);
    ~frmMain() override;

    // Runs once, at the first show when not called before.
    void Form_Load();
    void cmdSalva_Click();
    void cmdModelliEmail_Click();
    void cmdChiudi_Click();

    QGroupBox* FrameImpostazioniServer;
    QLineEdit* txtSmtpServer;
    QLineEdit* txtSmtpPort;
    QCheckBox* chkUseSSL;
    QLineEdit* txtSmtpUsername;
    QLineEdit* txtSmtpPassword;
    QLineEdit* txtSmtpAuthMethod;
    QLineEdit* txtMailSendMethod;
    QPushButton* cmdModelliEmail;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The columns whose box still shows what the load showed, with the value read.
    std::map<QString, Value> comeLetti() const;

    QString strConn_;
    os::SecretStore segreti_;
    bool caricata_ = false;
};

// The program's first window in the window registry, over the connection string of field 1.
void registraParametriPosta();
// Shows it; true, as the start-up expects.
bool avviaParametriPosta(const frame::RigaAvvio& riga);

} // namespace fx::editors::posta
