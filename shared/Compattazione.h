#pragma once
// Compaction of the database.
#include <QString>

namespace fx::shared {

// Compacts the database (the path of its SQLite file, or a connection string). The
// compaction is atomic: the database path always holds a complete file. It refuses,
// leaving the database untouched, while another connection holds it; a failure shows the
// engine's description and "Errore grave durante la compattazione. Chiamare assistenza!"
// and gives false.
bool CompattaDatabase(const QString& database);

} // namespace fx::shared
