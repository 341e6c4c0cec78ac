#pragma once
// The documents' summary: one line for every document chosen, oldest first, with its
// stored total, every other line shaded, and the grand total of loads and unloads alike.
#include "platform/report/Report.h"

namespace fx::documenti {

class rptDocumentiMovim : public report::Report {
public:
    rptDocumentiMovim();

private:
    void Detail_Format();
    Currency totaleGenerale_;
    bool alternata_ = false;
};

} // namespace fx::documenti
