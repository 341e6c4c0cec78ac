#pragma once
// Many rows into one table, one round trip per batch instead of one per row: multi-row
// Insert statements with bound values, on PostgreSQL COPY (no statement to parse and plan
// per batch). Runs inside the caller's transaction; the caller flushes before it commits.
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fx::db {

class BatchInsert {
public:
    // `rowsPerStatement` 0 takes as many rows as keep a statement within the engines'
    // limit of bound values; COPY has no such limit and takes larger batches.
    BatchInsert(Connection& cn, const QString& table, const QStringList& columns, int rowsPerStatement = 0);

    // Queues one row, its values in the order of the columns; sends the batch when full.
    // A row of another size is DbError Generic.
    void add(Params row);
    // Sends the rows queued so far.
    void flush();
    // Rows of a table keyed by its counter column ID, inserted at once inside the caller's
    // transaction (a write transaction of their own without one): their new IDs, in the order
    // of the rows. A row refused leaves none of the call's rows, and the caller's transaction
    // goes on (a savepoint). On PostgreSQL the IDs are drawn from the column's sequence in one
    // round trip and the rows sent with them in batches; on SQLite the first row's insert gives
    // the first ID and the others follow it in batches; elsewhere each row is an insert of its own.
    static std::vector<long long> insertGetIds(
        Connection& cn, const QString& table, const QStringList& columns, const std::vector<Params>& rows);
    // Rows sent so far.
    long long sent() const { return sent_; }
    int rowsPerStatement() const { return rowsPerStatement_; }

private:
    static std::vector<long long> idsInTransaction(
        Connection& cn, const QString& table, const QStringList& columns, const std::vector<Params>& rows);
    QString statementFor(int rows) const;

    Connection& cn_;
    BulkRows* bulk_; // COPY instead of statements
    QString table_;
    QStringList columnNames_;
    QString head_;
    QString row_;
    int columns_;
    int rowsPerStatement_;
    Params pending_;
    int pendingRows_ = 0;
    QString fullStatement_;
    long long sent_ = 0;
};

} // namespace fx::db
