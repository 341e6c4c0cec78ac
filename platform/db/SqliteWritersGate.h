#pragma once
// The writers' gate of an SQLite database: a flock on the file <database>-scritture beside it.
// SQLite keeps no queue of the writers that wait for its write lock (each retries on a timer): a
// writer that may wait holds the gate shared from its first try until it has the lock, and a try
// without waiting holds it exclusive, so that the try fails while another writer waits as it
// fails while one writes. Without it (none set, a file that cannot be opened or locked) the write
// lock alone decides. The gate's times also carry the maintenance's request to the other programs'
// pools of sessions (askIdleSessionsToLeave).
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

namespace fx::db {

// The writers' gate beside the SQLite file at database.
QString writersGatePath(const QString& database);
// Opens (making it) a file of locks beside the SQLite file databaseFile, with its permissions and
// group, so that every account that may write the database may take them; read-only where
// another account's cannot be written. -1 where it cannot be opened.
int openBesideDatabase(const QByteArray& databaseFile, const QByteArray& file);
// Asks every program of the suite to close its idle sessions of the file, whichever keeps them,
// for waitMs: the gate's times are set to the request's end (a gate never written has no time
// ahead otherwise), which the pools watch for and look at before keeping a session.
void askIdleSessionsToLeave(const QString& database, int waitMs);
// Whether such a request stands, for the gate's file as the system spells its path.
bool idleSessionsAskedToLeave(const QByteArray& gateFile);

class WritersGate {
public:
    using Clock = std::chrono::steady_clock;

    WritersGate() = default;
    ~WritersGate();
    WritersGate(const WritersGate&) = delete;
    WritersGate& operator=(const WritersGate&) = delete;

    // The gate at path, opened at the first write that needs it.
    void use(const QString& path) { path_ = path; }
    // Runs begin (a write transaction's start that does not wait) unless another connection
    // waits for the write lock: false then, begin not run.
    bool tryAlone(const std::function<void()>& begin);

    // The gate held shared for as long as it lives: at once unless a try holds it alone; else
    // waitBegins is called, which gives the end of the wait, and the gate is retried as the
    // engine retries its lock until then (a process stopped or hung while it held the gate is
    // waited for no longer than the engine would wait for its lock).
    class Shared {
    public:
        Shared(WritersGate& gate, const std::function<Clock::time_point()>& waitBegins);
        ~Shared();
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        // The end of the wait came first: the gate is not held.
        bool timedOut() const { return timedOut_; }

    private:
        int fd_ = -1;
        bool timedOut_ = false;
    };

private:
    int fd();
    // A file system without these locks: the write lock alone decides from here on.
    void giveUp();
    QString path_;
    int fd_ = -1;
};

} // namespace fx::db
