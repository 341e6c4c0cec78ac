#pragma once
// The phone settings window: the phone parameters of TTelefono and of `_gnokiirc`, the
// test with the phone ("Prova") and the automatic search of its serial port. Shown modal.
// While it is open the SMS queue sends nothing through the phone.
#include "main/notices/phone/ConfigCell.h"
#include "main/notices/phone/modGnokii.h"

#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace fx::db {
class Connection;
}
namespace fx::frame {
struct Contesto;
}

namespace fx::phone {

class frmConfigCell : public QDialog {
    Q_OBJECT
public:
    // The window opens its own connection with the context's connection string.
    explicit frmConfigCell(fx::frame::Contesto& contesto, QWidget* parent = nullptr);
    ~frmConfigCell() override;

    QLabel* Label1;
    QLabel* LabelDescrizione;
    QLineEdit* txtComPort;
    QLineEdit* txtModel;
    QLineEdit* txtConnection;
    QLineEdit* txtSerialBaudRate;
    QLineEdit* txtsmsctimeout;
    QLineEdit* txtNomeOperatoreAbilitato;
    QPlainTextEdit* txtMessaggioPredef;
    QLabel* lblInfoCell;
    QPushButton* cmdProvaConfig;
    QPushButton* cmdAutoConfig;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;

    void CaricaConfigurazione();
    bool ProvaCellulare();
    void cmdProvaConfig_Click();
    void cmdAutoConfig_Click();
    void cmdSalva_Click();
    void cmdChiudi_Click();

    // The result of the last test made while the window is open.
    bool provaRiuscita() const { return provaRiuscita_; }
    bool ricercaInCorso() const { return ricercaInCorso_; }
    // The search's ports and probe program (the tests set them).
    RicercaPorta& ricerca() { return ricerca_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    ParametriTelefono parametri() const;
    // False, with a message, while an SMS send run holds the phone.
    bool portaLibera();
    void abilitaComandi(bool si);
    void ridisegna();

    fx::frame::Contesto& contesto_;
    FinestraConfigurazioneAperta aperta_;
    fx::db::ConnectionOwner cn_;
    QString percorsoConfigurazione_;
    bool provaRiuscita_ = false;
    bool ricercaInCorso_ = false;
    bool caricato_ = false;
    bool letto_ = false; // its load worked: only then does Salva write
    RicercaPorta ricerca_;
};

// Registers the window with the main window's command "Configurazione Cellulare" (modal).
void RegistraConfigCell();

} // namespace fx::phone
