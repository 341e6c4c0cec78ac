#pragma once
// The small intake receipt "Ricevuta assistenza mini": the shop's address, the card number,
// the customer, the device, the fault and the kind of repair, one band per copy, two copies
// to a landscape A4 page. No logo, barcode, costs or signatures.
#include "platform/report/Report.h"

namespace fx::joblist {

class rptRicevutaMini : public report::Report {
public:
    explicit rptRicevutaMini(db::Connection& conn);
    // The card's copies (copieScheda) as the report's rows.
    void setScheda(long long idScheda, int copie);

private:
    void Detail_Format();

    db::Connection& conn_;
};

} // namespace fx::joblist
