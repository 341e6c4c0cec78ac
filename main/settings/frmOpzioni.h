#pragma once
// "Opzioni": every general setting of the suite on nine tabs. Not modal, one instance; each
// opening reads the settings afresh on a connection of its own, kept until the window
// closes. "Salva" checks and stores everything and closes the window; "Chiudi" discards the
// changes. The master password is changed at once by its own command. A load that fails is
// reported and the window does not open, so it never saves values it did not read.
#include "main/notices/sms/InternetSms.h"
#include "main/settings/Opzioni.h"
#include "platform/ui/Binding.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QColorDialog;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace fx::db {
class Connection;
}
namespace fx::frame {
struct Contesto;
}
namespace fx::os {
class SecretStore;
}

namespace fx::settings {

class SchedaColonne;
class SchedaDdt;
class SchedaEtichette;
class SchedaGenerale;
class SchedaLogo;
class SchedaMessaggi;
class SchedaPassword;
class SchedaSms;
class SchedaWebSync;

// What the window reaches outside the database.
struct ServiziOpzioni {
    sms::ConfigurazioneGateway gateway;
    QString fileChiave; // key of the sealed secrets
    std::optional<QStringList> stampanti; // none: the system's printers
    QString sitoProdotto; // the product's web site, without the final "/"
    // The workstation's settings, the installation's key and the installed printers.
    static ServiziOpzioni delProgramma();
    static inline const QString ChiaveSitoProdotto = QStringLiteral("Opzioni/SitoProdotto");
};

class frmOpzioni : public QWidget {
    Q_OBJECT
public:
    frmOpzioni(frame::Contesto& contesto, ServiziOpzioni servizi, QWidget* parent = nullptr);
    ~frmOpzioni() override;

    // The main window's command: shows the single instance, or brings it forward.
    static void Mostra();
    static frmOpzioni* Aperta();
    static void Chiudi();
    // The single instance over the given context and services; null when the load failed.
    static frmOpzioni* mostra(frame::Contesto& contesto, ServiziOpzioni servizi);

    bool caricata() const { return caricata_; }

    QTabWidget* SSTab1;
    SchedaGenerale* generale;
    SchedaLogo* logo;
    SchedaWebSync* webSync;
    SchedaPassword* password;
    SchedaColonne* colonne;
    SchedaSms* sms;
    SchedaDdt* ddt;
    SchedaMessaggi* messaggi;
    SchedaEtichette* etichette;
    QPushButton* cmdSalva;
    QPushButton* cmdChiudi;
    QColorDialog* cdlgSelcolore;

    void cmdSalva_Click();
    void cmdChiudi_Click();
    void cmdSfoglia_Click();
    void cmdNessunFileImmagine_Click();
    void cmdCercaIntDDT_Click();
    void cmdNoIntestazione_Click();
    void cmdCercaStatoRiconsegna_Click();
    void chkClickatell_Click();
    void chkSMSUsaInfoBip_Click();
    void chkGestioneOperatori_Click();
    void chkStampaCheckOnLine_Click();
    void cmdCambia_Click();
    void cmdCheckBalance_Click();
    void cmdControllaCreditiInfoBip_Click();
    void cmdHelp1_Click();
    void lblAcquistoSMS_Click();
    void cmdRowUp_Click();
    void cmdRowDown_Click();
    void cmdSelColEvidEntrataGG1_Click();
    void cmdSelColEvidEntrataGG2_Click();

    // The values the controls hold now.
    ValoriOpzioni valori() const;
    // The colour numbers of the two colour buttons.
    std::uint32_t colore1() const { return colore1_; }
    std::uint32_t colore2() const { return colore2_; }
    QString indirizzoAcquistoSms() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool CaricaImpostazioni();
    void mostraValori(const ValoriOpzioni& v);
    void CaricaColonne(const std::vector<ColonnaElenco>& colonne);
    void MostraLogo();
    void FGC_BeforeEdit(int row, int col, bool* cancel);
    void FGC_AfterEdit(int row, int col);
    void scambiaRighe(int a, int b);
    void sceltaColore(QPushButton* pulsante, std::uint32_t& colore);
    void sceltaFile(QLineEdit* casella, bool anteprima);
    std::unique_ptr<sms::InternetSms> gateway() const;

    frame::Contesto& contesto_;
    ServiziOpzioni servizi_;
    db::ConnectionOwner cn_;
    std::unique_ptr<os::SecretStore> segreti_;
    std::unique_ptr<Opzioni> opzioni_;
    ValoriOpzioni caricati_; // what the grid rows and the lists were filled from
    ui::Binding campi_; // the control of every stored value (Campi())
    bool blnCaricamento = false;
    bool caricata_ = false;
    std::uint32_t colore1_ = 0;
    std::uint32_t colore2_ = 0;
    std::uint32_t ultimoColore_ = 0; // what the colour dialog yielded last
};

} // namespace fx::settings
