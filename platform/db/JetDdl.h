#pragma once
// Run-time DDL in the Jet dialect (the temporary tables the prints fill), read into the
// native catalog calls.
#include "platform/db/Catalog.h"

#include <QString>
#include <optional>
#include <vector>

namespace fx::db {

struct DdlCommand {
    enum class Op { CreateTable, DropTable, AddColumn, AlterColumn, DropColumn, CreateIndex, DropIndex };
    Op op;
    QString table;
    bool ifNotExists = false;
    std::vector<ColumnDef> columns; // CreateTable; AddColumn/AlterColumn: one
    QString column; // DropColumn
    IndexDef index; // CreateIndex; DropIndex: name
};

// nullopt when the statement is not DDL of the kinds above (Create View is DML here).
// Throws DbError SyntaxError on DDL it cannot read.
std::optional<DdlCommand> parseJetDdl(const QString& jetSql);

// Jet DDL type words (TEXT(n), MEMO, MONEY, LONG, YESNO, ...) into a column kind.
std::optional<ColumnKind> kindFromTypeName(const QString& upperName);

} // namespace fx::db
