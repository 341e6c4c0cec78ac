#include "web_sync/SitoWeb.h"

#include "platform/types/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <curl/curl.h>

namespace fx::websync {

RispostaSito SitoWeb::esegui(const sms::RichiestaHttp& richiesta, const sms::OpzioniHttp& opzioni)
{
    RispostaSito r;
    try {
        const sms::RispostaHttp h = sms::eseguiHttp(richiesta, opzioni);
        r.stato = h.stato;
        r.corpo = h.corpo;
        r.ricevuta = h.stato >= 200 && h.stato < 300;
        if (!r.ricevuta)
            r.errore = QStringLiteral("Il sito ha risposto con lo stato HTTP ") + QString::number(h.stato);
    } catch (const Error& e) {
        // The client's own text names the SMS gateway: the web site gets libcurl's words.
        r.errore = QStringLiteral("Errore di comunicazione con il sito: ")
            + QString::fromUtf8(curl_easy_strerror(CURLcode(e.number())));
    }
    return r;
}

RispostaSito SitoWeb::GetHTMLSource(const QString& url)
{
    ++contatore_;
    if (contatore_ > 59999)
        contatore_ = 0;
    return esegui({QByteArrayLiteral("GET"), url + QStringLiteral("&i=") + QString::number(contatore_), {}, {}}, opzioni_);
}

RispostaSito SitoWeb::caricaFile(const QString& indirizzo, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        RispostaSito r;
        r.errore = QStringLiteral("Impossibile leggere il file ") + file;
        return r;
    }
    const QByteArray confine = "----FixoraWeb" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray corpo = "--" + confine + "\r\nContent-Disposition: form-data; name=\"uploadedfile\"; filename=\""
        + QFileInfo(file).fileName().toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    corpo += f.readAll();
    corpo += "\r\n--" + confine + "--\r\n";
    // A snapshot of some megabytes needs longer than a page.
    sms::OpzioniHttp opzioni = opzioni_;
    opzioni.timeoutTotaleMs = std::max(opzioni.timeoutTotaleMs, 300000L);
    return esegui({QByteArrayLiteral("POST"), indirizzo,
                      {{QByteArrayLiteral("Content-Type"), "multipart/form-data; boundary=" + confine}}, corpo},
        opzioni);
}

} // namespace fx::websync
