#pragma once
// What a write that SQLite refused as "database or disk is full" means for the user: the
// engine says the same of a full disk, a full folder of temporary files and a file at the
// engine's own limit, so the free space of the folders tells which it was.
#include <QString>

namespace fx::db {

struct FolderSpace {
    QString path;
    long long freeBytes = -1; // -1: not known
};

// The free space of the database's folder and of the folder SQLite writes its temporary
// files to (SQLITE_TMPDIR, TMPDIR, /var/tmp, /usr/tmp, /tmp, as the engine picks it).
FolderSpace databaseFolderSpace(const QString& databasePath);
FolderSpace temporaryFolderSpace();

// The Italian text of the refusal: which folder is short of space, or that neither is.
// A folder is short when what is left would not hold another copy of the database (at least
// 64 MB): a statement's journal and the copies of the maintenance grow that far.
QString fullDatabaseText(const FolderSpace& database, const FolderSpace& temporary, long long databaseBytes);

} // namespace fx::db
