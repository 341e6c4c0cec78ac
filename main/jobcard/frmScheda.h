#pragma once
// The job card window "Scheda Apparecchio": one TApparecchi row with its customer, principal,
// service centre, attachments and quality-control results. The card's data, rules and save
// live in SchedaCore; this window shows them and turns the operator's edits into them.
#include "SchedaCore.h"

#include <clsEnhTextBox.h>

#include <QDialog>
#include <memory>

class QComboBox;
class QPushButton;

namespace fx::jobcard {

class frmScheda : public QDialog {
    Q_OBJECT
public:
    // amministratore and operatore: UtenteAmministratore and NomeOperatoreCorrente of the program.
    frmScheda(bool amministratore, QString operatore, QWidget* parent = nullptr);
    ~frmScheda() override;

    // Set before Form_Load (the opener's public members).
    long long IDScheda = 0;
    QString actual_strConn;

    void Form_Load();
    void SegnaModificato();
    void cmdSalva_Click();
    void cmdChiudi_Click();
    void cmdGenera_Click();
    void cmdCodBarreFromImei_Click();

    // Notices: the quick e-mail, the e-mail from a template, the courtesy-device line in
    // the printed notes and the internal notes behind the master password.
    void cmdEmailCliente_Click();
    void cmdEmailCommittente_Click();
    void cmdEmailCentroAssistenza_Click();
    void cmdEmailDaModelloCliente_Click();
    void cmdEmailDaModelloCommittente_Click();
    void cmdEmailDaModelloCentroEsterno_Click();
    void cmdAppCortesiaNote_Click();
    void cmdScopriNoteInterne_Click();

    bool blnModificato = false;
    bool blnCaricamento = false;
    int intStatoCaricato = 0;
    int intStatoPredefinito = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void costruisci();
    void ImpostaScheda();
    void CaricaComboMarche();
    void CaricaComboTipi();
    void CaricaComboStati();
    void SelezionaOperatore(const QString& nome);
    void mostraDati(const DatiScheda& d);
    DatiScheda leggiDati() const;
    void txtCodBarreW_Changed();
    void Form_Unload();
    void collegaNotifiche();
    void ComponiEmail(const QString& tipo);
    QString CampiModelloEmail() const;
    void emailDaModello(const QString& tipo, const QString& primoDestinatario);

    QWidget* ctl(const QString& nome) const;
    frame::clsEnhTextBox* wrapper(const QString& box, const QString& tipo, bool obbligo, bool selAll);

    bool amministratore_;
    QString operatore_;
    std::unique_ptr<db::Connection> conn_;
    ImpostazioniScheda imp_;
    DatiScheda dati_;
    QString codBarreIniziale_; // the last accepted barcode, put back when a code is refused
};

} // namespace fx::jobcard
