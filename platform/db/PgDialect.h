#pragma once
// The Jet pieces as PostgreSQL spells them. Names fold to lower case (the server's own
// rule for bare names), dates are typed timestamp literals, BIT is smallint -1/0, the
// text results of concatenation stay case-insensitive (citext), and the Jet functions
// the engine lacks are session functions created on every connection (pg_temp).
#include "platform/db/Dialect.h"

namespace fx::db {

class PgDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString quoteIdentifier(const QString& name) const override { return identifier(name); }
    QString dateLiteral(const QDateTime& when) const override;
    QString boolLiteral(bool value) const override;
    QString trueTest(bool negated) const override;
    QString ampConcat(const QStringList& operands) const override;
    QString plusConcat(const QStringList& operands) const override;
    QString limitClause(long long rows) const override;
    QString functionName(const QString& jetUpperName) const override;
    QString parameter(int oneBasedIndex) const override;
    QString condition(const QString& operand) const override;
    QString nullsOrder(bool descending) const override;
    QString likeNoEscape() const override { return QStringLiteral(" ESCAPE ''"); }

    // "Name" -> "name" quoted (ASCII letters folded, as the server folds bare names).
    static QString identifier(const QString& name);
    // The functions functionName() names, in the schema fixora_funzioni: installed once in a
    // database (CREATE OR REPLACE), and the mark of their version the script leaves as the
    // schema's comment, which a connection looks for.
    static QString databaseFunctions();
    static QString databaseFunctionsMark();
};

} // namespace fx::db
