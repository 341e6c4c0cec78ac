#pragma once
// The ADO-style connection. Statements are written in the Jet dialect the suite uses
// (#dates#, True/False, Top N, [names], & concatenation...) and translated per engine.
#include "platform/db/Catalog.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/types/Value.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace fx::db {

// A warning or note the server left on a statement that succeeded (a value the column
// truncated, say).
struct ServerWarning {
    long long number = 0;
    QString description;
    bool operator==(const ServerWarning&) const = default;
};

// What the body of a write transaction answers when it may give up (an operator's cancel).
enum class TransactionEnd { Commit, Cancel };

// Blocks of a counter's numbers reserved ahead (db::writeWithReservedNumbers), kept by an engine
// whose writers go on beside one another. A block lives only as long as the session that
// reserved it: one whose session ended, however it ended, is ignored and cleaned away.
class NumberReservations {
public:
    virtual ~NumberReservations() = default;
    // The highest number of the live blocks of the counter, 0 for none.
    virtual long long lastReserved(const QString& counter) = 0;
    // Whether number lies in a live block of the counter.
    virtual bool isReserved(const QString& counter, long long number) = 0;
    // Inside a write transaction: reserves first .. last for this session, visible to the
    // others once the transaction commits; kept until released or the session ends.
    virtual void reserve(const QString& counter, long long first, long long last) = 0;
    // Inside a transaction: the block leaves with its commit. Then, or after a rollback,
    // released() lets the session go of it.
    virtual void forget(const QString& counter, long long first) = 0;
    virtual void released(const QString& counter, long long first) = 0;
};

// Rows sent to an engine that takes them faster than by statements (PostgreSQL's COPY).
class BulkRows {
public:
    virtual ~BulkRows() = default;
    // Rows into a table in one round trip: the values in the columns' order, row after row.
    virtual void copyRows(const QString& table, const QStringList& columns, const Params& values) = 0;
    // count new keys for the table's ID column, drawn from its counter at once, in rising order.
    virtual std::vector<long long> drawIds(const QString& table, long long count) = 0;
};

class Connection {
public:
    virtual ~Connection() = default;

    // Opens an existing database; a missing SQLite file is DbError FileNotFound.
    static std::unique_ptr<Connection> open(const QString& connectionString);
    // Creates an empty database (an SQLite file, or a PostgreSQL database on the server)
    // and opens it. Fails when it exists already.
    static std::unique_ptr<Connection> create(const QString& connectionString);

    virtual Engine engine() const = 0;
    virtual const QString& connectionString() const = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Runs a statement; returns the rows affected.
    virtual long long execute(const QString& sql, const Params& params = {}) = 0;
    virtual std::unique_ptr<Recordset> openRecordset(
        const QString& sql, CursorType cursor = CursorType::ForwardOnly, const Params& params = {})
        = 0;
    // An updatable recordset over the whole table.
    std::unique_ptr<Recordset> openTable(const QString& table);
    // First column of the first row, Null when there is no row.
    Value scalar(const QString& sql, const Params& params = {});
    // Runs an Insert and returns the key the engine generated for it, on this connection.
    virtual long long insertGetId(const QString& insertSql, const Params& params = {}) = 0;
    // The warnings the server left on this connection's statements since the last call (the
    // first ones, up to a bound), forgotten once given. Only MariaDB / MySQL keeps any.
    virtual std::vector<ServerWarning> takeWarnings() { return {}; }

    virtual void beginTrans() = 0;
    // A transaction that serialises writers from the start (SQLite BEGIN IMMEDIATE),
    // for numbering and line rewrites.
    virtual void beginWriteTrans() = 0;
    // The same, when no other connection holds the write lock or waits for it: false at once,
    // with nothing begun, when one does (SQLite, whose own waits are retries on a timer: a
    // writer that waited goes before this try). The servers begin as beginWriteTrans does.
    virtual bool tryBeginWriteTrans()
    {
        beginWriteTrans();
        return true;
    }
    virtual void commitTrans() = 0;
    virtual void rollbackTrans() = 0;
    virtual bool inTransaction() const = 0;
    virtual void savepoint(const QString& name) = 0;
    virtual void releaseSavepoint(const QString& name) = 0;
    virtual void rollbackToSavepoint(const QString& name) = 0;
    // After a failure inside a savepoint: undoes its work and ends it, so that the transaction
    // goes on. False when the engine had already ended the whole transaction (a full disk, a
    // lost session) or the undo failed in its turn: the caller then lets the first failure go
    // on, never the undo's, which would only say that the savepoint is gone.
    virtual bool undoSavepoint(const QString& name) = 0;
    // For rows the caller has checked against their columns itself, line by line (an import's
    // cards): the engine's own checks of each row stand aside while `body` runs, where the
    // engine runs them as row triggers (SQLite, whose triggers then all stand aside: the rows
    // go only to tables whose triggers are the checks). Elsewhere, and after body, they stand.
    virtual void withoutRowChecks(const std::function<void()>& body) { body(); }
    // Inside a write transaction: serialises "highest + 1" for one counter across
    // workstations (PostgreSQL advisory transaction lock; SQLite's write lock already does).
    virtual void lockCounter(const QString& counter) = 0;
    // The same, waiting at most waitMs (none for 0) and telling no one of the wait: false, the
    // transaction as it was, while another connection holds the lock. For a caller that waits
    // in steps, keeping its window alive and its wait told between them. Where the lock never
    // waits in steps (SQLite, MariaDB), lockCounter.
    virtual bool lockCounterWithin(const QString& counter, int waitMs)
    {
        (void)waitMs;
        lockCounter(counter);
        return true;
    }
    // The engine's keeper of reserved numbers; none where one writer at a time (SQLite) makes
    // a reservation needless: there the numbering and the rows are one write transaction.
    virtual NumberReservations* numberReservations() { return nullptr; }
    // The engine's bulk path for many rows; none where statements with many rows serve.
    virtual BulkRows* bulkRows() { return nullptr; }

    // Runs body in a write transaction, commits, rolls back on any exception and
    // rethrows; retries a bounded number of times when the database is busy, so the body
    // starts its work afresh each time. A start that waited for another workstation (its wait
    // told through LockWait) and still found the database busy is not tried again: it had the
    // whole of the lock wait, under its one notice. A body that returns TransactionEnd may answer Cancel:
    // the transaction rolls back without an error and Cancel is returned.
    template <class Body> auto writeTransaction(Body&& body)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<Body&>, TransactionEnd>)
            return runWriteTransaction([&body] { return body(); });
        else
            runWriteTransaction([&body] {
                body();
                return TransactionEnd::Commit;
            });
    }

    virtual Catalog& catalog() = 0;

    // Read-cache refresh before reading rows another workstation may have written:
    // nothing to do on these engines, kept as the one call the programs make.
    void refreshCache() { }
    // A consistent copy of the live database to a new file (SQLite: a database file;
    // PostgreSQL: a pg_dump custom-format file).
    virtual void copyTo(const QString& destinationPath) = 0;
    // Compaction in place; fails with DbError Busy and leaves the file untouched
    // while another connection writes.
    virtual void compact() = 0;
    // Every index of the database built again, then a compaction; the same refusals.
    virtual void rebuildIndexes() = 0;
    virtual bool integrityCheck() = 0;

    // The statement as this engine runs it (for the tests and the error boxes).
    virtual QString translate(const QString& jetSql) const = 0;

private:
    TransactionEnd runWriteTransaction(const std::function<TransactionEnd()>& body);
};

} // namespace fx::db
