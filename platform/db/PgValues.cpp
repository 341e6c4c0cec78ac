#include "platform/db/PgValues.h"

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

} // namespace

QString dateTimeText(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Value valueOf(ColumnKind kind, const QString& text)
{
    switch (kind) {
    case ColumnKind::AutoIncrement: case ColumnKind::Integer: return Value(text.toLongLong());
    case ColumnKind::Single: return Value(text.toDouble());
    case ColumnKind::Money: return Value(Currency::parse(text).value_or(Currency()));
    case ColumnKind::DateTime: return Value(parseTimestamp(text));
    case ColumnKind::Bit: return Value(text.toInt() != 0 || text == u't');
    case ColumnKind::Text: case ColumnKind::Memo: return Value(text);
    }
    return Value(text);
}

Value valueOfCell(unsigned int typeOid, const char* text, int length)
{
    switch (typeOid) {
    case Int2Oid: return Value(QByteArray::fromRawData(text, length).toInt() != 0);
    case Int4Oid: case Int8Oid: return Value(QByteArray::fromRawData(text, length).toLongLong());
    case BoolOid: return Value(text[0] == 't');
    case Float4Oid: case Float8Oid: return Value(QByteArray::fromRawData(text, length).toDouble());
    case NumericOid: return numericValue(QString::fromLatin1(text, length));
    case TimestampOid: case TimestampTzOid: case DateOid: return Value(parseTimestamp(QString::fromLatin1(text, length)));
    case ByteaOid: {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(size));
        PQfreemem(raw);
        return Value(bytes);
    }
    default: return Value(QString::fromUtf8(text, length));
    }
}

} // namespace fx::db::pg
