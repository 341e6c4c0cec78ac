#pragma once
// The list window of an editor program: the optional name filter, the grid FG and the
// row Inserisci / Modifica / Elimina / Chiudi. A record is edited in a modal record
// window; afterwards only its row is read again and shown highlighted (AggiornaRiga).
#include "editors/common/Anagrafica.h"
#include "platform/ui/ListDialog.h"

#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fx::editors {

// What the list window asks of a record window: the key it edits (0 for a new record),
// given at its construction and read after it has closed (a new record's once saved), and
// whether it loaded (a window whose load failed closed after its box: the list refreshes no
// row then, which would fail again for the same command).
class FinestraRecord : public QDialog {
    Q_OBJECT
public:
    explicit FinestraRecord(long long chiave, QWidget* parent = nullptr) : QDialog(parent), ID_Record(chiave) { }
    long long chiave() const { return ID_Record; }
    bool caricata() const { return caricata_; }

protected:
    long long ID_Record = 0;
    bool caricata_ = false;
};

class frmMain : public ui::ListDialog {
    Q_OBJECT
public:
    using CreaRecord = std::function<std::unique_ptr<FinestraRecord>(frmMain& elenco, long long chiave)>;
    frmMain(const Descrizione& d, QString strConn, CreaRecord creaRecord, QWidget* parent = nullptr);
    ~frmMain() override;

    const QString& strConn() const { return strConn_; }
    const Descrizione& descrizione() const { return d_; }
    Anagrafica& anagrafica() { return *anagrafica_; }

    // Re-reads the row of the key and shows it in its place, or first when it is not
    // listed, highlighted and selected.
    void AggiornaRiga(long long chiave);
    void CaricaElenco();

    QGroupBox* FrameFiltri = nullptr;
    QLabel* lblFiltro = nullptr;
    QLineEdit* txtFiltro = nullptr;
    QPushButton* cmdCerca = nullptr;
    QPushButton* cmdResetFiltri = nullptr;
    QGroupBox* FrameElenco = nullptr;

protected:
    void Form_Load() override;
    void cmdInserisci_Click() override;
    void cmdModifica_Click() override;
    void cmdElimina_Click() override;
    void cmdCerca_Click();
    void cmdResetFiltri_Click();
    void resizeEvent(QResizeEvent* e) override;

    // The fixed condition of the list (the destinations' owner); empty by default.
    virtual QString condizioneElenco() const { return QString(); }
    // Before the record window of a new record is shown (the destinations hand over
    // their owner).
    // After a new record was saved: its row refreshed (the tests editor reloads the list).
    virtual void dopoInserimento(long long chiave) { AggiornaRiga(chiave); }
    // Called once the connection is open, before the list is loaded.
    virtual void dopoApertura() { }

private:
    void apriRecord(long long chiave);
    void disponi();

    const Descrizione& d_;
    QString strConn_;
    CreaRecord creaRecord_;
    std::unique_ptr<Anagrafica> anagrafica_;
    std::unique_ptr<db::Recordset> elenco_;
};

} // namespace fx::editors
