#pragma once
// The print of the movements register: the filters in the header, one line per movement
// shaded on every second line (each page starting plain), "Pag. N/M" and the print time.
#include "platform/report/Report.h"

namespace fx::db {
class Connection;
}

namespace fx::editors::transiti {

class rptMovimenti : public fx::report::Report {
public:
    rptMovimenti();

private:
    bool ombreggiata_ = false; // the next detail line takes the grey
};

// The pages of the register for the statement on the connection, with the filters'
// description in lblFiltri. Throws the database's and the engine's errors.
fx::report::Document componiMovimenti(fx::db::Connection& cn, const fx::db::Statement& sql, const QString& filtri);

} // namespace fx::editors::transiti
