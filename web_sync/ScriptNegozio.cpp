/*
 * Builds addresses for the web shop's scripts, calls them and returns their answers as text. A
 * value has to go through urlEncode before conParametro, which appends its item unchanged.
 * Failures of the HTTP call leave chiamaScript as ComError. avvisoInChiaro makes no call: it only
 * returns a warning text, or an empty one.
 */
#include "web_sync/ScriptNegozio.h"

#include "platform/os/CodePage.h"
#include "platform/types/ComError.h"

#include <QUrl>

namespace fx::websync {

QString urlEncode(const QString& testo)
{
    QString out;
    // Escapes bytes of Windows-1252, not UTF-8: è becomes %E8, not %C3%A8.
    for (const char b : os::toWindows1252(testo)) {
        const auto c = static_cast<unsigned char>(b);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(int(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString conParametro(const QString& url, const QString& voce)
{
    // x.php and x.php? both become x.php?a=1; an address that already has parameters gets &a=1.
    if (!url.contains(u'?'))
        return url + u'?' + voce;
    return url.endsWith(u'?') ? url + voce : url + u'&' + voce;
}

QString chiamaScript(const QByteArray& metodo, const QString& url, const QByteArray& corpo, const net::OpzioniHttp& base,
    qint64 limite, const QByteArray& tipoContenuto)
{
    // A copy, so the limit for this call replaces the one in base without changing the caller's
    // options.
    net::OpzioniHttp opzioni = base;
    opzioni.limiteRisposta = limite;
    try {
        const net::RispostaHttp r
            = net::eseguiHttp({metodo, url,
                                  {{QByteArrayLiteral("Content-Type"), tipoContenuto},
                                      {QByteArrayLiteral("Accept"), QByteArrayLiteral("text/plain; charset=UTF-8")}},
                                  corpo},
                opzioni);
        return QString::fromUtf8(r.corpo);
    } catch (const net::ErroreHttp& e) {
        // The HTTP error's number is kept, so callers can still tell failures apart.
        throw ComError(e.number(), QStringLiteral("FixoraWeb"),
            QStringLiteral("Errore di comunicazione con il negozio web: ") + e.paroleEDettaglio());
    }
}

QString avvisoInChiaro(const QString& url, const QString& segreto)
{
    const QUrl u(url.trimmed());
    if (segreto.isEmpty() || u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return {};
    const QString host = u.host();
    // Traffic to the machine itself does not cross the network, so no warning is due.
    if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return {};
    // Query and user info are removed because they can hold the very secret the warning is about.
    return QStringLiteral("Attenzione: l'indirizzo ") + u.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString()
        + QStringLiteral(" usa http e non https: la chiave o la password viaggiano in chiaro. "
                         "Indicare nelle impostazioni un indirizzo https.");
}

} // namespace fx::websync
