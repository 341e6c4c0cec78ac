#pragma once
// What an SQLite session may carry from one use to the next, and how the give-back finds it
// (SqliteGiveBack.cpp): the engine's authorizer tells each PRAGMA given a value as it is
// prepared; the close looks at the transaction, the statements still running, the temporary
// schema, the attached databases and the wait, and writes the log into the file.
#include <QString>

namespace fx::db {

// The file at path, told from one put at its path later: its device and inode.
bool sqliteFileIdentity(const QString& path, unsigned long long& device, unsigned long long& inode);

} // namespace fx::db
