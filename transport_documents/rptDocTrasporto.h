#pragma once
// The printed transport document: the header picture, the document's data and recipient
// in the page header, the lines in a sub-report shaded on every second line, the carrier
// and the notes in the page footer, "Pagina n di N".
#include "platform/report/Report.h"

namespace fx::db {
class Connection;
}

namespace fx::bolle {

// The lines: description and quantity, a quantity 0 printed empty.
class rptdtRighe : public report::Report {
public:
    rptdtRighe();

private:
    bool ombreggiata_ = false;
};

class rptDocTrasporto : public report::Report {
public:
    // `cn` is the report's own connection; `cartellaPropria` the program's folder, below
    // the main program's folder where the header picture lies.
    rptDocTrasporto(db::Connection& cn, QString cartellaPropria);
    long long ID_Testata = 0;

private:
    void avvio();

    db::Connection& cn_;
    QString cartellaPropria_;
};

// The pages of document `id`, read on a connection of the report's own.
report::Document componiDocTrasporto(const QString& strConn, const QString& cartellaPropria, long long id);

} // namespace fx::bolle
