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
// change nothing): statement journals always in memory. Every statement of a transaction on a
// table with the value checks keeps one; a card's insert passes SQLite's own 64 KiB, and each
// then made, wrote and dropped a temporary file (twice the insert's time). A journal holds
// what the statement's pages were before it, so its memory is at most what the statement
// changes (60 MB for an update of every card of 300,000). No threshold above 64 KiB either:
// the journal's blocks are as large as the threshold, and a block past 128 KiB spilled to a
// file fails on SQLite 3.40 ("database or disk is full", the transaction lost), since the
// file layer writes at most 128 KiB at once.
void configureSqliteEngine();

// The collation's comparison, also used to sort static recordsets the way the engine does.
int compareTextNoCase(const char* a, int la, const char* b, int lb);

} // namespace fx::db
