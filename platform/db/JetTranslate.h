#pragma once
// Jet DML into an engine's SQL (through a Dialect), and the one-table selects updatable
// recordsets are built on.
#include "platform/db/Catalog.h"
#include "platform/db/Dialect.h"
#include "platform/db/JetTokens.h"

#include <QString>
#include <optional>

namespace fx::db {

// Column kinds of the tables a statement names, for the rewrites that depend on them
// (text written into date columns, string "+"). nullopt when the table or column is unknown.
class SchemaInfo {
public:
    virtual ~SchemaInfo() = default;
    virtual bool knowsTable(const QString& table) const = 0;
    virtual std::optional<ColumnKind> columnKind(const QString& table, const QString& column) const = 0;
};

struct Translation {
    QString sql;
    bool cacheable = true; // false when it looked at a table the schema does not know (yet)
};

// Jet DML (and Create View) into the engine's SQL. Throws DbError SyntaxError.
Translation translateJet(const QString& jetSql, const Dialect& dialect, const SchemaInfo* schema);

// For updatable recordsets: a "Select <list> From <table> [alias] [Where ...] [Order By ...]"
// over one table, or a bare table name.
struct OneTableSelect {
    QString table;
    QString alias; // empty when none
    QString selectList; // Jet text of the select list ("*", "ID, Nome")
    QString tail; // Jet text from Where on (may be empty)
};
std::optional<OneTableSelect> parseOneTableSelect(const QString& jetSql);

} // namespace fx::db
