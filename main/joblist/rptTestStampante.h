#pragma once
// The printer test page: a frame of four lines, three fixed texts and a column of digits
// on a paper size the user types, to check a receipt printer's paper and margins.
#include "platform/report/Report.h"

namespace fx::joblist {

class rptTestStampante : public fx::report::Report {
public:
    rptTestStampante();
};

} // namespace fx::joblist
