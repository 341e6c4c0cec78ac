#include "platform/db/SqliteGiveBack.h"

#include "platform/db/SessionPool.h"
#include "platform/db/SqliteConnection.h"

#include <QFile>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace fx::db {

namespace {

// The pragmas that, given a value, name what they read or check (a table, a bound) or run once
// (a checkpoint), and leave no setting on the session.
bool leavesNoSetting(const char* pragma)
{
    static const char* const names[]
        = {"table_info", "table_xinfo", "table_list", "index_info", "index_xinfo", "index_list", "foreign_key_list",
            "foreign_key_check", "integrity_check", "quick_check", "wal_checkpoint", "incremental_vacuum", "optimize"};
    for (const char* n : names)
        if (sqlite3_stricmp(pragma, n) == 0)
            return true;
    return false;
}

} // namespace

int SqliteSession::authorize(void* self, int action, const char* name, const char* argument, const char*, const char*)
{
    if (action != SQLITE_PRAGMA || !argument || leavesNoSetting(name))
        return SQLITE_OK;
    auto* s = static_cast<SqliteSession*>(self);
    // Outside a prepare of acquire: a pragma function's own statement, prepared as it runs.
    if (s->preparing_)
        s->preparedSetting_ = true;
    else if (s->ownSettings_ == 0)
        s->settingChanged_ = true;
    return SQLITE_OK;
}

void SqliteSession::watchSettings()
{
    sqlite3_set_authorizer(db_, &SqliteSession::authorize, this);
}

bool sqliteFileIdentity(const QString& path, unsigned long long& device, unsigned long long& inode)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

namespace {

// The engine's counters of a session's changes, as each use of it reads them: from the give-back
// on, changes() and total_changes() answer as on a new session (0 until the use changes a row).
// The engine keeps no way to set them back, so the session's own functions of those names count
// from the give-back's total; the layer's calls of the engine's C API read its own counters.
struct ChangesSince {
    sqlite3_int64 total = 0;
};

// The sessions' counts, by their handle: a count lives as long as the session's functions
// (never destroyed here: a session a static object closes at the end still finds them).
struct Counts {
    std::mutex m;
    std::map<sqlite3*, ChangesSince*> of;
};

Counts& counts()
{
    static auto* c = new Counts;
    return *c;
}

ChangesSince& changesOf(sqlite3_context* ctx)
{
    return *static_cast<ChangesSince*>(sqlite3_user_data(ctx));
}

void totalChanges(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_result_int64(ctx, sqlite3_total_changes64(db) - changesOf(ctx).total);
}

void changes(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_result_int64(ctx, sqlite3_total_changes64(db) == changesOf(ctx).total ? 0 : sqlite3_changes64(db));
}

// Called by the engine as the session closes (or the registration fails).
void forgetChanges(void* since)
{
    const std::lock_guard lock(counts().m);
    std::erase_if(counts().of, [&](const auto& e) { return e.second == since; });
    delete static_cast<ChangesSince*>(since);
}

// At its first give-back the session gets the two functions (its statements prepare again
// once); at every give-back they count anew.
void countChangesFromHere(sqlite3* db)
{
    ChangesSince* since = nullptr;
    {
        const std::lock_guard lock(counts().m);
        const auto it = counts().of.find(db);
        if (it != counts().of.end())
            since = it->second;
    }
    if (!since) {
        auto* made = new ChangesSince;
        if (sqlite3_create_function_v2(db, "total_changes", 0, SQLITE_UTF8, made, totalChanges, nullptr, nullptr, nullptr)
            != SQLITE_OK) {
            delete made;
            return;
        }
        // The engine owns it from here, failed or not.
        if (sqlite3_create_function_v2(db, "changes", 0, SQLITE_UTF8, made, changes, nullptr, nullptr, forgetChanges)
            != SQLITE_OK) {
            // Both or neither: the engine's own total_changes() again.
            sqlite3_create_function_v2(db, "total_changes", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
            return;
        }
        const std::lock_guard lock(counts().m);
        since = counts().of[db] = made;
    }
    since->total = sqlite3_total_changes64(db);
}

// A plain file is another program's (the web snapshot, made and removed for one upload): its
// session is not kept.
bool pooled(const ConnectionString& cs)
{
    return !cs.plain;
}

} // namespace

// The session with the connection's caches: its statements, their translations, its catalog
// and the engine's page cache, which the engine itself drops when another connection writes.
class SqliteConnection::Idle final : public IdleSession {
public:
    std::shared_ptr<SqliteSession> session;
    QHash<QString, Prepared> translations;
    int translationsGeneration = 0;
    std::uint64_t schemaGeneration = 0;
    QString path;
    unsigned long long device = 0, inode = 0;

