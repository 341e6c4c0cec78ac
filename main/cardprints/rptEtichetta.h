#pragma once
// The barcode label: one band holding the barcode, the intake date, the card number, the
// customer, the model, the serial number and a free text. It has no data: the caller sets
// every text, the barcode, the printer and the paper.
#include "platform/report/Report.h"

namespace fx::joblist {

class rptEtichetta : public report::Report {
public:
    rptEtichetta();
    // The paper of a stored label size (twips) as it stands, the print width and the band's
    // height its own; a landscape label turns the page and is drawn across the paper's
    // length. Without a size (none stored, or 0) the label comes out on an A4 sheet, upright,
    // at its corner, at the size it was laid out for.
    void impostaCarta(int larghezza, int altezza, bool orizzontale);
};

} // namespace fx::joblist
