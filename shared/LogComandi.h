#pragma once
// The command log logcmd.txt, the general log LogFile.txt and the deletion log TRecEliminati.
#include "platform/types/Value.h"

#include <QString>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::shared {

class Avvisi;

// A log larger than this is moved aside before the next line.
inline constexpr qint64 DimensioneMassimaLog = 5242000;

// The folder of logcmd.txt: the running program's folder unless set otherwise.
void impostaCartellaProgramma(const QString& cartella);
QString cartellaProgramma();

// Appends "date time | testo" to logcmd.txt in the program folder, creating the file;
// a log past the limit is first renamed to log.DD-MM-YYYY.txt beside it (log.DD-MM-YYYY.2.txt
// and on when that name is taken). A failure never undoes the logged action: the result
// is false and *avviso says why.
bool ScriviLogComandi(const QString& testo, QString* avviso = nullptr);

// Appends the line as given to LogFile.txt in the folder (empty: the program folder),
// rotating it as the command log. A failure is told ("Errore N descrizione", title
// "Errore in Log File") and the line is lost.
void ScriviLogFile(const QString& riga, const QString& cartella, Avvisi& avvisi);

// Rows of values as text: each value followed by a tab, each row by CR LF; Null is empty.
QString ArrayInTesto(const std::vector<std::vector<Value>>& righe);

// Copies the rows the selection returns into TRecEliminati before the caller deletes them
// with the same condition; false when it returns none. Throws when the selection has no
// " where " condition.
bool RegistraRecordEliminati(
    const QString& selezione, const QString& tabella, db::Connection& connessione, const QString& utente);

} // namespace fx::shared
