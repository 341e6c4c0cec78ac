#pragma once
// Native schema calls for the permanent schema and its upgrade (no DDL text).
#include "platform/types/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fx::db {

enum class ColumnKind { AutoIncrement, Integer, Single, Money, DateTime, Bit, Text, Memo };

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int size = 0; // defined size of TEXT(n); 0 otherwise
    Value defaultValue{}; // Empty: no default
    bool notNull = false;
    bool primaryKey = false; // the AUTOINCREMENT key column ID
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;
};

// A permanent table as columns() and indexes() describe it.
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
};

class Catalog {
public:
    virtual ~Catalog() = default;

    virtual QStringList tables() = 0; // permanent tables, as created
    virtual bool tableExists(const QString& table) = 0; // case-insensitive
    virtual std::vector<ColumnDef> columns(const QString& table) = 0;
    virtual bool columnExists(const QString& table, const QString& column) = 0;
    virtual int columnSize(const QString& table, const QString& column) = 0; // -1 when missing
    virtual std::vector<IndexDef> indexes(const QString& table) = 0;
    // The permanent tables of tables() among those named (letter case aside, as the engine
    // takes a name), in its order, each with what columns() and indexes() give for it: read
    // in one statement for the tables and their columns and one for the indexes, where the
    // calls above take some for every table. The other tables of the database are not read;
    // a name without a table is left out.
    virtual std::vector<TableDef> snapshot(const QStringList& tables) = 0;

    // A table without columns gets them by addColumn. A temporary table is private to this
    // connection and goes when it closes (the print tables tmp_...).
    virtual void createTable(const QString& table, const std::vector<ColumnDef>& columns, bool temporary = false) = 0;
    virtual void dropTable(const QString& table) = 0;
    virtual void addColumn(const QString& table, const ColumnDef& column) = 0;
    // Changes kind, size, default and not-null; with notNull, Null values first become the default.
    // This and dropColumn remake the table's value checks (db::enforceLimits), which name its
    // columns, in the change's own transaction (db::takeChecks, remakeChecks); so does SQLite's
    // addColumn where it rebuilds the table.
    virtual void alterColumn(const QString& table, const ColumnDef& column) = 0;
    virtual void dropColumn(const QString& table, const QString& column) = 0;
    virtual void createIndex(const IndexDef& index) = 0;
    virtual void dropIndex(const QString& table, const QString& index) = 0; // table may be empty
};

} // namespace fx::db
