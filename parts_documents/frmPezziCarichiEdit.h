#pragma once
// One load or unload document: the header (type, date, number, supplier, notes), the lines
// on the grid FG and the totals. A job card's document opens locked until "Sblocca Per
// Modifiche". The save writes header and lines in one transaction (Documenti.h); every edit
// marks the document changed, so "Chiudi" asks before losing it.
#include "parts_documents/Righe.h"
#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace fx {
class UtilFunctions;
}
namespace fx::frame {
class clsEnhTextBox;
}
namespace fx::ui {
class Grid;
}

namespace fx::documenti {

class frmPezziCarichiEdit : public QDialog {
    Q_OBJECT
public:
    // `idRecord`: the document shown, 0 for a new one.
    frmPezziCarichiEdit(
        QString strConn, QString cartellaPropria, UtilFunctions& util, long long idRecord = 0, QWidget* parent = nullptr);
    ~frmPezziCarichiEdit() override;

    long long IDRecord = 0;
    long long NuovoRecordSalvato = 0;

    // Loads the window (also run by the first show).
    void Form_Load();
    bool modificato() const { return modificato_; }
    // False when its load failed: the window closed, and its list reads nothing after it.
    bool caricato() const { return letto_; }
    const RigheDocumento& righe() const { return *righe_; }

    QComboBox* cboTipoMov;
    QLineEdit* txtDataMovim;
    QLineEdit* txtNumDoc;
    QLineEdit* txtAnnotazione;
    QGroupBox* FrameFornitore;
    QPushButton* cmdCercaFornitore;
    QLineEdit* txtID_Fornitore;
    QLineEdit* txtDesFornitore;
    QRadioButton* optTipoPrezzo0;
    QRadioButton* optTipoPrezzo1;
    ui::Grid* FG;
    QPushButton* cmdCercaArticoli;
    QPushButton* cmdEliminaRiga;
    QPushButton* cmdApriSchedaRicambio;
    QPushButton* cmdArchivioArticoli;
    QLineEdit* txtTotImp;
    QLineEdit* txtTotIva;
    QLineEdit* txtTotDoc;
    QLabel* lblSchedaRiferimento;
    QLineEdit* txtSchedaRiferimento;
    QLabel* LabelSbloccaRiparazione;
    QPushButton* cmdSbloccaPerModifiche;
    QPushButton* cmdStampa;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void ImpostaFinestra();
    void CaricaDocumento();
    void BloccaDocumento(bool blocca);
    int tipoMov() const;
    void cboTipoMov_Click();
    void cmdCercaFornitore_Click();
    void cmdSbloccaPerModifiche_Click();
    void cmdChiudi_Click();
    void cmdSalva_Click();
    void cmdStampa_Click();
    void cmdCercaArticoli_Click();
    void cmdEliminaRiga_Click();
    void cmdApriSchedaRicambio_Click();
    void cmdArchivioArticoli_Click();
    void FG_BeforeEdit(int row, int col, bool* cancel);
    void FG_AfterEdit(int row, int col);
    bool SalvaDocumento();
    void mostraRighe();
    void avviaSchedario(const QString& codice);

    QString strConn_;
    QString cartella_;
    UtilFunctions& util_;
    db::ConnectionOwner cn_;
    std::unique_ptr<RigheDocumento> righe_;
    frame::clsEnhTextBox* txtNumDocW_ = nullptr;
    frame::clsEnhTextBox* txtDataMovimW_ = nullptr;
    QString numeroProposto_;
    // The type of the stored document: once stored, no input changes it.
    std::optional<int> tipoSalvato_;
    // The stored type and total, and the total of the lines as loaded: a save whose lines give
    // the same total writes back both as read.
    Value tipoLetto_;
    Value totaleLetto_;
    Currency totaleRigheLette_;
    bool caricamento_ = false;
    bool caricato_ = false;
    bool letto_ = false;
    bool modificato_ = false;
};

} // namespace fx::documenti
