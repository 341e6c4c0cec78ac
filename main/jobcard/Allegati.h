#pragma once
// The attachments of a job card: up to six files per card, copied into Archivi/Allegati
// below the main program folder and named, without any folder, in TAllegati.
#include "main/jobcard/ProfiloScheda.h"

#include "platform/db/Connection.h"

#include <QString>
#include <optional>

namespace fx::jobcard {

inline constexpr int SlotAllegati = 6;

// The attachments folder of the installation.
QString cartellaAllegati(const QString& cartellaProgramma);

// The file a stored name stands for; none unless the name is a bare file name, so a
// name typed into a slot never reaches a file outside the folder.
std::optional<QString> percorsoAllegato(const QString& cartellaProgramma, const QString& nome);

// A file chosen for a slot of card idScheda; gives the name the slot then shows, empty when
// the file does not exist. A file already in the folder keeps its name; any other is copied
// in under its own name with apostrophes as backquotes, or when that is taken under the
// name with the card's ID as the rule says ("57-foto.jpg" or "foto-57.jpg"), then with
// " (2)", " (3)"... before the extension: a copy never replaces another file. Throws
// ComError PathFileAccess when the copy fails.
QString copiaAllegato(const QString& cartellaProgramma, const QString& percorsoScelto, long long idScheda,
    NomeAllegatoOccupato regola = NomeAllegatoOccupato::IdPrimaDelNome);

// Removes the slot's row at once and the file only when no other row names it (another
// card, or another slot of this one), in one write transaction. Gives whether the file was
// removed. Throws ComError PathFileAccess when the file cannot be removed (a read-only
// folder); the row then stays.
bool eliminaAllegato(db::Connection& conn, const QString& cartellaProgramma, long long idScheda, int slot, const QString& nome);

} // namespace fx::jobcard
