#pragma once
// Values in PostgreSQL's text form, both ways.
#include "platform/db/Catalog.h"
#include "platform/db/StoredDates.h"
#include "platform/types/Value.h"

#include <array>
#include <vector>

namespace fx::db::pg {

enum TypeOid : unsigned int {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    Float4Oid = 700,
    Float8Oid = 701,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

// The canonical form of a date and time on the server: 'YYYY-MM-DD HH:MM:SS'.
QString dateTimeText(const QDateTime& d);

// A value of the given kind from its text (a column default, a field).
Value valueOf(ColumnKind kind, const QString& text);

// Parameters as PQexecParams takes them: each value written once into its bytes, text form
// but for byte arrays (binary); Null, Empty and an invalid date are SQL Null.
class BoundParams {
public:
    explicit BoundParams(const Params& params);
    int count() const { return int(values_.size()); }
    const char* const* values() const { return values_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }
    const unsigned int* types() const { return types_.data(); }

private:
    std::vector<QByteArray> texts_; // texts and byte arrays
    std::vector<std::array<char, 32>> numbers_; // numbers and dates
    std::vector<const char*> values_;
    std::vector<int> lengths_, formats_;
    std::vector<unsigned int> types_;
};

// A result cell of the given type; a BIT (smallint) column is a Boolean, numeric with
// at most four decimals an amount. The dates met are kept in dates.
Value valueOfCell(unsigned int typeOid, const char* text, int length, StoredDates& dates);

} // namespace fx::db::pg
