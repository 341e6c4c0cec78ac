#pragma once
// Values between SQLite's storage and the layer's: a column's kind from its declared type, how
// its values are read back, a statement's column read into a Value, a text made UTF-8 to bind.
#include "platform/db/Catalog.h"
#include "platform/db/StoredDates.h"
#include "platform/types/Value.h"

#include <QByteArray>
#include <optional>
#include <sqlite3.h>

namespace fx::db {

// How a column's values are read back into Values.
enum class ReadAs : unsigned char { Integer, Double, Money, Date, Bool, Text, ByStorage };

// The kind a declared type names, and a text's size (255 when the type gives none).
std::optional<ColumnKind> kindFromDecltype(const char* decl, int& size);
ReadAs readAsFor(std::optional<ColumnKind> kind);
// The statement's column i, read as the column's kind asks.
Value readValue(sqlite3_stmt* st, int i, ReadAs as, StoredDates& dates);
// The kind of a column of no declared type, from a value it holds.
std::optional<ColumnKind> kindOfStored(const Value& v);
// UTF-8 of a text into a buffer kept between runs.
void utf8Into(QByteArray& out, const QString& text);

} // namespace fx::db
