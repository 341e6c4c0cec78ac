#pragma once
// The card's links to other tables picked through the lookup dialog: the list each lookup
// shows, and the chosen row read back into the card (the principal and the location are
// chosen by ID and linked by Codice).
#include "main/jobcard/SchedaCore.h"

namespace fx::jobcard {

enum class Ricerca { Cliente, Committente, CentroAssistenza, Ubicazione, Lavorazione };

struct DefinizioneRicerca {
    QString elenco; // the lookup's SELECT; its first column is the answer
    QString titolo;
    QString rilettura; // followed by the chosen ID
    bool segnaSempre; // the card is marked modified even when nothing is chosen
};
const DefinizioneRicerca& definizioneRicerca(Ricerca r);

// The row chosen in the lookup (its ID as the dialog answers it) into the card: the tag and
// the box, or the operation appended to the repair description. Throws DbError when the
// answer is not an ID or the row is gone.
void applicaScelta(db::Connection& conn, DatiScheda& d, Ricerca r, const QString& scelta);

// The customer taken off the card: tag "0", the six boxes empty.
void togliCliente(DatiScheda& d);

} // namespace fx::jobcard
