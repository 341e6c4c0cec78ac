#pragma once
// The PostgreSQL engine of the layer (libpq), for a shop with several workstations.
//
// Identifiers live in lower case on the server, so the Jet statements, which ignore
// letter case, run as they are written; the schema's own spelling of each table,
// column and index is kept as the object's comment (with the defined size of a
// TEXT(n) column) and given back by the catalog and by recordset field names.
#include "platform/db/EngineConnection.h"
#include "platform/db/PgDialect.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

struct pg_conn;
struct pg_result;

namespace fx::db {

// Seconds a server may take to answer a new connection: "Connect Timeout" of the
// connection string (2 to 600), 10 when it has none.
int connectTimeoutOf(const ConnectionString& cs);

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

class PgCatalog;
class PgStream;

class PgConnection final : public EngineConnection, private NumberReservations, private BulkRows {
public:
    // Connects to an existing database; a missing one is DbError FileNotFound.
    explicit PgConnection(const ConnectionString& cs);
    ~PgConnection() override;

    // CREATE DATABASE on the server (through its maintenance database), then connects.
    static std::unique_ptr<PgConnection> createDatabase(const ConnectionString& cs);
    // Drops the database named in cs, closing the other sessions on it first.
    static void dropDatabase(const ConnectionString& cs);

    Engine engine() const override { return Engine::PostgreSQL; }
    const QString& connectionString() const override { return cs_.raw; }
    // False too once a statement met the session ended by the server (terminated, restarted).
    bool isOpen() const override;
    void close() override;

    long long execute(const QString& sql, const Params& params = {}) override;
    std::unique_ptr<Recordset> openRecordset(
        const QString& sql, CursorType cursor = CursorType::ForwardOnly, const Params& params = {}) override;
    long long insertGetId(const QString& insertSql, const Params& params = {}) override;

    void beginWriteTrans() override;
    void lockCounter(const QString& counter) override;
    bool lockCounterWithin(const QString& counter, int waitMs) override;
    // Writers go on beside one another: blocks of numbers are reserved ahead, each a row of
    // fixora_funzioni.numeri_riservati alive while its session holds an advisory lock on it.
    NumberReservations* numberReservations() override { return this; }
    BulkRows* bulkRows() override { return this; }

    Catalog& catalog() override;

    void copyTo(const QString& destinationPath) override;
    void compact() override;
    void rebuildIndexes() override;
    bool integrityCheck() override;

    QString translate(const QString& jetSql) const override;

    const Dialect& dialect() const override { return dialect_; }
    std::unique_ptr<RowCursor> openCursor(const QString& engineSql, const Params& params) override;
    // Streamed: the first rows are there before the whole result has come.
    std::unique_ptr<RowCursor> openForwardCursor(const QString& engineSql, const Params& params) override;
    // Streamed from a cursor of the server, in pages.
    std::unique_ptr<RowCursor> openPagedCursor(const QString& engineSql, const Params& params) override;
    long long executeEngine(const QString& engineSql, const Params& params, long long* newId) override;
    // Tables without an ID column are found by ctid, which every update moves.
    QString rowKeyColumn(const QString& nativeTable) override;
    Value writeRow(const QString& engineSql, const Params& params, const QString& nativeTable, bool insert) override;
    QString translated(const QString& jetSql) override;

    // Rows into a table through COPY, one round trip: the values in the columns' order, row
    // after row, as parameters give them (db::BatchInsert on this engine).
    void copyRows(const QString& table, const QStringList& columns, const Params& values) override;
    // Drawn from the sequence of the table's ID in one round trip: this session's alone.
    std::vector<long long> drawIds(const QString& table, long long count) override;

