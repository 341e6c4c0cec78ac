#pragma once
// The inventory: the articles with their loads, unloads, stock, minimum stock and three
// prices, with or without VAT, on landscape pages with "Pag. n/N" and the time of the print.
#include "parts_registry/Elenco.h"
#include "platform/report/Report.h"

namespace fx::db {
class Connection;
}

namespace fx::registry {

class rptInventario : public report::Report {
public:
    rptInventario();

    bool blnEscludiGiac0 = false;
    bool blnPrezziConIva = false;
    bool blnSottoScorta = false;

private:
    void Detail_Format();
};

struct OpzioniStampaInventario {
    bool ordinaMarca = false;
    bool prezziConIva = false;
    OpzioniInventario righe;
};

// The pages of the inventory of the articles matching the conditions, with the filters'
// description under the title. Throws the database's and the engine's errors.
report::Document componiInventario(
    db::Connection& cn, const db::Statement& c, const QString& descrizioneFiltri, const OpzioniStampaInventario& o);

} // namespace fx::registry
