#pragma once
// The code/description tables (TTipiApparecchi, TMarche, TLavorazioni, TUbicazioni):
// list, new row with the next code, code change check, save and the delete guarded by the
// job cards that refer to a row, without windows. frmGestioneDescrizioni and
// frmGestioneDescrizioneEdit wire their controls to these.
#include "platform/types/Value.h"

#include <QString>
#include <optional>

namespace fx::db {
class Connection;
}

namespace fx::frame {

// The table and its two columns, as the caller names them.
struct TabellaDescrizioni {
    QString tabella;
    QString campoCodice;
    QString campoDescrizione;
};

// "Select ID, <code> as Codice, <description> as Descrizione From <table> Order by <description>"
QString QueryElencoDescrizioni(const TabellaDescrizioni& t);

struct NuovaRigaDescrizione {
    int id = 0;
    int codice = 0;
};
// Appends a row with the highest code + 1 (1 for an empty table) and the description "X",
// inside one write transaction so that two workstations never take the same code; its ID
// is read back from the insert.
NuovaRigaDescrizione InserisciRigaDescrizione(fx::db::Connection& cn, const TabellaDescrizioni& t);

// The column of TApparecchi that refers to the table's rows, compared with the code;
// TLavorazioni is compared as text with the card's Comunicazioni. Throws
// std::invalid_argument for a table no job card refers to.
QString ColonnaRiferimentoSchede(const QString& tabella);
bool RigaUsataDaSchede(fx::db::Connection& cn, const TabellaDescrizioni& t, int codice);
// Deletes the row in one write transaction unless a job card uses its code; false when
// one does (nothing deleted).
bool EliminaRigaDescrizione(fx::db::Connection& cn, const TabellaDescrizioni& t, int id, int codice);

// The row of the edit dialog and the most characters its boxes accept: the columns'
// defined sizes (a long integer code has the defined size 4).
struct ValoreDescrizione {
    QString codice;
    QString descrizione;
    Value codiceLetto; // as stored
    Value descrizioneLetta;
    int lunghezzaCodice = 0;
    int lunghezzaDescrizione = 0;
};
ValoreDescrizione CaricaValore(fx::db::Connection& cn, const TabellaDescrizioni& t, int idRecord);

// The code box's text as a code; nullopt when it is no whole number a 32-bit code holds.
std::optional<int> CodiceDaTesto(const QString& testo);
// True when a row other than idRecord has this code.
bool CodiceGiaUsato(fx::db::Connection& cn, const TabellaDescrizioni& t, int codice, int idRecord);
// Writes code and description of the row idRecord (DbError NoCurrentRecord when it is gone): the
// values as the window's save gives them, a code as it was read among them.
void SalvaValore(
    fx::db::Connection& cn, const TabellaDescrizioni& t, int idRecord, const Value& codice, const Value& descrizione);

} // namespace fx::frame
