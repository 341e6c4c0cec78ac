#pragma once
// The inventory's print options: order, the rows left out, prices with VAT. Modeless: the
// list can be used meanwhile and refills the filters each time it opens the options.
#include "parts_registry/Elenco.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace fx::registry {

class frmOpzioniStampa : public QDialog {
    Q_OBJECT
public:
    explicit frmOpzioniStampa(QString strConn, QWidget* parent = nullptr);

    // The list's last search and the names of its brand and type filters.
    db::Statement strFiltriQuery;
    QString strFiltriDescrizione;

    QCheckBox* chkOrdinaMarca;
    QCheckBox* chkEscludiGiacZero;
    QCheckBox* chkPrezziConIva;
    QCheckBox* chkSottoScorta;
    QPushButton* cmdStampa;
    QPushButton* cmdChiudi;

private:
    void cmdStampa_Click();

    QString strConn_;
};

} // namespace fx::registry
