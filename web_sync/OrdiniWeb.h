#pragma once
// The web shop's orders: the download, one job card per order (a new one, or the card
// made before for the same order number and date), the principal, the customer, the
// brand and the device type each order names, and the confirmation of the orders taken.
#include "platform/net/Http.h"
#include "platform/os/SecretStore.h"
#include "web_sync/Osservatore.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace fx::db {
class Connection;
}

namespace fx::websync {

struct OrdineWeb {
    QString dataOrdine, numOrd, tipologia, marca, modello, imei, pin, sblocco, difetto, riparazione, statoGenerale, accessori,
        importo;
    QString comNome, comIndirizzo, comCap, comCitta, comProv, comPiva, comTelefono, comEmail, comAnnotazioni, comUtente,
        comPassword, comListino, comModifica;
    QString cliNome, cliIndirizzo, cliCap, cliCitta, cliProv, cliTelefono, cliTelFisso, cliEmail, cliCodFis, cliPiva,
        cliAnnotazioni, cliModifica;
};

// One order of "records": Null and "null" (any case) read as empty, each field cut to its
// width, the empty principal, brand and device type replaced by "000000". A customer
// without tax code and VAT number keeps both empty: the import gives such an order a
// customer of its own rather than a shared row. Throws CampoNonValido for a field that is
// no scalar.
OrdineWeb LeggiRecordOrdine(const nlohmann::json& ordine);

// True when the key came already in this run; otherwise registers it.
bool GiaElaborato(const QString& chiave, QSet<QString>& elenco);

// The first 8 characters as YYYYMMDD; empty, or no date, counts as 2000-01-01.
QDate ConvertiDataWeb(const QString& testo);

// The confirmation's address: the script, "ordini=" and the list, "&password=".
QString indirizzoConferma(const QString& script, const QString& ordini, const QString& password);

class OrdiniWeb {
public:
    OrdiniWeb(net::OpzioniHttp http, os::SecretStore segreti, Osservatore& osservatore);

    // The text for the log. An order that cannot be read or stored is set aside unconfirmed,
    // with a line of the log naming it, and the others are taken and confirmed. Any other
    // failure of the database, or of the confirmation's request, is thrown: the orders already
    // written stay, and the shop sends them again.
    QString ImportaOrdiniWeb(db::Connection& conn);
    // False when the last run could not download or confirm the orders.
    bool riuscito() const { return riuscito_; }

private:
    QString password(db::Connection& conn) const;

    net::OpzioniHttp http_;
    os::SecretStore segreti_;
    Osservatore& osservatore_;
    bool riuscito_ = true;
};

} // namespace fx::websync
