/*
 * Takes the periodic copy of the database and clears away what interrupted copies left.
 * ControllaBackupPeriodico leads: it cleans the backup folder, reads the last date, decides
 * whether a copy is due, takes it and only then moves the date. A copy is written under a hidden
 * partial name and renamed when whole. BloccoCopia holds a file lock beside it meanwhile, and the
 * cleaning tries the same lock to tell a leftover from a copy still being written, so both must
 * agree on the partial name and the lock's name.
 */
#include "main/frame/BackupPeriodico.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx::frame {

namespace {

// ".FixoraDB.db_2026_12_15_9_4_30.0123456789ab.parziale": the name a copy is written under.
const QRegularExpression& nomeParziale()
{
    // The twelve hexadecimal digits keep other hidden files out: ".appunti.parziale" does not
    // match. A change to the name built in CopiaSenzaSovrascrivere must be made here too.
    static const QRegularExpression re(QStringLiteral("^\\..+\\.[0-9a-f]{12}\\.parziale$"));
    return re;
}

QString bloccoDi(const QString& parziale)
{
    return parziale + QStringLiteral(".blocco");
}

// The files a copy leaves beside its own: its lock, and the engine's journal, log and shared
// memory while it is written.
const QStringList& compagniDellaCopia()
{
    static const QStringList suffissi{
        QStringLiteral(".blocco"), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffissi;
}

} // namespace

BloccoCopia::BloccoCopia(const QString& parziale) : percorso_(bloccoDi(parziale))
{
    const QByteArray nome = QFile::encodeName(percorso_);
    // A start that cleans the folder may take and remove the file between its opening and its
    // lock: the lock then holds a file no longer there, and is taken again.
    for (;;) {
        // O_CLOEXEC keeps the descriptor from programs started meanwhile: the lock lives until its
        // last descriptor is closed, so an heir would prolong it.
        fd_ = ::open(nome.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("impossibile creare il file ") + percorso_);
        // A file system without these locks still takes the copy: no start can then tell a
        // leftover from a copy in progress there, and none is removed (RimuoviCopieInterrotte).
        int bloccato;
        // Waits for the lock, and waits again when a signal interrupts the call.
        while ((bloccato = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) { }
        if (bloccato != 0)
            return;
        // Same inode and device: the name still leads to the file that was locked. Otherwise the
        // loop opens the name afresh.
        struct stat aperto { };
        struct stat nellaCartella { };
        if (::fstat(fd_, &aperto) == 0 && ::stat(nome.constData(), &nellaCartella) == 0 && aperto.st_ino == nellaCartella.st_ino
            && aperto.st_dev == nellaCartella.st_dev)
            return;
        ::close(fd_);
    }
}

// The name is removed while the lock is still held. In the opposite order another program could
// lock the file in between and then lose its name.
BloccoCopia::~BloccoCopia()
{
    ::unlink(QFile::encodeName(percorso_).constData());
    ::close(fd_);
}

// First gathers the names of partial copies, then tries the lock of each. A companion file is
// traced back to its copy by cutting its suffix, so a journal whose copy is already gone still
// leads to a cleaning.
void RimuoviCopieInterrotte(const QString& cartella)
{
    QStringList parziali;
    const QStringList nomi = QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& nome : nomi) {
        QString copia = nome;
        for (const QString& suffisso : compagniDellaCopia())
            if (nome.endsWith(suffisso))
                copia = nome.chopped(suffisso.size());
        // A copy, its lock and its journal give the same name three times; it is handled once.
        if (nomeParziale().match(copia).hasMatch() && !parziali.contains(copia))
            parziali << copia;
    }
    for (const QString& nome : parziali) {
        const QString copia = QDir(cartella).filePath(nome);
        const QByteArray blocco = QFile::encodeName(bloccoDi(copia));
        // Created when missing, so that a leftover without a lock file goes through the same test.
        const int fd = ::open(blocco.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        // Held: the copy is still being written, by this or another workstation.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QFile::remove(copia);
            // The lock file is left for last and removed while still held, so that the copy's
            // files go under its protection.
            for (const QString& suffisso : compagniDellaCopia())
                if (suffisso != QLatin1String(".blocco"))
                    QFile::remove(copia + suffisso);
            ::unlink(blocco.constData());
        }
        ::close(fd);
    }
}

QDateTime OraDiSistema()
{
    return QDateTime::currentDateTime();
}

// Only the year is padded, so the order of the names is not that of time: day 10 sorts before day
// 9.
QString NomeCopiaPeriodica(const QString& nomeFile, const QDateTime& quando)
{
    const QDate d = quando.date();
    const QTime t = quando.time();
    return QStringLiteral("%1_%2_%3_%4_%5_%6_%7")
        .arg(nomeFile)
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

// The seconds are left out: two moments in the same minute give the same name.
QString NomeCopiaManuale(const QString& nomeFile, const QDateTime& quando)
{
    const QDate d = quando.date();
    const QTime t = quando.time();
    return QStringLiteral("%1%2_%3_%4_%5_%6")
        .arg(nomeFile)
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute());
}

// Only the day counts, not the hour. A last copy on 9 December gives 14 as the limit, so one is
// due on the 15th; from the 10th the limit is the 15th itself and none is due. A date in the
// future puts the copy off.
bool BackupDovuto(const Value& dataUltimoBackup, const QDate& oggi)
{
    const QDateTime ultimo = dataUltimoBackup.toDateTime();
    if (dataUltimoBackup.isMissing() || !ultimo.isValid())
        return true;
    return oggi > ultimo.date().addDays(5);
}

QString NomeFileDatabase(const fx::db::Connection& cn)
{
    const auto cs = fx::db::ConnectionString::parse(cn.connectionString());
    if (cs.engine == fx::db::Engine::SQLite)
        return QFileInfo(cs.dataSource).fileName();
    return cs.database + QStringLiteral(".dump");
}

QString CartellaBackup(const fx::db::Connection& cn, const QString& cartellaProgramma)
{
    const auto cs = fx::db::ConnectionString::parse(cn.connectionString());
    if (cs.engine == fx::db::Engine::SQLite)
        return QFileInfo(cs.dataSource).absoluteDir().filePath(QStringLiteral("Backup"));
    return QDir(cartellaProgramma).filePath(QStringLiteral("Archivi/Backup"));
}

QString CopiaSenzaSovrascrivere(fx::db::Connection& cn, const QString& destinazione)
{
    const QFileInfo info(destinazione);
    const QDir cartella = info.absoluteDir();
    // In the same folder as the final name, so the rename stays within one file system. The first
    // 12 digits of the UUID keep simultaneous copies apart.
    const QString temporaneo = cartella.filePath(
        QStringLiteral(".%1.%2.parziale").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    // Taken before the first byte is written, or a start elsewhere could remove the copy as a
    // leftover. It is released on leaving, by exception too.
    const BloccoCopia inCorso(temporaneo);
    try {
        cn.copyTo(temporaneo);
    } catch (...) {
        QFile::remove(temporaneo);
        throw;
    }
    // Restricted before the rename, so the final name never shows wider permissions.
    QFile::setPermissions(temporaneo, QFile::ReadOwner | QFile::WriteOwner);
    // Rename refuses an existing name, so a copy taken meanwhile by another start keeps its file.
    for (int n = 1; n < 1000; ++n) {
        // The plain name first, then "_2" up to "_999". A rename that fails for another reason
        // also moves on to the next number.
        const QString nome = n == 1 ? info.absoluteFilePath() : QStringLiteral("%1_%2").arg(info.absoluteFilePath()).arg(n);
        if (!QFileInfo::exists(nome) && QFile::rename(temporaneo, nome))
            return nome;
    }
    QFile::remove(temporaneo);
    throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("Nessun nome libero per la copia ") + destinazione);
}

QString CopiaDatabaseInBackup(fx::db::Connection& cn, const QString& cartellaProgramma, const QDateTime& quando)
{
    const QString cartella = CartellaBackup(cn, cartellaProgramma);
    if (!QFileInfo::exists(cartella)) {
        if (!QDir().mkpath(cartella))
            throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("impossibile creare la cartella ") + cartella);
        // Only a folder made here is restricted; an existing one keeps its permissions.
        QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Also catches a plain file that bears the folder's name.
    if (!QFileInfo(cartella).isDir() || !QFileInfo(cartella).isWritable())
        throw fx::db::DbError(fx::db::DbError::Generic, QStringLiteral("impossibile scrivere nella cartella ") + cartella);
    return CopiaSenzaSovrascrivere(cn, QDir(cartella).filePath(NomeCopiaPeriodica(NomeFileDatabase(cn), quando)));
}

QString ControllaBackupPeriodico(const QString& strConn, const QString& cartellaProgramma, const Orologio& orologio)
{
    auto cn = fx::db::Connection::open(strConn);
    const QString cartella = CartellaBackup(*cn, cartellaProgramma);
    // Done at each start, even when no copy is due.
    if (QFileInfo(cartella).isDir())
        RimuoviCopieInterrotte(cartella);
    const Value ultimo = cn->scalar(QStringLiteral("Select DataUltimoBackup From TImpostazioni"));
    // Read once, so that the copy's name and the recorded date agree even around midnight.
    const QDateTime adesso = orologio();
    if (!BackupDovuto(ultimo, adesso.date()))
        return {};
    const QString copia = CopiaDatabaseInBackup(*cn, cartellaProgramma, adesso);
    // After the copy: if that throws, the old date stays and the next start tries again.
    cn->execute(QStringLiteral("Update TImpostazioni Set DataUltimoBackup = ?"), {adesso.date()});
    return copia;
}

} // namespace fx::frame
