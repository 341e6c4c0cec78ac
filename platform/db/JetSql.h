#pragma once
// The Jet dialect the suite's statements are written in: a tokenizer that never touches
// string literals, the date forms of #...# literals, the translation of DML into an
// engine's SQL (through a Dialect) and the parse of run-time DDL into catalog calls.
#include "platform/db/Catalog.h"
#include "platform/db/Dialect.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace fx::db {

enum class TokKind { Word, Ident, String, Number, Date, Param, Op, LParen, RParen, Comma, Dot, Star, Semi };

struct Token {
    TokKind kind;
    QString text;    // Word/Op/Number: as written; Ident/String/Date: the content without delimiters
    QString upper;   // Word: upper-cased, for keyword tests
    int match = -1;  // LParen/RParen: index of the partner; Param: 1-based position in the text
    int pos = 0;     // offsets of the token in the statement text
    int end = 0;
    bool is(const char16_t* keyword) const { return kind == TokKind::Word && upper == keyword; }
};

// Throws DbError SyntaxError on an unterminated literal or name.
std::vector<Token> tokenizeJet(const QString& sql);

// "#YYYY-MM-DD#", "#YYYY/MM/DD#", "#D-Mmm-YYYY#" (English month names), each with an
// optional " hh:nn[:ss]"; with italianDayFirst also "DD/MM/YYYY" (dates written as text).
std::optional<QDateTime> parseJetDate(const QString& text, bool italianDayFirst = false);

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
    bool cacheable = true;   // false when it looked at a table the schema does not know (yet)
};

// Jet DML (and Create View) into the engine's SQL. Throws DbError SyntaxError.
Translation translateJet(const QString& jetSql, const Dialect& dialect, const SchemaInfo* schema);

// Run-time DDL in the Jet dialect, mapped onto the native catalog calls.
struct DdlCommand {
    enum class Op { CreateTable, DropTable, AddColumn, AlterColumn, DropColumn, CreateIndex, DropIndex };
    Op op;
    QString table;
    bool ifNotExists = false;
    std::vector<ColumnDef> columns;   // CreateTable; AddColumn/AlterColumn: one
    QString column;                   // DropColumn
    IndexDef index;                   // CreateIndex; DropIndex: name
};

// nullopt when the statement is not DDL of the kinds above (Create View is DML here).
// Throws DbError SyntaxError on DDL it cannot read.
std::optional<DdlCommand> parseJetDdl(const QString& jetSql);

// For updatable recordsets: a "Select <list> From <table> [alias] [Where ...] [Order By ...]"
// over one table, or a bare table name.
struct OneTableSelect {
    QString table;
    QString alias;        // empty when none
    QString selectList;   // Jet text of the select list ("*", "ID, Nome")
    QString tail;         // Jet text from Where on (may be empty)
};
std::optional<OneTableSelect> parseOneTableSelect(const QString& jetSql);

// Jet DDL type words (TEXT(n), MEMO, MONEY, LONG, YESNO, ...) into a column kind.
std::optional<ColumnKind> kindFromTypeName(const QString& upperName);

} // namespace fx::db