    // Tests and restores put another file at the same path: the session reads the one it opened.
    bool sound() override
    {
        unsigned long long d = 0, i = 0;
        return !session->broken() && sqliteFileIdentity(path, d, i) && d == device && i == inode;
    }
    bool answers() override { return true; }
    // An idle session keeps the file open, which the maintenance of another program needs alone.
    QString leaveSignal() const override { return session->leaveSignal(); }
    bool askedToLeave() const override { return session->askedToLeave(); }
};

bool SqliteConnection::takePooled()
{
    if (!pooled(cs_))
        return false;
    auto taken = pool::take(pool::keyOf(cs_));
    if (!taken)
        return false;
    auto& idle = static_cast<Idle&>(*taken);
    session_ = std::move(idle.session);
    device_ = idle.device;
    inode_ = idle.inode;
    if (idle.schemaGeneration != pool::schemaGeneration()) {
        // Another connection of this program changed the schema meanwhile.
        session_->schemaChanged();
    } else {
        translations_ = std::move(idle.translations);
        translationsGeneration_ = idle.translationsGeneration;
    }
    // The wait of this connection's string, which another one to the same file may not share.
    session_->setBusyTimeout(lockWaitMs_);
    return true;
}

// What a use may leave on the session and the next must not find: a transaction, a statement
// still running (a recordset open), a temporary table or trigger (the connection's own), an
// attached database, a changed wait, a setting a PRAGMA may have changed.
bool SqliteConnection::giveBack()
{
    SqliteSession& s = *session_;
    if (!pooled(cs_) || s.broken() || s.settingChanged() || inTransaction() || !sqlite3_get_autocommit(s.db())
        || session_.use_count() > 1 || s.busyTimeout() != lockWaitMs_)
        return false;
    for (sqlite3_stmt* st = nullptr; (st = sqlite3_next_stmt(s.db(), st));)
        if (sqlite3_stmt_busy(st))
            return false;
    if (sqlite3_db_name(s.db(), 2))
        return false;
    try {
        if (!s.rows(QStringLiteral("SELECT 1 FROM sqlite_temp_schema LIMIT 1")).empty())
            return false;
    } catch (const DbError&) {
        return false;
    }
    if (s.broken())
        return false;
    // As a closed connection does: the log written into the file, so that the file alone is whole.
    if (sqlite3_db_readonly(s.db(), "main") == 0) {
        const int attesa = s.busyTimeout();
        s.setBusyTimeout(0);
        int frames = 0;
        sqlite3_wal_checkpoint_v2(s.db(), "main", SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
        if (frames > 0)
            sqlite3_wal_checkpoint_v2(s.db(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        s.setBusyTimeout(attesa);
    }
    // The next use answers Last_Insert_Id() and the counts of changes as a new session does.
    sqlite3_set_last_insert_rowid(s.db(), 0);
    countChangesFromHere(s.db());
    auto idle = std::make_unique<Idle>();
    idle->session = std::move(session_);
    idle->translations = std::move(translations_);
    idle->translationsGeneration = translationsGeneration_;
    idle->schemaGeneration = pool::schemaGeneration();
    idle->path = cs_.dataSource;
    idle->device = device_;
    idle->inode = inode_;
    pool::giveBack(pool::keyOf(cs_), pool::placeOf(cs_), std::move(idle));
    return true;
}

} // namespace fx::db
