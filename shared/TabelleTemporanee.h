#pragma once
// Numbered work tables ("Temp1" ... "Temp2000") for the reports that need a list of keys.
#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::shared {

class Avvisi;

// Creates a temporary table without columns, private to the connection (it goes when the
// connection closes), under a free name drawn from Temp1 ... Temp2000, and returns the name;
// the caller adds its columns, fills the table, uses it on the same connection and drops it.
// After 500 failed draws it tells "Impossibile creare tabella temporanea." and gives empty text.
QString CreaTabellaTemporanea(db::Connection& connessione, Avvisi& avvisi);

// Drops every table whose name begins with "Temp" (letter case exact) in the database of
// the connection string, on a connection of its own.
void CancellaTabelleTemporanee(const QString& stringaConnessione);

} // namespace fx::shared
