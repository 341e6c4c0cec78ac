// The file-level locks of SQLite behind db::fileInUse and db::holdExclusive.
#include "platform/db/ExclusiveHold.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"
#include "platform/db/SessionPool.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/SqliteWritersGate.h"

#include <QFile>
#include <sqlite3.h>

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
