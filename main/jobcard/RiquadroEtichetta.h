#pragma once
// The device frame's "Stampa Etichetta": the card's barcode (generated, copied from the
// serial or typed, checked against the other cards), the label's free text and its print.
#include <QObject>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace fx::ui {
class Form;
}

namespace fx::jobcard {

struct DatiScheda;
class SchedaAperta;

class RiquadroEtichetta : public QObject {
    Q_OBJECT
public:
    // The frame made as a group of the form f.
    explicit RiquadroEtichetta(ui::Form& f);

    QLineEdit* txtCodBarre;
    QPushButton* cmdGenera;
    QPushButton* cmdCodBarreFromImei;
    QLineEdit* txtTestoLiberoSuEtich;
    QCheckBox* chkNoAnteprimaEtichetta;
    QPushButton* cmdStampaEtichetta;

    // The handlers of the frame's controls, over the card s.
    void collega(SchedaAperta& s);
    // The barcode of the card shown, put back when a code is refused.
    void caricato(const DatiScheda& d);

    void cmdGenera_Click();
    void cmdCodBarreFromImei_Click();
    void txtCodBarreW_Changed();
    void cmdStampaEtichetta_Click();

private:
    SchedaAperta* scheda_ = nullptr;
    QString codBarreIniziale_; // the last accepted barcode, put back when a code is refused
};

} // namespace fx::jobcard
