#pragma once
// Objects derived from the stored rows that turn the job list's searches and the numbering of
// unload documents into index lookups: the indexes over the serial numbers' letters in one
// case, the trigram index of the customers' names (SQLite: a full-text table kept by triggers
// on TClienti) and the index over the unload documents' numeric number. They are no part of
// the stored format: rebuilt from the rows at any time, made at the first start of a database
// whatever release made it, made again when a table's rebuild has taken its triggers away.
#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::schema {

// The full-text table over TClienti.NomeCognome (SQLite; trigram tokenizer, letter case ignored).
inline const QString TabellaTrigrammiClienti = QStringLiteral("TClienti_Trigrammi");
// PostgreSQL: Val of a text as an immutable function of the database, so that an index can hold
// it (Val itself is a function of each session).
inline const QString FunzioneValIndicizzabile = QStringLiteral("fx_valdoc");

// Makes whatever is missing, in one write transaction; reads the catalog only when all is there.
void assicuraOggettiDerivati(db::Connection& conn);

} // namespace fx::schema
