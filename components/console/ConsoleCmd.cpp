/*
 * Starts a program with posix_spawnp, its output tied to a pipe, and turns what it writes into
 * text while the caller's Qt events go on running. Both public calls end in run(), one after
 * splitting a command line, the other with the arguments as given. run() reads the pipe piece by
 * piece, decodes each piece, adds it to outputs_ and raises the event, until the pipe ends or the
 * time limit passes. A child still running then goes on a list shared by all runners, which later
 * runs and destructors work through. That list has no lock, so runners belong on one thread.
 */
#include "components/console/ConsoleCmd.h"

#include "platform/os/CodePage.h"
#include "platform/os/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawnp, so the child gets the caller's environment unchanged.
extern char** environ;

namespace fx {

namespace {

// The most one read takes, and so the most bytes behind one event. A character may straddle this
// limit, which is why Utf8Chunks exists.
constexpr int kChunk = 4096;
// The longest wait between two rounds of the caller's window events.
constexpr int kPollMs = 20;

// Processes whose output ended before they did; reaped when they are done.
std::vector<pid_t>& unreaped()
{
    // Belongs to the process, not to a runner, so a child can outlive the object that started it
    // and still be collected by another.
    static std::vector<pid_t> pids;
    return pids;
}

void reapFinished()
{
    auto& pids = unreaped();
    for (auto it = pids.begin(); it != pids.end();) {
        // WNOHANG never waits. 0 means the child still runs and stays listed; its pid, or -1 when
        // there is nothing to collect, takes it off the list.
        const pid_t r = ::waitpid(*it, nullptr, WNOHANG);
        it = (r == 0) ? it + 1 : pids.erase(it);
    }
}

void reap(pid_t pid)
{
    // A child may close its output and go on working, and waiting here would block the caller.
    // Without a later waitpid it would remain as a zombie once it ended.
    if (::waitpid(pid, nullptr, WNOHANG) == 0)
        unreaped().push_back(pid);
}

// The console writes UTF-8; a character cut between two reads is held back for the next.
class Utf8Chunks {
public:
    // Example: a piece ending in C3 gives the text before it and keeps C3; the next piece begins
    // with A8, and the two together decode to "è".
    QString take(const QByteArray& bytes)
    {
        QByteArray all = carry_ + bytes;
        const qsizetype keep = incompleteTail(all);
        carry_ = all.right(keep);
        all.chop(keep);
        return QString::fromUtf8(all);
    }
    // For the end of the output, when no continuation can come any more: a character left
    // incomplete decodes to the replacement character. With nothing held back the text is empty.
    QString finish()
    {
        const QString rest = QString::fromUtf8(carry_);
        carry_.clear();
        return rest;
    }

private:
    // Bytes at the end that begin a character whose continuation has not arrived.
    static qsizetype incompleteTail(const QByteArray& b)
    {
        const qsizetype n = b.size();
        // Looks for the lead byte among the last three, as the longest character has four. For a
        // tail of E2 82 the lead is found at 2 and needs 3 bytes, so 2 are held back; for C3 A8 it
        // needs just the 2 that are there, so none are.
        for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
            const auto c = static_cast<unsigned char>(b[n - back]);
            if ((c & 0xC0) == 0x80)
                continue; // continuation byte: look further back
            const int need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return need > back ? back : 0;
        }
        return 0;
    }
    QByteArray carry_;
};

// Sole owner of a descriptor, closed on whichever path run() leaves by. Copying is barred because
// two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) { }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Frees the spawn actions on the early returns of run() too; SpawnAttr does the same for the
// attributes.
class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&a); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&a); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t a;
};

class SpawnAttr {
public:
    SpawnAttr() { ::posix_spawnattr_init(&a); }
    ~SpawnAttr() { ::posix_spawnattr_destroy(&a); }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
    posix_spawnattr_t a;
};

class ConsoleCmdImpl final : public ConsoleCmd {
public:
    ~ConsoleCmdImpl() override { reapFinished(); }

    Value Outputs() const override { return Value(outputs_); }

    QString GetCommandOutput(const QString& sCommandLine, bool blnStdOut, bool blnStdErr, bool blnOEMConvert) override
    {
        return run(QProcess::splitCommand(sCommandLine), sCommandLine, blnStdOut, blnStdErr, blnOEMConvert, 0);
    }

    QString GetCommandOutputArgs(
        const QStringList& arguments, bool blnStdOut, bool blnStdErr, bool blnOEMConvert, int timeLimitMs) override
    {
        // The joined text serves only the failure message. Quotes are not put back, so an argument
        // with a blank looks like two there.
        return run(arguments, arguments.join(u' '), blnStdOut, blnStdErr, blnOEMConvert, timeLimitMs);
    }

