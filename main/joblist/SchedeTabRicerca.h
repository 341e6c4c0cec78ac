#pragma once
// The job list's first tab, "FILTRI per Ricerca Schede": dates, serial, card number, state,
// principal, customer, barcode, return, service centre, group and cards not worked on.
// The lookup boxes keep the chosen code in their Tag ("0": none).
#include "main/joblist/ElencoSchede.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace fx::joblist {

class SchedeTabRicerca : public QWidget {
    Q_OBJECT
public:
    explicit SchedeTabRicerca(QWidget* padre);

    // The filters of a reset: entry dates from 180 days ago to the year's end (the return
    // dates the same), everything else empty or the first item.
    void azzera(const QDate& oggi);
    // Puts the tab's filters into f.
    void leggi(FiltriElenco& f) const;

    QLineEdit* txtDataIngressoDal;
    QLineEdit* txtDataIngressoAl;
    QLineEdit* txtNumeroSeriale;
    QLineEdit* txtNumScheda;
    QComboBox* cboStatoRip;
    QLineEdit* txtCommittente;
    QLineEdit* txtNomeCliente;
    QCheckBox* chkClienteFullText;
    QLineEdit* txtFilterCodBarre;
    QCheckBox* chkRiconsegnato;
    QLineEdit* txtDataRiconsegnaDal;
    QLineEdit* txtDataRiconsegnaAl;
    QLineEdit* txtID_CentroAss;
    QCheckBox* chkEscludiRiconsegnati;
    QLineEdit* txtGruppo;
    QCheckBox* chkSchedeNonLavorateGiorni;
    QLineEdit* txtNumGiorniNonLavorate;
    QLineEdit* txtNumOrdine;
    QPushButton* cmdCerca;
    QPushButton* cmdResetFiltri;
    QPushButton* cmdSelezCommittente;
    QPushButton* cmdSelezCliente;
    QPushButton* cmdCercaCentroAssistenza;
    QPushButton* cmdOggi;
    QPushButton* cmdOggi2;
};

} // namespace fx::joblist
