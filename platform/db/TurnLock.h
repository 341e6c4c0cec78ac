#pragma once
// A turn among the programs of one database: one holder at a time for as long as it works (an
// import from its read to its commit, an upgrade from its first step to its last), taken without
// waiting so that the one who waits keeps its window alive and tells why between its tries. On a
// server an advisory lock in a transaction of a connection of its own; on SQLite a lock on a file
// beside the database. A process that ends, however it ends, lets go of it.
#include <QString>
#include <memory>

namespace fx::db {

class Connection;

// Where a turn is held: the lock's name on a server and, on SQLite, the file beside the database
// (its name's suffix) with a lock of the whole file (flock) or a record lock on one byte of it.
struct TurnPlace {
    QString serverLock;
    QString fileSuffix;
    int byte = -1; // -1: the whole file
};

class TurnLock {
public:
    TurnLock(const QString& connectionString, TurnPlace place);
    ~TurnLock();
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

    // Takes it without waiting: false while another holds it. A session the server ended is
    // replaced by a new one, which takes it again. A byte of a file this account can open only
    // read-only cannot be locked so: DbError, never a turn that is none, unless the account may
    // not write the database either.
    bool take();
    void leave();
    // Whether it is still held: on a server a round trip, false once the session that held it
    // ended (ended from outside, or by the server's time limit for an idle transaction).
    bool held();
    // On a server, whether another session holds the counter's lock now (tried in a savepoint of
    // the turn's transaction and let go at once); never on SQLite, whose write lock is the wait,
    // nor once the turn's session ended (held says so).
    bool heldElsewhere(const QString& counter);
    // False where it cannot be had (the file beside an SQLite database cannot be opened, or its
    // file system has no such locks): the write lock is then the only turn, and take succeeds.
    bool available() const { return onServer_ || file_ >= 0; }
    // The turn's own connection on a server; null on SQLite.
    Connection* server() { return server_.get(); }

private:
    bool takeOnServer();
    void dropSession();

    QString connectionString_;
    TurnPlace place_;
    bool onServer_ = false;
    bool taken_ = false;
    std::unique_ptr<Connection> server_;
    int file_ = -1;
};

} // namespace fx::db
