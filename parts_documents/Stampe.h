#pragma once
// What the documents' reports share: the font, the page footer with "Pag. n/N" and the time
// of the print, and the columns of a report laid out from a table.
#include "platform/report/Report.h"

namespace fx::documenti {

report::FontSpec Tahoma(double size, bool bold = false);

// "Pag." n "/" N on the left, lblDataOraStampa on the right, a rule above.
void piedeDiPagina(report::Report& r);
// lblDataOraStampa = prefix + the date and time now.
void dataOraStampa(report::Report& r, const QString& prefisso = QString());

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
