#pragma once
// The printed load or unload document: its header, the sub-report of its lines and the
// totals the lines add up to (each line's VAT summed as it is, only the printed totals
// rounded), on A4 portrait pages.
#include "platform/report/Report.h"

namespace fx::db {
class Connection;
}

namespace fx::documenti {

// The lines: code, description, quantity, price, line net, VAT rate.
class righe : public report::Report {
public:
    righe();
    Currency TotaleNetto;
    Currency TotaleIva;

private:
    void Detail_Format();
};

class rptDocumento : public report::Report {
public:
    explicit rptDocumento(db::Connection& cn);
    long long ID_DocMov = 0;

private:
    void ReportStart();
    void GroupFooter_Format();
    db::Connection& cn_;
};

// The pages of the document. Throws the database's and the engine's errors.
report::Document componiDocumento(db::Connection& cn, long long id);

} // namespace fx::documenti
