/*
 * Converts between Italian-style text and numbers, amounts and dates. Number reading goes through
 * normalise, which rewrites the text in C-locale form; parseNumber turns that into a double, while
 * parseAmount hands it to Currency directly unless an exponent is present. Writing under a pattern
 * splits the value into decimal Digits first, so doubles and amounts share applyPattern and round
 * on written digits, not on binary fractions. The date readers rest on parseDateTime. No state is
 * kept between calls beyond constant regular expressions.
 */
#include "platform/types/ItalianFormat.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace fx::italian {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A number split into its decimal digits: whole part and fraction, no sign.
struct Digits {
    // Kept apart from the digits so that the sign can be dropped when rounding leaves only zeros.
    bool negative = false;
    // Both digitsOf overloads put at least one digit here, "0" for values below one.
    QString whole;
    QString fraction;
};

// The reading of parseNumber, as C-locale text ("-1234.5e3"); empty when not a number.
QString normalise(const QString& text, bool* hasExponent)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && isBlank(text[i])) ++i;
    QString out;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            out += u'-';
        ++i;
    }
    int digits = 0;
    QString whole;
    // isDigit accepts decimal digits of other scripts too; digitValue maps them to ASCII for the
    // later conversion. Points are skipped wherever they stand, so "1.2.3" gives "123".
    for (; i < n && (text[i].isDigit() || text[i] == u'.'); ++i) {
        if (text[i] == u'.')
            continue;
        whole += QChar(u'0' + text[i].digitValue());
        ++digits;
    }
    QString fraction;
    if (i < n && text[i] == u',') {
        ++i;
        for (; i < n && text[i].isDigit(); ++i) {
            fraction += QChar(u'0' + text[i].digitValue());
            ++digits;
        }
    }
    // Counts digits on both sides of the comma: ",5" is a number, while "," or "." alone is not.
    if (digits == 0)
        return QString();
    // A C-locale number gets an explicit zero here, so ",5" becomes "0.5"; "12," becomes "12"
    // without a point.
    out += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    *hasExponent = false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        QString exponent = QStringLiteral("e");
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            exponent += text[i++];
        int expDigits = 0;
        for (; i < n && text[i].isDigit(); ++i, ++expDigits) exponent += QChar(u'0' + text[i].digitValue());
        // An exponent mark needs at least one digit after it, so "1e" is refused instead of being
        // read as 1.
        if (expDigits == 0)
            return QString();
        out += exponent;
        *hasExponent = true;
    }
    while (i < n && isBlank(text[i])) ++i;
    // Anything unread refuses the whole text, as the second comma in "1,2,3" or the sign in "12-".
    return i == n ? out : QString();
}

Digits digitsOf(double value)
{
    // 1234.5 prints as "1.23450000000000e+03": mantissa "123450000000000", exponent 3, point 4,
    // hence whole "1234" and fraction "50000000000".
    Digits d;
    d.negative = std::signbit(value);
    // Fifteen significant digits, as the regional conversion shows a double.
    const QString e = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = e.indexOf(u'e');
    QString mantissa = e.left(ePos);
    mantissa.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    const int point = exponent + 1; // digits of the mantissa before the decimal point
    // Small values need zeros between the point and the mantissa: 0.05 has exponent -2 and point
    // -1, so one zero goes before "500...".
    if (point <= 0) {
        d.whole = QStringLiteral("0");
        d.fraction = QString(-point, u'0') + mantissa;
    } else if (point >= mantissa.size()) {
        // Values of 1e15 and above have no fraction left in fifteen digits; zeros fill the places
        // up to the units.
        d.whole = mantissa + QString(point - mantissa.size(), u'0');
    } else {
        d.whole = mantissa.left(point);
        d.fraction = mantissa.mid(point);
    }
    return d;
}

Digits digitsOf(Currency value)
{
    Digits d;
    d.negative = value.raw() < 0;
    // Negated as unsigned, because the most negative raw value has no positive counterpart in the
    // signed type.
    const std::uint64_t a = d.negative ? std::uint64_t(0) - std::uint64_t(value.raw()) : std::uint64_t(value.raw());
    d.whole = QString::number(a / Currency::Scale);
    // The padding keeps the zeros in front: a remainder of 50 is 0.0050 and must give "0050", not
    // "50".
    d.fraction = QStringLiteral("%1").arg(a % Currency::Scale, 4, 10, QLatin1Char('0'));
    return d;
}

