#pragma once
// The session of a PostgreSQL connection and the statements run on it: the libpq connection
// started as the string gives it, a statement sent and its answer awaited within the
// server-silence limit, the waits for another session's lock announced, the server's errors in
// the layer's words, and the spellings of the tables its results name. PgConnection is one;
// the cursors of its rows (PgCursors.h) work over this side alone.
#include "platform/db/Catalog.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/types/Value.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

struct pg_conn;
struct pg_result;

namespace fx::db {

namespace pg {

struct ResultDeleter {
    void operator()(pg_result* r) const;
};
using Result = std::unique_ptr<pg_result, ResultDeleter>;

// A table column as its comment describes it.
struct ColumnMeta {
    QString name; // schema spelling
    int size = 0; // defined size of TEXT(n)
    bool identity = false;
};

struct TableMeta {
    QString name; // schema spelling
    QHash<int, ColumnMeta> columns; // by attribute number
};

// A Jet statement as the server runs it.
struct Translated {
    QString sql;
    QHash<QString, QString> aliases; // lower-case "As" name -> as the statement spells it
};

// What a session learnt of its database and of the statements it ran, kept with it in the pool
// (PgSession.h).
struct SessionCaches {
    unsigned int citextOid = 0;
    QByteArray opening; // the role the session logged in as and its search path then (pg::kOpening)
    QHash<unsigned int, TableMeta> meta; // spellings by table
    bool schemaMetaLoaded = false;
    QHash<QString, QHash<QString, ColumnKind>> kinds;
    QHash<QString, bool> hasId;
    QHash<QString, Translated> translations;
    QHash<QString, QHash<QString, QString>> aliasesBySql;
    int cursorsMade = 0; // for the names of the server's cursors
};

} // namespace pg

// Rows a statement is still sending on the session (a streamed recordset, PgCursors.h): read
// into memory before the session runs anything else.
class PgRowsInFlight {
public:
    // The rest of the rows into memory; the connection is free afterwards.
    virtual void buffer() = 0;

protected:
    ~PgRowsInFlight() = default;
};

class PgStatements {
public:
    PgStatements(const PgStatements&) = delete;
    PgStatements& operator=(const PgStatements&) = delete;

    // Runs native SQL with $n parameters; throws DbError on failure.
    pg::Result run(const QString& sql, const Params& params = {}, const QString& shownSql = QString());
    // Runs several native statements without parameters as one implicit transaction.
    void runScript(const QString& sql);
    // A table's spelling and columns from the comments, cached; reread when attnum is new.
    const pg::TableMeta& tableMeta(unsigned int tableOid, int attnum);
    // The spellings of every table of the schema at once, when the cache lacks them.
    void loadSchemaMeta();
    // Before another statement: the rows a streamed recordset has still to read go to memory,
    // and a lost session is replaced (PgConnection::renewIfLost).
    void settle();
    // Changes whenever the session is ended or given up: what lived on one (a server cursor)
    // is not looked for on the next.
    unsigned long long sessionSerial() const { return sessionSerial_; }
    // The libpq connection, for the engine's cursors; null once closed. A new direct libpq
    // call on it calls settle() first.
    pg_conn* handle() const { return conn_; }
    // Throws the error of r, or the connection's own when r is null.
    [[noreturn]] void fail(pg_result* r, const QString& sql) const;
    // Whether the cached spellings hold that column of that table.
    bool spellingCached(unsigned int tableOid, int attnum) const;
    // A name for a new cursor of the server, unique on this connection.
    QString newCursorName();
    // The rows the connection is receiving, which settle() reads to memory; stopReceiving
    // forgets them when they are those.
    void receiving(PgRowsInFlight* rows) { stream_ = rows; }
    void stopReceiving(const PgRowsInFlight* rows);
    // Waits, within the server-silence limit, until the next result of the statement sent can
    // be taken without blocking; given up, the session is ended (the next statement connects
    // again) and DbError ServerSilent thrown.
    void awaitAnswer(const QString& sql);
    unsigned int citextOid() const { return caches_.citextOid; }

protected:
    explicit PgStatements(const ConnectionString& cs) : cs_(cs) { }
    ~PgStatements() = default;

    // How long a statement outside a transaction waits for a lock before the wait is announced,
    // and the whole wait for one.
    static constexpr int kLockNoticeMs = 300;
    static constexpr int kBusyWaitSeconds = 30;

    // The connection's side: whether the layer's transaction is open, the session replaced
    // before a statement when it was lost, and the session ended when the operator gave up on
    // a silent server.
    virtual bool layerTransaction() const = 0;
    virtual void renewIfLost() = 0;
    virtual void giveUpSession() = 0;

    // Starts a connection to the server's database as the string gives it.
    pg_conn* startConnect(const QString& database, int timeoutSeconds) const;
    bool connectWithin(int seconds);
    // The answer of the statement just sent (sent false: it could not be), as PQexec would
    // give it: its last result, or its first error.
    pg_result* answer(bool sent, const QString& sql);
    void settleRows();
    void forgetCaches();
    // Throws e, kept as the refusal that ended the transaction when it did.
    [[noreturn]] void refuse(const DbError& e) const;
    // A statement after that refusal, in the transaction the server ended.
    [[noreturn]] void failAfterRefusal(const QString& sql) const;

    ConnectionString cs_;
    pg_conn* conn_ = nullptr;
    pg::SessionCaches caches_;
    PgRowsInFlight* stream_ = nullptr; // the recordset whose rows the connection is receiving
    unsigned long long sessionSerial_ = 0;
    bool temporaryTables_ = false; // this session made one: it is not replaced unseen
    bool idleAtLastAnswer_ = true; // outside any transaction when its last statement was answered
    bool lockWaitNotices_ = false;
    mutable QString refusal_; // the error that ended the transaction on the server, with its number

private:
    template <class Send> pg_result* answerAnnouncingLockWaits(const Send& send);
    bool gaveUpOnALock(pg_result* r) const;
    void setLockTimeout(int ms);
    // Whether this session's statement waits for a lock another session holds (asked from a
    // session of its own).
    bool waitsForALock() const;
};

} // namespace fx::db
