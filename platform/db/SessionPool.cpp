#include "platform/db/SessionPool.h"

#include "platform/db/ConnectionString.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fx::db {

bool isMariaConnectionString(const QString& connectionString);

namespace {

using Clock = std::chrono::steady_clock;

QString placeOfString(const QString& connectionString)
{
    if (isMariaConnectionString(connectionString))
        return connectionString;
    try {
        return pool::placeOf(ConnectionString::parse(connectionString));
    } catch (...) {
        return connectionString;
    }
}

struct Idle {
    QString key;
    QString place;
    std::unique_ptr<IdleSession> session;
    Clock::time_point since;
    QString signal; // the session's leaveSignal()
};

// Sessions are closed outside the pool's lock (an end may take a round trip), by the thread that
// took them out; the reaper closes those idle past the limit while the program waits.
class Pool {
public:
    std::unique_ptr<IdleSession> take(const QString& key)
    {
        const auto limits = poolLimits();
        for (;;) {
            Idle found;
            {
                const std::lock_guard lock(m_);
                const auto it = std::find_if(idle_.rbegin(), idle_.rend(), [&](const Idle& i) { return i.key == key; });
                if (it == idle_.rend())
                    return nullptr;
                found = std::move(*it);
                idle_.erase(std::next(it).base());
            }
            const bool checked = Clock::now() - found.since <= limits.checkAfter || found.session->answers();
            if (checked && found.session->sound())
                return std::move(found.session);
            // Found dead: closed here, and the next one tried.
        }
    }

    void giveBack(const QString& key, const QString& place, std::unique_ptr<IdleSession> session)
    {
        std::vector<Idle> closing;
        {
            const std::lock_guard lock(m_);
            if (ended_)
                return; // the session ends as the caller drops it
            if (!reaper_.joinable()) {
                reaper_ = std::thread([this] { reap(); });
                std::atexit([] { instance().end(); });
            }
            QString signal = session->leaveSignal();
            // Watched before the request is looked for: one made meanwhile is seen either way.
            if (!signal.isEmpty())
                watch(signal);
            if (session->askedToLeave()) {
                closing.push_back(Idle{key, place, std::move(session), Clock::now(), {}});
                return;
            }
            idle_.push_back(Idle{key, place, std::move(session), Clock::now(), std::move(signal)});
            // Over the bounds: the oldest go first.
            const auto limits = limits_;
            int sameKey = 0;
            for (auto it = idle_.rbegin(); it != idle_.rend(); ++it)
                if (it->key == key && ++sameKey > limits.perConnectionString) {
                    closing.push_back(std::move(*it));
                    idle_.erase(std::next(it).base());
                    break;
                }
            while (int(idle_.size()) > std::max(0, limits.total)) {
                closing.push_back(std::move(idle_.front()));
                idle_.erase(idle_.begin());
            }
        }
        wake_.notify_all();
    }

