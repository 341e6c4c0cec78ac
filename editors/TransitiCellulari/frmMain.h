#pragma once
// The movements register's window: the filters, the read-only grid of the moved devices
// and its print. No record window: nothing here is inserted, changed or deleted.
#include "editors/TransitiCellulari/Movimenti.h"
#include "platform/ui/ListDialog.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fx::frame {
class clsEnhTextBox;
}

namespace fx::editors::transiti {

class frmMain : public ui::ListDialog {
    Q_OBJECT
public:
    explicit frmMain(QString strConn, QWidget* parent = nullptr);
    ~frmMain() override;

    // The filter as the boxes hold it now.
    FiltroMovimenti filtro() const;
    // The statement of the last search: the grid shows its rows, the print runs it.
    const QString& sqlElenco() const { return sqlElenco_; }

    void CaricaElenco();

    QGroupBox* FrameFiltri;
    QLineEdit* txtDataDal;
    QLineEdit* txtDataAl;
    QLineEdit* txtSigla;
    QLineEdit* txtNum;
    QLineEdit* txtSeriale;
    QLineEdit* txtCausale;
    QPushButton* cmdSelezCausale;
    QLineEdit* txtTipoMovim;
    QLineEdit* txtID_CentroAss;
    QPushButton* cmdCercaCentroAssistenza;
    QLineEdit* txtID_Committente;
    QPushButton* cmdCercaCommittente;
    QPushButton* cmdCerca;
    QGroupBox* FrameElencoRecords;
    QPushButton* cmdStampa;

protected:
    void Form_Load() override;
    // The list is read-only.
    void cmdInserisci_Click() override { }
    void cmdModifica_Click() override { }
    void cmdElimina_Click() override { }
    void cmdCerca_Click();
    void cmdSelezCausale_Click();
    void cmdCercaCentroAssistenza_Click();
    void cmdCercaCommittente_Click();
    void cmdStampa_Click();
    void resizeEvent(QResizeEvent* e) override;

private:
    void ricerca(Scelta s, QLineEdit* casella);
    void disponi();

    QString strConn_;
    frame::clsEnhTextBox* dal_;
    frame::clsEnhTextBox* al_;
    QString sqlElenco_;
};

} // namespace fx::editors::transiti
