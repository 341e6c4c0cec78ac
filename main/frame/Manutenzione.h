#pragma once
// Maintenance of the database: compaction after a copy, and the rebuild into a fresh
// database made from the schema description. Both replace the live database only as a
// whole and refuse, leaving it untouched, while another connection holds it.
#include <QDateTime>
#include <QString>

namespace fx::db { class Connection; }

namespace fx::frame {

// Copies every row of every table of the source into the destination with the same keys;
// the destination's own rows of those tables (seed rows) go first. Tables and columns the
// destination lacks are created with the source's definitions.
void CopiaTuttiIDati(fx::db::Connection& sorgente, fx::db::Connection& destinazione);

// Empty when both hold the same tables with the same numbers of rows; otherwise the first
// table that differs.
QString TabellaConRigheDiverse(fx::db::Connection& a, fx::db::Connection& b);

// The rebuild of "Ricostruzione Database e Indici". On SQLite: copy into Archivi/Backup;
// hold the live file so that no other connection can open it; a fresh database from the
// schema at percorsoLavoro gets every row of every table; after its integrity check it
// replaces the live file's content in one step. On a server: copy, then every index rebuilt
// and the tables compacted.
// Throws DbError (Busy while the database is in use elsewhere); the live database is then
// unchanged.
void RicostruisciDatabase(const QString& strConn, const QString& cartellaProgramma, const QString& percorsoLavoro,
                          const QDateTime& adesso);

} // namespace fx::frame
