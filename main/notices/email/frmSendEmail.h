#pragma once
// The window "Email": one e-mail about a job card, written from a stored template of the
// recipient kind with the card's values in place of the placeholders, sent over SMTP with
// the settings of TImpostEmail. The caller sets the three public members and shows it
// modally; nothing is handed back.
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

namespace fx::email {

class frmSendEmail : public QDialog {
    Q_OBJECT
public:
    // strConn: the program-wide connection string, opened for each read and closed after it.
    // util: the program's utility object; null makes the window use one of its own.
    frmSendEmail(QString strConn, UtilFunctions* util, QWidget* parent = nullptr);
    ~frmSendEmail() override;

    QString TipoDestinatario;     // "Cliente", "Committente" or "CentroEsterno"
    QString PrimoDestinatario;
    QString CampiDatiDinanici;    // items joined by "|,| ", each "[Key] = value"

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
