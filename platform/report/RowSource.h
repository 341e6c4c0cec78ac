#pragma once
// The rows a report prints: one detail band per row.
#include "platform/db/Statement.h"
#include "platform/types/Value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace fx::db {
class Connection;
class Recordset;
} // namespace fx::db

namespace fx::report {

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool eof() const = 0;
    virtual void moveNext() = 0;
    virtual long long rowCount() const = 0; // -1 when the source cannot tell
    virtual QStringList columns() const = 0;
    virtual Value value(int column) const = 0;
};

// Rows held in memory (reports filled by code, tests).
class MemoryRows : public RowSource {
public:
    explicit MemoryRows(QStringList columns, std::vector<std::vector<Value>> rows = {});
    void addRow(std::vector<Value> row);
    void open() override { pos_ = 0; }
    void close() override { }
    bool eof() const override { return pos_ >= rows_.size(); }
    void moveNext() override { ++pos_; }
    long long rowCount() const override { return (long long)rows_.size(); }
    QStringList columns() const override { return columns_; }
    Value value(int column) const override;

private:
    QStringList columns_;
    std::vector<std::vector<Value>> rows_;
    size_t pos_ = 0;
};

// A statement in the suite's SQL dialect run on an open connection of the database layer,
// so that the report reads the temporary print tables of that same connection. The
// connection must outlive the report.
class SqlRows : public RowSource {
public:
    SqlRows(fx::db::Connection& connection, QString sql);
    SqlRows(fx::db::Connection& connection, fx::db::Statement statement);
    ~SqlRows() override;
    void open() override;
    void close() override;
    bool eof() const override;
    void moveNext() override;
    long long rowCount() const override;
    QStringList columns() const override;
    Value value(int column) const override;
    fx::db::Connection& connection() const { return connection_; }
    const QString& sql() const { return statement_.sql; }

private:
    fx::db::Connection& connection_;
    fx::db::Statement statement_;
    std::unique_ptr<fx::db::Recordset> rs_;
};

} // namespace fx::report
