/*
 * Turns a connection string into an open engine connection and holds the transaction logic that
 * the engines share. Write work goes through runWriteTransaction, which begins, runs the body,
 * commits or rolls back, and retries on a busy database. Beneath it EngineConnection counts open
 * levels in depth_: the outermost is a real transaction, the inner ones are savepoints. Lock waits
 * and a silent server are reported through process-wide hooks, while the state of a standing wait
 * is kept per thread. That per-thread count of waits is also what tells the retry loop whether
 * another try makes sense.
 */
#include "platform/db/Connection.h"
#include "platform/db/ServerSilence.h"

#include "platform/db/EngineConnection.h"
#include "platform/db/LockWait.h"

#include <QThread>
#include <atomic>
#include <cerrno>
#include <poll.h>

namespace fx::db {

std::unique_ptr<Connection> openSqliteConnection(const ConnectionString& cs, bool create);
std::unique_ptr<Connection> openPgConnection(const ConnectionString& cs, bool create);
std::unique_ptr<Connection> openMariaConnection(const QString& connectionString, bool create);
bool isMariaConnectionString(const QString& connectionString);

namespace {

std::unique_ptr<Connection> connect(const QString& connectionString, bool create)
{
    // MySQL and MariaDB databases speak their own dialect and keep their own connection keys.
    if (isMariaConnectionString(connectionString))
        return openMariaConnection(connectionString, create);
    // Reached only by strings not recognised as MariaDB's, so a parse that still yields that
    // engine ends in the error below.
    const ConnectionString cs = ConnectionString::parse(connectionString);
    switch (cs.engine) {
    case Engine::SQLite:
        return openSqliteConnection(cs, create);
    case Engine::PostgreSQL:
        return openPgConnection(cs, create);
    case Engine::MariaDB:
        break;
    }
    throw DbError(DbError::Generic, QStringLiteral("Motore del database sconosciuto."));
}

// Counts the first try too: the pauses between six tries are 20, 40, 60, 80 and 100 ms, 300 ms in
// all.
constexpr int kWriteAttempts = 6;

// The waits told on this thread (LockWait): a write transaction's start that told one and still
// failed had the string's whole wait, which another try would only wait again.
thread_local unsigned long waitsTold = 0;

// One hook for the whole process, built at first use. It runs on the thread that waits, so it can
// tell waiters apart by thread id.
LockWaitHook& lockWaitHook()
{
    static LockWaitHook hook;
    return hook;
}

ServerSilenceHook& serverSilenceHook()
{
    static ServerSilenceHook hook;
    return hook;
}

// Read afresh at each round of awaitServer: a new limit applies from the next poll, not to the one
// under way.
std::atomic<std::chrono::milliseconds::rep> silenceLimitMs{60000};

} // namespace

void setServerSilenceHook(ServerSilenceHook hook)
{
    serverSilenceHook() = std::move(hook);
}

void setServerSilenceLimit(std::chrono::milliseconds limit)
{
    silenceLimitMs = limit.count();
}

std::chrono::milliseconds serverSilenceLimit()
{
    return std::chrono::milliseconds{silenceLimitMs.load()};
}

// With no hook set the wait goes on without end; only a hook that returns false gives up.
bool keepWaitingForTheServer(int secondsWaited)
{
    return !serverSilenceHook() || serverSilenceHook()(secondsWaited);
}

// Returns the socket's events, or 0 once the hook gives up. The caller owns waitedMs, so silence
// can add up over several calls: with a limit of 60000, the second silent round passes 120 seconds
// to the hook.
short awaitServer(int socket, short events, long long& waitedMs)
{
    for (;;) {
        const auto limit = silenceLimitMs.load();
        pollfd wait{socket, events, 0};
        const int ready = ::poll(&wait, 1, int(limit));
        if (ready > 0)
            return wait.revents;
        // An interrupted poll starts again with the full limit, and the time it had spent is not
        // counted.
        if (ready < 0 && errno == EINTR)
            continue;
        // A failed poll must not look like 0, which means that the wait was given up.
        if (ready < 0)
            return POLLERR;
        waitedMs += limit;
        if (!keepWaitingForTheServer(int(waitedMs / 1000)))
            return 0;
    }
}

DbError serverSilentError(long long waitedMs, const QString& sql)
{
    return DbError(DbError::ServerSilent,
        QStringLiteral("Il server del database non risponde da %1 secondi e l'operazione è stata annullata: nulla è stato "
                       "salvato a metà. Controllare che il server sia acceso e raggiungibile in rete, poi ripetere il "
                       "comando o la ricerca: il programma si ricollega da solo, senza chiudere la finestra.")
            .arg(waitedMs / 1000),
        sql);
}

void setLockWaitHook(LockWaitHook hook)
{
    lockWaitHook() = std::move(hook);
}

QString lockWaitRefusal()
{
    return QStringLiteral("Il database è bloccato da un altro utente: riprovare più tardi.");
}

namespace {

// The notices standing on this thread: a wait told inside another (a counter's lock, waited for
// by a statement that announces its own) is the same wait.
thread_local int noticesStanding = 0;
thread_local QString databaseWaitedFor;

} // namespace

LockWait::LockWait(const QString& databaseFile)
{
    // The count rises before the early return, so that each destructor has its own step to take
    // back. Only the outermost notice is counted in waitsTold, names the database and calls the
    // hook.
    if (noticesStanding++ > 0)
        return;
    ++waitsTold;
    databaseWaitedFor = databaseFile;
    if (lockWaitHook())
        lockWaitHook()(true);
}

LockWait::~LockWait()
{
    if (--noticesStanding > 0)
        return;
    // The name is cleared after this call, so the hook can still ask lockWaitDatabase which
    // database the ended wait was for.
    if (lockWaitHook())
        lockWaitHook()(false);
    databaseWaitedFor.clear();
}

// Answers for the calling thread only, and is empty when no notice stands there.
QString lockWaitDatabase()
{
    return databaseWaitedFor;
}

std::unique_ptr<Connection> Connection::open(const QString& connectionString)
{
    return connect(connectionString, false);
}

std::unique_ptr<Connection> Connection::create(const QString& connectionString)
{
    return connect(connectionString, true);
}

std::unique_ptr<Recordset> Connection::openTable(const QString& table)
{
    return openRecordset(u'[' + table + u']', CursorType::Updatable);
}

// Gives the first column of the first row. No row and a stored null look the same to the caller,
// so a query that must tell them apart needs its own recordset.
Value Connection::scalar(const QString& sql, const Params& params)
{
    auto rs = openRecordset(sql, CursorType::ForwardOnly, params);
    if (rs->eof() || rs->fieldCount() == 0)
        return Value::null();
    return rs->value(0);
}

namespace {

// The rollback after a failure: one of its own (a session already lost) never takes the
// place of the failure the caller must hear of.
void rollbackAfterFailure(Connection& c)
{
    try {
        if (c.inTransaction())
            c.rollbackTrans();
    } catch (const DbError&) {
    }
}

} // namespace

// The body may run up to six times, so whatever it changes outside the database must bear being
// repeated. Cancel rolls back and is returned as a normal result; an exception rolls back and is
// passed on once no retry applies.
TransactionEnd Connection::runWriteTransaction(const std::function<TransactionEnd()>& body)
{
    // Inside an open transaction the body joins it: a retry could not repeat the outer work.
    const bool nested = inTransaction();
    for (int attempt = 1;; ++attempt) {
        // Taken anew for each try: if the count has moved by the time of a failure, this try has
        // already waited for a lock.
        const unsigned long told = waitsTold;
        try {
            beginWriteTrans();
        } catch (const DbError& e) {
            // One wait, one notice, one refusal: a start that waited gives up with its wait.
            if (e.number() == DbError::Busy && !nested && attempt < kWriteAttempts && waitsTold == told) {
                QThread::msleep(20UL * attempt);
                continue;
            }
            throw;
        }
        try {
            if (body() == TransactionEnd::Cancel) {
                rollbackTrans();
                return TransactionEnd::Cancel;
            }
            // Inside the try block, so a commit refused as busy is rolled back and the whole body
            // runs again.
            commitTrans();
            return TransactionEnd::Commit;
        } catch (const DbError& e) {
            rollbackAfterFailure(*this);
            // A conflict found at once is tried again; a wait already told is not waited again.
            if (e.number() == DbError::Busy && !nested && attempt < kWriteAttempts && waitsTold == told) {
                QThread::msleep(20UL * attempt);
                continue;
            }
            throw;
        } catch (...) {
            // Exceptions other than DbError are not retried, whatever the attempt.
            rollbackAfterFailure(*this);
            throw;
        }
    }
}

namespace {

QString levelName(int depth)
{
    return QStringLiteral("fx_level_%1").arg(depth);
}

} // namespace

void EngineConnection::begin(bool write)
{
    // An inner level is a savepoint named after the depth before it: a second begin at depth 1
    // sets fx_level_1 and moves to 2, and its commit or rollback uses depth_ - 1, again
    // fx_level_1. The write flag has no effect here.
    if (depth_ > 0) {
        runTransactionStatement(dialect().savepoint(levelName(depth_)));
        ++depth_;
        return;
    }
    runTransactionStatement(dialect().beginTransaction(write));
    // Set before transactionStarted, so that if it throws, rollbackTrans finds a level to undo.
    depth_ = 1;
    try {
        transactionStarted();
    } catch (...) {
        rollbackTrans();
        throw;
    }
}

void EngineConnection::beginTrans()
{
    begin(false);
}

void EngineConnection::beginWriteTrans()
{
    begin(true);
}

// A statement that fails leaves the level open unless the engine ended the transaction:
// the caller's rollback then finds the level it opened.
void EngineConnection::commitTrans()
{
    if (depth_ == 0)
        throw DbError(DbError::Generic, QStringLiteral("Nessuna transazione aperta."));
    // When the engine has dropped the transaction, all levels are gone at once, so the depth falls
    // straight to 0. The commit must fail, as nothing was stored.
    if (engineEndedTransaction()) {
        depth_ = 0;
        rolledBack();
        transactionEnded();
        throw DbError(DbError::Generic, QStringLiteral("La transazione è stata annullata dal motore del database."));
    }
    try {
        if (depth_ > 1) {
            runTransactionStatement(dialect().releaseSavepoint(levelName(depth_ - 1)));
            --depth_;
            return;
        }
        // Runs for the outermost level only. If it throws, COMMIT is not sent and the level stays
        // open for the caller's rollback, unless the engine ended it.
        transactionCommitting();
        runTransactionStatement(QStringLiteral("COMMIT"));
    } catch (...) {
        if (engineEndedTransaction()) {
            depth_ = 0;
            rolledBack();
            transactionEnded();
        }
        throw;
    }
    depth_ = 0;
    transactionEnded();
}

void EngineConnection::rollbackTrans()
{
    if (depth_ == 0)
        throw DbError(DbError::Generic, QStringLiteral("Nessuna transazione aperta."));
    // Unlike in commitTrans this is a success: what the caller wanted undone is already undone.
    if (engineEndedTransaction()) {
        depth_ = 0;
        rolledBack();
        transactionEnded();
        return;
    }
    try {
        if (depth_ > 1) {
            runTransactionStatement(dialect().rollbackToSavepoint(levelName(depth_ - 1)));
            rolledBack();
            // Rolling back to a savepoint leaves it standing, so it is released as well before the
            // level is left.
            runTransactionStatement(dialect().releaseSavepoint(levelName(depth_ - 1)));
            --depth_;
            return;
        }
        runTransactionStatement(QStringLiteral("ROLLBACK"));
    } catch (...) {
        if (engineEndedTransaction()) {
            depth_ = 0;
            rolledBack();
            transactionEnded();
        }
        throw;
    }
    depth_ = 0;
    rolledBack();
    transactionEnded();
}

// Named savepoints do not touch depth_; the caller pairs them itself.
void EngineConnection::savepoint(const QString& name)
{
    runTransactionStatement(dialect().savepoint(name));
}

void EngineConnection::releaseSavepoint(const QString& name)
{
    runTransactionStatement(dialect().releaseSavepoint(name));
}

void EngineConnection::rollbackToSavepoint(const QString& name)
{
    runTransactionStatement(dialect().rollbackToSavepoint(name));
    rolledBack();
}

// Reports a DbError as false instead of throwing, so it can be used while another failure is being
// handled. False means that the transaction cannot be relied on to continue from the savepoint.
bool EngineConnection::undoSavepoint(const QString& name)
{
    if (depth_ == 0 || engineEndedTransaction())
        return false;
    try {
        rollbackToSavepoint(name);
        releaseSavepoint(name);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

const Value& Recordset::value(const QString& name) const
{
    const int i = fieldIndex(name);
    // An unknown name is an error of its own, so it cannot pass for a null field.
    if (i < 0)
        throw DbError(DbError::ItemNotFound, QStringLiteral("Elemento '%1' non trovato nell'insieme dei campi.").arg(name));
    return value(i);
}

} // namespace fx::db
