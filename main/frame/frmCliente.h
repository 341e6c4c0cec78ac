#pragma once
// The customer record dialog: shows one customer (or an empty record for a new one) and
// saves it after the duplicate checks. The caller names the customer (0 = new), shows the
// dialog modally and reads ID_Cliente back: the saved row's ID, unchanged when closed
// without saving.
#include "main/frame/Clienti.h"
#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::frame {

struct Contesto;

class frmCliente : public QDialog {
    Q_OBJECT
public:
    frmCliente(Contesto& contesto, int idCliente, QWidget* parent = nullptr, ProfiloClienti profilo = ProfiloClienti::Principale);
    // For the openers that do not hand the context yet: the running program's; they set
    // ID_Cliente before showing the dialog.
    explicit frmCliente(QWidget* parent = nullptr);
    ~frmCliente() override;

    int ID_Cliente = 0;

    QLineEdit* txtCliente_NomeCognome;
    QLineEdit* txtCliente_Indirizzo;
    QLineEdit* txtCliente_Citta;
    QLineEdit* txtCliente_Cap;
    QLineEdit* txtCliente_Prov;
    QLineEdit* txtTelFisso;
    QLineEdit* txtCliente_NumeroTelefono;
    QLineEdit* txtCodFis;
    QLineEdit* txtPIVA;
    QLineEdit* txtCliente_Email;
    QPlainTextEdit* txtAnnotazioni;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;

    void Form_Load();
    void CaricaDatiCliente();
    void cmdSalva_Click();
    void cmdChiudi_Click();
    // False when its load failed: the window closed, and its opener reads nothing after it.
    bool caricato() const { return letto_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    DatiCliente datiDigitati() const;
    void Form_Unload();

    Contesto& contesto_;
    const ProfiloClienti profilo_;
    fx::db::ConnectionOwner cn_;
    bool caricato_ = false;
    bool letto_ = false;
};

} // namespace fx::frame
