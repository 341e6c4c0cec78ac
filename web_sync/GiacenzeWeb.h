#pragma once
// The stock of the spare parts sent to the shop's web service: the quantities that
// changed since they were last accepted, in one request. A quantity counts as sent only
// when the service answered "OK", so a refused one goes again at the next update.
#include "platform/net/Http.h"
#include "platform/os/SecretStore.h"

#include <QString>
#include <QStringList>

namespace fx::db {
class Connection;
}

namespace fx::websync {

class GiacenzeWeb {
public:
    GiacenzeWeb(net::OpzioniHttp http, os::SecretStore segreti);

    // The text for the log. The first run of the object (one per program run) sends the
    // stock of every article with movements. A failed request is thrown.
    QString AggiornaGiacenzaPrestashop(db::Connection& conn);
    // The error file of the last run; empty when none was written.
    const QString& fileErrore() const { return fileErrore_; }

private:
    net::OpzioniHttp http_;
    os::SecretStore segreti_;
    bool azzerato_ = false;
    QString fileErrore_;
};

} // namespace fx::websync
