#pragma once
// The import of job cards from the lines of a CSV file: one card per accepted line, in one
// write transaction with the customers it creates, so that a failing line, a cancel or an
// interrupted run leaves nothing of the run in the database.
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
// Called after each line with the lines done and the lines in all; false stops the run,
// which is then rolled back.
using Avanzamento = std::function<bool(qsizetype fatte, qsizetype totale)>;

struct EsitoImportazione {
    bool annullata = false;
    int inserite = 0; // cards inserted (none stay when the run was cancelled)
};

// `righe` are the file's lines, the header first; `mappatura` the grid's rows as they
// stand. Throws fx::Error, before anything is written, for a file of more than
// MassimoColonne columns; a failing line rolls the run back and throws fx::Error with
// the failure's number and a description that names the line of the file.
EsitoImportazione importaPratiche(db::Connection& cn, const QStringList& righe, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento = {});

// The same on a file: nothing happens for an empty name; a file that cannot be read
// throws fx::Error.
EsitoImportazione importaFileCsv(db::Connection& cn, const QString& percorso, const std::vector<RigaMappatura>& mappatura,
    const QDate& oggi, const ScriviStato& stato, const Avanzamento& avanzamento = {});

} // namespace fx::cardimport
