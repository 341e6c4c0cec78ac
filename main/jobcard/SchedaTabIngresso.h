#pragma once
// The card's first tab, "Apparecchio in Entrata": the card's dates and state, the purchase
// document, the device and the barcode label.
#include "main/jobcard/SchedaCore.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace fx::jobcard {

struct ProfiloScheda;
class SchedaAperta;
class SlotAllegato;

class SchedaTabIngresso : public QWidget {
    Q_OBJECT
public:
    // The order boxes and the customer's requests only where the profile has them (null otherwise).
    SchedaTabIngresso(QWidget* padre, const ProfiloScheda& profilo);

    // The purchase document's kind as the card keeps it: "S", "F" or "N".
    QString tipoDocumento() const;
    void setTipoDocumento(const QString& tipo);

    QLineEdit* txtNumScheda;
    QLineEdit* txtDataIngresso;
    QLineEdit* txtDataRiconsegna;
    QLineEdit* txtDataRiparazione;
    QLineEdit* txtDataPrevRip;
    QLineEdit* txtDataOrdine;
    QLineEdit* txtNumOrdine;
    QComboBox* cboStatoRip;
    QCheckBox* chkInGaranzia;
    QCheckBox* chkRiparazioneInSede;
    QCheckBox* chkRiconsegnato;
    QCheckBox* chkRipaPagamento;
    QCheckBox* chkConsegnatoSenzaDoc;
    QCheckBox* chkisFarePreventivo;
    QPushButton* cmdSendSms;
    std::array<QRadioButton*, 3> optTipoDocumento;
    QLineEdit* txtNumeroDocumento;
    QLineEdit* txtDataDocAcquisto;

    QComboBox* cboTipoApparecchio;
    QPushButton* cmdGestioneApparecchi;
    QComboBox* cboMarca;
    QPushButton* cmdGestioneMarchi;
    QLineEdit* txtModello;
    QLineEdit* txtSerialNumber;
    QLineEdit* txtSerialNumber2;
    QPlainTextEdit* txtAccessoriConsegnati;
    QPlainTextEdit* txtStatoGenerale;
    QPlainTextEdit* txtDifettoSegnalato;
    QPlainTextEdit* txtRiparazioneRichiesta;
    QLineEdit* txtGruppo;
    QComboBox* cboNomeOperatore;
    QLineEdit* txtUbicazione;
    QPushButton* cmdCercaLocazione;
    QPushButton* cmdGestioneUbicazioni;
    QCheckBox* chkEsameTecnico;
    QCheckBox* chkArchivioFoto;

    QLineEdit* txtCodBarre;
    QPushButton* cmdGenera;
    QPushButton* cmdCodBarreFromImei;
    QLineEdit* txtTestoLiberoSuEtich;
    QCheckBox* chkNoAnteprimaEtichetta;
    QPushButton* cmdStampaEtichetta;

    // Slots 0 to 2 (device) and 3 (purchase document).
    std::array<SlotAllegato*, 4> allegati;

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    // The lists of the database conn; the state list marks the default state.
    void CaricaComboMarche(db::Connection& conn);
    void CaricaComboTipi(db::Connection& conn);
    void CaricaComboStati(db::Connection& conn, long long idPredefinito);
    void SelezionaOperatore(const QString& nome, bool esatto);
    // The device type's and brand's lists on the codes of d.
    void scegliTipoEMarca(const DatiScheda& d);
    // The card's barcode and device type as shown, as the reactions compare them.
    void caricato(const DatiScheda& d);
    // The device types' or the brands' list read again; the choice stays while its row is there.
    void ricaricaLista(bool tipi);
    // The state list on the default state.
    void statoPredefinito();

    void cboTipoApparecchio_Click();
    void cboStatoRip_Click();
    void chkRiconsegnato_Click();
    void chkisFarePreventivo_Click();
    void txtSerialNumber_DblClick();
    void txtDataRiparazione_DblClick();
    void txtNumScheda_LostFocus();
    void ControllaScontrino();
    void txtSerialNumberW_Changed();
    void txtSerialNumber2W_Changed();
    void txtCodBarreW_Changed();
    void cmdGenera_Click();
    void cmdCodBarreFromImei_Click();
    void cmdStampaEtichetta_Click();
    void cmdSendSms_Click();
    void cmdCercaLocazione_Click();
    void cmdGestioneUbicazioni_Click();
    void cmdGestioneApparecchi_Click();
    void cmdGestioneMarchi_Click();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    SchedaAperta* scheda_ = nullptr;
    int intStatoPredefinito_ = 0;
    int intTipoPrecedente_ = -1; // the device type selected before the operator's choice
    QString codBarreIniziale_; // the last accepted barcode, put back when a code is refused
    QString strUltimoSeriale2; // the second serial last asked about for the print notes
};

} // namespace fx::jobcard
