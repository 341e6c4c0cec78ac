#pragma once
// Values turned into pieces of the SQL statements the programs compose, and the engine's
// read-cache refresh.
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::shared {

// The quote filter of text values: Null or Empty give empty text, every apostrophe
// becomes a backquote, nothing else changes. Never fails.
QString SostituisciApici(const Value& valore);

// The amount as a number literal: 1234.5, 12, -0.25 (at most four decimals).
QString ValutaPerSQL(Currency importo);

// A date text read by the Italian rules as "d-Mon-yyyy", for a literal between # signs.
// Throws ComError TypeMismatch when the text is no date.
QString DataInglese(const QString& data);

// Before reading rows another connection may have just written; nothing on a closed
// connection.
void AggiornaCacheJet(db::Connection& connessione);

} // namespace fx::shared
