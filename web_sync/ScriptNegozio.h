#pragma once
// The web shop's scripts and stock service as the synchronisation reaches them: one
// synchronous request at a time (certificate verified, time-outs), the answer's body read
// as UTF-8 whatever the HTTP status. The order download is a GET that carries its password
// in the body.
#include "platform/net/Http.h"

#include <QByteArray>
#include <QString>

namespace fx::websync {

// The most an answer may carry: a list of cards or orders, and the short answer of a
// script, the stock service or the upload page.
inline constexpr qint64 LimiteElenchi = qint64(16) << 20;
inline constexpr qint64 LimiteEsiti = qint64(256) << 10;

// Letters and digits unchanged, every other character "%" and its code in the ANSI code
// page as two upper-case hex digits (a blank "%20").
QString urlEncode(const QString& testo);

// URL extended with a query item: "?" when it holds none, otherwise "&" (left out when it
// ends with "?"), then the item.
QString conParametro(const QString& url, const QString& voce);

// The request with the headers "Content-Type" (as given) and "Accept" text/plain; UTF-8,
// its answer at most limite bytes. A request that fails in the client throws fx::ComError
// with its cause in Italian and libcurl's words, never the URL, the headers or the body
// (they carry the password).
QString chiamaScript(const QByteArray& metodo, const QString& url, const QByteArray& corpo, const net::OpzioniHttp& opzioni,
    qint64 limite = LimiteEsiti, const QByteArray& tipoContenuto = QByteArrayLiteral("text/plain; charset=UTF-8"));

// The warning for the log when a secret would travel in clear: a plain http address (the
// loopback excepted); empty otherwise.
QString avvisoInChiaro(const QString& url, const QString& segreto);

} // namespace fx::websync
