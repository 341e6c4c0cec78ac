#pragma once
// The writers' gate of an SQLite database: a flock on the file <database>-scritture beside it.
// SQLite keeps no queue of the writers that wait for its write lock (each retries on a timer): a
// writer that may wait holds the gate shared from its first try until it has the lock, and a try
// without waiting holds it exclusive, so that the try fails while another writer waits as it
// fails while one writes. Without it (none set, a file that cannot be opened or locked) the write
// lock alone decides. The gate's times also carry the maintenance's request to the other programs'
// pools of sessions (askIdleSessionsToLeave), so nothing is ever written into it.
//
// SQLite's own wait for its lock sleeps longer and longer, and counts from its start: a writer
// that sleeps while the others take the file in turns misses every turn. Here the writer that
// has the write lock also holds the turn, a record lock on the gate's byte 2, until its write is
// over (its statement, or its transaction's end); the writers that wait queue on the gate, each
// holding a place (a byte after every place held when it came) and blocked on the place before
// its own, the first in the queue blocked on the turn: the holder's end hands the turn to the next
// writer at once, without a timer, and a writer that comes while others wait (the waiters' mark)
// takes its place after them. A holder that came through the queue leaves its place as its commit
// begins: the writer behind it, woken while the commit writes and syncs the log, tries for the turn
// (without blocking, for about as long as a commit lasts) and takes it the moment it is left, and
// the holder yields its processor to it then; a wake from a blocked lock would cost a fraction of
// a millisecond a turn on a virtual machine, with the file idle meanwhile. Where other work takes
// the processors (a yield gave the processor away for long), the connection blocks for its next
// turns and yields no more: a writer that tries or yields then gives the holder's time to that
// work.
// A wait goes on for as long as the others make progress (TurnWait).
// A writer of another program, which knows no gate, is waited for by tries a few milliseconds
// apart, by the holder of the turn alone.
#include "platform/db/LockWait.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <optional>

namespace fx::db {

// The writers' gate beside the SQLite file at database.
QString writersGatePath(const QString& database);
// Opens (making it) a file of locks beside the SQLite file databaseFile, with its permissions and
// group, so that every account that may write the database may take them; read-only where
// another account's cannot be written. -1 where it cannot be opened.
int openBesideDatabase(const QByteArray& databaseFile, const QByteArray& file);
// A record lock of type (F_RDLCK, F_WRLCK, F_UNLCK) on the one byte at of such a file.
struct flock byteLock(off_t at, short type);
// Asks every program of the suite to close its idle sessions of the file, whichever keeps them,
// for waitMs: the gate's times are set to the request's end (a gate never written has no time
// ahead otherwise), which the pools watch for and look at before keeping a session.
void askIdleSessionsToLeave(const QString& database, int waitMs);
// Whether such a request stands, for the gate's file as the system spells its path.
bool idleSessionsAskedToLeave(const QByteArray& gateFile);

// What the other connections of a file do, as its files show it: a commit, the pages a long
// transaction spills and a checkpoint each write the -wal or the database file (the -journal in
// the rollback journal's mode). A connection stopped or hung in its transaction writes none.
class WritersProgress {
public:
    explicit WritersProgress(const QByteArray& databaseFile);
    // Whether the files changed since the last call (or the object's making).
    bool moved();

private:
    struct Stamp {
        long long size = -1, inode = -1, seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QByteArray& file);
    std::array<QByteArray, 3> files_;
    std::array<Stamp, 3> seen_;
};

class WritersGate;

// For the tests, told on the waiting writer's thread: before it blocks on the place before its
// own in the queue or on the turn (Blocks), when the turn came to it while it was blocked
// (Handed), before each pause between two tries (Sleeps), and when the writer before it has left
// its place, before it tries for the turn (Next); on the holder's thread once it has left its
// place to the next writer, its commit to come (Calls); and after each yield of the processor
// between two tries for the turn, before its time is looked at (Yields). Process-wide; set while
// no writer waits.
enum class TurnStep { Blocks, Handed, Sleeps, Next, Calls, Yields };
void setTurnHook(std::function<void(TurnStep)> hook);

// A writer's wait for its turn (the gate, the queue, then the write lock), from its first failed
// try: told once (the database-wait notice, where announce), the waiters' mark set on the gate,
// and given up only once nobody has made progress for boundMs.
class TurnWait {
public:
    using Clock = std::chrono::steady_clock;

