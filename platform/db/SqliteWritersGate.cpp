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

} // namespace

QString writersGatePath(const QString& database)
{
    return database + QStringLiteral("-scritture");
}

void askIdleSessionsToLeave(const QString& database, int waitMs)
{
    const int fd = ::open(QFile::encodeName(writersGatePath(database)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
    ::futimens(fd, times);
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
        const QByteArray path = QFile::encodeName(std::exchange(path_, QString()));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // A file another account made: a lock needs no writing.
        if (fd_ < 0)
            fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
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

WritersGate::Shared::Shared(WritersGate& gate, const std::function<Clock::time_point()>& waitBegins)
{
    const int f = gate.fd();
    if (f < 0)
        return;
    int failed = lock(f, LOCK_SH | LOCK_NB);
    if (failed == EWOULDBLOCK) {
        static constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        const auto deadline = waitBegins();
        for (size_t n = 0; (failed = lock(f, LOCK_SH | LOCK_NB)) == EWOULDBLOCK; ++n) {
            const auto now = Clock::now();
            if (now >= deadline) {
                timedOut_ = true;
                return;
            }
            const auto pause = std::chrono::milliseconds(pauses[std::min(n, std::size(pauses) - 1)]);
            std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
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
