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
// change nothing). Every statement of a transaction on a table with the value checks keeps a
// statement journal (what its pages were before it); a card's insert passes SQLite's own 64 KiB
// now and then, and from then on the transaction's journal was a temporary file, written at
// every statement (twice the time of an insert). Kept in memory up to 1 MiB, a statement of
// more (an import's rows into a large file, an update of every card) goes on in a file as
// before. The journal's blocks in memory are as large as that threshold, and SQLite 3.40's
// file layer writes at most 128 KiB at once: a block spilled whole failed ("database or disk is
// full", the transaction lost), so the journals' files are written in pieces. The TEMP
// database's rollback journal has the same threshold, and its file the same write.
inline constexpr int StatementJournalInMemory = 1024 * 1024;
void configureSqliteEngine();
// The files of statement journals and of the TEMP database's journal written in pieces the
// file layer takes whole (SqliteJournalFiles.cpp): a file layer of the engine's own, the
// default, that differs only there; the database, its log and every other file are the
// engine's as they were. Once per process, by configureSqliteEngine: a layer laid over itself
// would call itself.
void registerJournalFiles();

// The collation's comparison, also used to sort static recordsets the way the engine does.
int compareTextNoCase(const char* a, int la, const char* b, int lb);

} // namespace fx::db
