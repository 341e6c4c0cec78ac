#include "platform/db/SqliteWritersGate.h"

#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fx::db {

namespace {

// 0 when the lock is had, else the error: EWOULDBLOCK while another holds it.
int lock(int fd, int how)
{
    while (::flock(fd, how) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

constexpr char GateSuffix[] = "-scritture";

// The bytes of the gate's record locks (of the open file, apart from the gate's flock): byte 0's
// shared locks mark the writers that wait, byte 1 is the upgrade's turn, byte 2 the writers'
// turn, and the waiters' places in the queue run from PlacesStart up (far more than a queue
// ever takes in the life of a file's writers: the places start again once nobody waits).
constexpr off_t WaitersByte = 0;
constexpr off_t TurnByte = 2;
constexpr off_t PlacesStart = off_t(1) << 20;
constexpr off_t PlacesEnd = std::numeric_limits<off_t>::max() / 2;

// How long the next writer tries for the turn without blocking once the one before it has left
// its place: a commit's write and sync of the log on a local disk, and a little more.
constexpr std::chrono::milliseconds NextWriterTries{2};
// A yield that gave the processor away for longer than this gave it to other work than the
// writers (which run for a fraction of a millisecond between two turns): for this many turns the
// connection blocks for its turn and yields no more.
constexpr std::chrono::microseconds ProcessorsTaken{1000};
constexpr int TurnsWithoutTries = 64;

struct flock waitersByte(short type)
{
    return byteLock(WaitersByte, type);
}

// 0 when the lock (or its release) is had at once, else the error: EAGAIN or EACCES while
// another holds it.
int setLock(int fd, off_t at, short type)
{
    struct flock l = byteLock(at, type);
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0 ? 0 : errno;
}

bool heldByAnother(int error)
{
    return error == EAGAIN || error == EACCES;
}

// Whether no other open file holds a lock on the byte.
bool freeOfOthers(int fd, off_t at)
{
    struct flock l = byteLock(at, F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type == F_UNLCK;
}

std::function<void(TurnStep)>& turnHook()
{
    static std::function<void(TurnStep)> hook;
    return hook;
}

void tell(TurnStep step)
{
    if (const auto& hook = turnHook())
        hook(step);
}

void woken(int) { }

// The signal that wakes a writer blocked on a lock of the gate to look at the others' progress:
// its handler does nothing, and without SA_RESTART the lock's wait ends with EINTR.
int wakeSignal()
{
    static const int signal = [] {
        const int s = SIGRTMIN + 4;
        struct sigaction action { };
        action.sa_handler = woken;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}

// While it lives the thread is woken from a blocking call every period (a timer of its own, so a
// wake that comes just before the call is followed by another).
class Alarm {
public:
    explicit Alarm(std::chrono::milliseconds period)
    {
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = wakeSignal();
        event._sigev_un._tid = ::gettid();
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, event.sigev_signo);
        ::pthread_sigmask(SIG_UNBLOCK, &wake, &mask_);
        const long long ns = std::chrono::nanoseconds(period).count();
        const timespec every{time_t(ns / 1000000000), long(ns % 1000000000)};
        const itimerspec times{every, every};
        set_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        if (set_ && ::timer_settime(timer_, 0, &times, nullptr) != 0) {
            ::timer_delete(timer_);
            set_ = false;
        }
    }
    ~Alarm()
    {
        if (set_)
            ::timer_delete(timer_);
        ::pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    }
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    bool set() const { return set_; }

private:
    timer_t timer_{};
    sigset_t mask_{};
    bool set_ = false;
};

} // namespace

void setTurnHook(std::function<void(TurnStep)> hook)
{
    turnHook() = std::move(hook);
}

// Made with the database's permissions (its bits for the group and the others, its group where
// this account may give it) whatever the umask, so that every account that may write the
// database may take its locks (and, through the gate, ask the idle sessions to leave); one an earlier
// release made for its owner alone is set so by its owner. Read-only where another account's
// file cannot be written: a lock needs no writing.
struct flock byteLock(off_t at, short type)
{
    struct flock l { };
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = at;
    l.l_len = 1;
    return l;
}

int openBesideDatabase(const QByteArray& databaseFile, const QByteArray& file)
{
    int fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0)
        return ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    struct stat database {
    }, own{};
    if (::stat(databaseFile.constData(), &database) == 0 && ::fstat(fd, &own) == 0 && own.st_uid == ::geteuid()) {
        if (own.st_gid != database.st_gid)
            (void)!::fchown(fd, uid_t(-1), database.st_gid);
        const mode_t mode = (database.st_mode & 0666) | 0600;
        if ((own.st_mode & 07777) != mode)
            ::fchmod(fd, mode);
    }
    return fd;
}

namespace {

int openGate(const QByteArray& gate)
{
    return openBesideDatabase(gate.chopped(qsizetype(sizeof GateSuffix - 1)), gate);
}

} // namespace

QString writersGatePath(const QString& database)
{
    return database + QLatin1String(GateSuffix);
}

void askIdleSessionsToLeave(const QString& database, int waitMs)
{
    const int fd = openGate(QFile::encodeName(writersGatePath(database)));
    if (fd < 0)
        return;
    timespec until{};
    ::clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += waitMs / 1000;
    until.tv_nsec += long(waitMs % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }
    // Both times: a change of the modification time alone is told to the watchers as a write.
    const timespec times[2] = {until, until};
    // Only its owner sets another account's gate ahead; a touch still closes the idle sessions
    // the programs keep now.
    if (::futimens(fd, times) != 0 && errno == EPERM)
        ::futimens(fd, nullptr);
    ::close(fd);
}

bool idleSessionsAskedToLeave(const QByteArray& gateFile)
{
    struct stat st { };
    if (::stat(gateFile.constData(), &st) != 0)
        return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return st.st_mtim.tv_sec > now.tv_sec || (st.st_mtim.tv_sec == now.tv_sec && st.st_mtim.tv_nsec > now.tv_nsec);
}

WritersGate::~WritersGate()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int WritersGate::fd()
{
    if (!path_.isEmpty()) {
        fd_ = openGate(QFile::encodeName(std::exchange(path_, QString())));
    }
    return fd_;
}

void WritersGate::giveUp()
{
    ::close(std::exchange(fd_, -1));
    turnHeld_ = false;
    place_ = -1;
    fromQueue_ = false;
}

bool WritersGate::tryAlone(const std::function<void()>& begin)
{
    const int f = fd();
    const int failed = f < 0 ? 0 : lock(f, LOCK_EX | LOCK_NB);
    if (failed == EWOULDBLOCK)
        return false;
    if (failed)
        giveUp();
    struct Unlock {
        int fd;
        ~Unlock()
        {
            if (fd >= 0)
                ::flock(fd, LOCK_UN);
        }
    } unlock{f >= 0 && !failed ? f : -1};
    bool took = false;
    if (unlock.fd >= 0 && !turnHeld_) {
        const int error = setLock(f, TurnByte, F_WRLCK);
        if (heldByAnother(error))
            return false;
        took = turnHeld_ = error == 0;
    }
    try {
        begin();
    } catch (...) {
        if (took)
            leaveTurn();
        throw;
    }
    return true;
}

// Not while other work takes the processors: the writer behind would block again for the turn,
// woken twice.
void WritersGate::callNext()
{
    if (triesBarred_ > 0)
        return;
    if (const long long place = std::exchange(place_, -1); place >= 0 && fd_ >= 0) {
        setLock(fd_, off_t(place), F_UNLCK);
        tell(TurnStep::Calls);
    }
}

// The writer trying for the turn may be on this processor (woken where its waker ran): it runs
// now, rather than once this program blocks again.
void WritersGate::leaveTurn()
{
    if (std::exchange(turnHeld_, false) && fd_ >= 0)
        setLock(fd_, TurnByte, F_UNLCK);
    if (const long long place = std::exchange(place_, -1); place >= 0 && fd_ >= 0)
        setLock(fd_, off_t(place), F_UNLCK);
    if (std::exchange(fromQueue_, false) && yieldsAllowed())
        yieldProcessor(false);
}

bool WritersGate::yieldsAllowed()
{
    if (triesBarred_ == 0)
        return true;
    --triesBarred_;
    return false;
}

bool WritersGate::yieldProcessor(bool trying)
{
    const auto before = Clock::now();
    ::sched_yield();
    if (trying)
        tell(TurnStep::Yields);
    if (Clock::now() - before < ProcessorsTaken)
        return true;
    triesBarred_ = TurnsWithoutTries;
    return false;
}

long long WritersGate::lastPlace(long long from, long long to)
{
    long long last = -1;
    while (from < to) {
        struct flock l = byteLock(off_t(from), F_WRLCK);
        l.l_len = off_t(to - from);
        // The connection's own place is no other's: a lock of the same open file never conflicts.
        if (::fcntl(fd_, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK || l.l_len <= 0)
            break;
        last = std::min<long long>(to, l.l_start + l.l_len) - 1;
        from = last + 1;
    }
    return last;
}

long long WritersGate::takePlace()
{
    for (;;) {
        const long long last = lastPlace(PlacesStart, PlacesEnd);
        const long long mine = last < 0 ? PlacesStart : last + 1;
        const int error = setLock(fd_, off_t(mine), F_WRLCK);
        if (error == 0)
            return mine;
        // Taken by one that came at the same time: the place after it.
        if (!heldByAnother(error))
            return -1;
    }
}

// The waiter before this one is waited for until it leaves its place (its turn over, or its
// wait ended), then the one before that, if any is left; the first waits for the turn itself.
// So the turn goes in the order of the places. The place is kept with the turn and left after
// it: the holder's end wakes the next waiter alone, which finds the turn free. The wait is
// begun (its notice told) before a place is taken, so that the notice's time holds up nobody;
// a waiter before this one that does not take the free turn (a program stopped while it waited)
// is passed once the turn has stood free, with no progress, for a quarter of the wait's bound.
bool WritersGate::takeTurn(TurnWait& wait)
{
    if (turnHeld_ || fd() < 0)
        return true;
    if (!othersWaiting()) {
        const int error = setLock(fd_, TurnByte, F_WRLCK);
        if (error == 0 || !heldByAnother(error)) {
            turnHeld_ = error == 0;
            return true;
        }
    }
    if (!wait.goOn())
        return false;
    const long long mine = takePlace();
    if (mine < 0)
        return true;
    auto leave = qScopeGuard([&] {
        if (fd_ >= 0)
            setLock(fd_, off_t(mine), F_UNLCK);
    });
    bool left = false;
    for (long long before; (before = lastPlace(PlacesStart, mine)) >= 0;) {
        const TurnWait::Lock got = wait.take(fd_, before, F_RDLCK, true);
        if (got == TurnWait::Lock::TimedOut)
            return false;
        if (got == TurnWait::Lock::Failed)
            return true;
        if (got == TurnWait::Lock::Passed)
            break;
        setLock(fd_, off_t(before), F_UNLCK);
        left = true;
    }
    const TurnWait::Lock got
        = left && triesBarred_ == 0 && tryForTurn() ? TurnWait::Lock::Had : wait.take(fd_, TurnByte, F_WRLCK, false);
    if (got == TurnWait::Lock::TimedOut)
        return false;
    if (got == TurnWait::Lock::Had) {
        turnHeld_ = true;
        place_ = mine;
        fromQueue_ = true;
        leave.dismiss();
    }
    return true;
}

// The writer before this one left its place as its commit began: the turn is left in a moment.
// Tried without blocking, the processor yielded between two tries; a yield that finds it taken by
// other work ends the tries (the caller blocks).
bool WritersGate::tryForTurn()
{
    tell(TurnStep::Next);
    const auto until = Clock::now() + NextWriterTries;
    do {
        const int error = setLock(fd_, TurnByte, F_WRLCK);
        if (error == 0)
            return true;
        if (!heldByAnother(error) || !yieldProcessor(true))
            return false;
    } while (Clock::now() < until);
    return false;
}

bool WritersGate::othersWaiting()
{
    const int f = fd();
    if (f < 0)
        return false;
    struct flock l = waitersByte(F_WRLCK);
    // The connection's own mark is no other's: a lock of the same open file never conflicts.
    return ::fcntl(f, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

void WritersGate::markWaiting(bool waiting)
{
    const int f = fd();
    if (f < 0)
        return;
    struct flock l = waitersByte(waiting ? F_RDLCK : F_UNLCK);
    ::fcntl(f, F_OFD_SETLK, &l);
}

WritersProgress::WritersProgress(const QByteArray& databaseFile)
    : files_{databaseFile + "-wal", databaseFile, databaseFile + "-journal"}
{
    for (size_t i = 0; i < files_.size(); ++i) seen_[i] = stampOf(files_[i]);
}

WritersProgress::Stamp WritersProgress::stampOf(const QByteArray& file)
{
    struct stat st { };
    if (::stat(file.constData(), &st) != 0)
        return {};
    return {st.st_size, (long long)st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool WritersProgress::moved()
{
    bool moved = false;
    for (size_t i = 0; i < files_.size(); ++i) {
        const Stamp now = stampOf(files_[i]);
        moved |= !(now == seen_[i]);
        seen_[i] = now;
    }
    return moved;
}

TurnWait::TurnWait(WritersGate& gate, const char* databaseFile, int boundMs, bool announce)
    : gate_(gate), file_(databaseFile), bound_(std::chrono::milliseconds(boundMs)), announce_(announce)
{
}

TurnWait::~TurnWait()
{
    if (since_)
        gate_.markWaiting(false);
}

bool TurnWait::goOn()
{
    const auto now = Clock::now();
    if (!since_) {
        since_ = lastProgress_ = now;
        progress_.emplace(QByteArray(file_));
        gate_.markWaiting(true);
        if (announce_)
            notice_.emplace(QFile::decodeName(file_));
    } else if (progress_->moved()) {
        lastProgress_ = now;
    } else if (now - lastProgress_ >= bound_) {
        return false;
    }
    return true;
}

bool TurnWait::pause()
{
    if (!goOn())
        return false;
    tell(TurnStep::Sleeps);
    // Short and alike: a turn lasts as long as another's commit, and a waiter that slept
    // longer than the others would find it taken each time.
    static constexpr int pauses[] = {1, 1, 2, 2, 3, 4};
    const int ms = pauses[std::min<size_t>(pauses_++, std::size(pauses) - 1)];
    std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(ms), lastProgress_ + bound_ - Clock::now()));
    return true;
}

// Blocked on the lock, so that its holder's release wakes this writer at once; the alarm wakes
// it now and then to look at the others' progress. Where no alarm can be set, tries and pauses.
TurnWait::Lock TurnWait::take(int fd, long long at, short type, bool passStopped)
{
    int error = setLock(fd, off_t(at), type);
    if (error == 0)
        return Lock::Had;
    if (!heldByAnother(error))
        return Lock::Failed;
    if (!goOn())
        return Lock::TimedOut;
    tell(TurnStep::Blocks);
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(bound_).count();
    const Alarm alarm(std::chrono::milliseconds(std::clamp<long long>(bound / 8, 1, 20)));
    std::optional<Clock::time_point> turnFree;
    for (;;) {
        if (passStopped) {
            const auto now = Clock::now();
            if (!freeOfOthers(fd, TurnByte))
                turnFree.reset();
            else if (!turnFree || lastProgress_ > *turnFree)
                turnFree = now;
            else if (now - *turnFree >= bound_ / 4)
                return Lock::Passed;
        }
        if (alarm.set()) {
            struct flock l = byteLock(off_t(at), type);
            error = ::fcntl(fd, F_OFD_SETLKW, &l) == 0 ? 0 : errno;
            if (error == 0) {
                tell(TurnStep::Handed);
                return Lock::Had;
            }
            if (error != EINTR && !heldByAnother(error))
                return Lock::Failed;
            if (!goOn())
                return Lock::TimedOut;
        } else {
            if (!pause())
                return Lock::TimedOut;
            error = setLock(fd, off_t(at), type);
            if (error == 0)
                return Lock::Had;
            if (!heldByAnother(error))
                return Lock::Failed;
        }
    }
}

WritersGate::Shared::Shared(WritersGate& gate, TurnWait& wait)
{
    const int f = gate.fd();
    if (f < 0)
        return;
    int failed;
    while ((failed = lock(f, LOCK_SH | LOCK_NB)) == EWOULDBLOCK) {
        if (!wait.pause()) {
            timedOut_ = true;
            return;
        }
    }
    if (failed)
        gate.giveUp();
    else
        fd_ = f;
}

WritersGate::Shared::~Shared()
{
    if (fd_ >= 0)
        ::flock(fd_, LOCK_UN);
}

} // namespace fx::db
