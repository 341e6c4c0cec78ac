#pragma once
// The intake tab's frame "Apparecchio": the device's type, brand, model and serials, its
// descriptions, the operator, the location, the attachment slots 0 to 2 and the label.
#include <QObject>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::db {
class Connection;
}

namespace fx::ui {
class Form;
}

namespace fx::jobcard {

struct DatiScheda;
struct ProfiloScheda;
class RiquadroEtichetta;
class SchedaAperta;
class SlotAllegato;

class RiquadroApparecchio : public QObject {
    Q_OBJECT
public:
    // The frame made as a group of the form f; the customer's requests only where the
    // profile has them (null otherwise).
    RiquadroApparecchio(ui::Form& f, const ProfiloScheda& profilo);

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
    std::array<SlotAllegato*, 3> allegati;
    RiquadroEtichetta* etichetta;

    // The handlers of the frame's controls, over the card s.
    void collega(SchedaAperta& s);
    // The lists of the database conn.
    void CaricaComboMarche(db::Connection& conn);
    void CaricaComboTipi(db::Connection& conn);
    void SelezionaOperatore(const QString& nome, bool esatto);
    // The device type's and brand's lists on the codes of d.
    void scegliTipoEMarca(const DatiScheda& d);
    // The device type as shown, as the reaction to its list compares it.
    void caricato();
    // The device types' or the brands' list read again; the choice stays while its row is there.
    void ricaricaLista(bool tipi);

    void cboTipoApparecchio_Click();
    void txtSerialNumber_DblClick();
    void txtSerialNumberW_Changed();
    void txtSerialNumber2W_Changed();
    void cmdCercaLocazione_Click();
    void cmdGestioneUbicazioni_Click();
    void cmdGestioneApparecchi_Click();
    void cmdGestioneMarchi_Click();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    SchedaAperta* scheda_ = nullptr;
    int intTipoPrecedente_ = -1; // the device type selected before the operator's choice
    QString strUltimoSeriale2; // the second serial last asked about for the print notes
};

} // namespace fx::jobcard
