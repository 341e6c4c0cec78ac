#pragma once
// The job sheet "Scheda assistenza": one band per copy of a job card, half an A4 page high,
// so that two copies share one sheet. Its lookups run on the connection it is given.
#include "platform/report/Report.h"

namespace fx::joblist {

// The main program's sheet, or the card opener's: its estimate block a little higher and its
// conditions box shorter, the logo at the picture's own size, the web address on the on-line
// line, never the quality-control results.
enum class VarianteScheda { Principale, Vista };

class rptSchedaAssistenza : public report::Report {
public:
    // cartellaProgramma: where the logo file is looked for.
    rptSchedaAssistenza(db::Connection& conn, QString cartellaProgramma, VarianteScheda variante = VarianteScheda::Principale);
    // The card's copies (copieScheda) as the report's rows.
    void setScheda(long long idScheda, int copie);

private:
    void Detail_Format();

    db::Connection& conn_;
    QString cartella_;
    VarianteScheda variante_;
};

} // namespace fx::joblist
