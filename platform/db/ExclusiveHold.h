#pragma once
// Sole possession of a database file, for the maintenance that replaces it as a whole
// (compaction, rebuild): while a hold lives no other connection of this process or of
// another workstation can read or write the file.
#include <QStringList>
#include <memory>

namespace fx::db {

class ExclusiveHold {
public:
    virtual ~ExclusiveHold() = default;
    // A consistent copy of the held database into a new file.
    virtual void snapshotTo(const QString& destinationPath) = 0;
    // The held database's content becomes the file's, in one transaction.
    virtual void replaceWith(const QString& sourcePath) = 0;
};

// Whether another connection, of this process or another, has the SQLite file open (a
// connection in WAL mode keeps a shared lock on it). Idle sessions do not count: this
// process's are closed, and when the file is not free at once every other program of the
// suite is asked to close its own (db::askIdleSessionsToLeave) and the file waited for as
// long as the string's statements wait for a lock. A file that cannot be opened counts as
// free: opening it through the layer reports why. Always false on PostgreSQL, whose server
// lets maintenance run beside other sessions.
bool fileInUse(const QString& connectionString);

// The programs of this computer, this one apart, that keep the SQLite file open: the names of
// their executables, sorted, as the system's table of file locks tells them (those of another
// workstation are not known). Empty on PostgreSQL.
QStringList programsUsing(const QString& connectionString);

// Holds the SQLite file exclusively until the hold is destroyed; DbError Busy while another
// connection still has it open past that wait (idle sessions give way as for fileInUse),
// FileNotFound when it is missing. A PostgreSQL database is no file to hold: DbError
// NotSupported.
std::unique_ptr<ExclusiveHold> holdExclusive(const QString& connectionString);

// The files the layer keeps beside an SQLite database: its log and shared memory while a
// connection has it open, the writers' gate. For a file put in place or removed as a whole,
// once its sessions are closed (db::dropIdleSessions): none of them may stay at a name that
// is not the database's, nor another file's meet a new one at its name.
QStringList companionFiles(const QString& databasePath);

} // namespace fx::db
