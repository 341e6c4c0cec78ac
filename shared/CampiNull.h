#pragma once
// Missing values of a record turned into zeros and empty texts before it is used.
namespace fx::db {
class Recordset;
}

namespace fx::shared {

// Every Null field of the current record of an updatable recordset: numbers (integer,
// single, money, and a yes/no kept in a tiny integer column) become 0, texts empty text;
// other kinds (a yes/no of its own, dates) stay Null. The record is saved
// when a field changed. Every error is ignored: a field that refuses its value stays as
// it was, a failed save leaves the record unsaved.
void EliminaCampiNull(db::Recordset& record);

} // namespace fx::shared
