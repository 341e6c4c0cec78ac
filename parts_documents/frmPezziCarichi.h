#pragma once
// The document list: the filters, the grid of the documents found (newest first) and the
// commands on the current row. New and changed documents go through the modal editor;
// afterwards only the document concerned is read again.
#include "parts_documents/Documenti.h"
#include "platform/ui/DateRangeListDialog.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fx {
class UtilFunctions;
}
namespace fx::frame {
class clsEnhTextBox;
}

namespace fx::documenti {

class frmPezziCarichi : public ui::DateRangeListDialog {
    Q_OBJECT
public:
    frmPezziCarichi(QString strConn, QString cartellaPropria, UtilFunctions& util, QWidget* parent = nullptr);
    ~frmPezziCarichi() override;

    // The window's load: its filters set up, its connection opened and the reset's search run,
    // before the program shows it; false (after the error box, the window closing) when the
    // database does not open, and then no window stays.
    bool apri();

    FiltriDocumenti filtri() const;
    const db::Statement& condizioni() const { return condizioni_; }
    // The description of the filters printed under the reports' titles.
    QString titoloFiltri() const;

    QLineEdit* txtNumDoc;
    QLineEdit* txtAnnotazioni;
    QComboBox* cboTipoMov;
    QLineEdit* txtID_Fornitore;
    QLineEdit* txtDesFornitore;
    QPushButton* cmdCercaFornitore;
    QLineEdit* txtCodArt;
    QLineEdit* txtDescrizioneArticolo;
    QPushButton* cmdCercaCodArticolo;
    QPushButton* cmdReset;
    QLabel* lblTotRecords;
    QPushButton* cmdStampaMovim;

protected:
    void Form_Load() override;
    void cmdInserisci_Click() override;
    void cmdModifica_Click() override;
    void cmdElimina_Click() override;
    void cmdCerca_Click() override;
    void layoutColumns() override { ImpostaGrigliaDocumenti(); }

private:
    void CercaDocumenti();
    // The default filters, then the search (at the load and for cmdReset).
    void ResetFiltri();
    void cmdReset_Click();
    void cmdStampaMovim_Click();
    void cmdCercaFornitore_Click();
    void cmdCercaCodArticolo_Click();
    void txtCodArt_LostFocus();
    void ImpostaGrigliaDocumenti();
    // "Records:" with the number of rows the grid shows.
    void contaRecords();
    // Shows the editor on the document (0: a new one); the ID it saved, 0 when none; no ID
    // when the editor did not load.
    std::optional<long long> apriEditor(long long id);
    // The document's row read again at `riga` (0: appended), or left out when it no longer
    // matches the last search.
    int aggiornaRiga(long long id, int riga);

    QString strConn_;
    QString cartella_;
    UtilFunctions& util_;
    bool caricata_ = false;
    db::Statement condizioni_;
    frame::clsEnhTextBox* txtDataDalW_ = nullptr;
    frame::clsEnhTextBox* txtDataAlW_ = nullptr;
};

} // namespace fx::documenti
