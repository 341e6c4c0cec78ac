#pragma once
// The stock of the spare parts sent to the shop's web service: the quantities that
// changed since they were last accepted, in one request. A quantity counts as sent only
// when the service answered "OK", so a refused one goes again at the next update.
#include "platform/net/Http.h"
#include "platform/os/SecretStore.h"
#include "web_sync/Osservatore.h"

#include <QString>
#include <QStringList>

namespace fx::db {
class Connection;
}

namespace fx::websync {

class GiacenzeWeb {
public:
    // The observer, when given, gets the warning of a key sent in clear.
    GiacenzeWeb(net::OpzioniHttp http, os::SecretStore segreti, Osservatore* osservatore = nullptr);

    // The text for the log. The first run of the object (one per program run) sends the
    // stock of every article with movements. A failed request is thrown.
    QString AggiornaGiacenzaPrestashop(db::Connection& conn);
    // The error file of the last run; empty when none was written.
    const QString& fileErrore() const { return fileErrore_; }
    // False when the last run's request was refused.
    bool riuscito() const { return riuscito_; }

private:
    net::OpzioniHttp http_;
    os::SecretStore segreti_;
    Osservatore* osservatore_;
    bool azzerato_ = false;
    bool riuscito_ = true;
    QString fileErrore_;
};

} // namespace fx::websync
