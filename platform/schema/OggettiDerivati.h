#pragma once
// Objects derived from the stored rows that turn the job list's searches and the numbering of
// unload documents into index lookups: the indexes over the serial numbers' letters in one
// case, the trigram index of the customers' names (SQLite: a full-text table kept by triggers
// on TClienti), the index over the unload documents' numeric number, the unique index over the
// cards' numbers and (PostgreSQL) the index in the job list's own order. They are no part of the stored format: rebuilt from the rows at
// any time, made at the first start of a database whatever release made it, made again when a
// table's rebuild has taken its triggers away. On SQLite they use the engine's built-in functions
// only (the file stays a plain SQLite file); one an older release made over a function of the
// suite's own is made again.
#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::schema {

// The full-text table over TClienti.NomeCognome (SQLite; trigram tokenizer, letter case ignored).
inline const QString TabellaTrigrammiClienti = QStringLiteral("TClienti_Trigrammi");
// The unique index over the cards' numbers (PostgreSQL: in lower case). A database whose cards
// already share a number goes without it until they are numbered apart.
inline const QString IndiceNumeriSchede = QStringLiteral("TApparecchi_NumeroScheda_Unico");
// PostgreSQL: Val of a text as an immutable function of the database, so that an index can hold
// it (Val itself is a function of each session).
inline const QString FunzioneValIndicizzabile = QStringLiteral("fx_valdoc");

// SQLite: Val of a text in SQLite's own functions only, so that the index over the unload
// documents' number is read by any SQLite tool: the blanks Val skips taken out, its D exponent
// written E, the form and vertical tabs SQLite would skip made a stop, then the number at the
// start of the text as SQLite's arithmetic reads it. The query and the index write it alike;
// it starts with a function's name, so the DDL reader leaves the index to the engine.
inline QString ValIndicizzabileSqlite(const QString& operando)
{
    return QStringLiteral("Replace(Replace(Replace(Replace(Replace(Replace(Replace(Replace(%1, ' ', ''), Char(9), ''), "
                          "Char(10), ''), Char(13), ''), Char(11), '#'), Char(12), '#'), 'd', 'e'), 'D', 'e') * 1")
        .arg(operando);
}

// Makes whatever is missing, in one write transaction; reads the catalog only when all is there.
// The unique index over the cards' numbers waits while two cards share a number: the text
// returned then names the numbers (empty when all is made).
QString assicuraOggettiDerivati(db::Connection& conn);

} // namespace fx::schema
