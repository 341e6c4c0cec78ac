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

namespace fx::db {
class Connection;
}
namespace fx::os {
class SettingsStore;
}

namespace fx::frame {

struct Connessione {
    QString percorsoDatabase; // the SQLite file; empty on a server
    QString stringa; // StrConnessioneDB
};

// <folder>/Archivi/FixoraDB.db, with a single separator also at the root.
QString PercorsoDatabaseIn(const QString& cartellaProgramma);

// Before the SQLite file is opened: true when it is to be created (a true first start: no
// file, no copies in Archivi/Backup, no command log, no record in the settings store that the
// file was made or used). A file of zero length, or a missing file (or Archivi folder) where
// the installation has been used, throws DbError with what to do: an empty database must never
// take the place of the shop's data unnoticed.
bool DaCreareAlPrimoAvvio(
    const QString& cartellaProgramma, const QString& percorsoDatabase, const os::SettingsStore& impostazioni);

// Records in the settings store that the SQLite file exists (made by this start, or found):
// from then on a missing file is a lost database, never a first start.
void RegistraDatabaseInUso(os::SettingsStore& impostazioni, const QString& percorsoDatabase);

// Once the SQLite file is open: a database the program may read but not write (the file's or
// its folder's permissions, a share mounted read-only) throws DbError ReadOnly saying so and
// what to do, before any save or copy fails on it.
void ControllaDatabaseScrivibile(db::Connection& cn, const QString& percorsoDatabase);

// Reads database.conf when present; throws DbError on an unreadable file, an unknown
// provider or a password written in it.
Connessione ConnessioneDaInstallazione(const QString& cartellaProgramma);

} // namespace fx::frame
