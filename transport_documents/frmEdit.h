#pragma once
// The editor of one transport document: header (dates, reason and direction, prefix and
// number, recipient), the lines of job cards on the tab "Dettaglio", the transport data on
// the tab "Trasporto", the save and the two prints. It works on its own connection.
#include "platform/db/ConnectionOwner.h"
#include "transport_documents/Righe.h"
#include "transport_documents/Salvataggio.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace fx::frame {
class clsEnhTextBox;
}

namespace fx::bolle {

class TabDettaglio;
class TabTrasporto;

// A read-only box shows the start of its text, however long the text and narrow the box.
void mostraInizio(QLineEdit* box);

class frmEdit : public QDialog {
    Q_OBJECT
public:
    // `idRecord` and `elencoSchede` start ID_Record and strElencoSchedeIns.
    frmEdit(QString strConn, QString cartellaPropria, long long idRecord = 0, QString elencoSchede = QString(),
        QWidget* parent = nullptr);
    ~frmEdit() override;

    // 0 = a new document; after a save, the saved document's ID.
    long long ID_Record = 0;
    // False when its load failed: the window closed, and its list reads nothing after it.
    bool caricato() const { return letto_; }
    // Card numbers joined by ";" for the lines of a new document.
    QString strElencoSchedeIns;

    // Header and grid as the save takes them.
    TestataDDT testata() const;
    std::vector<RigaDDT> righe() const;
    bool SalvaDocumento();

    QLineEdit* txtDataDoc;
    QLineEdit* txtDataReg;
    QLineEdit* txtSigla;
    QLineEdit* txtNum;
    QLineEdit* txtCausale;
    QPushButton* cmdSelezCausale;
    QLineEdit* txtTipoMovim;
    QLineEdit* txtID_CentroAss;
    QPushButton* cmdCercaCentroAssistenza;
    QLineEdit* txtID_Committente;
    QPushButton* cmdCercaCommittente;
    QLineEdit* txtNumColli;
    QCheckBox* chkInserisciRicambiUsati;
    QCheckBox* chkRiconsegnaRicambi;
    QCheckBox* chkAggiornaDatiUscitaACommittente;
    QCheckBox* chkAggiornaCentroAss;
    QTabWidget* SSTab1;
    TabDettaglio* dettaglio;
    TabTrasporto* trasporto;
    QFrame* FrameBottoni;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;
    QPushButton* cmdStampa;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ImpostaFinestra();
    void CaricaDocumento();
    void ProponiNumeroDDT();
    void CaricaDestinazione(long long id);
    void InserisciSchedeInAttesa();
    void cmdSelezCausale_Click();
    void cmdCercaCentroAssistenza_Click();
    void cmdCercaCommittente_Click();
    void cmdCercaDestinazione_Click();
    void cmdCercaVettore_Click();
    void cmdInserisciOrario_Click();
    void cmdApriScheda_Click();
    void cmdSalva_Click();
    void cmdStampa_Click();
    void cmdStampaApparatiCommittenti_Click();
    void cmdInserisciRiga_Click();
    void cmdEliminaRiga_Click();
    void FG_BeforeEdit(int riga, int colonna);
    void FG_AfterEdit(int riga, int colonna);

    // The first column of the row chosen in a lookup, or empty text.
    ContestoRighe contesto() const;
    // The grid's rows to the line model and back, with their marks.
    void versoModello();
    void dalModello();
    void coloraDirezione();
    // The lines' column widths, as shares of the grid's width.
    void impostaColonne();
    // The header's controls loaded as read, by column (ColonneLette), and the text each shows.
    std::vector<std::pair<QString, QWidget*>> controlliLetti() const;
    static QString testoLetto(const TestataDDT& t, const QString& colonna);

    QString strConn_;
    QString cartellaPropria_;
    db::ConnectionOwner cn_;
    frame::clsEnhTextBox* dataDocW_;
    frame::clsEnhTextBox* dataRegW_;
    bool caricato_ = false;
    bool letto_ = false;
    bool descrRiparazioneInDDT_ = false;
    QString strValoreCella_;
    RigheDocumento righe_;
};

} // namespace fx::bolle
