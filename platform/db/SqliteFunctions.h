#pragma once
// Functions and the collation every SQLite connection of the suite registers.
struct sqlite3;

namespace fx::db {

// NOCASE redefined to ignore letter case over all of Unicode (accented letters included;
// the engine's own NOCASE folds only ASCII) and to sort accented letters with their base
// letter ("é" equals "É", differs from "e", sorts next to it), like() with % and _ ignoring case the same way,
// fx_cat (Jet "&"), fx_val (Jet Val), fx_ucase/fx_lcase (Unicode UCase/LCase).
// Throws DbError when the engine refuses one of them.
void registerSqliteFunctions(sqlite3* db);

// The engine's settings for the whole process, before its first connection opens (later calls
// change nothing): a statement journal kept in memory up to 4 MiB. Every statement of a
// transaction on a table with the value checks keeps one, and past SQLite's own 64 KiB (a card's
// insert passes it) it went to a temporary file, written page by page.
void configureSqliteEngine();

// The collation's comparison, also used to sort static recordsets the way the engine does.
int compareTextNoCase(const char* a, int la, const char* b, int lb);

} // namespace fx::db
