#pragma once
// The card's first tab, "Apparecchio in Entrata": the card's dates and state, the purchase
// document, the device and the barcode label.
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
};

} // namespace fx::jobcard