    // --- for the engine's own classes ---
    // Runs native SQL with $n parameters; throws DbError on failure.
    pg::Result run(const QString& sql, const Params& params = {}, const QString& shownSql = QString());
    // Runs several native statements without parameters as one implicit transaction.
    void runScript(const QString& sql);
    // A table's spelling and columns from the comments, cached; reread when attnum is new.
    const pg::TableMeta& tableMeta(unsigned int tableOid, int attnum);
    // The spellings of every table of the schema at once, when the cache lacks them.
    void loadSchemaMeta();
    // After DDL: cached spellings, kinds and translations may be stale.
    void schemaChanged();
    // Before another statement: the rows a streamed recordset has still to read go to memory.
    void settle();
    // The libpq connection, for the engine's cursors; null once closed.
    // Changes whenever the session is ended or given up: what lived on one (a server cursor)
    // is not looked for on the next.
    unsigned long long sessionSerial() const { return sessionSerial_; }
    pg_conn* handle() const { return conn_; }
    // Throws the error of r, or the connection's own when r is null.
    [[noreturn]] void fail(pg_result* r, const QString& sql) const;
    // Whether the cached spellings hold that column of that table.
    bool spellingCached(unsigned int tableOid, int attnum) const;
    // A name for a new cursor of the server, unique on this connection.
    QString newCursorName();
    // The stream whose rows the connection is receiving, which settle() reads to memory;
    // stopReceiving forgets it when it is that one.
    void receiving(PgStream* stream) { stream_ = stream; }
    void stopReceiving(const PgStream* stream);
    // Waits, within the server-silence limit, until the next result of the statement sent can
    // be taken without blocking; given up, the session is ended (the next statement connects
    // again) and DbError ServerSilent thrown.
    void awaitAnswer(const QString& sql);
    unsigned int citextOid() const { return caches_.citextOid; }
    // The kinds of a table's columns for the translator; nullopt for an unknown table.
    std::optional<QHash<QString, ColumnKind>> columnKinds(const QString& table);

    // A lower-case quoted identifier for a schema name.
    static QString ident(const QString& name) { return PgDialect::identifier(name); }
    static QString literal(const QString& text);

protected:
    void runTransactionStatement(const QString& engineSql) override;
    void transactionStarted() override;
    // The layer's transaction is over, however it ended: nothing of it holds the session.
    void transactionEnded() override
    {
        idleAtLastAnswer_ = true;
        refusal_.clear();
    }
    bool engineEndedTransaction() const override;
    void rolledBack() override;

private:
    bool schemaChangedInTransaction_ = false; // the caches hold what a rollback may undo
    pg::Translated translation(const QString& jetSql) const;
    void connect(const QString& database);
    // The pool's side of open and close: a session taken from the pool, or given back to it
    // when nothing of this use is left on it.
    bool takePooled();
    bool giveBack();
    // Before a statement, outside the caller's transaction and reserved blocks: a session a
    // statement met ended is replaced, and one the server ended while it was idle when it held
    // nothing a new one would lack (a temporary table, a list's rows).
    void renewIfLost();
    void renew();
    // Whether this session's statement waits for a lock another session holds (asked from a
    // session of its own).
    bool waitsForALock() const;
    // Starts a connection to the server's database as the string gives it.
    pg_conn* startConnect(const QString& database, int timeoutSeconds) const;
    // Ends the session the operator gave up on, keeping the connection for the next statement.
    void giveUpSession();
    void settleRows();
    void forgetCaches();
    bool connectWithin(int seconds);
    void lockAnnouncingTheWait(int lockClass, int key);
    bool tryLock(const Params& lockClassAndKey);
    template <class Send> pg_result* answerAnnouncingLockWaits(const Send& send);
    // Sends a statement and gives what PQexec would: its last result, or its first error.
    template <class Send> pg_result* answer(const Send& send, const QString& sql);
    bool gaveUpOnALock(pg_result* r) const;
    // Throws e, kept as the refusal that ended the transaction when it did.
    [[noreturn]] void refuse(const DbError& e) const;
    // A statement after that refusal, in the transaction the server ended.
    [[noreturn]] void failAfterRefusal(const QString& sql) const;
    long long lastReserved(const QString& counter) override;
    bool isReserved(const QString& counter, long long number) override;
    void reserve(const QString& counter, long long first, long long last) override;
    void forget(const QString& counter, long long first) override;
    void released(const QString& counter, long long first) override;
    void setLockTimeout(int ms);
    void prepareSession();
    void lookUpDatabase();
    void catchUpIdentity(const QString& nativeSql);
    bool tableHasId(const QString& nativeTable);
    QStringList connectionArgs() const;

    ConnectionString cs_;
    pg_conn* conn_ = nullptr;
    bool temporaryTables_ = false; // this session made one: it is not replaced unseen
    mutable QString refusal_; // the error that ended the transaction on the server, with its number
    bool renewal_ = false; // a lost session is to be replaced, the connect having failed so far
    unsigned long long sessionSerial_ = 0;
    bool idleAtLastAnswer_ = true; // outside any transaction when its last statement was answered
    bool lockWaitNotices_ = false;
    PgDialect dialect_;
    PgStream* stream_ = nullptr; // the recordset whose rows the connection is receiving
    pg::SessionCaches caches_;
    std::unique_ptr<PgCatalog> catalog_;
    QHash<QString, long long> reserved_; // counter and first number -> the block's row
};

} // namespace fx::db
