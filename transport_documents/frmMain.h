#pragma once
// The list of the transport documents of a date range, newest first: opens the editor for
// a new or a stored document and re-reads only its row afterwards; deletes a document with
// its lines and the cards' references to it.
#include "platform/ui/DateRangeListDialog.h"
#include "transport_documents/Elenco.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fx::frame {
class clsEnhTextBox;
}

namespace fx::frame {
struct RigaAvvio;
}

namespace fx::bolle {

class frmMain : public ui::DateRangeListDialog {
    Q_OBJECT
public:
    frmMain(QString strConn, QString cartellaPropria, QString strElencoSchedeAvvio, QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's load: its connection opened and the first search run, before the program
    // shows it; false (after the error box, the window closing) when the database does not open.
    bool apri();
    void CercaDocumenti();
    // Re-reads one document into its row (or at the top), highlighted.
    void AggiornaRiga(long long id);
    FiltroElenco filtro() const;
    const QString& strElencoSchedeAvvio() const { return strElencoSchedeAvvio_; }

    QLineEdit* txtSigla;
    QLineEdit* txtNumDoc;
    QLineEdit* txtCentroAssistenza;
    QPushButton* cmdSelezCentroAssistenza;

protected:
    void Form_Load() override;
    void cmdInserisci_Click() override;
    void cmdModifica_Click() override;
    void cmdElimina_Click() override;
    void cmdCerca_Click() override;
    void cmdSelezCentroAssistenza_Click();
    void layoutColumns() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    long long idCorrente() const;

    QString strConn_;
    QString cartellaPropria_;
    QString strElencoSchedeAvvio_;
    bool caricata_ = false;
    frame::clsEnhTextBox* dal_;
    frame::clsEnhTextBox* al_;
};

// The program's first window in the window registry: the list over field 1, the first new
// document over the job-card numbers of field 2.
void registraBolle();
// Shows it; false when its database did not open (the program ends).
bool avviaBolle(const frame::RigaAvvio& riga);

} // namespace fx::bolle
