#pragma once
// What the documents' reports share: the font, the page footer's style and the columns of a
// report laid out from a table.
#include "platform/report/PageFooter.h"

namespace fx::documenti {

report::FontSpec Tahoma(double size, bool bold = false);

// "Pag." n "/" N on the left, lblDataOraStampa on the right in the same font, a rule above.
inline const report::PageFooter PiedeDocumenti{.font = Tahoma(8.5), .timeFont = Tahoma(8.5), .timeWidth = 4500};

struct ColonnaStampa {
    const char* campo; // the field's name
    const char* colonnaDati; // empty: written by the detail's format
    const char* intestazione;
    report::Twips sinistra;
    report::Twips larghezza;
    bool aDestra;
    const char* formato = "";
};
// The headings into the header band at `alto`, the fields into the detail band at `altoDettaglio`.
void colonne(report::Section& testata, report::Twips alto, report::Section& dettaglio, report::Twips altoDettaglio,
    std::initializer_list<ColonnaStampa> c);

} // namespace fx::documenti
