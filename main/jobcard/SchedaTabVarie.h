#pragma once
// The "Varie e Costi" tab: the repair's costs, the estimate, invoicing, the principal and
// the external service centre with their transport documents.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace fx::jobcard {

struct ProfiloScheda;
class SchedaAperta;

class SchedaTabVarie : public QWidget {
    Q_OBJECT
public:
    // The billing controls only where the profile has them (null otherwise).
    SchedaTabVarie(QWidget* padre, const ProfiloScheda& profilo);

    QLineEdit* txtCostoSubito;
    QLineEdit* txtCostoAddebitato;
    QLineEdit* txtCostoPreventivo;
    QLineEdit* txtDataPreventivo;
    QLineEdit* txtAccontoRiparazione;
    QLineEdit* txtRifDocRic;
    QCheckBox* chkDaFatturare;
    QCheckBox* chkFatturaEseguita;
    QPushButton* cmdReinviareInFatturazione;

    QLineEdit* txtCommittente;
    QPushButton* cmdSelezCommittente;
    QPushButton* cmdGestioneCommittenti;
    QPushButton* cmdEmailCommittente;
    QLineEdit* txtRifDDTUscitaComm;
    QLineEdit* txtRifDDTEntrataComm;

    QLineEdit* txtID_CentroAss;
    QPushButton* cmdCercaCentroAssistenza;
    QPushButton* cmdGestioneCentriAss;
    QPushButton* cmdEmailCentroAssistenza;
    QLineEdit* txtRifDDTUscita;
    QLineEdit* txtRifDDTEntrata;

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    void chkDaFatturare_Click();
    void cmdReinviareInFatturazione_Click();
    void cmdSelezCommittente_Click();
    void cmdGestioneCommittenti_Click();
    void cmdEmailCommittente_Click();
    void cmdCercaCentroAssistenza_Click();
    void cmdGestioneCentriAss_Click();
    void cmdEmailCentroAssistenza_Click();

private:
    SchedaAperta* scheda_ = nullptr;
};

} // namespace fx::jobcard
