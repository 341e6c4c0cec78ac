#pragma once
// How one engine spells the pieces of the Jet dialect that differ between engines.
// The translator keeps the structure of a statement and asks the dialect for each piece.
#include "platform/db/Catalog.h"
#include "platform/db/ConnectionString.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace fx::db {

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;

    virtual QString quoteIdentifier(const QString& name) const; // "name"
    virtual QString stringLiteral(const QString& text) const; // 'text', apostrophes doubled
    virtual QString dateLiteral(const QDateTime& when) const = 0; // compares exactly with the stored form
    virtual QString boolLiteral(bool value) const = 0; // -1 / 0
    // Replaces "= True" ("<> True" when negated) after its left operand: a stored 1 also counts as true.
    virtual QString trueTest(bool negated) const = 0;
    // Jet "&": Null only when every operand is Null, a Null operand otherwise counts as "".
    virtual QString ampConcat(const QStringList& operands) const = 0;
    // Jet string "+": any Null operand makes the result Null.
    virtual QString plusConcat(const QStringList& operands) const = 0;
    virtual QString limitClause(long long rows) const = 0; // appended for "Top N"
    // The engine's name for a Jet function (upper-case name given); empty keeps the Jet name.
    virtual QString functionName(const QString& jetUpperName) const = 0;
    virtual QString parameter(int oneBasedIndex) const = 0; // "?" / "$1"
    // A value standing alone as a condition ("Where True", "And t1.ID"): true when not 0.
    virtual QString condition(const QString& operand) const { return operand; }
    // Appended to each Order By item: Null sorts first ascending, as the lowest value.
    virtual QString nullsOrder(bool /*descending*/) const { return QString(); }
    // Appended to a Like pattern: Jet's Like has no escape character, so a backslash
    // in a pattern is an ordinary character.
    virtual QString likeNoEscape() const { return QString(); }
    // The start of a transaction; a write transaction takes the write lock at once where the
    // engine can.
    virtual QString beginTransaction(bool /*write*/) const { return QStringLiteral("BEGIN"); }
    QString savepoint(const QString& name) const { return QStringLiteral("SAVEPOINT ") + quoteIdentifier(name); }
    QString releaseSavepoint(const QString& name) const { return QStringLiteral("RELEASE SAVEPOINT ") + quoteIdentifier(name); }
    QString rollbackToSavepoint(const QString& name) const
    {
        return QStringLiteral("ROLLBACK TO SAVEPOINT ") + quoteIdentifier(name);
    }
};

class SqliteDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::SQLite; }
    QString dateLiteral(const QDateTime& when) const override;
    QString boolLiteral(bool value) const override;
    QString trueTest(bool negated) const override;
    QString ampConcat(const QStringList& operands) const override;
    QString plusConcat(const QStringList& operands) const override;
    QString limitClause(long long rows) const override;
    QString functionName(const QString& jetUpperName) const override;
    QString parameter(int oneBasedIndex) const override;
    QString beginTransaction(bool write) const override
    {
        return write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    }
};

// The stored text form of DATETIME values on SQLite: 'YYYY-MM-DD HH:MM:SS'.
QString canonicalDateText(const QDateTime& when);
// The same form written straight into bytes, for binding: returns its length (19), or 0
// for a date the form cannot hold (invalid, or a year outside 0-9999).
int canonicalDateBytes(const QDateTime& when, char (&out)[20]);

} // namespace fx::db
