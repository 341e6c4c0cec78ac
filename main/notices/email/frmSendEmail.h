#pragma once
// The window "Email": one e-mail about a job card, written from a stored template of the
// recipient kind with the card's values in place of the placeholders, sent over SMTP with
// the settings of TImpostEmail. The opener hands the context and the parameters to the
// constructor and shows it modally; nothing is handed back.
#include <QDialog>
#include <QString>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace fx {
class UtilFunctions;
}
namespace fx::frame {
struct Contesto;
}

namespace fx::email {

// What the opener hands the window.
struct ParametriEmail {
    QString TipoDestinatario; // "Cliente", "Committente" or "CentroEsterno"
    QString PrimoDestinatario;
    QString CampiDatiDinanici; // items joined by "|,| ", each "[Key] = value"
};

class frmSendEmail : public QDialog {
    Q_OBJECT
public:
    // The context's connection string is opened for each read and closed after it.
    // util: the program's utility object; null makes the window use one of its own.
    frmSendEmail(frame::Contesto& contesto, ParametriEmail parametri, UtilFunctions* util, QWidget* parent = nullptr);
    // The earlier opener's form: the connection string here, the three members below set
    // before the window is shown.
    frmSendEmail(QString strConn, UtilFunctions* util, QWidget* parent = nullptr);
    ~frmSendEmail() override;

    // The parameters as the window uses them (filled by the first constructor).
    QString TipoDestinatario;
    QString PrimoDestinatario;
    QString CampiDatiDinanici;

    // Runs once, at the first show when not called before.
    void Form_Load();
    void ListNomeModello_Click();
    void cmdInvia_Click();
    void cmdChiudi_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CaricaModelli();
    void SostituisciSegnaposto();
    void MostraDettaglioModello();
    void stato(const QString& testo, const QColor& colore);
    void inviaGrassetto(bool grassetto);

    QString strConn_;
    UtilFunctions* util_;
    std::unique_ptr<UtilFunctions> propria_;
    bool caricata_ = false;

    QListWidget* ListNomeModello;
    QGroupBox* FrameDettaglioModello;
    QLineEdit* txtMittente;
    QLineEdit* txtDestinatarioCC;
    QLineEdit* txtDestinatarioBCC;
    QLineEdit* txtPrimoDestinatario;
    QLineEdit* txtOggetto;
    QPlainTextEdit* txtCorpo;
    QPushButton* cmdInvia;
    QLabel* LabelAttendereInvio;
    QPushButton* cmdChiudi;
};

} // namespace fx::email
