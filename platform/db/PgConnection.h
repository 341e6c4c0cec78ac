#pragma once
// The PostgreSQL engine of the layer (libpq), for a shop with several workstations.
//
// Identifiers live in lower case on the server, so the Jet statements, which ignore
// letter case, run as they are written; the schema's own spelling of each table,
// column and index is kept as the object's comment (with the defined size of a
// TEXT(n) column) and given back by the catalog and by recordset field names.
#include "platform/db/EngineConnection.h"
#include "platform/db/PgDialect.h"
#include "platform/db/PgStatements.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace fx::db {

// Seconds a server may take to answer a new connection: "Connect Timeout" of the
// connection string (2 to 600), 10 when it has none.
int connectTimeoutOf(const ConnectionString& cs);

class PgCatalog;

class PgConnection final : public EngineConnection, public PgStatements, private NumberReservations, private BulkRows {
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

    // --- for the engine's own classes (the statements: PgStatements.h) ---
    // After DDL: cached spellings, kinds and translations may be stale.
    void schemaChanged();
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

    bool layerTransaction() const override { return inTransaction(); }
    // Before a statement, outside the caller's transaction and reserved blocks: a session a
    // statement met ended is replaced, and one the server ended while it was idle when it held
    // nothing a new one would lack (a temporary table, a list's rows). In PgSession.cpp.
    void renewIfLost() override;
    // Ends the session the operator gave up on, keeping the connection for the next statement.
    void giveUpSession() override;

private:
    pg::Translated translation(const QString& jetSql) const;
    void connect(const QString& database);
    // The pool's side of open and close: a session taken from the pool, or given back to it
    // when nothing of this use is left on it.
    bool takePooled();
    bool giveBack();
    void renew();
    void lockAnnouncingTheWait(int lockClass, int key);
    bool tryLock(const Params& lockClassAndKey);
    long long lastReserved(const QString& counter) override;
    bool isReserved(const QString& counter, long long number) override;
    void reserve(const QString& counter, long long first, long long last) override;
    void forget(const QString& counter, long long first) override;
    void released(const QString& counter, long long first) override;
    void prepareSession();
    void lookUpDatabase();
    void catchUpIdentity(const QString& nativeSql);
    bool tableHasId(const QString& nativeTable);
    QStringList connectionArgs() const;

    bool schemaChangedInTransaction_ = false; // the caches hold what a rollback may undo
    bool renewal_ = false; // a lost session is to be replaced, the connect having failed so far
    PgDialect dialect_;
    std::unique_ptr<PgCatalog> catalog_;
    QHash<QString, long long> reserved_; // counter and first number -> the block's row
};

} // namespace fx::db