    bool TimedOut() const override { return timedOut_; }

private:
    QString run(const QStringList& arguments, const QString& shown, bool out, bool err, bool oem, int timeLimitMs);
    QString failureText(const QString& shown) const;

    QString outputs_;
    bool timedOut_ = false;
};

QString ConsoleCmdImpl::failureText(const QString& shown) const
{
    const QString folder = QDir::toNativeSeparators(os::moduleDirOf(reinterpret_cast<const void*>(&CreateConsoleCmd)));
    return QStringLiteral("Failed to create process, check the path of the command line.\r\n")
        + QStringLiteral("Command executed from ") + folder + QStringLiteral("\r\n") + QStringLiteral("Command: ") + shown;
}

QString ConsoleCmdImpl::run(const QStringList& arguments, const QString& shown, bool out, bool err, bool oem, int timeLimitMs)
{
    if (!out && !err)
        throw ComError(ComError::InvalidCall, QStringLiteral("TerminaleNascosto"),
            QStringLiteral("Chiamata di routine o argomento non validi."));
    reapFinished();
    int fds[2];
    // Close-on-exec keeps the original pipe ends out of the child. The copies made by dup2 on 1
    // and 2 do not carry the flag, so they are all it keeps.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return QString();
    Fd readEnd(fds[0]);
    Fd writeEnd(fds[1]);
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return failureText(shown);

    // No standard input; a stream not asked for goes nowhere, so it is not collected.
    SpawnActions actions;
    ::posix_spawn_file_actions_addopen(&actions.a, 0, "/dev/null", O_RDONLY, 0);
    if (out)
        ::posix_spawn_file_actions_adddup2(&actions.a, writeEnd.get(), 1);
    else
        ::posix_spawn_file_actions_addopen(&actions.a, 1, "/dev/null", O_WRONLY, 0);
    // With both streams asked for, 1 and 2 share one pipe, so the text keeps the order in which
    // the child wrote.
    if (err)
        ::posix_spawn_file_actions_adddup2(&actions.a, writeEnd.get(), 2);
    else
        ::posix_spawn_file_actions_addopen(&actions.a, 2, "/dev/null", O_WRONLY, 0);

    // A group of its own, so that a time limit ends whatever it started too; signals as
    // a program started from a terminal has them.
    SpawnAttr attr;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so a caller that ignores SIGPIPE or SIGCHLD
    // would otherwise pass that on.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    ::posix_spawnattr_setsigmask(&attr.a, &none);
    ::posix_spawnattr_setsigdefault(&attr.a, &defaults);
    ::posix_spawnattr_setpgroup(&attr.a, 0);
    ::posix_spawnattr_setflags(&attr.a, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv points into these byte arrays, so they must be complete before the pointers are taken
    // and live until the spawn is done.
    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(arguments.size()));
    for (const QString& a : arguments) encoded.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : encoded) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // Returns an error number rather than setting errno. Leaving here keeps the text and the time
    // limit flag of the previous run, since both are reset only further down.
    if (::posix_spawnp(&pid, argv[0], &actions.a, &attr.a, argv.data(), environ) != 0)
        return failureText(shown);

    // Only the process holds the write end now: the pipe ends when it (and whatever
    // inherited the end) has closed it.
    writeEnd.reset();
    outputs_.clear();
    timedOut_ = false;
    ::fcntl(readEnd.get(), F_SETFL, ::fcntl(readEnd.get(), F_GETFL) | O_NONBLOCK);

    Utf8Chunks utf8;
    QElapsedTimer clock;
    clock.start();
    char buffer[kChunk];
    // The handler may change the text it gets, so it works on this copy, after outputs_ has taken
    // the piece unchanged. Empty pieces raise no event.
    const auto deliver = [this](QString chunk) {
        if (chunk.isEmpty())
            return;
        outputs_ += chunk;
        raiseOutputAvailable(chunk);
    };
    for (;;) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // The child leads its own group, whose id is its pid, so the negative pid reaches the
        // whole group.
        if (timeLimitMs > 0 && clock.elapsed() >= timeLimitMs) {
            ::kill(-pid, SIGKILL);
            timedOut_ = true;
            break;
        }
        pollfd p{readEnd.get(), POLLIN, 0};
        // Returns as soon as there is output or the pipe ends; the 20 ms only bound how long
        // events and the time limit wait.
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // 0 is the end of the pipe: the last holder of a write end has closed it.
        if (n <= 0)
            break;
        const QByteArray bytes(buffer, n);
        deliver(oem ? utf8.take(bytes) : os::fromWindows1252(bytes));
    }
    deliver(utf8.finish());
    reap(pid);
    return outputs_;
}

} // namespace

} // namespace fx

extern "C" fx::ConsoleCmd* CreateConsoleCmd()
{
    return new fx::ConsoleCmdImpl();
}
