// The file-level locks of SQLite behind db::fileInUse and db::holdExclusive.
#include "platform/db/ExclusiveHold.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"
#include "platform/db/SessionPool.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/SqliteWritersGate.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fx::db {

namespace {

bool busy(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// The file taken alone on the handle (exclusive locking mode keeps the lock a write transaction
// takes past its end): at once when no other connection has it open; else the other programs'
// idle sessions are asked to leave and the lock waited for as the string's statements wait.
int takeAlone(sqlite3* h, const ConnectionString& cs, const char* begin)
{
    sqlite3_busy_timeout(h, 0);
    const auto attempt = [&] {
        int rc = sqlite3_exec(h, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(h, begin, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    };
    int rc = attempt();
    if (!busy(rc))
        return rc;
    const int waitMs = sqliteLockWaitMs(cs);
    // Told as every wait for another workstation is: the operator sees why nothing happens.
    const LockWait attesa;
    askIdleSessionsToLeave(cs.dataSource, waitMs);
    sqlite3_busy_timeout(h, waitMs);
    rc = attempt();
    sqlite3_busy_timeout(h, 0);
    return rc;
}

class SqliteExclusiveHold : public ExclusiveHold {
public:
    explicit SqliteExclusiveHold(const ConnectionString& cs)
    {
        configureSqliteEngine();
        if (sqlite3_open_v2(QFile::encodeName(cs.dataSource).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail(DbError::FileNotFound);
        if (takeAlone(db_, cs, "BEGIN IMMEDIATE") != SQLITE_OK)
            fail(DbError::Busy);
    }
    ~SqliteExclusiveHold() override { sqlite3_close(db_); }
    SqliteExclusiveHold(const SqliteExclusiveHold&) = delete;
    SqliteExclusiveHold& operator=(const SqliteExclusiveHold&) = delete;

    void snapshotTo(const QString& destinationPath) override { copy(destinationPath, false); }
    void replaceWith(const QString& sourcePath) override { copy(sourcePath, true); }

private:
    [[noreturn]] void fail(int number)
    {
        const QString text = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "sqlite3_open_v2");
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(number, text);
    }

    void copy(const QString& file, bool intoHeld)
    {
        sqlite3* other = nullptr;
        const int flags = intoHeld ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        configureSqliteEngine();
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &other, flags, nullptr) != SQLITE_OK) {
            const QString text = QString::fromUtf8(sqlite3_errmsg(other));
            sqlite3_close(other);
            throw DbError(DbError::FileNotFound, text);
        }
        sqlite3* dest = intoHeld ? db_ : other;
        sqlite3* src = intoHeld ? other : db_;
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", src, "main");
        int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dest);
        if (b)
            rc = sqlite3_backup_finish(b) == SQLITE_OK && rc == SQLITE_DONE ? SQLITE_OK : rc;
        const QString text = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(other);
        if (rc != SQLITE_OK)
            throw DbError(busy(rc) ? int(DbError::Busy) : int(DbError::Generic), text);
    }

    sqlite3* db_ = nullptr;
};

} // namespace

bool fileInUse(const QString& connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    if (cs.engine != Engine::SQLite)
        return false;
    // Idle sessions use nothing: this program's are closed here, the others' asked to leave.
    dropIdleSessions(connectionString);
    sqlite3* h = nullptr;
    configureSqliteEngine();
    if (sqlite3_open_v2(QFile::encodeName(cs.dataSource).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return false;
    }
    const int rc = takeAlone(h, cs, "BEGIN EXCLUSIVE");
    sqlite3_close(h);
    return busy(rc);
}

QStringList programsUsing(const QString& connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    if (cs.engine != Engine::SQLite)
        return {};
    // A connection keeps POSIX locks on the file or its shared memory; the table names the
    // files as "major:minor:inode", the device in hexadecimal.
    QSet<QString> files;
    for (const QString& f : {cs.dataSource, cs.dataSource + QStringLiteral("-shm"), cs.dataSource + QStringLiteral("-wal")}) {
        struct stat st { };
        if (::stat(QFile::encodeName(f).constData(), &st) == 0)
            files.insert(QStringLiteral("%1:%2:%3")
                             .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(quint64(st.st_ino)));
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (files.isEmpty() || !locks.open(QIODevice::ReadOnly))
        return {};
    std::set<long long> pids;
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray& line : lines) {
        QList<QByteArray> fields = line.simplified().split(' ');
        // "1: POSIX ADVISORY READ <pid> <file> <from> <to>", "->" before a lock waited for.
        if (fields.size() > 1 && fields[1] == "->")
            fields.removeAt(1);
        if (fields.size() < 6 || fields[1] != "POSIX")
            continue;
        const long long pid = fields[4].toLongLong();
        if (pid > 0 && pid != ::getpid() && files.contains(QString::fromLatin1(fields[5])))
            pids.insert(pid);
    }
    std::set<QString> names;
    for (const long long pid : pids) {
        // The executable's name; its short name where the process is another account's.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        QString name = QFileInfo(exe).fileName();
        if (name.isEmpty()) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll().trimmed());
        }
        if (!name.isEmpty())
            names.insert(name);
    }
    return QStringList(names.begin(), names.end());
}

std::unique_ptr<ExclusiveHold> holdExclusive(const QString& connectionString)
{
    const ConnectionString cs = ConnectionString::parse(connectionString);
    if (cs.engine != Engine::SQLite)
        throw DbError(DbError::NotSupported,
            QStringLiteral("Il database sul server non è un file: non può essere riservato in esclusiva."));
    dropIdleSessions(connectionString);
    return std::make_unique<SqliteExclusiveHold>(cs);
}

QStringList companionFiles(const QString& databasePath)
{
    return {databasePath + QStringLiteral("-wal"), databasePath + QStringLiteral("-shm"), writersGatePath(databasePath)};
}

} // namespace fx::db