// Rounds to `decimals` fraction digits, half away from zero.
void roundTo(Digits& d, int decimals)
{
    if (d.fraction.size() <= decimals) {
        d.fraction += QString(decimals - d.fraction.size(), u'0');
        return;
    }
    // The first dropped digit alone decides. For 2.345 with two decimals it is 5, so "234" becomes
    // "235" and is split again into 2 and 35.
    const bool up = d.fraction[decimals] >= u'5';
    d.fraction.truncate(decimals);
    if (!up)
        return;
    // Whole and fraction are joined so that a carry can cross the decimal point.
    QString all = d.whole + d.fraction;
    int k = int(all.size()) - 1;
    for (; k >= 0; --k) {
        if (all[k] == u'9') {
            all[k] = u'0';
        } else {
            all[k] = QChar(all[k].unicode() + 1);
            break;
        }
    }
    // Every digit was a 9: 999.995 gives "99999", then "00000", and the new leading 1 makes it
    // 1000 and 00.
    if (k < 0)
        all.prepend(u'1');
    // Split from the right, since a carry may have lengthened the whole part.
    d.whole = all.left(all.size() - decimals);
    d.fraction = all.right(decimals);
}

// Takes its own copy of the digits because rounding changes them. The span from the first to the
// last placeholder is replaced by the number, and the text around it is kept. Points and commas
// count as placeholders, so that surrounding text must contain neither.
QString applyPattern(Digits d, const QString& pattern)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'#' || c == u'0' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // Without a placeholder there is nowhere to put the number, and the pattern comes back
    // unchanged.
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString wholePattern = point < 0 ? body : body.left(point);
    const QString fractionPattern = point < 0 ? QString() : body.mid(point + 1);
    const bool grouping = wholePattern.contains(u',');
    const int minWhole = int(wholePattern.count(u'0'));
    const int fixedDecimals = int(fractionPattern.count(u'0'));
    const int maxDecimals = fixedDecimals + int(fractionPattern.count(u'#'));

    // Round to the most decimals allowed, then drop optional zeros: under "0.##", 1.5 becomes "50"
    // and then "5", and 1.0 loses its fraction and comma.
    roundTo(d, maxDecimals);
    while (d.fraction.size() > fixedDecimals && d.fraction.endsWith(u'0')) d.fraction.chop(1);

    QString whole = d.whole;
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    // With no "0" in the whole part a zero is left out: 0.5 under "#.00" gives ",50".
    if (whole == QLatin1String("0") && minWhole == 0)
        whole.clear();
    if (whole.size() < minWhole)
        whole.prepend(QString(minWhole - whole.size(), u'0'));
    if (grouping) {
        // Inserting from the right keeps the remaining positions valid: 1234567 gets a point at 4,
        // then at 1. Padding zeros are already in place and are grouped as well.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u'.');
    }
    const auto nonZero = [](QChar c) { return c >= u'1' && c <= u'9'; };
    // Tested after rounding, so -0.001 with two decimals gives "0,00" without a minus.
    const bool zero = std::none_of(d.whole.cbegin(), d.whole.cend(), nonZero)
        && std::none_of(d.fraction.cbegin(), d.fraction.cend(), nonZero);
    // The sign goes between the prefix and the digits, not in front of the whole text.
    QString out = prefix;
    if (d.negative && !zero)
        out += u'-';
    out += whole;
    if (!d.fraction.isEmpty())
        out += u',' + d.fraction;
    return out + suffix;
}

} // namespace

