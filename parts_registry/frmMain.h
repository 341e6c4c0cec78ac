#pragma once
// The article list: the six filters, the grid of the articles found and the commands on
// the current row. New and changed articles go through the modal record window; afterwards
// only the article concerned is read again and shown highlighted (AggiornaRiga).
#include "parts_registry/Elenco.h"
#include "platform/ui/ListDialog.h"

#include <QPointer>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fx {
class UtilFunctions;
}

namespace fx::registry {

class frmOpzioniStampa;

class frmMain : public ui::ListDialog {
    Q_OBJECT
public:
    frmMain(QString strConn, UtilFunctions& util, QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's load: its connection opened, its lists filled and the first search run,
    // before the program shows it; false (after the error box, the window closing) when the
    // database does not open, and then no window stays.
    bool apri();

    // Re-reads the article and shows it in its row, or first when it is not listed,
    // highlighted and current.
    void AggiornaRiga(long long id);
    // The filters as the boxes hold them now.
    FiltriElenco filtri() const;
    // The conditions of the last search (the inventory prints them).
    const db::Statement& condizioni() const { return condizioni_; }
    // The print options, while open.
    frmOpzioniStampa* opzioniStampa() const;

    QGroupBox* FrameFiltri;
    QLineEdit* txtDescrizione;
    QLineEdit* txtCodice;
    QLineEdit* txtCodBarre;
    QLineEdit* txtAnnotazioni;
    QComboBox* cboTipoApparecchio;
    QComboBox* cboMarca;
    QLabel* LabelRicercaParziale;
    QPushButton* cmdCerca;
    QPushButton* cmdResetFiltri;
    QPushButton* cmdDuplica;
    QPushButton* cmdStampa;

protected:
    void Form_Load() override;
    void cmdInserisci_Click() override;
    void cmdModifica_Click() override;
    void cmdElimina_Click() override;
    void cmdCerca_Click();
    void cmdResetFiltri_Click();
    void cmdDuplica_Click();
    void cmdStampa_Click();
    void resizeEvent(QResizeEvent* e) override;

private:
    void Cerca();
    void disponi();
    // Shows the record window of the article (0: a new one); the ID it holds when closed,
    // none when the window did not load.
    std::optional<long long> apriRecord(long long id, const QString& titolo);

    QString strConn_;
    bool caricata_ = false;
    UtilFunctions& util_;
    db::Statement condizioni_;
    QPointer<frmOpzioniStampa> opzioni_;
};

} // namespace fx::registry
