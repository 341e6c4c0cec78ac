#pragma once
// The product web site as the synchronisation reaches it: synchronous requests through
// the suite's HTTP client (certificates verified, time-outs), each GET made unique by a
// counter so that no cache answers in the site's place, and the upload of the snapshot
// as the multipart form field "uploadedfile".
#include "platform/net/Http.h"

#include <QByteArray>
#include <QString>
#include <utility>

namespace fx::websync {

struct RispostaSito {
    bool ricevuta = false; // the request went through and the status is 2xx
    long stato = 0; // HTTP status; 0 when the request failed in the client
    QByteArray corpo;
    QString errore; // why it was not received, for the log
};

class SitoWeb {
public:
    explicit SitoWeb(net::OpzioniHttp opzioni = {}) : opzioni_(std::move(opzioni)) { }

    // The counter goes 1, 2, ... 59999, 0, 1, ... and "&i=" with it follows the URL.
    RispostaSito GetHTMLSource(const QString& url);
    int contatoreRichieste() const { return contatore_; }
    void impostaContatore(int valore) { contatore_ = valore; }

    // POST of the file to indirizzo as the form field "uploadedfile".
    RispostaSito caricaFile(const QString& indirizzo, const QString& file);

private:
    RispostaSito esegui(const net::RichiestaHttp& richiesta, const net::OpzioniHttp& opzioni);

    net::OpzioniHttp opzioni_;
    int contatore_ = 0;
};

} // namespace fx::websync
