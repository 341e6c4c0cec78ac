#pragma once
// The movements register's window: the filters, the read-only grid of the moved devices
// and its print. No record window: nothing here is inserted, changed or deleted.
#include "editors/TransitiCellulari/Movimenti.h"
#include "platform/ui/DateRangeListDialog.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fx::frame {
class clsEnhTextBox;
struct RigaAvvio;
} // namespace fx::frame

namespace fx::editors::transiti {

class frmMain : public ui::DateRangeListDialog {
    Q_OBJECT
public:
    explicit frmMain(QString strConn, QWidget* parent = nullptr);
    ~frmMain() override;

    // The filter as the boxes hold it now.
    FiltroMovimenti filtro() const;
    void CaricaElenco();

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
    QGroupBox* FrameElencoRecords;
    QPushButton* cmdStampa;

protected:
    void Form_Load() override;
    // The list is read-only.
    void cmdInserisci_Click() override { }
    void cmdModifica_Click() override { }
    void cmdElimina_Click() override { }
    void cmdCerca_Click() override;
    void cmdSelezCausale_Click();
    void cmdCercaCentroAssistenza_Click();
    void cmdCercaCommittente_Click();
    void cmdStampa_Click();
    void layoutColumns() override;

private:
    void ricerca(Scelta s, QLineEdit* casella);

    QString strConn_;
    frame::clsEnhTextBox* dal_;
    frame::clsEnhTextBox* al_;
};

// The program's first window in the window registry, over the connection string of field 1.
void registraTransiti();
// Shows it; true, as the start-up expects.
bool avviaTransiti(const frame::RigaAvvio& riga);

} // namespace fx::editors::transiti
