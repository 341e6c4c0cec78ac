#pragma once
// The print options of the document list: the movements or the documents' summary of the
// list's last search. It stays open after a print until "Chiudi".
#include "parts_documents/StampaMovimenti.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace fx::documenti {

class frmOpzioniStampa : public QDialog {
    Q_OBJECT
public:
    explicit frmOpzioniStampa(QString strConn, QWidget* parent = nullptr);

    QString TitoloFiltri;
    QString CodiceArticolo;
    db::Statement condizioni; // the list's last search

    QRadioButton* OptionTipoStampa0;
    QRadioButton* OptionTipoStampa1;
    QPushButton* cmdStampa;
    QPushButton* cmdChiudi;

private:
    void cmdStampa_Click();
    QString strConn_;
};

} // namespace fx::documenti
