#pragma once
// The card's first tab, "Apparecchio in Entrata": the card's dates and state here, the
// purchase document (RiquadroAcquisto) and the device with its label (RiquadroApparecchio).
#include "main/jobcard/SchedaCore.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace fx::jobcard {

struct ProfiloScheda;
class RiquadroAcquisto;
class RiquadroApparecchio;
class SchedaAperta;

class SchedaTabIngresso : public QWidget {
    Q_OBJECT
public:
    // The order boxes and the customer's requests only where the profile has them (null otherwise).
    SchedaTabIngresso(QWidget* padre, const ProfiloScheda& profilo);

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
    RiquadroAcquisto* acquisto;
    RiquadroApparecchio* apparecchio;

    // The handlers of the tab's controls, over the card s.
    void collega(SchedaAperta& s);
    // The state list of the database conn; idPredefinito marks the default state.
    void CaricaComboStati(db::Connection& conn, long long idPredefinito);
    // The card's barcode and device type as shown, as the reactions compare them.
    void caricato(const DatiScheda& d);
    // The state list on the default state.
    void statoPredefinito();

    void cboStatoRip_Click();
    void chkRiconsegnato_Click();
    void chkisFarePreventivo_Click();
    void txtDataRiparazione_DblClick();
    void txtNumScheda_LostFocus();
    void cmdSendSms_Click();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    SchedaAperta* scheda_ = nullptr;
    int intStatoPredefinito_ = 0;
};

} // namespace fx::jobcard
