#pragma once
// The two HTTP SMS gateways: Clickatell (form-encoded requests, plain-text answers) and
// InfoBip (JSON requests and answers, HTTP Basic authentication). No state survives a call:
// each operation makes one request. The callers pass the credentials; the base addresses,
// the file of trusted authorities and the time-outs come from the workstation's settings.
// A request that fails in the HTTP client reaches the caller as fx::ComError; an answer that
// cannot be read is reported to the operator through the Avvisi the gateway was given.
#include "platform/net/Http.h"
#include "shared/Avvisi.h"

#include <QString>
#include <cstdint>

namespace fx::os {
class SettingsStore;
}

namespace fx::sms {

struct ConfigurazioneGateway {
    QString indirizzoClickatell = QStringLiteral("https://api.clickatell.com");
    QString indirizzoInfoBip = QStringLiteral("https://api.infobip.com");
    net::OpzioniHttp http;

    // Keys of the settings store; a missing key keeps the value above.
    static inline const QString ChiaveClickatell = QStringLiteral("Sms/IndirizzoClickatell");
    static inline const QString ChiaveInfoBip = QStringLiteral("Sms/IndirizzoInfoBip");
    static inline const QString ChiaveCertificati = QStringLiteral("Sms/CertificatiCA");
    static inline const QString ChiaveTimeoutConnessione = QStringLiteral("Sms/TimeoutConnessioneMs");
    static inline const QString ChiaveTimeoutTotale = QStringLiteral("Sms/TimeoutTotaleMs");
    static ConfigurazioneGateway daImpostazioni(const os::SettingsStore& impostazioni);
    // The user's own settings store.
    static ConfigurazioneGateway daImpostazioni();
};

// A text as the value of a form field: letters and digits stay, a blank becomes "+", every
// other character of the Windows-1252 code page "%" and its code in two upper-case hex
// digits; a character outside the code page stays as it is.
QString CodificaCampoPost(const QString& testo);

// A text as a JSON string between quotes, plain ASCII: quote, backslash and "/" after a
// backslash, \b \f \n \r \t, every character outside codes 32 to 126 as \u and four
// upper-case hex digits of its UTF-16 code unit.
QString StringaJson(const QString& testo);

// "Basic " and the Base64 (one line) of the Windows-1252 bytes of user, ":" and password.
QString AutorizzazioneInfoBip(const QString& utente, const QString& password);

class InternetSms {
public:
    InternetSms(ConfigurazioneGateway configurazione, shared::Avvisi& avvisi);

    // "OK" when the gateway took the message, "KO" otherwise.
    QString ClickatellInviaSms(const QString& apiId, const QString& utente, const QString& password, const QString& numero,
        const QString& testo, const QString& mittente) const;
    // The credit as the gateway wrote it, or "0".
    QString ClickatellCredito(const QString& apiId, const QString& utente, const QString& password) const;
    // The balance rounded to a whole number (halves to even); 0 when the answer cannot be read
    // ("Invalid json reply" or "Json parsing invalid" is reported when it is no JSON).
    std::int32_t InfoBipCredito(const QString& utente, const QString& password) const;
    // "OK" when the gateway accepted, queued or delivered the message, "KO" otherwise.
    QString InfoBipInviaSms(
        const QString& autorizzazione, const QString& testo, const QString& mittente, const QString& numero) const;

    const ConfigurazioneGateway& configurazione() const { return configurazione_; }

private:
    ConfigurazioneGateway configurazione_;
    shared::Avvisi& avvisi_;
};

} // namespace fx::sms