std::optional<double> parseNumber(const QString& text)
{
    bool exponent = false;
    const QString c = normalise(text, &exponent);
    if (c.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = c.toDouble(&ok);
    // Well-formed text can still exceed a double, as "1e400" does; that counts as no number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isNumeric(const QString& text)
{
    return parseNumber(text).has_value();
}

bool isNumber(const QString& text)
{
    // The empty check must come first, because back() needs a character. The last-digit test also
    // refuses a trailing blank, which parseNumber accepts.
    return !text.isEmpty() && text.back().isDigit() && text.count(u'.') < 2 && isNumeric(text);
}

std::optional<Currency> parseAmount(const QString& text)
{
    bool exponent = false;
    const QString c = normalise(text, &exponent);
    if (c.isEmpty())
        return std::nullopt;
    // Plain digits skip the double, which could not hold all nineteen digits of
    // 922337203685477,5807. Only the exponent form goes through one.
    if (!exponent)
        return Currency::parse(c);
    const auto v = parseNumber(text);
    if (!v)
        return std::nullopt;
    return Currency::tryFromDouble(*v);
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype blank = t.indexOf(u' ');
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();

    // The separators need not match one another: "5/3-2024" splits like "5/3/2024".
    static const QRegularExpression sep(QStringLiteral("[/.\\-]"));
    const QStringList parts = datePart.split(sep);
    static const QRegularExpression number(QStringLiteral("^\\d{1,4}$"));
    // Empty pieces fail here as well, so "5//2024" is refused.
    for (const QString& p : parts) {
        if (!number.match(p).hasMatch())
            return std::nullopt;
    }
    int day = 0, month = 0, year = 0;
    if (parts.size() == 3 && parts[0].size() == 4) {
        year = parts[0].toInt();
        month = parts[1].toInt();
        day = parts[2].toInt();
    } else if (parts.size() == 3) {
        if (parts[0].size() > 2 || parts[1].size() > 2)
            return std::nullopt;
        day = parts[0].toInt();
        month = parts[1].toInt();
        year = parts[2].toInt();
        // The number of digits written decides: "29" is 2029 and "30" is 1930, but "0029" is
        // refused instead of being given a century.
        if (parts[2].size() <= 2)
            year += year < 30 ? 2000 : 1900;
        else if (year < 100)
            return std::nullopt;
    } else if (parts.size() == 2) {
        if (parts[0].size() > 2 || parts[1].size() > 2)
            return std::nullopt;
        day = parts[0].toInt();
        month = parts[1].toInt();
        // The current year also decides validity: "29/2" is accepted only in a leap year.
        year = QDate::currentDate().year();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;

    // A missing time means midnight, which text() in turn writes as a date alone.
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        static const QRegularExpression hms(QStringLiteral("^(\\d{1,2})[:.](\\d{1,2})(?:[:.](\\d{1,2}))?$"));
        const auto m = hms.match(timePart);
        if (!m.hasMatch())
            return std::nullopt;
        // The pattern limits only the number of digits; QTime refuses values such as 25:00.
        time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

std::optional<QDate> parseDate(const QString& text)
{
    // The time is dropped but still has to be valid: "01/01/2000 25:00" gives no date.
    const auto dt = parseDateTime(text);
    if (!dt)
        return std::nullopt;
    return dt->date();
}

bool isDate(const QString& text)
{
    return parseDateTime(text).has_value();
}

QString formatDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString format(double value, const QString& pattern)
{
    // NaN and infinity have no decimal digits to split.
    if (!std::isfinite(value))
        return QString();
    return applyPattern(digitsOf(value), pattern);
}

QString format(Currency value, const QString& pattern)
{
    return applyPattern(digitsOf(value), pattern);
}

QString text(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Double: {
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 gives "0,3". Large values
        // take an exponent, as in "1E+20", which parseNumber can read back.
        QString s = QString::number(value.toDouble(), 'g', 15);
        s.replace(u'.', u',');
        s.replace(u'e', u'E');
        return s;
    }
    case Value::Type::Currency: {
        QString s = value.toString();
        s.replace(u'.', u',');
        return s;
    }
    case Value::Type::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QString();
        if (dt.time() == QTime(0, 0))
            return formatDate(dt.date());
        // 30/12/1899 is day zero of OLE Automation dates, so a value on it is a time alone.
        // Midnight is tested earlier, which makes day zero itself print as a date.
        if (dt.date() == QDate(1899, 12, 30))
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        return formatDate(dt.date()) + dt.time().toString(QStringLiteral(" HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

} // namespace fx::italian
