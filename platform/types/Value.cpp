/*
 * Converts a variant value to the type a caller asks for, by switching on the type it holds. The
 * conversions do not report failure: a text that cannot be read falls back to zero, false or an
 * invalid date. Several lean on one another: amounts and booleans go through the double when they
 * have no case of their own, and blobs through the text.
 */
#include "platform/types/Value.h"

#include <cmath>
#include <limits>

namespace fx {

namespace {
// Shared by writing and reading, so a date turned into text can be read back; fractions of a
// second are lost on the way.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// Tells the type held, not the content: a text such as "12" is not numeric, a boolean is.
bool Value::isNumeric() const
{
    switch (type()) {
    case Type::Bool:
    case Type::Int:
    case Type::Double:
    case Type::Currency:
        return true;
    default:
        return false;
    }
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null:
        return QString();
    case Type::Bool:
        return std::get<bool>(v_) ? QStringLiteral("-1") : QStringLiteral("0");
    case Type::Int:
        return QString::number(std::get<std::int64_t>(v_));
    case Type::Double:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written 0.3.
        return QString::number(std::get<double>(v_), 'g', 15);
    case Type::Currency: {
        // Trims 1234.5000 to 1234.5 and 12.0000 to 12. The decimal point stops the loop, so the
        // zeros of 1000 survive; the text must therefore contain one.
        QString s = std::get<Currency>(v_).toPlainText();
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
        return s;
    }
    case Type::Text:
        return std::get<QString>(v_);
    case Type::DateTime:
        return std::get<QDateTime>(v_).toString(kDateFormat);
    case Type::Blob:
        return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return QString();
}

namespace {

// A double as the nearest whole number (halves away from zero), held at the ends of the 64-bit
// range past them and 0 for NaN: never wrapped. A column that holds less refuses the end.
std::int64_t wholeOf(double d)
{
    if (std::isnan(d))
        return 0;
    const double r = std::round(d);
    // The largest 64-bit integer has no exact double, so the test is against 2^63 itself, with
    // equality included. The lower end, -2^63, is exact and may be cast.
    if (r >= 0x1p63)
        return std::numeric_limits<std::int64_t>::max();
    if (r < -0x1p63)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

} // namespace

std::int64_t Value::toInt() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? -1 : 0;
    case Type::Int:
        return std::get<std::int64_t>(v_);
    case Type::Double:
        return wholeOf(std::get<double>(v_));
    case Type::Currency:
        // Rounding first leaves a multiple of Scale, so the division loses nothing; dividing at
        // once would cut 7.9 to 7.
        return std::get<Currency>(v_).rounded(0).raw() / Currency::Scale;
    case Type::Text: {
        bool ok = false;
        const QString t = std::get<QString>(v_).trimmed();
        // Tried before the double, which has 53 bits of precision: 9007199254740993 would come
        // back ending in 2.
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double d = t.toDouble(&ok);
        return ok ? wholeOf(d) : 0;
    }
    default:
        return 0;
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_) ? -1.0 : 0.0;
    case Type::Int:
        return double(std::get<std::int64_t>(v_));
    case Type::Double:
        return std::get<double>(v_);
    case Type::Currency:
        return std::get<Currency>(v_).toDouble();
    case Type::Text:
        return std::get<QString>(v_).trimmed().toDouble();
    default:
        return 0.0;
    }
}

Currency Value::toCurrency() const
{
    switch (type()) {
    case Type::Currency:
        return std::get<Currency>(v_);
    case Type::Int: {
        // A whole number past the amounts' range is refused, as a double past it is: never wrapped.
        const std::int64_t n = std::get<std::int64_t>(v_);
        // With Scale at 10000 this is 922337203685477, the last whole number whose raw form still
        // fits 64 bits.
        constexpr std::int64_t MaxUnits = std::numeric_limits<std::int64_t>::max() / Currency::Scale;
        return n > MaxUnits || n < -MaxUnits ? Currency::fromDouble(double(n)) : Currency::fromUnits(n);
    }
    case Type::Text:
        return Currency::parse(std::get<QString>(v_)).value_or(Currency());
    default:
        return Currency::fromDouble(toDouble());
    }
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(v_);
    case Type::Text: {
        const QString t = std::get<QString>(v_).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        // Other texts count as numbers: "2" is true, while "0" and a word that is no number are
        // false.
        return t.toDouble() != 0.0;
    }
    default:
        return toDouble() != 0.0;
    }
}

QDateTime Value::toDateTime() const
{
    switch (type()) {
    case Type::DateTime:
        return std::get<QDateTime>(v_);
    case Type::Text: {
        const QString t = std::get<QString>(v_).trimmed();
        QDateTime d = QDateTime::fromString(t, kDateFormat);
        // A date without a time is taken as midnight, as the constructor from QDate does. If this
        // fails too, the result is an invalid date.
        if (!d.isValid())
            d = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        return d;
    }
    default:
        return QDateTime();
    }
}

QByteArray Value::toBlob() const
{
    if (type() == Type::Blob)
        return std::get<QByteArray>(v_);
    // A missing value gives an empty array, and a number gives the bytes of its written form.
    return toString().toUtf8();
}

} // namespace fx
