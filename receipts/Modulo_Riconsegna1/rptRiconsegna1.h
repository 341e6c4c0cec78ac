#pragma once
// The return receipt "Ricevuta Riconsegna 1": one copy of the card as it is handed back, with
// the work done and the amount charged.
#include "receipts/Ricevuta.h"

namespace fx::receipts {

class rptRiconsegna1 : public rptRicevuta {
public:
    rptRiconsegna1(db::Connection& conn, QString cartellaProgramma);

protected:
    void formattaRicevuta() override;
};

} // namespace fx::receipts
