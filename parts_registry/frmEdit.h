#pragma once
// The article record window: one article of the registry for editing, or an empty one for
// entry, always modal. Besides the article's columns it shows the stock of its code and
// the name of its last supplier; prices are shown and typed without VAT, or with VAT while
// the VAT box is ticked, and always stored without it.
#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx {
class UtilFunctions;
}

namespace fx::frame {
class clsEnhTextBox;
}

namespace fx::registry {

struct Articolo;

class frmEdit : public QDialog {
    Q_OBJECT
public:
    // `idRecord`: the article shown, 0 for a new one.
    frmEdit(QString strConn, UtilFunctions& util, long long idRecord = 0, QWidget* parent = nullptr);
    ~frmEdit() override;

    // The article shown, 0 for a new one; after a save the stored article's ID.
    long long ID_Record = 0;
    // False when its load failed: the window closed, and its list reads nothing after it.
    bool caricato() const { return letto_; }

    QLineEdit* txtCodice;
    QLineEdit* txtCodBarre;
    QLineEdit* txtDescrizione;
    QLineEdit* txtPosizioneMagazzino;
    QComboBox* cboTipoApparecchio;
    QComboBox* cboMarca;
    QLineEdit* txtScortaMin;
    QLineEdit* txtAliqIvaAcquisto;
    QLineEdit* txtAliqIvaVendita;
    QLineEdit* txtPrezzoAcq;
    QLineEdit* txtPrezzoUltAcq;
    QLineEdit* txtPrzList[5];
    QPlainTextEdit* txtAnnotazioni;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;
    QCheckBox* chkInserisciPrezziIvati;
    QLabel* LabelMessagioIvaPrezzi;
    QLineEdit* txtGiacenza;
    QLineEdit* txtID_Fornitore;
    QLineEdit* txtDesFornitore;
    QPushButton* cmdCercaFornitore;

    // The box's price with or without VAT at the rate, written "#0.00".
    void AggiungiIva(QLineEdit* casella, double aliquota);
    void ScorporaIva(QLineEdit* casella, double aliquota);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ImpostaFinestra();
    void CaricaComboTipi();
    void CaricaComboMarche();
    void CaricaDatiArticolo();
    void CambiaModoPrezzi();
    void cmdSalva_Click();
    void cmdChiudi_Click();
    void cmdCercaFornitore_Click();
    void txtCodiceW_Changed();
    void txtCodice_F5();
    // The seven price boxes in the order the conversions run, with their rate box.
    void convertiPrezzi(bool aggiungi);
    QLineEdit* prezzo(QWidget* parent, const QString& nome, const QString& tip);
    // Shows the stored value of the column in the box, kept for the save.
    void mostra(QLineEdit* casella, const Articolo& a, const QString& colonna, const QString& testo);

    QString strConn_;
    UtilFunctions& util_;
    db::ConnectionOwner cn_;
    bool caricato_ = false;
    bool letto_ = false;
    double aliqAcquistoPredef_ = 0;
    double aliqVenditaPredef_ = 0;
    frame::clsEnhTextBox* txtCodiceW_ = nullptr;
    std::vector<frame::clsEnhTextBox*> numeriW_;
};

} // namespace fx::registry
