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

// The collation's comparison, also used to sort static recordsets the way the engine does.
int compareTextNoCase(const char* a, int la, const char* b, int lb);

} // namespace fx::db
