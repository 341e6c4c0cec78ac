#pragma once
// The window "Modelli Email": the e-mail templates of TModelliEmail by recipient kind and
// name (sender, copy and blind-copy addresses, subject, body), with the placeholders the
// job card fills in. Its connection is open from the first show until it closes; a command
// after a failure opens it again.
#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <QString>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace fx::editors::posta {

class frmModelli : public QDialog {
    Q_OBJECT
public:
    explicit frmModelli(QString strConn, QWidget* parent = nullptr);
    ~frmModelli() override;

    // Runs once, at the first show when not called before. A failed load is one box and the
    // window closes.
    void Form_Load();
    // False when its load failed.
    bool caricato() const { return letto_; }
    void OptionDestinatario_Click(int indice);
    void ListNomeModello_Click();
    void ListCampi_DblClick();
    void cmdAggiungiModello_Click();
    void cmdModificaModello_Click();
    void cmdEliminaModello_Click();
    void cmdSalva_Click();
    void cmdChiudi_Click();

    // The recipient kind of the chosen option button.
    const QString& tipoCorrente() const { return tipo_; }

    std::array<QRadioButton*, 3> OptionDestinatario;
    QListWidget* ListNomeModello;
    QPushButton* cmdAggiungiModello;
    QPushButton* cmdModificaModello;
    QPushButton* cmdEliminaModello;
    QGroupBox* FrameDettaglioModello;
    QLineEdit* txtMittente;
    QLineEdit* txtDestinatarioCC;
    QLineEdit* txtDestinatarioBCC;
    QLineEdit* txtOggetto;
    QPlainTextEdit* txtCorpo;
    QPushButton* cmdSalva;
    QLabel* LabelCampiDisponibili;
    QListWidget* ListCampi;
    QPushButton* cmdChiudi;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    void CaricaCampiDisponibili();
    // The kind's templates into the list; a failure is thrown to the caller.
    void ScegliDestinatario(int indice);
    void CaricaModello(const QString& nome);
    void NascondiDettaglio();
    void MostraDettaglio();
    void salvaGrassetto(bool grassetto);
    // The item of the selected template; null when none is selected.
    QListWidgetItem* voceScelta() const;

    db::ConnectionOwner cn_;
    QString tipo_;
    bool caricata_ = false;
    bool letto_ = false;
};

} // namespace fx::editors::posta
