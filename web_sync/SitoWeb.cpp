/*
 * Sends the site's GET requests and the snapshot upload through one private call that turns every
 * outcome into a RispostaSito. HTTP errors and failures of the client thus reach the caller as
 * text in errore, not as an ErroreHttp. Each public method copies the stored options and sets its
 * own answer limit.
 */
#include "web_sync/SitoWeb.h"

#include "web_sync/ScriptNegozio.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace fx::websync {

RispostaSito SitoWeb::esegui(const net::RichiestaHttp& richiesta, const net::OpzioniHttp& opzioni)
{
    RispostaSito r;
    try {
        const net::RispostaHttp h = net::eseguiHttp(richiesta, opzioni);
        r.stato = h.stato;
        r.corpo = h.corpo;
        r.ricevuta = h.stato >= 200 && h.stato < 300;
        // stato and corpo stay filled here, unlike after a client failure.
        if (!r.ricevuta)
            r.errore = QStringLiteral("Errore di comunicazione con il sito: ") + net::causaStato(h.stato);
    } catch (const net::ErroreHttp& e) {
        r.errore = QStringLiteral("Errore di comunicazione con il sito: ") + e.paroleEDettaglio();
    }
    return r;
}

RispostaSito SitoWeb::GetHTMLSource(const QString& url)
{
    ++contatore_;
    if (contatore_ > 59999)
        contatore_ = 0;
    net::OpzioniHttp opzioni = opzioni_;
    opzioni.limiteRisposta = LimiteElenchi;
    // The counter is joined with "&", so url must already hold a "?".
    return esegui({QByteArrayLiteral("GET"), url + QStringLiteral("&i=") + QString::number(contatore_), {}, {}}, opzioni);
}

RispostaSito SitoWeb::caricaFile(const QString& indirizzo, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        RispostaSito r;
        r.errore = QStringLiteral("Impossibile leggere il file ") + file;
        return r;
    }
    // A random boundary keeps the file's bytes from being taken for the end of the part.
    const QByteArray confine = "----FixoraWeb" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray corpo = "--" + confine + "\r\nContent-Disposition: form-data; name=\"uploadedfile\"; filename=\""
        + QFileInfo(file).fileName().toUtf8() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    corpo += f.readAll();
    corpo += "\r\n--" + confine + "--\r\n";
    // A snapshot of some megabytes needs longer than a page.
    net::OpzioniHttp opzioni = opzioni_;
    // Raises the limit to five minutes but keeps a longer one already configured.
    opzioni.timeoutTotaleMs = std::max(opzioni.timeoutTotaleMs, 300000L);
    opzioni.limiteRisposta = LimiteEsiti;
    return esegui({QByteArrayLiteral("POST"), indirizzo,
                      {{QByteArrayLiteral("Content-Type"), "multipart/form-data; boundary=" + confine}}, corpo},
        opzioni);
}

} // namespace fx::websync
