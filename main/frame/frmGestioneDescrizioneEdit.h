#pragma once
// The code/description tables editor's dialog ("Inserisci/Modifica valore"): the code and
// the description of one row, with a confirmation and a duplicate check when the code changes.
#include "main/frame/clsEnhTextBox.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;

namespace fx::db { class Connection; }

namespace fx::frame {

struct TabellaDescrizioni;

class frmGestioneDescrizioneEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmGestioneDescrizioneEdit(QWidget* parent = nullptr);
    ~frmGestioneDescrizioneEdit() override;

    int ID_Record = 0;
    QString NomeTabella;
    QString NomeCampoCodice;
    QString NomeCampoDescrizione;

    QLineEdit* txtCodice;        // its property "Tag" holds the code last accepted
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

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TabellaDescrizioni tabella() const;
    void setTag(const QString& codice);

    std::unique_ptr<fx::db::Connection> cn_;
    bool caricato_ = false;
};

} // namespace fx::frame
