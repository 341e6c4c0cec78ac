#include "platform/db/SqliteConnection.h"

#include "platform/db/Recordsets.h"
#include "platform/db/SessionPool.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/SqliteGiveBack.h"

#include <QFileInfo>
#include <optional>

namespace fx::db {

namespace {

constexpr int kTranslations = 2048;

} // namespace

SqliteConnection::SqliteConnection(const ConnectionString& cs, bool create) : cs_(cs), lockWaitMs_(sqliteLockWaitMs(cs))
{
    if (!create && takePooled())
        return;
    const QString path = cs.dataSource;
    if (path.isEmpty())
        throw DbError(DbError::FileNotFound, QStringLiteral("Percorso del file del database non indicato."));
    const bool exists = QFileInfo::exists(path);
    if (create && exists)
        throw DbError(DbError::TableExists, QStringLiteral("Il file del database '%1' esiste già.").arg(path));
    if (!create && !exists)
        throw DbError(DbError::FileNotFound, QStringLiteral("Impossibile trovare il file del database '%1'.").arg(path));
    int flags = (cs.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    configureSqliteEngine();
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    session_ = std::make_shared<SqliteSession>(db);
    if (rc != SQLITE_OK)
        session_->fail(rc, QString());
    sqliteFileIdentity(path, device_, inode_);
    session_->setBusyTimeout(lockWaitMs_);
    // A plain file is another program's: the file as SQLite makes it, nothing of the suite's
    // own registered or written into it.
    if (cs.plain) {
        session_->rows(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        return;
    }
    // Beside the -wal and -shm files (a plain file's other program knows no gate).
    if (!cs.readOnly)
        session_->useWritersGate(writersGatePath(path));
    session_->setLeaveSignal(QFileInfo(writersGatePath(path)).absoluteFilePath());
    // The shop's data is for the account that runs the program; SQLite gives its -wal and
    // -shm files the database file's permissions.
    if (create)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    registerSqliteFunctions(db);
    session_->watchSettings();
    session_->rows(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    if (!cs.readOnly) {
        const SqliteSession::OwnSettings own(*session_);
        session_->rows(QStringLiteral("PRAGMA journal_mode = WAL"));
        session_->exec(QStringLiteral("PRAGMA synchronous = FULL"));
    }
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::close()
{
    if (!session_)
        return;
    const bool given = giveBack();
    markClosed();
    if (!given) {
        session_->schemaChanged();
        session_.reset();
    }
    forgetTranslations();
}

// The checks are the file's triggers: the connection runs none while the body writes, and
// every one again after it, however it ends.
void SqliteConnection::withoutRowChecks(const std::function<void()>& body)
{
    sqlite3* db = session().db();
    // The engine tells the state after the call: read it first, then turn the checks off.
    int before = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &before);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    struct Again {
        sqlite3* db;
        int on;
        ~Again() { sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, on, nullptr); }
    } again{db, before};
    body();
}

SqliteSession& SqliteConnection::session() const
{
    if (!session_)
        throw DbError(DbError::Closed, QStringLiteral("Operazione non consentita: la connessione è chiusa."));
    return *session_;
}

void SqliteConnection::schemaChanged()
{
    session().schemaChanged();
    forgetTranslations();
    pool::noteSchemaChange();
    if (inTransaction())
        schemaChangedInTransaction_ = true;
}

// A rollback that undid a schema change: what the caches learnt of it is forgotten, here and in
// the sessions of the pool, as after the change itself.
void SqliteConnection::rolledBack()
{
    if (!schemaChangedInTransaction_ || !session_)
        return;
    schemaChangedInTransaction_ = false;
    schemaChanged();
}

QString SqliteConnection::translate(const QString& jetSql) const
{
    if (cs_.plain)
        return jetSql;
    return translateJet(jetSql, dialect_, session_.get()).sql;
}

SqliteConnection::Prepared& SqliteConnection::prepared(const QString& jetSql)
{
    if (session().schemaGeneration() != translationsGeneration_) {
        forgetTranslations();
        translationsGeneration_ = session().schemaGeneration();
    }
    // The same string as last time (shared with lastJet_, so unchanged): no hashing.
    if (last_ && jetSql.constData() == lastJet_.constData() && jetSql.size() == lastJet_.size())
        return *last_;
    if (auto it = translations_.find(jetSql); it != translations_.end()) {
        lastJet_ = jetSql;
        last_ = &*it;
        return *it;
    }
    Translation t = cs_.plain ? Translation{jetSql} : translateJet(jetSql, dialect_, &session());
    if (!t.cacheable) {
        uncached_ = Prepared{t.sql, nullptr};
        return uncached_;
    }
    if (translations_.size() >= kTranslations)
        forgetTranslations();
    // An insert may move the other entries.
    last_ = nullptr;
    return *translations_.insert(jetSql, Prepared{t.sql, nullptr});
}

void SqliteConnection::forgetTranslations()
{
    translations_.clear();
    lastJet_.clear();
    last_ = nullptr;
}

QString SqliteConnection::translated(const QString& jetSql)
{
    return prepared(jetSql).sql;
}

long long SqliteConnection::run(const QString& jetSql, const Params& params, long long* newId)
{
    Prepared& p = prepared(jetSql);
    return session().exec(p.sql, params, newId, &p.hint);
}

namespace {

// CREATE, DROP or ALTER as the first word.
bool startsWithDdlWord(const QString& sql)
{
    int i = 0;
    while (i < sql.size() && sql[i].isSpace()) ++i;
    if (i >= sql.size() || !QStringView(u"CcDdAa").contains(sql[i]))
        return false;
    const QStringView rest = QStringView(sql).mid(i);
    for (const char* w : {"CREATE", "DROP", "ALTER"}) {
        const QLatin1String word(w);
        if (rest.startsWith(word, Qt::CaseInsensitive) && (rest.size() == word.size() || !rest[word.size()].isLetterOrNumber()))
            return true;
    }
    return false;
}

} // namespace

long long SqliteConnection::execute(const QString& sql, const Params& params)
{
    if (startsWithDdlWord(sql)) {
        if (auto ddl = cs_.plain ? std::nullopt : parseJetDdl(sql)) {
            runDdl(*ddl);
            return 0;
        }
        const QString engineSql = translated(sql);
        schemaChanged();
        return session().exec(engineSql, params);
    }
    return run(sql, params, nullptr);
}

std::unique_ptr<Recordset> SqliteConnection::openRecordset(const QString& sql, CursorType cursor, const Params& params)
{
    return recordsetOver(sql, cursor, params);
}

long long SqliteConnection::insertGetId(const QString& insertSql, const Params& params)
{
    long long id = 0;
    if (run(insertSql, params, &id) == 0)
        throw DbError(DbError::NoCurrentRecord, QStringLiteral("Nessuna riga inserita."), insertSql);
    return id;
}

long long SqliteConnection::executeEngine(const QString& engineSql, const Params& params, long long* newId)
{
    return session().exec(engineSql, params, newId);
}

void SqliteConnection::runTransactionStatement(const QString& engineSql)
{
    session().exec(engineSql);
}

void SqliteConnection::transactionCommitting()
{
    if (session_)
        session_->callNextWriter();
}

// Whichever way it ended (one the engine rolled back ends with no statement of its own).
void SqliteConnection::transactionEnded()
{
    if (session_)
        session_->leaveTurn();
}

// Some errors (a full disk, an interrupt) roll the whole transaction back in the engine.
bool SqliteConnection::engineEndedTransaction() const
{
    return !session_ || sqlite3_get_autocommit(session_->db());
}

void SqliteConnection::copyTo(const QString& destinationPath)
{
    if (QFileInfo::exists(destinationPath))
        throw DbError(DbError::Generic, QStringLiteral("Il file di destinazione '%1' esiste già.").arg(destinationPath));
    // A read of this database: it takes no write lock, so it waits for none and holds no gate.
    session().rows(QStringLiteral("VACUUM INTO ?1"), {Value(destinationPath)});
}

namespace {

// For as long as it lives the session fails at once where another connection holds a lock.
class WithoutWaiting {
public:
    explicit WithoutWaiting(SqliteSession& s) : s_(s), attesa_(s.busyTimeout()) { s_.setBusyTimeout(0); }
    ~WithoutWaiting() { s_.setBusyTimeout(attesa_); }
    WithoutWaiting(const WithoutWaiting&) = delete;
    WithoutWaiting& operator=(const WithoutWaiting&) = delete;

private:
    SqliteSession& s_;
    int attesa_;
};

} // namespace

// Its own start runs without waiting, so it does not hold the gate shared over the exclusive.
bool SqliteConnection::tryBeginWriteTrans()
{
    const WithoutWaiting once(session());
    try {
        return session().tryWriteLock([this] { beginWriteTrans(); });
    } catch (const DbError& e) {
        if (e.number() == DbError::Busy)
            return false;
        throw;
    }
}

void SqliteConnection::compact()
{
    if (inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("Impossibile compattare il database durante una transazione."));
    // Fail at once instead of waiting: a writer elsewhere means the file is in use.
    const WithoutWaiting once(session());
    try {
        session().exec(QStringLiteral("VACUUM"));
    } catch (const DbError& e) {
        if (e.number() == DbError::Busy)
            throw DbError(DbError::Busy,
                QStringLiteral("Impossibile compattare il database: è in uso da un altro utente. "
                               "Il file non è stato modificato."));
        throw;
    }
}

void SqliteConnection::rebuildIndexes()
{
    if (inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("Impossibile ricostruire gli indici durante una transazione."));
    session().exec(QStringLiteral("REINDEX"));
    compact();
}

bool SqliteConnection::integrityCheck()
{
    const auto r = session().rows(QStringLiteral("PRAGMA integrity_check"));
    return r.size() == 1 && r.front().front().toString() == u"ok";
}

std::unique_ptr<Connection> openSqliteConnection(const ConnectionString& cs, bool create)
{
    return std::make_unique<SqliteConnection>(cs, create);
}

} // namespace fx::db