#pragma once
// The movements print: one line for every line of the documents chosen, oldest first, the
// unloads' quantities in bold, the notes on a second line when there are any, every other
// line shaded; on one article it ends with the quantity loaded less the quantity unloaded.
#include "platform/report/Report.h"

namespace fx::documenti {

class rptMovimentazioni : public report::Report {
public:
    rptMovimentazioni();
    bool blnInventarioArticolo = false;

private:
    void Detail_Format();
    long long totaleQta_ = 0;
    bool alternata_ = false;
};

} // namespace fx::documenti
