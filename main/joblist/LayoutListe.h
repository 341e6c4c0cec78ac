#pragma once
// What the job list's printed lists share: the title and parameters lines of the page
// header, the grey of the caption boxes and of the shaded rows, and the types.
#include "platform/report/Report.h"

#include <utility>
#include <vector>

namespace fx::joblist::liste {

inline const QColor Grigio = QColor(224, 224, 224);

fx::report::FontSpec Tahoma(double size, bool bold = false);
fx::report::FontSpec Verdana(double size);

// lblTitoloStampa (16-point bold Tahoma in the given colour) and lblParametri below it
// (8.5-point Verdana, "Parametri di stampa:").
void Testata(fx::report::Section& header, fx::report::Twips width, const QString& titolo, const QColor& colore);
// The light grey box behind the column captions lblColonna1...; each caption is its left
// edge and text.
void Intestazioni(fx::report::Section& band, fx::report::Twips top, fx::report::Twips width,
    const std::vector<std::pair<fx::report::Twips, QString>>& captions);

} // namespace fx::joblist::liste
