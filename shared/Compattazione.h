#pragma once
// Compaction of the database.
#include <QString>

namespace fx::shared {

class Avvisi;

// Compacts the database (the path of its SQLite file, or a connection string). The
// compaction is atomic: the database path always holds a complete file. It refuses,
// leaving the database untouched, while another connection holds it (the wait for it shows the
// database-wait notice); a failure tells the engine's description and "Errore grave durante la
// compattazione. Chiamare assistenza!" (a warning) and gives false. A file held elsewhere asks
// instead to close the suite's other programs, naming those of this computer.
bool CompattaDatabase(const QString& database, Avvisi& avvisi);

} // namespace fx::shared
