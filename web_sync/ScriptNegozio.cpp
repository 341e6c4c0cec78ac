#include "web_sync/ScriptNegozio.h"

#include "platform/os/CodePage.h"
#include "platform/types/ComError.h"

namespace fx::websync {

QString urlEncode(const QString& testo)
{
    QString out;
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
    if (!url.contains(u'?'))
        return url + u'?' + voce;
    return url.endsWith(u'?') ? url + voce : url + u'&' + voce;
}

QString chiamaScript(const QByteArray& metodo, const QString& url, const QByteArray& corpo, const net::OpzioniHttp& opzioni,
    const QByteArray& tipoContenuto)
{
    try {
        const net::RispostaHttp r
            = net::eseguiHttp({metodo, url,
                                  {{QByteArrayLiteral("Content-Type"), tipoContenuto},
                                      {QByteArrayLiteral("Accept"), QByteArrayLiteral("text/plain; charset=UTF-8")}},
                                  corpo},
                opzioni);
        return QString::fromUtf8(r.corpo);
    } catch (const net::ErroreHttp& e) {
        throw ComError(
            e.number(), QStringLiteral("FixoraWeb"), QStringLiteral("Errore di comunicazione con il negozio web: ") + e.parole());
    }
}

} // namespace fx::websync
