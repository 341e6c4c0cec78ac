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
    // `selezione`: the list's last search, its title and article filter.
    explicit frmOpzioniStampa(QString strConn, SelezioneStampa selezione = {}, QWidget* parent = nullptr);

    const QString TitoloFiltri;
    const QString CodiceArticolo;
    const db::Statement condizioni;

    QRadioButton* OptionTipoStampa0;
    QRadioButton* OptionTipoStampa1;
    QPushButton* cmdStampa;
    QPushButton* cmdChiudi;

private:
    void cmdStampa_Click();
    QString strConn_;
};

} // namespace fx::documenti
