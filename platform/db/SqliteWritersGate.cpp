#include "platform/db/SqliteWritersGate.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <iterator>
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

// The byte of the gate whose shared locks mark the writers that wait (record locks of the open
// file, apart from the gate's flock).
constexpr off_t WaitersByte = 0;

struct flock waitersByte(short type)
{
    struct flock l { };
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = WaitersByte;
    l.l_len = 1;
    return l;
}

} // namespace

// Made with the database's permissions (its bits for the group and the others, its group where
// this account may give it) whatever the umask, so that every account that may write the
// database may take its locks (and, through the gate, ask the idle sessions to leave); one an earlier
// release made for its owner alone is set so by its owner. Read-only where another account's
// file cannot be written: a lock needs no writing.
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
    begin();
    return true;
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

bool TurnWait::pause(bool behindOthers)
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
    // Short and alike: a turn lasts as long as another's commit, and a waiter that slept
    // longer than the others would find it taken each time. One that came while others waited
    // first sleeps longer than they do, so that they try before it.
    static constexpr int pauses[] = {1, 1, 2, 2, 3, 4};
    const int ms = behindOthers ? pauses[std::size(pauses) - 1] + 1 : pauses[std::min<size_t>(pauses_++, std::size(pauses) - 1)];
    std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(ms), lastProgress_ + bound_ - now));
    return true;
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
