#pragma once
// The job list's second tab, "*** FILTRI AGGIUNTIVI ***": invoiced, returns within months,
// repair dates, model, customer phone, brand, operator and device type.
#include "main/joblist/ElencoSchede.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace fx::joblist {

class UscitaCasella;

class SchedeTabAggiuntivi : public QWidget {
    Q_OBJECT
public:
    explicit SchedeTabAggiuntivi(QWidget* padre);
    ~SchedeTabAggiuntivi() override;

    // The filters of a reset; the repair dates take the given range.
    void azzera(const QString& dal, const QString& al);
    // Puts the tab's filters into f.
    void leggi(FiltriElenco& f) const;

    QComboBox* cboFatturata;
    QCheckBox* chkRientri;
    QLineEdit* txtNumeroMesiRientri;
    QCheckBox* chkAttivaFiltroDataRip;
    QLineEdit* txtDataRipDal;
    QLineEdit* txtDataRipAl;
    QLineEdit* txtModello;
    QCheckBox* chkModelloFullText;
    QLineEdit* txtTelefonoCliente;
    QComboBox* cboMarca;
    QLineEdit* txtNomeOperatore;
    QComboBox* cboTipoApparecchio;
    QPushButton* cmdCerca2;
    QPushButton* cmdCercaOperatore;

private:
    UscitaCasella* uscitaModello_;
};

} // namespace fx::joblist
