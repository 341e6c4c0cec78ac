#include "platform/db/PgDialect.h"

#include <QRegularExpression>

namespace fx::db {

QString PgDialect::identifier(const QString& name)
{
    QString lower = name;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return u'"' + lower.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString PgDialect::dateLiteral(const QDateTime& when) const
{
    return QStringLiteral("TIMESTAMP '") + canonicalDateText(when) + u'\'';
}

QString PgDialect::boolLiteral(bool value) const
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString PgDialect::trueTest(bool negated) const
{
    return negated ? QStringLiteral("NOT IN (-1, 1)") : QStringLiteral("IN (-1, 1)");
}

QString PgDialect::ampConcat(const QStringList& operands) const
{
    // A bound value alone has no type the variadic functions could take ("could not determine
    // data type"): & reads it as text.
    static const QRegularExpression bound(QStringLiteral("^\\$\\d+$"));
    QStringList typed = operands;
    for (QString& o : typed)
        if (bound.match(o).hasMatch())
            o = QStringLiteral("CAST(") + o + QStringLiteral(" AS text)");
    const QString list = typed.join(QStringLiteral(", "));
    return QStringLiteral("CAST(CASE WHEN num_nonnulls(%1) = 0 THEN NULL ELSE concat(%1) END AS citext)").arg(list);
}

QString PgDialect::plusConcat(const QStringList& operands) const
{
    return QStringLiteral("CAST(") + operands.join(QStringLiteral(" || ")) + QStringLiteral(" AS citext)");
}

QString PgDialect::limitClause(long long rows) const
{
    return QStringLiteral(" LIMIT %1").arg(rows);
}

QString PgDialect::functionName(const QString& jetUpperName) const
{
    if (jetUpperName == u"VAL")
        return QStringLiteral("fixora_funzioni.fx_val");
    if (jetUpperName == u"UCASE")
        return QStringLiteral("upper");
    if (jetUpperName == u"LCASE")
        return QStringLiteral("lower");
    if (jetUpperName == u"LAST_INSERT_ID")
        return QStringLiteral("lastval");
    return QString();
}

QString PgDialect::parameter(int oneBasedIndex) const
{
    return u'$' + QString::number(oneBasedIndex);
}

// A number or a BIT column is no boolean on the server.
QString PgDialect::condition(const QString& operand) const
{
    return u'(' + operand + QStringLiteral(") <> 0");
}

QString PgDialect::nullsOrder(bool descending) const
{
    return descending ? QStringLiteral("NULLS LAST") : QStringLiteral("NULLS FIRST");
}

// Jet Val: the number at the start of the text, blanks ignored, 0 when there is none,
// Null for Null; a number stays itself. In a schema of their own, so that they never meet the
// shop's tables or a schema named after the server's user.
QString PgDialect::databaseFunctions()
{
    return QStringLiteral(
               "CREATE SCHEMA IF NOT EXISTS fixora_funzioni; "
               "CREATE OR REPLACE FUNCTION fixora_funzioni.fx_val(t text) RETURNS double precision LANGUAGE sql IMMUTABLE AS $f$ "
               "SELECT CASE WHEN t IS NULL THEN NULL ELSE coalesce(substring(regexp_replace(t, '\\s', '', 'g') "
               "FROM '^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?'), '0')::double precision END $f$; "
               "CREATE OR REPLACE FUNCTION fixora_funzioni.fx_val(n double precision) RETURNS double precision LANGUAGE sql "
               "IMMUTABLE AS $f$ SELECT n $f$; "
               // The blocks of numbers writers reserved ahead (db::writeWithReservedNumbers), each
               // alive while its session holds the advisory lock keyed by its id
               // (PgReservations.cpp); the one row per counter of the release before is gone.
               "DROP TABLE IF EXISTS fixora_funzioni.riserve; "
               "CREATE TABLE IF NOT EXISTS fixora_funzioni.numeri_riservati (id serial PRIMARY KEY, contatore text NOT NULL, "
               "primo bigint NOT NULL, ultimo bigint NOT NULL); "
               "COMMENT ON SCHEMA fixora_funzioni IS '")
        + databaseFunctionsMark() + QStringLiteral("'; ");
}

QString PgDialect::databaseFunctionsMark()
{
    return QStringLiteral("Fixora, funzioni 3");
}

} // namespace fx::db
