#pragma once
// One synchronous HTTP request through libcurl, as the SMS gateways make them: the server
// certificate is always verified (against the system's authorities, or the file of
// authorities the settings name), with a connect and a total time-out. A request that
// fails in the client (no network, host not found, certificate refused, time-out) throws
// fx::ComError; its text names the failure, never the request's headers or body.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace fx::sms {

struct OpzioniHttp {
    QString certificatiCa;            // PEM file of trusted authorities; empty: the system's
    long timeoutConnessioneMs = 10000;
    long timeoutTotaleMs = 30000;
};

struct RichiestaHttp {
    QByteArray metodo;                // "GET" or "POST"
    QString url;
    std::vector<std::pair<QByteArray, QByteArray>> intestazioni;
    QByteArray corpo;
};

struct RispostaHttp {
    long stato = 0;
    QByteArray corpo;
};

RispostaHttp eseguiHttp(const RichiestaHttp& richiesta, const OpzioniHttp& opzioni);

} // namespace fx::sms
