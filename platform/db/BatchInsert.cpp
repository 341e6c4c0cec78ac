#include "platform/db/BatchInsert.h"

#include <algorithm>

namespace fx::db {

namespace {

// Below SQLite's default of 32,766 bound values (PostgreSQL and MariaDB take 65,535).
constexpr int MassimoValori = 30000;
// Past a hundred rows a larger statement gains nothing; SQLite's code for numbered marks
// (?NNN) grows with the square of their count, paid at each prepare. On SQLite too a statement
// of many rows beats a single-row one per row: it opens the table's and its indexes' cursors
// once, and a table with triggers keeps one statement journal for all its rows, which pays for
// the temporary copy SQLite makes of them first.
constexpr int MassimoRighe = 100;
// A COPY costs the server a set-up of its own and the client a round trip: thousands of rows
// (a few megabytes) to one.
constexpr int MassimoRigheCopia = 10000;

} // namespace

BatchInsert::BatchInsert(Connection& cn, const QString& table, const QStringList& columns, int rowsPerStatement)
    : cn_(cn), bulk_(cn.bulkRows()), table_(table), columnNames_(columns), columns_(int(columns.size()))
{
    if (columns.isEmpty())
        throw DbError(DbError::Generic, QStringLiteral("Inserimento a blocchi in ") + table + QStringLiteral(" senza colonne"));
    const int massimo = bulk_ ? MassimoRigheCopia : std::max(1, std::min(MassimoRighe, MassimoValori / columns_));
    rowsPerStatement_ = rowsPerStatement > 0 ? std::min(rowsPerStatement, massimo) : massimo;
    head_ = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES ");
    QStringList marks;
    for (int i = 0; i < columns_; ++i) marks << QStringLiteral("?");
    row_ = u'(' + marks.join(QStringLiteral(", ")) + u')';
    if (!bulk_)
        fullStatement_ = statementFor(rowsPerStatement_);
    pending_.reserve(size_t(rowsPerStatement_) * size_t(columns_));
}

QString BatchInsert::statementFor(int rows) const
{
    QString sql = head_;
    sql.reserve(head_.size() + rows * (row_.size() + 2));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            sql += QStringLiteral(", ");
        sql += row_;
    }
    return sql;
}

void BatchInsert::add(Params row)
{
    if (int(row.size()) != columns_)
        throw DbError(
            DbError::Generic, QStringLiteral("Inserimento a blocchi: %1 valori per %2 colonne").arg(row.size()).arg(columns_));
    for (Value& v : row) pending_.push_back(std::move(v));
    if (++pendingRows_ == rowsPerStatement_)
        flush();
}

void BatchInsert::flush()
{
    if (pendingRows_ == 0)
        return;
    // A failed batch is the caller's to roll back: the queue is emptied either way, so a
    // retry of the transaction starts from its own rows.
    Params values;
    values.swap(pending_);
    const int rows = pendingRows_;
    pendingRows_ = 0;
    pending_.reserve(size_t(rowsPerStatement_) * size_t(columns_));
    if (bulk_)
        bulk_->copyRows(table_, columnNames_, values);
    else
        cn_.execute(rows == rowsPerStatement_ ? fullStatement_ : statementFor(rows), values);
    sent_ += rows;
}

std::vector<long long> BatchInsert::insertGetIds(
    Connection& cn, const QString& table, const QStringList& columns, const std::vector<Params>& rows)
{
    if (rows.empty())
        return {};
    std::vector<long long> ids;
    if (!cn.inTransaction()) {
        cn.writeTransaction([&] { ids = insertGetIds(cn, table, columns, rows); });
        return ids;
    }
    // A row refused takes back the rows of the call before it, and nothing of the caller's.
    const QString point = QStringLiteral("fx_righe_id");
    cn.savepoint(point);
    try {
        ids = idsInTransaction(cn, table, columns, rows);
    } catch (...) {
        // Undone or gone with its transaction, the first failure says why.
        cn.undoSavepoint(point);
        throw;
    }
    cn.releaseSavepoint(point);
    return ids;
}

std::vector<long long> BatchInsert::idsInTransaction(
    Connection& cn, const QString& table, const QStringList& columns, const std::vector<Params>& rows)
{
    std::vector<long long> ids;
    ids.reserve(rows.size());
    size_t from = 0; // the first row the batches send
    if (BulkRows* bulk = cn.bulkRows()) {
        ids = bulk->drawIds(table, static_cast<long long>(rows.size()));
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        const QString sql = QStringLiteral("Insert Into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
            + QStringLiteral(") Values (") + marks.join(QStringLiteral(", ")) + u')';
        if (cn.engine() != Engine::SQLite) {
            for (const Params& row : rows) ids.push_back(cn.insertGetId(sql, row));
            return ids;
        }
        // SQLite: the first row's insert takes the write lock, kept to the transaction's end,
        // and a key past every other (and past the table's counter); the rest take the keys
        // after it, many rows a statement. A statement a row would also make a table's search
        // index write a segment of its own for each row.
        const long long first = cn.insertGetId(sql, rows.front());
        for (size_t i = 0; i < rows.size(); ++i) ids.push_back(first + static_cast<long long>(i));
        from = 1;
    }
    BatchInsert batch(cn, table, QStringList{QStringLiteral("ID")} + columns);
    for (size_t i = from; i < rows.size(); ++i) {
        Params row;
        row.reserve(rows[i].size() + 1);
        row.emplace_back(ids[i]);
        row.insert(row.end(), rows[i].begin(), rows[i].end());
        batch.add(std::move(row));
    }
    batch.flush();
    return ids;
}

} // namespace fx::db
