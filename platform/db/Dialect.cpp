#include "platform/db/Dialect.h"

namespace fx::db {

QString Dialect::quoteIdentifier(const QString& name) const
{
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString Dialect::stringLiteral(const QString& text) const
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString canonicalDateText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int canonicalDateBytes(const QDateTime& when, char (&out)[20])
{
    if (!when.isValid())
        return 0;
    const QDate d = when.date();
    const QTime t = when.time();
    const int year = d.year();
    if (year < 0 || year > 9999)
        return 0;
    auto put = [&out](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10) out[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    out[4] = '-';
    put(5, d.month(), 2);
    out[7] = '-';
    put(8, d.day(), 2);
    out[10] = ' ';
    put(11, t.hour(), 2);
    out[13] = ':';
    put(14, t.minute(), 2);
    out[16] = ':';
    put(17, t.second(), 2);
    out[19] = '\0';
    return 19;
}

QString SqliteDialect::dateLiteral(const QDateTime& when) const
{
    return u'\'' + canonicalDateText(when) + u'\'';
}

QString SqliteDialect::boolLiteral(bool value) const
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString SqliteDialect::trueTest(bool negated) const
{
    return negated ? QStringLiteral("NOT IN (-1, 1)") : QStringLiteral("IN (-1, 1)");
}

QString SqliteDialect::ampConcat(const QStringList& operands) const
{
    return QStringLiteral("fx_cat(") + operands.join(QStringLiteral(", ")) + u')';
}

QString SqliteDialect::plusConcat(const QStringList& operands) const
{
    return operands.join(QStringLiteral(" || "));
}

QString SqliteDialect::limitClause(long long rows) const
{
    return QStringLiteral(" LIMIT %1").arg(rows);
}

QString SqliteDialect::functionName(const QString& jetUpperName) const
{
    // Registered on every connection (SqliteFunctions): Unicode-aware and Jet-compatible.
    if (jetUpperName == u"VAL")
        return QStringLiteral("fx_val");
    if (jetUpperName == u"UCASE")
        return QStringLiteral("fx_ucase");
    if (jetUpperName == u"LCASE")
        return QStringLiteral("fx_lcase");
    if (jetUpperName == u"LAST_INSERT_ID")
        return QStringLiteral("last_insert_rowid");
    return QString();
}

QString SqliteDialect::parameter(int oneBasedIndex) const
{
    // Numbered: a rewrite that moves clauses keeps each value on its own place.
    return u'?' + QString::number(oneBasedIndex);
}

} // namespace fx::db
