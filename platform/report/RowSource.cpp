/*
 * Feeds report rows from memory or from a query through one forward cursor: open(), then value()
 * and moveNext() until eof(). The query source holds a recordset only between open() and close();
 * outside that span it reports eof, no rows and no columns, while value() and moveNext() need it
 * open.
 */
#include "platform/report/RowSource.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace fx::report {

MemoryRows::MemoryRows(QStringList columns, std::vector<std::vector<Value>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows))
{
}

void MemoryRows::addRow(std::vector<Value> row)
{
    // Short rows are padded with null and long ones cut. Rows given to the constructor skip this
    // step, so value() checks the length itself.
    row.resize(size_t(columns_.size()), Value::null());
    rows_.push_back(std::move(row));
}

Value MemoryRows::value(int column) const
{
    const auto& row = rows_.at(pos_);
    return size_t(column) < row.size() ? row[size_t(column)] : Value::null();
}

SqlRows::SqlRows(fx::db::Connection& connection, QString sql) : SqlRows(connection, fx::db::Statement{std::move(sql), {}}) { }

SqlRows::SqlRows(fx::db::Connection& connection, fx::db::Statement statement)
    : connection_(connection), statement_(std::move(statement))
{
}

// Defined here, where Recordset is a complete type; the header only declares it.
SqlRows::~SqlRows() = default;

void SqlRows::open()
{
    // A static cursor gives the row count the reports read when their data opens.
    rs_ = connection_.openRecordset(statement_.sql, fx::db::CursorType::Static, statement_.params);
}

void SqlRows::close()
{
    rs_.reset();
}

bool SqlRows::eof() const
{
    return !rs_ || rs_->eof();
}

void SqlRows::moveNext()
{
    rs_->moveNext();
}

long long SqlRows::rowCount() const
{
    return rs_ ? rs_->recordCount() : 0;
}

QStringList SqlRows::columns() const
{
    QStringList out;
    if (rs_)
        for (int i = 0; i < rs_->fieldCount(); ++i) out << rs_->fieldInfo(i).name;
    return out;
}

Value SqlRows::value(int column) const
{
    return rs_->value(column);
}

} // namespace fx::report
