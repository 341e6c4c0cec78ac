#pragma once
// One synchronous HTTP request through libcurl: the server certificate is always verified
// (against the system's authorities, or the file of authorities the options name), with a
// connect and a total time-out, and the loopback never through a proxy. Any method may
// carry a body, a GET included (the web shop's order download sends its password so).
#include "platform/types/ComError.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace fx::net {

struct OpzioniHttp {
    QString certificatiCa; // PEM file of trusted authorities; empty: the system's
    long timeoutConnessioneMs = 10000;
    long timeoutTotaleMs = 30000;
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
// time-out): the number is libcurl's code. Its texts never hold the request's headers or
// body; each caller tells the failure in the words of the peer it talks to.
class ErroreHttp : public ComError {
public:
    ErroreHttp(int codice, QString parole, QString dettaglio);
    // libcurl's words for the code ("Couldn't connect to server").
    const QString& parole() const { return parole_; }
    // libcurl's detail of this failure (host, port, certificate); may be empty.
    const QString& dettaglio() const { return dettaglio_; }
    // "<words> (<detail>)", or the words alone.
    QString paroleEDettaglio() const;

private:
    QString parole_;
    QString dettaglio_;
};

// The response whatever its status; throws ErroreHttp when the request fails in the client.
RispostaHttp eseguiHttp(const RichiestaHttp& richiesta, const OpzioniHttp& opzioni);

} // namespace fx::net
