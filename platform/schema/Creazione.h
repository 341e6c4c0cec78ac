#pragma once
// Creation of tables from the schema description and of new databases at any version.
#include "platform/schema/Schema.h"

#include <memory>

namespace fx::db {
class Connection;
}

namespace fx::schema {

class ReporterAggiornamento;

// Creates the table with the columns it comes with, its seed rows and the indexes
// created together with it. With conColonneEliminate false the base columns that a
// later step drops are left out (a missing base table added to a newer database).
void creaTabella(db::Connection& conn, const Tabella& tabella, bool conColonneEliminate = true);

// Inserts one seed row.
void inserisciRiga(db::Connection& conn, const QString& tabella, const Riga& riga);

// Creates every base table with its base columns and seed rows, the settings row at
// VersioneBase, in one transaction.
void creaDatabaseBase(db::Connection& conn);

// On an empty database: the schema at the version given, one of the chain's
// (VersioneBase: the base database only). No copy is taken.
void creaSchema(const QString& strConnessione, const QString& versione, ReporterAggiornamento& reporter,
    const ValoriInstallazione& valori = {});

// Creates a new database (it must not exist) with the schema at the version given.
void creaDatabase(const QString& strConnessione, const QString& versione, ReporterAggiornamento& reporter,
    const ValoriInstallazione& valori = {});

} // namespace fx::schema
