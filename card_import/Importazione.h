#pragma once
// The import of job cards from the lines of a CSV file. The whole file is read and checked
// first, outside any transaction; then the run waits for its turn (imports take turns, to
// their commit, without holding a lock that savers need), reads the tables and decides what
// becomes a card; then the run's block of card numbers is reserved and one card per accepted
// line is written, with the customers it creates, in one transaction that holds no counter
// (db::writeWithReservedNumbers), so that a failing line, a cancel or an interrupted run
// leaves nothing of the run in the database, and a card saved meanwhile elsewhere is
// numbered past the block. The customers and cards other workstations commit meanwhile are
// looked at again before the rows go in and, under the writers' lock, before the commit: a
// run beside others ends as if run after them.
#include "card_import/FileCsv.h"
#include "card_import/Mappatura.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace fx::db {
class Connection;
}

namespace fx::cardimport {

// Receives each piece of the status text as it is written (lines end with CR LF).
using ScriviStato = std::function<void(const QString&)>;
// Called after each line with the lines done and the lines in all, once while the file is
// checked and once while it is written, and with none done between the steps of a wait for
// the run's turn (the window's events run during those steps); false stops the run, which
// is then rolled back.
using Avanzamento = std::function<bool(qsizetype fatte, qsizetype totale)>;
// The stages of a run, told as each begins, so that a bar that runs twice says which run it
// is: the file's lines checked, the wait for the run's turn with the read of the tables, the
// cards written.
enum class Fase { Controllo, Preparazione, Scrittura };
using InizioFase = std::function<void(Fase)>;

struct EsitoImportazione {
    bool annullata = false;
    int inserite = 0; // cards inserted (none stay when the run was cancelled)
};

// The most of a line the status shows.
inline constexpr int MassimoTestoRiga = 200;

// `file` holds the file's lines, the header first; `mappatura` the grid's rows as they
// stand. Throws fx::Error before anything is written for a file of more than
// MassimoColonne columns, for one whose headings match no row of the mapping and for a
// line that cannot be stored (a NUL character, a value longer than its column), naming
// the line; a failure while writing rolls the run back, naming the line (a card number past
// its column among them). A line whose principal, brand or customer has a code past the card's
// column is not imported and the run goes on. The status lines of the run (discarded lines,
// bytes that are not UTF-8, duplicates, lines set aside, cards without their principal or
// brand) are written once the run is committed, in the order of the file; a run that fails
// writes those of the lines before the failing one first, and none of a card, since none
// went in.
EsitoImportazione importaPratiche(db::Connection& cn, const FileCsv& file, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento = {}, const InizioFase& fase = {});
EsitoImportazione importaPratiche(db::Connection& cn, const QStringList& righe, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento = {}, const InizioFase& fase = {});

// The same on a file: nothing happens for an empty name; a file that cannot be read
// throws fx::Error.
EsitoImportazione importaFileCsv(db::Connection& cn, const QString& percorso, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento = {}, const InizioFase& fase = {});

// Where a test holds a run while another workstation works beside it: after the tables are
// read, before the write; once the rows are in, before the commit; there, once what others
// committed was looked at again, under the writers' lock; and once the run has its turn,
// before it reads the tables. Process-wide; empty members hold nothing.
struct SosteImportazione {
    std::function<void()> dopoLettura;
    std::function<void()> primaDelCommit;
    std::function<void()> sottoIlBlocco;
    std::function<void()> dopoTurno;
};
void impostaSoste(SosteImportazione soste);

// A run whose turn another import holds, or (on SQLite) whose write lock another program
// holds, waits for it in steps of this many milliseconds, the window's events running during
// each and the progress callback asked whether to go on between them, for as long as the
// other holds it (card_import/Turno.h). Process-wide.
inline constexpr int AttesaTurnoMs = 250;
void impostaAttesaTurno(int ms);

} // namespace fx::cardimport
