#pragma once
// "Archivio Coda Invio SMS": every row of the SMS queue, newest first. While "Attiva Invio
// SMS" is on, a 3000 ms timer runs one send run per tick (never two at once); the operator
// deletes selected rows, selects all, or sends one custom message; a label shows the credit
// left with the gateway in use. Not modal, one instance, its own connection, and the
// settings read once when it opens. While a run is under way, deleting rows, the custom
// message and closing the window wait for it to end.
#include "main/notices/sms/AvvisiInvioFinestra.h"
#include "main/notices/sms/CodaSms.h"
#include "main/notices/sms/InternetSms.h"
#include "platform/db/ConnectionOwner.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace fx::frame {
struct Contesto;
}
namespace fx::os {
class SecretStore;
}
namespace fx::ui {
class Grid;
}

namespace fx::sms {

// What the window reaches outside the database: the gateways' addresses, the key of the
// stored passwords and the phone.
struct ServiziSms {
    ConfigurazioneGateway gateway;
    QString fileChiave;
    std::shared_ptr<CanaleCellulare> cellulare;
    // The workstation's settings, the installation's key and the gnokii phone.
    static ServiziSms delProgramma();
};

class frmArchivioSms : public QDialog {
    Q_OBJECT
public:
    // The window opens its own connection with the context's connection string. A load that
    // fails is one box and leaves the list empty; the next command opens the connection again
    // and reads the settings it did not read.
    frmArchivioSms(frame::Contesto& contesto, ServiziSms servizi, QWidget* parent = nullptr);
    ~frmArchivioSms() override;

    // The single instance: created at the first showing, shown not modal; closing it ends it.
    static frmArchivioSms* mostra(frame::Contesto& contesto, ServiziSms servizi = ServiziSms::delProgramma());
    static void chiudi();
    static frmArchivioSms* istanza();

    QLabel* lblCodaSms;
    QCheckBox* chkAttivaInvio;
    QLabel* lblInvioContinuo;
    QLabel* LabelCreditiRimasti;
    ui::Grid* FG;
    QFrame* FrameBottoni;
    QPushButton* cmdSelezionaTutto;
    QPushButton* cmdEliminaSelezionato;
    QPushButton* Command1;
    QPushButton* cmdChiudi;
    QTimer* Timer1;

    static constexpr int IntervalloTimer = 3000;
    static constexpr std::uint32_t VerdeAttivo = 0xC0FFC0; // red 192, green 255, blue 192

    int InvioInCorso() const;

    void Form_Load();
    void CaricaImpostazioniCrediti();
    void CaricaCodaSms();
    void ImpostaColonneCoda();
    void chkAttivaInvio_Click();
    void Timer1_Timer();
    void cmdEliminaSelezionato_Click();
    void cmdSelezionaTutto_Click();
    void Command1_Click();
    void cmdChiudi_Click();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Esc closes the window as "Chiudi" does.
    void reject() override;

private:
    void Form_Resize();
    void Form_Unload();
    // The send runs, with the settings read when the load read them, or now.
    InvioSms& invio();
    void EliminaRighe(const std::vector<long long>& id);
    void RichiesteInAttesa();
    void segnaInviata(const RigaCoda& r, const QDateTime& quando);

    // The heading over the grid, as wide as the grid.
    QWidget* intestazione_ = nullptr;
    frame::Contesto& contesto_;
    ServiziSms servizi_;
    AvvisiInvioFinestra avvisi_;
    db::ConnectionOwner cn_;
    std::unique_ptr<os::SecretStore> segreti_;
    std::unique_ptr<InternetSms> gateway_;
    std::unique_ptr<InvioSms> invio_;
    // Asked while a run was under way, done when it ends.
    bool eliminaInAttesa_ = false;
    std::vector<long long> daEliminare_;
    bool singoloInAttesa_ = false;
    bool chiusuraInAttesa_ = false;
};

} // namespace fx::sms
