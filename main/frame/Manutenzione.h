#pragma once
// Maintenance of the database: compaction after a copy, and the rebuild into a fresh
// database made from the schema description. Both replace the live database only as a
// whole and refuse, leaving it untouched, while another connection holds it.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace fx::db {
class Connection;
}

namespace fx::frame {

// Copies every row of every table of the source into the destination with the same keys;
// the destination's own rows of those tables (seed rows) go first. Tables and columns the
// destination lacks are created with the source's definitions. A text holding the NUL
// character is copied without it; the notes returned name each such table, row and column.
// A row the destination refuses throws DbError with the engine's number, naming the table
// and the row.
QStringList CopiaTuttiIDati(fx::db::Connection& sorgente, fx::db::Connection& destinazione);

// Empty when both hold the same tables with the same numbers of rows; otherwise the first
// table that differs.
QString TabellaConRigheDiverse(fx::db::Connection& a, fx::db::Connection& b);

// The rebuild of "Ricostruzione Database e Indici". On SQLite: copy into Archivi/Backup;
// hold the live file so that no other connection can open it; a fresh database from the
// schema gets every row of every table whole, its checks of what fits made after the rows;
// after its integrity check it replaces the live file's content in one step. Its work
// files (a snapshot of the live file and the fresh database, with the engine's own files
// beside them) live in a folder of their own inside cartellaTemporanea, removed whole on
// success and on failure. On a server: copy, then every index rebuilt and the tables
// compacted.
// Returns the notes of what the copy changed to keep a row (a NUL taken out of a text),
// each naming its table, row and column. Throws DbError (Busy while the database is in use
// elsewhere; a row that cannot be copied named with its table); the live database is then
// unchanged.
QStringList RicostruisciDatabase(
    const QString& strConn, const QString& cartellaProgramma, const QString& cartellaTemporanea, const QDateTime& adesso);

} // namespace fx::frame