    void drop(const QString& place, bool all)
    {
        std::vector<Idle> closing;
        {
            const std::lock_guard lock(m_);
            for (auto it = idle_.begin(); it != idle_.end();) {
                if (all || it->place == place) {
                    closing.push_back(std::move(*it));
                    it = idle_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    int count(const QString& place)
    {
        const std::lock_guard lock(m_);
        return int(std::count_if(idle_.begin(), idle_.end(), [&](const Idle& i) { return i.place == place; }));
    }

    void setLimits(const PoolLimits& limits)
    {
        {
            const std::lock_guard lock(m_);
            limits_ = limits;
        }
        wake_.notify_all();
    }

    PoolLimits limits()
    {
        const std::lock_guard lock(m_);
        return limits_;
    }

    static Pool& instance()
    {
        // Never destroyed: the program's end drains it (end()), and a connection that a static
        // object closes later finds it still there.
        static auto* pool = new Pool;
        return *pool;
    }

private:
    // At the program's end: no session of it stays on the server.
    void end()
    {
        {
            const std::lock_guard lock(m_);
            ended_ = true;
        }
        wake_.notify_all();
        if (reaper_.joinable())
            reaper_.join();
        if (listener_.joinable()) {
            const std::uint64_t one = 1;
            (void)!::write(stop_, &one, sizeof one);
            listener_.join();
        }
        drop(QString(), true);
    }

    // Under the lock: the signal's folder watched for a touch of its files, by a thread that
    // closes the idle sessions each touch asks for. Without the watch (no such folder, no
    // more watches) a request finds the sessions as before: kept.
    void watch(const QString& signal)
    {
        if (watched_.count(signal))
            return;
        const QString folder = QFileInfo(signal).absolutePath();
        if (!listener_.joinable()) {
            if (watchFailed_)
                return;
            notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            stop_ = ::eventfd(0, EFD_CLOEXEC);
            if (notify_ < 0 || stop_ < 0) {
                // No more watches for this user: tried once.
                for (const int fd : {notify_, stop_})
                    if (fd >= 0)
                        ::close(fd);
                watchFailed_ = true;
                return;
            }
            listener_ = std::thread([this] { listen(); });
        }
        const int wd = ::inotify_add_watch(notify_, QFile::encodeName(folder).constData(), IN_ATTRIB);
        if (wd >= 0)
            folders_[wd] = folder;
        watched_[signal] = wd;
    }

    void listen()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            pollfd fds[] = {{notify_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            const ssize_t n = ::read(notify_, buffer, sizeof buffer);
            std::vector<Idle> closing; // closed once the lock is let go
            const std::lock_guard lock(m_);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                const auto folder = folders_.find(e->wd);
                if (folder == folders_.end())
                    continue;
                if (e->mask & IN_IGNORED) {
                    // The folder is gone: one made again at its name is watched anew.
                    std::erase_if(watched_, [&](const auto& w) { return w.second == e->wd; });
                    folders_.erase(folder);
                    continue;
                }
                if (e->len == 0)
                    continue;
                const QString touched = folder->second + u'/' + QFile::decodeName(e->name);
                for (auto it = idle_.begin(); it != idle_.end();) {
                    if (it->signal == touched) {
                        closing.push_back(std::move(*it));
                        it = idle_.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
    }

    void reap()
    {
        std::unique_lock lock(m_);
        while (!ended_) {
            const auto now = Clock::now();
            std::vector<Idle> closing;
            auto next = Clock::time_point::max();
            for (auto it = idle_.begin(); it != idle_.end();) {
                const auto due = it->since + limits_.closeAfter;
                if (due <= now) {
                    closing.push_back(std::move(*it));
                    it = idle_.erase(it);
                } else {
                    next = std::min(next, due);
                    ++it;
                }
            }
            if (!closing.empty()) {
                lock.unlock();
                closing.clear();
                lock.lock();
                continue;
            }
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
        }
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::vector<Idle> idle_; // in the order given back
    PoolLimits limits_;
    bool ended_ = false;
    std::thread reaper_;
    int notify_ = -1, stop_ = -1;
    bool watchFailed_ = false;
    std::map<QString, int> watched_; // the signals whose folder is watched, and its watch
    std::map<int, QString> folders_;
    std::thread listener_;
};

std::atomic<std::uint64_t> generation{0};

} // namespace

namespace pool {

QString placeOf(const ConnectionString& cs)
{
    if (cs.engine == Engine::SQLite)
        return QStringLiteral("sqlite:") + QFileInfo(cs.dataSource).absoluteFilePath();
    return QStringLiteral("pg:%1:%2/%3").arg(cs.host).arg(cs.port).arg(cs.database);
}

QString keyOf(const ConnectionString& cs)
{
    return placeOf(cs) + u'|' + cs.user + (cs.readOnly ? QStringLiteral("|read") : QString());
}

std::unique_ptr<IdleSession> take(const QString& key)
{
    return Pool::instance().take(key);
}

void giveBack(const QString& key, const QString& place, std::unique_ptr<IdleSession> session)
{
    Pool::instance().giveBack(key, place, std::move(session));
}

void dropIdle(const QString& place)
{
    Pool::instance().drop(place, false);
}

std::uint64_t schemaGeneration()
{
    return generation.load();
}

void noteSchemaChange()
{
    ++generation;
}

} // namespace pool

void dropIdleSessions(const QString& connectionString)
{
    Pool::instance().drop(placeOfString(connectionString), false);
}

void drainIdleSessions()
{
    Pool::instance().drop(QString(), true);
}

int idleSessions(const QString& connectionString)
{
    return Pool::instance().count(placeOfString(connectionString));
}

void setPoolLimits(const PoolLimits& limits)
{
    Pool::instance().setLimits(limits);
}

PoolLimits poolLimits()
{
    return Pool::instance().limits();
}

} // namespace fx::db
