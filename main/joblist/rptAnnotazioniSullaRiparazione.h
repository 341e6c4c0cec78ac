#pragma once
// The job list's cards with the repair notes of each on a second line, landscape, as one
// group that ends with the number of cards listed.
#include "platform/report/Report.h"

namespace fx::joblist {

class rptAnnotazioniSullaRiparazione : public fx::report::Report {
public:
    rptAnnotazioniSullaRiparazione();

private:
    long long righe_ = 0;
    long long stampate_ = 0;
    qint32 contaGruppo_ = 0;
    bool ombreggiata_ = false;
};

} // namespace fx::joblist
