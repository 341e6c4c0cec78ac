#pragma once
// The barcode label: one band holding the barcode, the intake date, the card number, the
// customer, the model, the serial number and a free text. It has no data: the caller sets
// every text, the barcode, the printer, the paper, the print width and the band's height.
#include "platform/report/Report.h"

namespace fx::joblist {

class rptEtichetta : public report::Report {
public:
    rptEtichetta();
};

} // namespace fx::joblist
