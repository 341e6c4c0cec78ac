/*
 * Prints a value under a report field's format, choosing by the pattern and by the value's type. A
 * pattern of digit places and separators goes to the Italian number formatter, a date pattern is
 * expanded here one run of equal letters at a time, and whatever fits neither prints as default
 * text.
 */
#include "platform/report/Format.h"

#include "platform/types/ItalianFormat.h"

namespace fx::report {

namespace {

bool isNumberPattern(const QString& f)
{
    if (f.isEmpty())
        return false;
    for (QChar c : f)
        if (c != u'#' && c != u'0' && c != u',' && c != u'.')
            return false;
    // Separators alone, such as ",", are no pattern: at least one digit place is needed.
    return f.contains(u'0') || f.contains(u'#');
}

bool isDatePattern(const QString& f)
{
    for (QChar c : f) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's')
            return true;
    }
    return false;
}

QString formatDate(const QDateTime& dt, const QString& f)
{
    QString out;
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c) ++n;
        const QDate d = dt.date();
        const QTime t = dt.time();
        auto two = [](int x) { return QStringLiteral("%1").arg(x, 2, 10, QLatin1Char('0')); };
        if (c == u'd') {
            out += n >= 2 ? two(d.day()) : QString::number(d.day());
        } else if (c == u'm') {
            // In "dd/mm/yyyy hh:mm", 31/12/2024 09:07 gives 12 for the first "mm" and 07 for the
            // second, which follows the hour.
            const int x = afterHour ? t.minute() : d.month();
            out += n >= 2 ? two(x) : QString::number(x);
        } else if (c == u'n') {
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
        } else if (c == u'y') {
            // One or two letters give 24 for 2024; three or more give all four digits.
            out += n >= 3 ? QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) : two(d.year() % 100);
        } else if (c == u'h') {
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
        } else if (c == u's') {
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
        } else {
            out += f.mid(i, n);
        }
        // Separators leave the flag alone, so the ':' in "hh:mm" does not hide the hour; any other
        // letter clears it.
        if (c.isLetter())
            afterHour = c == u'h';
        i += n;
    }
    return out;
}

} // namespace

QString defaultText(const Value& v)
{
    return fx::italian::text(v);
}

QString formatValue(const Value& v, const QString& format)
{
    if (v.isMissing())
        return QString();
    if (isNumberPattern(format)) {
        switch (v.type()) {
        case Value::Type::Currency:
            return fx::italian::format(v.toCurrency(), format);
        case Value::Type::Int:
        case Value::Type::Double:
            return fx::italian::format(v.toDouble(), format);
        case Value::Type::Text:
            // "1.250,5" is read as a number and prints as 1.250,50 under "#,##0.00"; text that
            // does not parse prints as it stands.
            if (const auto d = fx::italian::parseNumber(v.toString()))
                return fx::italian::format(*d, format);
            break;
        default:
            break;
        }
    }
    if (v.type() == Value::Type::DateTime && isDatePattern(format))
        return formatDate(v.toDateTime(), format);
    return defaultText(v);
}

} // namespace fx::report
