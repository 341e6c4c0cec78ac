#pragma once
// Copies of the database: the periodic one at start into Archivi/Backup, the names of the
// periodic and manual copies. Copies go through the database layer's consistent copy, so
// they are whole even while other workstations write.
#include "platform/types/Value.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace fx::db {
class Connection;
}

namespace fx::frame {

using Orologio = std::function<QDateTime()>;
QDateTime OraDiSistema();

// "FixoraDB.db" at 5:07:09 on 14/12/2026 -> "FixoraDB.db_2026_12_14_5_7_9"
QString NomeCopiaPeriodica(const QString& nomeFile, const QDateTime& quando);
// "FixoraDB.db" at 5:07 on 14/12/2026 -> "FixoraDB.db2026_12_14_5_7"
QString NomeCopiaManuale(const QString& nomeFile, const QDateTime& quando);

// A copy is due on the sixth day after the last one; a missing date means one is due.
bool BackupDovuto(const Value& dataUltimoBackup, const QDate& oggi);

// The name the database goes by in copy names: the SQLite file name, or the server database's
// name with ".dump" (a pg_dump custom-format file).
QString NomeFileDatabase(const fx::db::Connection& cn);
// Archivi/Backup: next to the SQLite file, or below the installation folder for a server.
QString CartellaBackup(const fx::db::Connection& cn, const QString& cartellaProgramma);

// Held for as long as a copy is written under its temporary name (a partial copy): a lock on
// the file beside it with ".blocco" added, which goes when the copy ends. A program killed
// meanwhile leaves both, and its lock with it is gone.
class BloccoCopia {
public:
    explicit BloccoCopia(const QString& parziale);
    ~BloccoCopia();
    BloccoCopia(const BloccoCopia&) = delete;
    BloccoCopia& operator=(const BloccoCopia&) = delete;

private:
    QString percorso_;
    int fd_ = -1;
};

// The partial copies of the folder that no program is writing any more (their program was
// killed), with their lock files; a copy under way, here or on another workstation, stays.
void RimuoviCopieInterrotte(const QString& cartella);

// Copies the database to that path, or to the path with "_2", "_3"... when the name is
// taken: a copy never replaces a file. It is written under a temporary name in the same
// folder and renamed when whole, readable by its owner only. Returns the copy's path.
QString CopiaSenzaSovrascrivere(fx::db::Connection& cn, const QString& destinazione);

// Copies the database into the backup folder (created when missing, owner only); returns
// the copy's path. A folder that cannot be written is a DbError that says so.
QString CopiaDatabaseInBackup(fx::db::Connection& cn, const QString& cartellaProgramma, const QDateTime& quando);

// At start: removes the partial copies a killed program left in the backup folder; when a copy
// is due, copies the database and moves DataUltimoBackup to today.
// Returns the copy's path, empty when none was due.
QString ControllaBackupPeriodico(const QString& strConn, const QString& cartellaProgramma, const Orologio& orologio);

} // namespace fx::frame
