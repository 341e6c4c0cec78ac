#include "platform/db/PgValues.h"

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/ValueLimits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>

namespace fx::db::pg {

namespace {

QDateTime parseTimestamp(const QString& t)
{
    // "2024-03-05 10:20:30" or "2024-03-05"; fractions of a second are cut.
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    if (t.size() >= 19)
        time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    return QDateTime(date, time);
}

Value numericValue(const QString& t)
{
    const int point = t.indexOf(u'.');
    if (point < 0 || t.size() - point - 1 <= 4) {
        if (auto c = Currency::parse(t))
            return Value(*c);
    }
    return Value(t.toDouble());
}

// "-12.3400": the amount's units and its four decimals, as Currency::toPlainText writes it.
int currencyBytes(Currency c, char* out)
{
    const std::int64_t raw = c.raw();
    std::uint64_t a = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    char* p = out;
    if (raw < 0)
        *p++ = '-';
    p = std::to_chars(p, p + 20, a / std::uint64_t(Currency::Scale)).ptr;
    *p++ = '.';
    a %= std::uint64_t(Currency::Scale);
    for (int i = 3; i >= 0; --i, a /= 10) p[i] = char('0' + a % 10);
    return int(p + 4 - out);
}

} // namespace

BoundParams::BoundParams(const Params& params)
    : texts_(params.size()),
      numbers_(params.size()),
      values_(params.size(), nullptr),
      lengths_(params.size(), 0),
      formats_(params.size(), 0),
      types_(params.size(), 0)
{
    for (size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        char* const number = numbers_[i].data();
        char* const end = number + numbers_[i].size();
        char* written = nullptr; // end of the bytes written into number, if there
        switch (v.type()) {
        case Value::Type::Empty:
        case Value::Type::Null:
            continue;
        case Value::Type::Bool:
            written = v.toBool() ? std::copy_n("-1", 2, number) : std::copy_n("0", 1, number);
            break;
        case Value::Type::Int:
            written = std::to_chars(number, end, v.toInt()).ptr;
            break;
        case Value::Type::Double:
            written = std::to_chars(number, end, v.toDouble(), std::chars_format::general, 17).ptr;
            break;
        case Value::Type::Currency:
            written = number + currencyBytes(v.toCurrency(), number);
            break;
        case Value::Type::DateTime: {
            const QDateTime when = v.toDateTime();
            if (!when.isValid())
                continue;
            char digits[20];
            if (const int n = canonicalDateBytes(when, digits))
                written = std::copy_n(digits, n, number);
            else
                texts_[i] = dateTimeText(when).toUtf8();
            break;
        }
        case Value::Type::Text:
            // Sent as a C string, the text would end at its first NUL.
            if (holdsNul(v.toString()))
                throw DbError(ValueDoesNotFit, nulCharacterMessage());
            texts_[i] = v.toString().toUtf8();
            break;
        case Value::Type::Blob:
            texts_[i] = v.toBlob();
            formats_[i] = 1;
            types_[i] = ByteaOid;
            break;
        }
        values_[i] = written ? number : texts_[i].constData();
        lengths_[i] = written ? int(written - number) : int(texts_[i].size());
    }
}

QString dateTimeText(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A single as the server writes it: the fewest digits that give back the same single, which past
// seven digits are not the number stored (88888888 comes as 8.888889e+07). The single itself,
// widened, where it is a whole amount to the cent (every price a box takes that a single holds
// whole); otherwise the server's digits, which keep 1.1 as 1.1 and not as 1.10000002.
double singleValue(const QByteArray& text)
{
    const double scritto = text.toDouble();
    const double esatto = double(float(scritto));
    const double centesimi = esatto * 100;
    return std::isfinite(esatto) && centesimi == std::nearbyint(centesimi) ? esatto : scritto;
}

Value valueOf(ColumnKind kind, const QString& text)
{
    switch (kind) {
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
        return Value(text.toLongLong());
    case ColumnKind::Single:
        return Value(singleValue(text.toLatin1()));
    case ColumnKind::Money:
        return Value(Currency::parse(text).value_or(Currency()));
    case ColumnKind::DateTime:
        return Value(parseTimestamp(text));
    case ColumnKind::Bit:
        return Value(text.toInt() != 0 || text == u't');
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return Value(text);
    }
    return Value(text);
}

Value valueOfCell(unsigned int typeOid, const char* text, int length, StoredDates& dates)
{
    switch (typeOid) {
    case Int2Oid:
        return Value(QByteArray::fromRawData(text, length).toInt() != 0);
    case Int4Oid:
    case Int8Oid:
        return Value(QByteArray::fromRawData(text, length).toLongLong());
    case BoolOid:
        return Value(text[0] == 't');
    case Float4Oid:
        return Value(singleValue(QByteArray::fromRawData(text, length)));
    case Float8Oid:
        return Value(QByteArray::fromRawData(text, length).toDouble());
    case NumericOid:
        return numericValue(QString::fromLatin1(text, length));
    case TimestampOid:
    case TimestampTzOid:
    case DateOid: {
        // Fractions of a second and a zone's offset are cut, as parseTimestamp cuts them.
        const auto* digits = reinterpret_cast<const unsigned char*>(text);
        const int n = length > 19 && (text[19] == '.' || text[19] == '+' || text[19] == '-') ? 19 : length;
        if (auto d = storedDate(digits, n, dates))
            return Value(*d);
        return Value(parseTimestamp(QString::fromLatin1(text, length)));
    }
    case ByteaOid: {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(size));
        PQfreemem(raw);
        return Value(bytes);
    }
    default:
        return Value(QString::fromUtf8(text, length));
    }
}

} // namespace fx::db::pg
