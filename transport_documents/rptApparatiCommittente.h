#pragma once
// The summary of the editor's lines grouped by the principal of each job card, read from
// the print table of the report's own connection.
#include "platform/report/Report.h"

namespace fx::db {
class Connection;
}

namespace fx::bolle {

class rptApparatiCommittente : public report::Report {
public:
    rptApparatiCommittente();

private:
    bool ombreggiata_ = true;
};

// The pages of the summary prepared on `cn` (preparaRiepilogo), with the document's
// reference in lblRifDDT.
report::Document componiApparatiCommittente(db::Connection& cn, const QString& riferimento);

} // namespace fx::bolle
