#pragma once
// The intake receipt "Ricevuta Accettazione 1": two copies of the card as it was taken in,
// with the warranty, the estimate, the deposit and the balance still due.
#include "receipts/Ricevuta.h"

namespace fx::receipts {

class rptAccettazione1 : public rptRicevuta {
public:
    rptAccettazione1(db::Connection& conn, QString cartellaProgramma);

protected:
    void formattaRicevuta() override;
};

} // namespace fx::receipts
