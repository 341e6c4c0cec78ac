/*
 * Builds the requests to the two SMS gateways, sends them and reduces the answers to "OK", "KO" or
 * a credit. Arguments that pass the first checks are encoded in the gateway's own format,
 * chiamaGateway sends them with the configured options, and the answer is decoded by testoRisposta
 * before it is split or parsed. The methods are const and share just the configuration and the
 * Avvisi reference, so their order is free. InfoBipInviaSms takes a ready authorisation value, in
 * the form AutorizzazioneInfoBip gives, while InfoBipCredito builds its own from user and
 * password.
 */
#include "main/notices/sms/InternetSms.h"

#include "platform/os/CodePage.h"
#include "platform/os/Settings.h"
#include "platform/types/ComError.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace fx::sms {

namespace {

// The blank is part of the separator: "ID: 5" splits into "ID" and "5", while "ID:5" stays one
// piece and counts as no answer.
const QString Separatore = QStringLiteral(": ");

// A request to a gateway; a failure in the client names the gateway.
net::RispostaHttp chiamaGateway(const net::RichiestaHttp& richiesta, const net::OpzioniHttp& opzioni)
{
    try {
        return net::eseguiHttp(richiesta, opzioni);
    } catch (const net::ErroreHttp& e) {
        // The client's error number is kept, so a caller can still tell failures apart. Other
        // exception types pass through unchanged.
        throw ComError(e.number(), QStringLiteral("InternetSms"),
            QStringLiteral("Errore di comunicazione con il gateway SMS: ") + e.paroleEDettaglio());
    }
}

// Bytes that cannot be decoded give an empty text, which the callers then treat like an empty
// answer.
QString testoRisposta(const QByteArray& corpo)
{
    return os::decodeCharset(corpo, QStringLiteral("utf-8")).value_or(QString());
}

enum class LetturaJson { NessunValore, ConErrori, Valida };

// The JSON reader's three outcomes: a text that does not even begin a value gives no value;
// one that begins a value and breaks off was read with errors.
LetturaJson leggiJson(const QByteArray& corpo, nlohmann::json& valore)
{
    const QString testo = testoRisposta(corpo);
    // With the last argument false a syntax error gives a discarded value instead of an exception;
    // valore must not be used unless the result is Valida.
    valore = nlohmann::json::parse(testo.toStdString(), nullptr, false);
    if (!valore.is_discarded())
        return LetturaJson::Valida;
    const QString t = testo.trimmed();
    // The first character that is not white space decides: an HTML page starting with "<" gives
    // NessunValore, a body cut off as {"balance": gives ConErrori. The listed characters are those
    // that can open a JSON object, array, string, number, true, false or null.
    if (t.isEmpty() || !QStringLiteral("{[\"-0123456789tfn").contains(t.at(0)))
        return LetturaJson::NessunValore;
    return LetturaJson::ConErrori;
}

QString togliCaratteri(QString numero, const QString& caratteri)
{
    for (QChar c : caratteri) numero.remove(c);
    return numero;
}

std::pair<QByteArray, QByteArray> intestazione(const char* nome, const QString& valore)
{
    return {QByteArray(nome), valore.toUtf8()};
}

} // namespace

ConfigurazioneGateway ConfigurazioneGateway::daImpostazioni(const os::SettingsStore& impostazioni)
{
    ConfigurazioneGateway c;
    // An empty setting counts as missing, so it cannot blank out a default address.
    auto testo = [&](const QString& chiave, QString& valore) {
        if (impostazioni.contains(chiave) && !impostazioni.value(chiave).toString().isEmpty())
            valore = impostazioni.value(chiave).toString();
    };
    // Text that is not a number, zero and negative values all leave the default: "0" or "abc" for
    // the connection time-out keeps 10000 ms.
    auto numero = [&](const QString& chiave, long& valore) {
        bool ok = false;
        const long v = impostazioni.value(chiave).toString().toLong(&ok);
        if (ok && v > 0)
            valore = v;
    };
    testo(ChiaveClickatell, c.indirizzoClickatell);
    testo(ChiaveInfoBip, c.indirizzoInfoBip);
    testo(ChiaveCertificati, c.http.certificatiCa);
    numero(ChiaveTimeoutConnessione, c.http.timeoutConnessioneMs);
    numero(ChiaveTimeoutTotale, c.http.timeoutTotaleMs);
    return c;
}

ConfigurazioneGateway ConfigurazioneGateway::daImpostazioni()
{
    const os::SettingsStore impostazioni;
    return daImpostazioni(impostazioni);
}

