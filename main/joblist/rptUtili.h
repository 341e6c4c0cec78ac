#pragma once
// The cost and revenue statistics as printed: one row per device type with its revenue,
// cost and profit, and the three totals after the last row.
#include "platform/report/Report.h"

namespace fx::joblist {

class rptUtili : public fx::report::Report {
public:
    rptUtili();

private:
    Currency totRicavi_;
    Currency totCosti_;
    Currency totUtili_;
    bool ombreggiata_ = false;
};

} // namespace fx::joblist