    // databaseFile lives as long as the wait (the engine's own name of the file).
    TurnWait(WritersGate& gate, const char* databaseFile, int boundMs, bool announce = true);
    ~TurnWait();
    TurnWait(const TurnWait&) = delete;
    TurnWait& operator=(const TurnWait&) = delete;

    // After a try that failed: false once the bound has passed since the last progress; else
    // true after a short pause, and the caller tries again.
    bool pause();

private:
    friend class WritersGate;
    enum class Lock { Had, TimedOut, Failed, Passed };
    // The wait goes on: begun (told, marked) at the first call, false once the bound has passed
    // since the last progress.
    bool goOn();
    // The record lock of type on the gate's byte at, waited for while its holder keeps it;
    // passStopped: given up (Passed) once the turn has stood free for a while.
    Lock take(int fd, long long at, short type, bool passStopped);
    WritersGate& gate_;
    const char* file_;
    // Taken at the first pause: a write that does not wait looks at no file.
    std::optional<WritersProgress> progress_;
    const Clock::duration bound_;
    const bool announce_;
    std::optional<LockWait> notice_;
    std::optional<Clock::time_point> since_;
    Clock::time_point lastProgress_;
    unsigned pauses_ = 0;
};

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
    // waits for the write lock or has the turn: false then, begin not run. The turn is kept
    // past a begin that ran, until leaveTurn.
    bool tryAlone(const std::function<void()>& begin);

    // Whether another connection of the file is waiting for its turn now.
    bool othersWaiting();

    // The turn for a write that may wait, within the wait: at once where none waits and none
    // has it, else after those that wait already. False when the wait's end came first. Without
    // the gate's locks, true at once: the write lock alone decides.
    bool takeTurn(TurnWait& wait);
    bool holdsTurn() const { return turnHeld_; }
    // The write's commit is about to begin: the place in the queue kept with the turn is left, so
    // the next writer wakes and tries for the turn while the commit runs (kept while the tries are
    // barred: it wakes once the turn is left).
    void callNext();
    // After the write (the statement, or the transaction's end with the checkpoint its commit
    // may run: a log copied while the next writers write on seldom empties, and grows): the next
    // writer's turn.
    void leaveTurn();

    // The gate held shared for as long as it lives: at once unless a try holds it alone; else
    // within the wait (a process stopped or hung while it held the gate is waited for no
    // longer than the wait's bound).
    class Shared {
    public:
        Shared(WritersGate& gate, TurnWait& wait);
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
    friend class TurnWait;
    int fd();
    // The waiters' mark: a shared lock of the connection's own on one byte of the gate.
    void markWaiting(bool waiting);
    // A file system without these locks: the write lock alone decides from here on.
    void giveUp();
    // The highest place another waiter holds in [from, to), -1 where none.
    long long lastPlace(long long from, long long to);
    // A place in the queue after every one held now; -1 where the locks fail.
    long long takePlace();
    // The turn, tried for a short while without blocking; false when it was not had.
    bool tryForTurn();
    // Whether this turn's end may yield the processor (counting down the turns barred).
    bool yieldsAllowed();
    // Yields the processor (trying: between two tries for the turn); false (and the next turns
    // barred) where other work kept it long.
    bool yieldProcessor(bool trying);
    QString path_;
    int fd_ = -1;
    bool turnHeld_ = false;
    long long place_ = -1; // kept with a turn that came through the queue
    bool fromQueue_ = false; // the turn came through the queue: a writer may be trying for it
    // Turns left in which the connection neither tries for the turn without blocking nor yields
    // its processor: set when a yield found the processors taken by other work.
    int triesBarred_ = 0;
};

} // namespace fx::db
