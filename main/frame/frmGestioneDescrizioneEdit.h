#pragma once
// The code/description tables editor's dialog ("Inserisci/Modifica valore"): the code and
// the description of one row, with a confirmation and a duplicate check when the code changes.
#include "main/frame/GestioneDescrizioni.h"
#include "platform/db/ConnectionOwner.h"
#include "shared/programma/clsEnhTextBox.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace fx::frame {

struct Contesto;

class frmGestioneDescrizioneEdit : public QDialog {
    Q_OBJECT
public:
    // The row idRecord of the table.
    frmGestioneDescrizioneEdit(Contesto& contesto, const TabellaDescrizioni& tabella, int idRecord, QWidget* parent = nullptr);
    ~frmGestioneDescrizioneEdit() override;

    const int ID_Record;

    QLineEdit* txtCodice; // its Tag holds the code last accepted
    QLineEdit* txtDescrizione;
    clsEnhTextBox* txtCodiceW;
    clsEnhTextBox* txtDescrizioneW;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;

    QString Tag() const;
    void Form_Load();
    void CaricaValore();
    void txtCodice_LostFocus();
    void cmdSalva_Click();
    void cmdChiudi_Click();
    // False when its load failed: the window closed, and its list reads nothing after it.
    bool caricato() const { return letto_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTag(const QString& codice);

    Contesto& contesto_;
    const TabellaDescrizioni tabella_;
    fx::db::ConnectionOwner cn_;
    bool caricato_ = false;
    bool letto_ = false;
};

} // namespace fx::frame
