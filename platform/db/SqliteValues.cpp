#include "platform/db/SqliteValues.h"

#include "platform/db/JetDdl.h"
#include "platform/db/JetTokens.h"
#include "platform/types/ItalianFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace fx::db {

std::optional<ColumnKind> kindFromDecltype(const char* decl, int& size)
{
    size = 0;
    if (!decl || !*decl)
        return std::nullopt;
    const QString d = QString::fromUtf8(decl).trimmed().toUpper();
    const int paren = int(d.indexOf(u'('));
    const int space = int(d.indexOf(u' '));
    int cut = int(d.size());
    if (paren >= 0)
        cut = std::min(cut, paren);
    if (space >= 0)
        cut = std::min(cut, space);
    const auto kind = kindFromTypeName(d.left(cut).trimmed());
    if (kind == ColumnKind::Text) {
        size = 255;
        if (paren >= 0) {
            bool ok = false;
            const int n = d.mid(paren + 1, d.indexOf(u')') - paren - 1).trimmed().toInt(&ok);
            if (ok)
                size = n;
        }
    }
    return kind;
}

ReadAs readAsFor(std::optional<ColumnKind> kind)
{
    if (!kind)
        return ReadAs::ByStorage;
    switch (*kind) {
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
        return ReadAs::Integer;
    case ColumnKind::Single:
        return ReadAs::Double;
    case ColumnKind::Money:
        return ReadAs::Money;
    case ColumnKind::DateTime:
        return ReadAs::Date;
    case ColumnKind::Bit:
        return ReadAs::Bool;
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return ReadAs::Text;
    }
    return ReadAs::ByStorage;
}

namespace {

// A text the engine holds in UTF-8; ASCII, the common case, through the faster Latin-1 path.
QString utf8Text(const unsigned char* t, int n)
{
    if (!t && n > 0)
        throw std::bad_alloc();
    const auto* s = reinterpret_cast<const char*>(t);
    std::uint64_t high = 0;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + k, sizeof word);
        high |= word;
    }
    for (; k < n; ++k) high |= t[k];
    return (high & 0x8080808080808080ULL) == 0 ? QString::fromLatin1(s, n) : QString::fromUtf8(s, n);
}

// The value's text: sqlite3_value_text before sqlite3_value_bytes, as the engine asks.
QString valueText(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return utf8Text(t, sqlite3_value_bytes(v));
}

// A text in a single (another program's or an older release's) is the number it writes, in
// the C form or the Italian one ("1.5", "1,5"); one that writes none, or no finite one ("nan"
// would be stored as Null), stays the text it is.
Value singleOfText(const QString& t)
{
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    if (ok && std::isfinite(d))
        return Value(d);
    if (fx::italian::isNumber(t))
        if (const auto n = fx::italian::parseNumber(t))
            return Value(*n);
    return Value(t);
}

} // namespace

// One call into the engine for the column (its value), the parts read from the value: the
// statement's own column calls each take the connection's lock and check for a failed
// allocation.
Value readValue(sqlite3_stmt* st, int i, ReadAs as, StoredDates& dates)
{
    sqlite3_value* v = sqlite3_column_value(st, i);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return Value::null();
    switch (as) {
    case ReadAs::Integer:
        if (type == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(v));
        if (type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v));
        // A blob another program wrote stays the blob, to be written back as it is.
        if (type == SQLITE_BLOB)
            break;
        return Value(valueText(v));
    case ReadAs::Double:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v));
        if (type == SQLITE_BLOB)
            break;
        return singleOfText(valueText(v));
    case ReadAs::Money:
        if (type == SQLITE_INTEGER) {
            // Past the amounts' range the whole number stays the number it is, as a float does.
            const sqlite3_int64 n = sqlite3_value_int64(v);
            constexpr sqlite3_int64 MaxUnits = std::numeric_limits<std::int64_t>::max() / Currency::Scale;
            if (n > MaxUnits || n < -MaxUnits)
                return Value(n);
            return Value(Currency::fromUnits(n));
        }
        if (type == SQLITE_FLOAT) {
            // An amount past the range (written by another program) stays the number it is:
            // its use as an amount is refused there, with the reason.
            const double d = sqlite3_value_double(v);
            if (auto c = Currency::tryFromDouble(d))
                return Value(*c);
            return Value(d);
        }
        // A blob another program wrote stays the blob, to be written back as it is.
        if (type == SQLITE_BLOB)
            break;
        if (auto c = Currency::parse(valueText(v)))
            return Value(*c);
        return Value(valueText(v));
    case ReadAs::Bool:
        if (type == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(v) != 0);
        if (type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v) != 0.0);
        return Value(Value(valueText(v)).toBool());
    case ReadAs::Date:
        if (type == SQLITE_TEXT) {
            const auto* t = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            if (const QDateTime* d = storedDate(t, n, dates))
                return Value(*d);
            const QString s = utf8Text(t, n);
            if (auto d = parseJetDate(s, true))
                return Value(*d);
            return Value(s);
        }
        return type == SQLITE_INTEGER ? Value(sqlite3_value_int64(v)) : Value(sqlite3_value_double(v));
    case ReadAs::Text:
        if (type == SQLITE_BLOB)
            break;
        return Value(valueText(v));
    case ReadAs::ByStorage:
        if (type == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(v));
        if (type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v));
        if (type == SQLITE_TEXT) {
            const auto* t = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            if (n == 19)
                if (const QDateTime* d = storedDate(t, n, dates))
                    return Value(*d);
            return Value(utf8Text(t, n));
        }
        break;
    }
    const void* blob = sqlite3_value_blob(v);
    return Value(QByteArray(static_cast<const char*>(blob), sqlite3_value_bytes(v)));
}

std::optional<ColumnKind> kindOfStored(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Int:
        return ColumnKind::Integer;
    case Value::Type::Double:
        return ColumnKind::Single;
    case Value::Type::DateTime:
        return ColumnKind::DateTime;
    case Value::Type::Text:
        return ColumnKind::Memo;
    default:
        return std::nullopt;
    }
}

// UTF-8 of a text into a buffer kept between runs: ASCII, the common case, byte by byte.
void utf8Into(QByteArray& out, const QString& text)
{
    const qsizetype n = text.size();
    out.resize(n);
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    char* to = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] >= 0x80) {
            out = text.toUtf8();
            return;
        }
        to[i] = char(in[i]);
    }
}

} // namespace fx::db
