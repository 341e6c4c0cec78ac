#pragma once
// What the program shows while a statement waits for a lock of another workstation (a write
// transaction's start, a write outside a transaction, on the server a row or a table another
// session holds): the hook is called with true as soon as a wait begins and with false when
// it is over, so the operator is told at once instead of facing a program that seems stuck.
// Inside a transaction on the server it may be called while the waiting statement runs: it may
// use the other connections, never the one that waits. One wait told inside another is the
// same wait. Process-wide; an empty hook shows nothing.
#include <QString>
#include <functional>

namespace fx::db {

struct ConnectionString;

using LockWaitHook = std::function<void(bool waiting)>;
void setLockWaitHook(LockWaitHook hook);

// How long a statement on SQLite waits for another connection's lock before it fails with
// DbError Busy: the connection string's "Timeout", in milliseconds as SQLite's ODBC driver
// takes it (0 to 600000), five seconds without one. A test that holds a lock on purpose,
// where what it checks does not depend on the length of the wait, gives its string a short one.
int sqliteLockWaitMs(const ConnectionString& cs);

// The SQLite database file of the wait told on this thread, for the hook to say who holds it;
// empty on a server, or where the engine did not tell it.
QString lockWaitDatabase();

// The refusal once that wait is over (DbError Busy).
QString lockWaitRefusal();

// For the engines: tells the hook that a wait has begun, for as long as the object lives; on
// SQLite with the file of the database it waits for.
class LockWait {
public:
    explicit LockWait(const QString& databaseFile = QString());
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
};

} // namespace fx::db
