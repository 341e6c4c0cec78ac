#pragma once
// One synchronous HTTP request through libcurl: the server certificate is always verified
// (against the system's authorities, or the file of authorities the options name), with a
// connect and a total time-out, an answer of bounded size, and the loopback never through
// a proxy. Any method may carry a body, a GET included (the web shop's order download sends
// its password so).
#include "platform/types/ComError.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace fx::net {

// How far a transfer has come, written by the thread that runs it and read by any other.
// A total is 0 while it is unknown.
struct AvanzamentoHttp {
    std::atomic<qint64> inviati{0};
    std::atomic<qint64> daInviare{0};
    std::atomic<qint64> ricevuti{0};
    std::atomic<qint64> daRicevere{0};
};

// A caller's way to wait for the transfer: it runs trasferimento (on any one thread) and
// returns once it ended, showing the progress meanwhile. Without one the transfer runs on
// the caller's thread.
using AttesaHttp = std::function<void(const std::function<void()>& trasferimento, const AvanzamentoHttp& avanzamento)>;

struct OpzioniHttp {
    QString certificatiCa; // PEM file of trusted authorities; empty: the system's
    long timeoutConnessioneMs = 10000;
    long timeoutTotaleMs = 30000;
    // The most bytes of body an answer may carry; a longer one fails the request. The
    // default suits a short answer (a gateway's, a script's); callers that await more say so.
    qint64 limiteRisposta = qint64(1) << 20;
    AttesaHttp attesa;
};

struct RichiestaHttp {
    QByteArray metodo; // "GET", "POST", ...
    QString url;
    std::vector<std::pair<QByteArray, QByteArray>> intestazioni;
    QByteArray corpo;
};

struct RispostaHttp {
    long stato = 0;
    QByteArray corpo;
};

// A request that failed in the client (no network, host not found, certificate refused,
// time-out, an answer over its limit): the number is libcurl's code. Its texts never hold
// the request's headers or body; each caller tells the failure in the words of the peer it
// talks to, with causa() first.
class ErroreHttp : public ComError {
public:
    // causa empty: the one causaErrore() gives for the code.
    ErroreHttp(int codice, QString parole, QString dettaglio, QString causa = {});
    // In Italian, what happened and what to do ("Server non trovato: ...").
    const QString& causa() const { return causa_; }
    // libcurl's words for the code ("Couldn't connect to server").
    const QString& parole() const { return parole_; }
    // libcurl's detail of this failure (host, port, certificate); may be empty.
    const QString& dettaglio() const { return dettaglio_; }
    // "<cause> (<words>: <detail>)", or without the detail.
    QString paroleEDettaglio() const;

private:
    QString causa_;
    QString parole_;
    QString dettaglio_;
};

// What a libcurl code means for the operator, in Italian, with what to do.
QString causaErrore(int codiceCurl);
// "Errore del server N": an answer whose status is no success (4xx, 5xx).
QString causaStato(long stato);

// The response whatever its status; throws ErroreHttp when the request fails in the client.
RispostaHttp eseguiHttp(const RichiestaHttp& richiesta, const OpzioniHttp& opzioni);

} // namespace fx::net
