#pragma once
// The editor's tab "Trasporto": destination, carrier, start of transport and the other
// printed fields.
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::bolle {

class TabTrasporto : public QWidget {
    Q_OBJECT
public:
    explicit TabTrasporto(QWidget* parent = nullptr);

    QPlainTextEdit* txtDestinazione;
    QPushButton* cmdCercaDestinazione;
    QPlainTextEdit* txtTrasportoEseguitoDa;
    QPushButton* cmdCercaVettore;
    QLineEdit* txtDataOraInizio;
    QPushButton* cmdInserisciOrario;
    QLineEdit* txtCausaleTrasporto;
    QLineEdit* txtAspettoBeni;
    QLineEdit* txtPeso;
    QLineEdit* txtPorto;
    QPlainTextEdit* txtAnnotazioni;
};

// The longest text a several-line box keeps: what is typed past it is dropped.
void limitaTesto(QPlainTextEdit* box, int massimo);

} // namespace fx::bolle
