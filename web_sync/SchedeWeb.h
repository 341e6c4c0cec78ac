#pragma once
// The job cards that principals enter on the web site: the request, the JSON answer and
// one new job card per card not yet taken in, with its customer found or added by phone.
#include "web_sync/Osservatore.h"
#include "web_sync/SitoWeb.h"

#include <QDate>
#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace fx::db {
class Connection;
}

namespace fx::websync {

struct SchedaWeb {
    long long codMarca = 0;
    long long codApparecchio = 0;
    long long codCommittente = 0;
    QString modello;
    QString seriale;
    QString difetto;
    QString accessori;
    QString annotazioni;
    QString nomeCliente;
    QString telefonoCliente;
    bool garanzia = false;
    QDate dataAcquisto; // 2000-01-01 when the site's text is no date
    QDate dataInserimento;
};

// One element of the answer; a missing key or a null reads as 0, empty text or false, a
// scalar of another kind as its nearest meaning. Throws CampoNonValido (ValoriJson.h) for
// an element that is no object or a field that is an object or a list.
SchedaWeb leggiSchedaWeb(const nlohmann::json& elemento);

// The address of the request, without the counter.
QString indirizzoSchedeInserite(const QString& indirizzoBase, const QString& codiceAccount);

// NuovoNumeroScheda: inside a write transaction, the job cards' next number as every save
// takes it (shared::NuovoNumeroScheda; 1 for an empty table).
long long NuovoNumeroScheda(db::Connection& conn);

// Writes the card when it is not in the database yet: the customer and the card in one
// write transaction, the card number taken under the job cards' counter lock. True when
// written, false for a card already there. A value its column cannot hold throws
// ValoreNonConservabile (ValoriJson.h), nothing written.
bool inserisciSchedaWeb(db::Connection& conn, const SchedaWeb& scheda, long long statoPredefinito);

// ScaricaSchedeInserite: true when the site's answer was read (cards or not). A card that
// cannot be read or stored is set aside with a line of the log naming it; the others are taken.
bool ScaricaSchedeInserite(db::Connection& conn, SitoWeb& sito, const QString& indirizzoBase, Osservatore& osservatore);

} // namespace fx::websync
