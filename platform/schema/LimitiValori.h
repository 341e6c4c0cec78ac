#pragma once
// What each column of the schema can hold, and the checks that make every engine refuse the
// rest on every write (db::enforceLimits, platform/db/ValueLimits.h), made at every start.
#include "platform/db/ValueLimits.h"

#include <QString>
#include <vector>

namespace fx::db {
class Connection;
}

namespace fx::schema {

// The whole-number columns stored as INTEGER that hold a narrower number (16 bits).
const std::vector<db::NarrowColumn>& colonneStrette(const QString& tabella);

// The limits of a column of the schema: kind, size, range (a column that keeps a secret sealed
// has no size here: its stored form is longer than what is typed). A window or core that checks a
// value before its save asks here (ColumnLimits::refusal); an unknown column throws
// std::out_of_range, as schema::colonna does.
db::ColumnLimits limitiColonna(const QString& tabella, const QString& colonna);

// A table of the schema as its checks see it (the sealed secrets without a size).
db::TableDef tabellaControllata(const QString& tabella);

// Makes the checks of every table of the schema that lacks them (or has an older release's),
// in one write transaction; reads only the checks' names when all are there, and composes
// nothing but them. On PostgreSQL a table another workstation is reading keeps an older
// description's checks as they are until a later start; a table without any checks waits for
// it, told, and past the wait the start fails with an error naming the table (db::enforceLimits).
void assicuraLimitiValori(db::Connection& conn);

// Makes the checks of one table of the schema on its rows as they stand (a table filled again
// by the rebuild), inside the caller's write transaction.
void assicuraLimitiTabella(db::Connection& conn, const QString& tabella);

} // namespace fx::schema
