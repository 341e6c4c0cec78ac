/*
 * Builds the SQL fragments for texts, amounts and dates; the versions taking a typed date parse it
 * first and hand the result to the ones taking a QDate.
 */
#include "platform/types/SqlText.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/TypedText.h"
#include "platform/types/Value.h"

namespace fx::sqltext {

QString quoteFilter(const QString& text)
{
    QString s = text;
    s.replace(u'\'', u'`');
    return s;
}

QString amount(Currency value)
{
    // The comma swap needs a text without grouping points, or these would be mixed with the
    // decimal one.
    QString s = italian::text(Value(value));
    s.replace(u',', u'.');
    return s;
}

QString englishDate(const QDate& date)
{
    static const char* const mesi[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1-%2-%3").arg(date.day()).arg(QLatin1String(mesi[date.month() - 1])).arg(date.year());
}

std::optional<QString> englishDate(const QString& dateText)
{
    const auto date = italian::parseDate(dateText);
    // Stop here: the other overload uses the month as a table index and needs a valid date.
    if (!date)
        return std::nullopt;
    return englishDate(*date);
}

QString dateLiteral(const QDate& date)
{
    return u'#' + date.toString(QStringLiteral("yyyy-MM-dd")) + u'#';
}

QString dateLiteral(const QString& dateText, const QString& source)
{
    return dateLiteral(typedDate(dateText, source));
}

QString textLiteral(const QString& text)
{
    QString t = text;
    // Doubling keeps the text unchanged for the database: D'Amico becomes 'D''Amico'.
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace fx::sqltext
