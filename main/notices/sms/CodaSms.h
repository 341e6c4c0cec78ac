#pragma once
// The SMS queue TSmsOut and its send run, without widgets: the settings snapshot of
// TImpostazioni, the queue rows newest first, the credit text, deleting rows, the send run
// over the unsent rows through the phone or a gateway, and the single custom message.
//
// Each row is claimed before it is sent ("Inviato" set where it is still False, one row
// affected), so two workstations sending at once never send the same row; a failed send
// releases the claim, a sent row gets its own date at once, with no yield in between.
#include "main/notices/sms/InternetSms.h"
#include "platform/db/ConnectionOwner.h"
#include "shared/Avvisi.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace fx::db {
class Connection;
}
namespace fx::os {
class SecretStore;
}

namespace fx::sms {

// What the send run tells and asks the operator: the messages and typed answers of
// shared::Avvisi, and the yes/no question after a failed send. The queue window passes the
// message-box adapter, the tests one that records.
class AvvisiInvio : public shared::Avvisi {
public:
    // True when the answer is "Sì".
    virtual bool conferma(const QString& domanda, const QString& titolo) = 0;
};

// The phone link as the send run uses it (the gnokii layer in the program).
class CanaleCellulare {
public:
    virtual ~CanaleCellulare() = default;
    // Each reports its own error and hands the code back (0 = success).
    virtual std::int32_t ApriCellulare() = 0;
    virtual std::int32_t InviaSmsCellulare(const QString& numero, const QString& testo) = 0;
    virtual void ChiudiCellulare() = 0;
    // The phone settings window holds the serial port: no run through the phone now.
    virtual bool portaOccupata() const = 0;
    // The phone settings have been saved (the link's configuration is there to be read).
    virtual bool configurato() const = 0;
};

enum class CanaleInvio { Cellulare, Clickatell, InfoBip };

// The row of TImpostazioni as the queue window reads it once at load. The passwords stay
// in their stored (sealed) form until a request needs them.
struct ImpostazioniSms {
    bool InviaSMSClickatell = false;
    bool SMSUsaInfoBip = false;
    QString smsAPIID, smsUserName, smsPassword, smsFromNumber;
    QString UsernameInfoBip, PasswordInfoBip, MittenteInfoBip;

    // InfoBip when both switches are on: a message goes through one gateway only.
    CanaleInvio canale() const;
    static ImpostazioniSms leggi(db::Connection& connessione);
};

struct RigaCoda {
    long long id = 0;
    QString destinatario;
    QString messaggio;
    bool inviato = false;
    QDateTime dataInvio;
    long long idScheda = 0;
};

// The queue statement the grid shows, newest first.
QString SqlCoda();
std::vector<RigaCoda> LeggiCoda(db::Connection& connessione);
// The date and time of a sending as the marking statement writes it: 2024-03-03 09:05:07.
QString DataOraInvio(const QDateTime& quando);
// A stored text as it goes out: the backquote that stands for an apostrophe is one again.
QString TestoDaInviare(const QString& memorizzato);
// The credit label: "Crediti: 12,5 (8 sms circa)" for Clickatell, "SMS Disponibili: 6" for
// InfoBip, empty for the phone and when the request fails.
QString TestoCrediti(const ImpostazioniSms& impostazioni, const InternetSms& gateway, const os::SecretStore& segreti);
// "Delete From TSmsOut Where ID = " for each key, in order, without a transaction.
void EliminaSms(db::Connection& connessione, const std::vector<long long>& id);

class InvioSms {
public:
    struct Eventi {
        std::function<void(int volte)> cedi; // lets the message loop run
        std::function<bool()> attivo; // sending still switched on
        std::function<void()> disattiva; // switches sending off
        std::function<void(const RigaCoda&, const QDateTime&)> inviata; // a row marked sent
    };

    // Each statement takes the connection from its owner, which opens it again after a failure.
    InvioSms(db::ConnectionOwner& connessione, ImpostazioniSms impostazioni, const InternetSms& gateway,
        CanaleCellulare& cellulare, const os::SecretStore& segreti, AvvisiInvio& avvisi);
    void setEventi(Eventi eventi) { eventi_ = std::move(eventi); }
    void setOrologio(std::function<QDateTime()> adesso) { adesso_ = std::move(adesso); }

    // Why the timed sending cannot be switched on (the phone chosen but never set up), or
    // empty text when it can.
    QString MotivoNonAttivabile() const;

    // 1 while a send run is under way, 0 otherwise.
    int InvioInCorso() const { return invioInCorso_; }

    // One send run over the unsent rows of the queue as it stands at the start, newest first.
    void InviaCodaSms();
    // The single custom message: number and text asked of the operator, nothing queued.
    void InvioSingolo();

    // "0" when the gateway took the message, "-1" otherwise.
    QString InviaTramiteClickatell(const QString& numero, const QString& testo) const;
    QString InviaTramiteInfoBip(const QString& numero, const QString& testo) const;

    const ImpostazioniSms& impostazioni() const { return impostazioni_; }

private:
    std::int32_t invia(const QString& numero, const QString& testo);
    void cedi(int volte) const;
    bool attivo() const;
    void disattiva() const;

    db::ConnectionOwner& connessione_;
    ImpostazioniSms impostazioni_;
    const InternetSms& gateway_;
    CanaleCellulare& cellulare_;
    const os::SecretStore& segreti_;
    AvvisiInvio& avvisi_;
    Eventi eventi_;
    std::function<QDateTime()> adesso_;
    int invioInCorso_ = 0;
};

} // namespace fx::sms
