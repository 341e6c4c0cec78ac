#pragma once
// The repaired cards of web-shop orders that the shop must invoice: one request to the
// billing script per card marked to bill, the card marked billed when the script answers
// "ok", any other answer kept in a file of its own.
#include "platform/net/Http.h"
#include "platform/os/SecretStore.h"
#include "platform/types/Currency.h"
#include "web_sync/Osservatore.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace fx::db {
class Connection;
}

namespace fx::websync {

// The value of the field "riparazione": the order number, its date YYYYMMDD, the Base64 of
// the description's UTF-8 (a CR LF after every 72 characters) and the amount with a point.
QString valoreRiparazione(const QString& numOrdine, const QDate& dataOrdine, const QString& descrizione, const Currency& costo);

// The billing script's address with the password and the encoded "riparazione".
QString indirizzoFatturazione(const QString& script, const QString& password, const QString& valore);

class FattureWeb {
public:
    // The observer, when given, gets the warning of a password sent in clear.
    FattureWeb(net::OpzioniHttp http, os::SecretStore segreti, Osservatore* osservatore = nullptr);

    // The text for the log; an error ends the step with its description and the count.
    QString InviaOrdiniDaFatturare(db::Connection& conn);
    // The answer files written by the last run.
    const QStringList& fileRisposte() const { return fileRisposte_; }
    // False when an error ended the last run.
    bool riuscito() const { return riuscito_; }

private:
    net::OpzioniHttp http_;
    os::SecretStore segreti_;
    Osservatore* osservatore_;
    QStringList fileRisposte_;
    bool riuscito_ = true;
};

} // namespace fx::websync
