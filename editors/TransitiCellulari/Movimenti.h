#pragma once
// The device movements register without widgets: the list's statement for a filter, the
// filter's printed description, the three lookups and the row read after a choice.
#include "platform/db/Statement.h"
#include "platform/types/Dictionary.h"

#include <QString>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::editors::transiti {

// The filter as the window's boxes hold it.
struct FiltroMovimenti {
    QString dal; // document date from, a date text (mandatory)
    QString al; // document date to, a date text (mandatory)
    QString sigla;
    QString num;
    QString seriale;
    // The chosen rows' IDs (the boxes' Tag, "0" = none) and names (the boxes' text).
    QString idCausale = QStringLiteral("0");
    QString causale;
    QString idCentroAss = QStringLiteral("0");
    QString centroAss;
    QString idCommittente = QStringLiteral("0");
    QString committente;
};

// The select list and From of the list, without its conditions.
const QString& colonneMovimenti();

// " DataDoc >= ? and DataDoc <= ?" and the equalities of the filled boxes, the dates and
// texts as values. Throws fx::ComError TypeMismatch when a date box holds no date.
db::Statement condizioniMovimenti(const FiltroMovimenti& f);

// The statement of the list and of its print: both show the movements in the same order,
// oldest first (a document's lines in the order they were written).
db::Statement sqlMovimenti(const FiltroMovimenti& f);

// "Dal ... al ..." followed by the filled filters, for the print's header.
QString descrizioneFiltri(const FiltroMovimenti& f);

enum class Scelta { Causale, CentroAss, Committente };

struct DefinizioneRicerca {
    QString elenco; // the lookup's statement
    QString titolo; // its window's title
    QString riga; // the chosen row's statement; its ID follows
    QString colonnaNome; // the column shown in the box
};
const DefinizioneRicerca& definizioneRicerca(Scelta s);

struct RigaScelta {
    QString id;
    QString nome;
    QString tipoMovim; // the reason's direction ("E", "U"); empty for the others
};

// The row of the code the lookup returned; nullopt when no row has that ID. Throws
// fx::ComError TypeMismatch for a code that is not a whole number.
std::optional<RigaScelta> leggiScelta(db::Connection& cn, Scelta s, const QString& codice);

} // namespace fx::editors::transiti
