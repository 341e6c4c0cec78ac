#pragma once
// Where the main program finds its database: the setting file database.conf in the
// installation folder names a server; without it, the SQLite file Archivi/FixoraDB.db.
//
//   # database.conf
//   Provider=PostgreSQL
//   Host=192.168.1.10
//   Port=5432
//   Database=fixora
//   User=negozio
//
// No password in the file: libpq's password file (~/.pgpass) or service file holds it.
#include <QString>

namespace fx::frame {

struct Connessione {
    QString percorsoDatabase;   // the SQLite file; empty on a server
    QString stringa;            // StrConnessioneDB
};

// <folder>/Archivi/FixoraDB.db, with a single separator also at the root.
QString PercorsoDatabaseIn(const QString& cartellaProgramma);

// Before the SQLite file is opened: true when it is to be created (a true first start: no
// file, no copies in Archivi/Backup, no command log). A file of zero length, or a missing
// file (or Archivi folder) where the installation has been used, throws DbError with what to
// do: an empty database must never take the place of the shop's data unnoticed.
bool DaCreareAlPrimoAvvio(const QString& cartellaProgramma, const QString& percorsoDatabase);

// Reads database.conf when present; throws DbError on an unreadable file, an unknown
// provider or a password written in it.
Connessione ConnessioneDaInstallazione(const QString& cartellaProgramma);

} // namespace fx::frame
