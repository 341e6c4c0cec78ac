#pragma once
// The two prints over the documents the list's last search chose: their IDs go into a work
// table private to the print's connection, the report reads it, and the table goes on every
// path, the failing ones included.
#include "parts_documents/Documenti.h"
#include "platform/report/Document.h"

namespace fx::shared {
class Avvisi;
}

namespace fx::documenti {

struct SelezioneStampa {
    db::Statement condizioni; // of the list's last search, evaluated again at the print
    QString titoloFiltri; // printed under the title
    QString codiceArticolo; // the list's article filter; empty when none
};

// Every line of the documents, or only the article's lines with the resulting quantity.
report::Document componiMovimentazioni(db::Connection& cn, shared::Avvisi& avvisi, const SelezioneStampa& s);
// One line per document with the grand total of the stored totals.
report::Document componiRiepilogo(db::Connection& cn, shared::Avvisi& avvisi, const SelezioneStampa& s);

} // namespace fx::documenti
