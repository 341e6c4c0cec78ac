#pragma once
// The article list and the inventory without windows: the six filters as the conditions of
// the list's statement (typed texts always as statement parameters), the one-row re-read,
// the inventory's statement over the same conditions and the rules of its rows.
#include "platform/db/Statement.h"

#include <QString>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::registry {

// The filters as the list window's boxes hold them; 0 is no brand or type.
struct FiltriElenco {
    QString descrizione;
    QString codice;
    QString codBarre;
    QString annotazioni;
    long long idMarca = 0;
    long long idTipoApparecchio = 0;
};

// Clauses each beginning with " and ", on alias t1 (the article table), with their values.
// The description, code and notes match from the start of the column (a "%" typed inside
// matches any run of characters), the barcode as a whole, brand and type by ID. Texts are
// taken as typed.
db::Statement condizioniElenco(const FiltriElenco& f);

// The list's select list and joins, without conditions or order.
const QString& sqlBaseElenco();
// The list: every article matching the conditions, by code.
QString sqlElenco(const db::Statement& c);
// One row as the grid takes it: an empty fixed cell, then the columns of the list
// separated by tabs, whatever the filters; nullopt when the article is gone.
std::optional<QString> rigaElenco(db::Connection& cn, long long id);

// The lists of device types and brands, (ID, name) by name.
const QString& sqlTipiApparecchi();
const QString& sqlMarche();
inline const QString NonSpecificato = QStringLiteral("Non Specificato - 0");

// The line printed under the inventory's title: the type and the brand chosen (empty
// texts when none).
QString descrizioneFiltri(const QString& tipo, const QString& marca);

// The inventory of the articles matching the conditions, ordered by code or by brand and
// description: code, description, the three prices, minimum stock, brand, the two VAT
// rates, the loads (TotEntrate), the unloads (TotUscite) and the stock (Giacenza).
QString sqlInventario(const db::Statement& c, bool ordinaMarca);

struct OpzioniInventario {
    bool escludiGiac0 = false; // leave out the articles with no stock
    bool sottoScorta = false; // only the articles with a minimum stock, at or below it
};
bool rigaInventarioStampata(long long giacenza, long long scortaMin, const OpzioniInventario& o);

} // namespace fx::registry