QString CodificaCampoPost(const QString& testo)
{
    QString r;
    // The longest replacement is three characters, "%" and two digits, so the text never outgrows
    // this reservation.
    r.reserve(testo.size() * 3);
    for (QChar c : testo) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            r += c;
        } else if (u == ' ') {
            r += QLatin1Char('+');
        } else if (const int codice = os::windows1252Code(c); codice >= 0) {
            // The width of 2 with zero fill keeps codes below 16 at two digits: a line feed
            // becomes "%0A", "è" becomes "%E8".
            r += QStringLiteral("%%1").arg(codice, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            r += c;
        }
    }
    return r;
}

QString StringaJson(const QString& testo)
{
    QString r = QStringLiteral("\"");
    for (QChar c : testo) {
        switch (c.unicode()) {
        case '"':
            r += QStringLiteral("\\\"");
            break;
        case '\\':
            r += QStringLiteral("\\\\");
            break;
        case '/':
            r += QStringLiteral("\\/");
            break;
        case '\b':
            r += QStringLiteral("\\b");
            break;
        case '\f':
            r += QStringLiteral("\\f");
            break;
        case '\n':
            r += QStringLiteral("\\n");
            break;
        case '\r':
            r += QStringLiteral("\\r");
            break;
        case '\t':
            r += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() >= 32 && c.unicode() <= 126)
                r += c;
            else
                r += QStringLiteral("\\u") + QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    return r + QLatin1Char('"');
}

QString AutorizzazioneInfoBip(const QString& utente, const QString& password)
{
    return QStringLiteral("Basic ") + QString::fromLatin1(os::toWindows1252(utente + QLatin1Char(':') + password).toBase64());
}

// The Avvisi object is held by reference and must outlive this one; the configuration is owned.
InternetSms::InternetSms(ConfigurazioneGateway configurazione, shared::Avvisi& avvisi)
    : configurazione_(std::move(configurazione)), avvisi_(avvisi)
{
}

QString InternetSms::ClickatellInviaSms(const QString& apiId, const QString& utente, const QString& password,
    const QString& numero, const QString& testo, const QString& mittente) const
{
    // Numbers of eight characters or fewer are refused before any request is made.
    if (numero.size() <= 8)
        return QStringLiteral("KO");
    // The country prefix is added when missing: "3331234567" is sent as "393331234567".
    const QString destinatario = numero.startsWith(QLatin1String("39")) ? numero : QStringLiteral("39") + numero;
    const QString corpo = QStringLiteral("api_id=") + CodificaCampoPost(apiId) + QStringLiteral("&user=")
        + CodificaCampoPost(utente) + QStringLiteral("&password=") + CodificaCampoPost(password) + QStringLiteral("&to=")
        + CodificaCampoPost(destinatario) + QStringLiteral("&from=") + CodificaCampoPost(mittente) + QStringLiteral("&text=")
        + CodificaCampoPost(testo);
    const net::RispostaHttp r
        = chiamaGateway({"POST", configurazione_.indirizzoClickatell + QStringLiteral("/http/sendmsg"),
                            {intestazione("Content-Type", QStringLiteral("application/x-www-form-urlencoded"))}, corpo.toUtf8()},
            configurazione_.http);
    // Success is an answer whose first piece is exactly "ID" with something after the separator.
    // Any other text, an empty one included, gives "KO".
    const QStringList pezzi = testoRisposta(r.corpo).split(Separatore);
    return pezzi.size() > 1 && pezzi.at(0) == QLatin1String("ID") ? QStringLiteral("OK") : QStringLiteral("KO");
}

QString InternetSms::ClickatellCredito(const QString& apiId, const QString& utente, const QString& password) const
{
    const QString corpo = QStringLiteral("api_id=") + CodificaCampoPost(apiId) + QStringLiteral("&user=")
        + CodificaCampoPost(utente) + QStringLiteral("&password=") + CodificaCampoPost(password);
    const net::RispostaHttp r
        = chiamaGateway({"POST", configurazione_.indirizzoClickatell + QStringLiteral("/http/getbalance"),
                            {intestazione("Content-Type", QStringLiteral("application/x-www-form-urlencoded"))}, corpo.toUtf8()},
            configurazione_.http);
    const QStringList pezzi = testoRisposta(r.corpo).split(Separatore);
    // "Credit: 12.5" returns "12.5"; the amount stays text and is not checked as a number.
    return pezzi.size() > 1 && pezzi.at(0) == QLatin1String("Credit") ? pezzi.at(1) : QStringLiteral("0");
}

std::int32_t InternetSms::InfoBipCredito(const QString& utente, const QString& password) const
{
    const net::RispostaHttp r = chiamaGateway({"GET", configurazione_.indirizzoInfoBip + QStringLiteral("/account/1/balance"),
                                                  {intestazione("Authorization", AutorizzazioneInfoBip(utente, password)),
                                                      intestazione("Content-Type", QStringLiteral("application/json")),
                                                      intestazione("Accept", QStringLiteral("application/json"))},
                                                  {}},
        configurazione_.http);
    nlohmann::json risposta;
    // Both unreadable cases tell the operator and return 0, so the caller cannot distinguish them
    // from a zero balance by the result alone.
    switch (leggiJson(r.corpo, risposta)) {
    case LetturaJson::NessunValore:
        avvisi_.avvisa(QStringLiteral("Invalid json reply"), shared::Tono::Semplice, QStringLiteral("Error"));
        return 0;
    case LetturaJson::ConErrori:
        avvisi_.avvisa(QStringLiteral("Json parsing invalid"), shared::Tono::Semplice, QStringLiteral("Error"));
        return 0;
    case LetturaJson::Valida:
        break;
    }
    // Valid JSON without a numeric balance gives 0 with no message.
    if (!risposta.is_object() || !risposta.contains("balance") || !risposta["balance"].is_number())
        return 0;
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2, 3.5
    // gives 4.
    const double saldo = std::nearbyint(risposta["balance"].get<double>());
    // The range is tested on the double, before the cast, because converting a value that does not
    // fit is undefined behaviour. The negated form would also catch a NaN.
    if (!(saldo >= std::numeric_limits<std::int32_t>::min() && saldo <= std::numeric_limits<std::int32_t>::max()))
        throw ComError(ComError::Overflow, QStringLiteral("InternetSms"), QStringLiteral("Overflow"));
    return std::int32_t(saldo);
}

QString InternetSms::InfoBipInviaSms(
    const QString& autorizzazione, const QString& testo, const QString& mittente, const QString& numero) const
{
    // "+39 333-123.45/67" becomes "393331234567"; the length limits below apply to what is left.
    QString destinatario = togliCaratteri(numero, QStringLiteral("+ ./-"));
    if (destinatario.size() < 7 || destinatario.size() > 15)
        return QStringLiteral("KO");
    // Lengths of 8 to 11 are taken as lacking the country prefix: "3331234567" (10) becomes
    // "393331234567" (12). A number that already has 12 characters is left alone.
    if (destinatario.size() >= 8 && destinatario.size() <= 11 && !destinatario.startsWith(QLatin1String("3939")))
        destinatario.prepend(QStringLiteral("39"));
    const QString da = mittente.isEmpty() ? QStringLiteral("Riparazione") : mittente;
    if (testo.isEmpty())
        return QStringLiteral("KO");
    const QString corpo = QStringLiteral("{\"from\":") + StringaJson(da) + QStringLiteral(", \"to\":") + StringaJson(destinatario)
        + QStringLiteral(", \"text\":") + StringaJson(testo) + QLatin1Char('}');
    const net::RispostaHttp r = chiamaGateway(
        {"POST", configurazione_.indirizzoInfoBip + QStringLiteral("/sms/1/text/single"),
            {intestazione("Authorization", autorizzazione), intestazione("Content-Type", QStringLiteral("application/json")),
                intestazione("Accept", QStringLiteral("application/json"))},
            corpo.toUtf8()},
        configurazione_.http);
    nlohmann::json risposta;
    // The status is tested first, so the body of a refused request is not parsed. Unlike
    // InfoBipCredito, an unreadable answer gives "KO" without telling the operator.
    if (r.stato != 200 || leggiJson(r.corpo, risposta) != LetturaJson::Valida)
        return QStringLiteral("KO");
    // contains() must come before the subscript: on a non-const object [] would insert a missing
    // key, and on most other JSON types it throws.
    const nlohmann::json* messaggi = risposta.is_object() && risposta.contains("messages") ? &risposta["messages"] : nullptr;
    if (!messaggi || !messaggi->is_array() || messaggi->empty())
        return QStringLiteral("KO");
    const nlohmann::json& primo = messaggi->at(0);
    // Each level is checked before the next is read, because primo is const and [] on a const
    // object requires the key to exist. One recipient is sent, so the first message is the one
    // that counts.
    if (!primo.is_object() || !primo.contains("status") || !primo["status"].is_object() || !primo["status"].contains("groupName")
        || !primo["status"]["groupName"].is_string())
        return QStringLiteral("KO");
    const std::string gruppo = primo["status"]["groupName"].get<std::string>();
    return gruppo == "ACCEPTED" || gruppo == "PENDING" || gruppo == "DELIVERED" ? QStringLiteral("OK") : QStringLiteral("KO");
}

} // namespace fx::sms
