#pragma once
// What the engine-neutral parts of the layer (recordsets, the DDL path) need of an engine.
// Each engine (SqliteConnection, ...) implements it; nothing outside platform/db includes it.
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/JetSql.h"
#include "platform/db/LockWait.h"

#include <memory>
#include <utility>
#include <vector>

namespace fx::db {

// A running query in the engine's SQL: fills one row of values at a time.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual const std::vector<FieldInfo>& fields() const = 0;
    // Writes fields().size() values into row; false after the last row.
    virtual bool next(Value* row) = 0;
    // Runs the query again from the start, with the same parameters.
    virtual void restart() = 0;
};

class EngineConnection : public Connection {
public:
    virtual const Dialect& dialect() const = 0;
    // Statements already in the engine's SQL (parameters as dialect().parameter(n)).
    virtual std::unique_ptr<RowCursor> openCursor(const QString& engineSql, const Params& params) = 0;
    // For a forward-only recordset: an engine may give the first rows before the last have come.
    virtual std::unique_ptr<RowCursor> openForwardCursor(const QString& engineSql, const Params& params)
    {
        return openCursor(engineSql, params);
    }
    // For a ForwardPaged recordset.
    virtual std::unique_ptr<RowCursor> openPagedCursor(const QString& engineSql, const Params& params)
    {
        return openForwardCursor(engineSql, params);
    }
    // Returns the rows affected; newId receives the key an insert generated.
    virtual long long executeEngine(const QString& engineSql, const Params& params, long long* newId) = 0;
    // The row key an updatable recordset finds the rows of a table by (engine table name).
    virtual QString rowKeyColumn(const QString& nativeTable) = 0;
    // Runs an INSERT or UPDATE of one row of nativeTable and returns that row's key afterwards:
    // the new row's after an insert, the moved row's when the engine's key changes on update,
    // Empty when the key stays as it was.
    virtual Value writeRow(const QString& engineSql, const Params& params, const QString& nativeTable, bool insert);
    // Jet translation, cached per connection.
    virtual QString translated(const QString& jetSql) = 0;
    // A table or alias name as the statements this connection is given spell it: Jet's
    // brackets where they are translated, the engine's own quotes where they pass as written.
    virtual QString sourceName(const QString& name) const { return u'[' + name + u']'; }

    // Runs one DDL command through the catalog.
    void runDdl(const DdlCommand& ddl);
    // Shared by every engine's openRecordset once the statement is translated.
    std::unique_ptr<Recordset> recordsetOver(const QString& jetSql, CursorType cursor, const Params& params);
    // Goes false when the connection closes; recordsets that write check it.
    std::weak_ptr<bool> aliveToken() const { return alive_; }

    // Transactions nest as savepoints named by their level, spelled by the dialect.
    void beginTrans() override;
    void beginWriteTrans() override;
    void commitTrans() final;
    void rollbackTrans() final;
    bool inTransaction() const final { return depth_ > 0; }
    void savepoint(const QString& name) final;
    void releaseSavepoint(const QString& name) final;
    void rollbackToSavepoint(const QString& name) final;
    bool undoSavepoint(const QString& name) final;

protected:
    void markClosed()
    {
        *alive_ = false;
        depth_ = 0;
    }
    // The session was given up (a silent server): its transaction went with it; the connection
    // goes on with a new session at its next statement.
    void sessionGivenUp()
    {
        if (std::exchange(depth_, 0) > 0)
            transactionEnded();
    }
    // A transaction statement (no rows, no parameters) in the engine's SQL.
    virtual void runTransactionStatement(const QString& engineSql) = 0;
    // Run once the outermost transaction has begun, and once it has ended either way.
    virtual void transactionStarted() { }
    virtual void transactionEnded() { }
    // Run just before the outermost transaction's commit.
    virtual void transactionCommitting() { }
    // Run after a rollback, to a savepoint or of the whole transaction: a schema change it undid
    // leaves the session's catalog caches stale.
    virtual void rolledBack() { }
    // True when the engine has ended the transaction on its own (an error that rolls it back).
    virtual bool engineEndedTransaction() const { return false; }

private:
    void begin(bool write);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int depth_ = 0;
};

// Value as a column of the given kind stores it: dates from text, -1/0 for BIT,
// Currency for MONEY, Null for Empty. Throws DbError on a text that is no date for a date.
Value normalizeForKind(const Value& v, ColumnKind kind);

// Ordering of values the way the engines sort: Null first, texts ignoring case.
int compareValues(const Value& a, const Value& b);

} // namespace fx::db
