#pragma once
// The record window of an editor program: one labelled control per field of the
// description, Salva and Chiudi. It opens its own connection; a new record (ID_Record 0)
// starts from the design values, an existing one is loaded by its ID. A program adds its
// own controls and checks by deriving from it.
#include "editors/common/Anagrafica.h"
#include "editors/common/frmMain.h"
#include "platform/db/ConnectionOwner.h"
#include "platform/ui/Binding.h"

#include <memory>

class QPushButton;

namespace fx::editors {

class frmEdit : public FinestraRecord {
    Q_OBJECT
public:
    // `cartellaPropria`: the running program's folder, where Destinazioni lies.
    frmEdit(const Descrizione& d, QString strConn, QString cartellaPropria, long long chiave = 0, QWidget* parent = nullptr);
    ~frmEdit() override;

    // The control of a field, by its objectName; raises fx::Error when the description has none.
    QWidget* controllo(const QString& nome) const;

    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;
    QPushButton* cmdGestioneDestinazioni = nullptr;

    // Runs the save; true when it wrote the record (ID_Record then holds its ID).
    bool SalvaRecord();

protected:
    void showEvent(QShowEvent* e) override;
    virtual void Form_Load();
    virtual void CaricaRecord();
    virtual void cmdSalva_Click();
    void cmdChiudi_Click();
    void cmdGestioneDestinazioni_Click();
    void done(int r) override;

    // The values of the fields as the save writes them, and any column of the program's
    // own; the default takes every field of the description.
    virtual Valori valori() const;
    // Runs inside the save's transaction, before the row is written.
    virtual void inPiu(db::Connection&, long long) { }
    // The stored row loaded into the controls: the program's own columns.
    virtual void caricati(const Valori&) { }

    void riapriConnessione();

    const Descrizione& d_;
    QString strConn_;
    QString cartella_;
    db::ConnectionOwner cn_;
    Anagrafica anagrafica_;

private:
    ui::Binding controlli_; // every field's control, by its objectName
    bool caricato_ = false;
};

} // namespace fx::editors
