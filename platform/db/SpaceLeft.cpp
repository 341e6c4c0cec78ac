/*
 * Measures how many bytes are free where the database lies and where temporary files go, and turns
 * the two measurements into one Italian message. A figure that can't be read stays negative all
 * the way through and never counts as a shortage. The text function measures nothing itself: it
 * works on the two FolderSpace values and the database size it is given.
 */
#include "platform/db/SpaceLeft.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <algorithm>

namespace fx::db {

namespace {

long long freeBytesOf(const QString& folder)
{
    const QStorageInfo s(folder);
    return s.isValid() && s.isReady() ? s.bytesAvailable() : -1;
}

QString size(long long bytes)
{
    return QLocale(QLocale::Italian, QLocale::Italy).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

FolderSpace databaseFolderSpace(const QString& databasePath)
{
    const QString folder = QFileInfo(databasePath).absolutePath();
    return {QDir::toNativeSeparators(folder), freeBytesOf(folder)};
}

FolderSpace temporaryFolderSpace()
{
    QStringList candidates;
    for (const char* name : {"SQLITE_TMPDIR", "TMPDIR"})
        if (const QString v = qEnvironmentVariable(name); !v.isEmpty())
            candidates << v;
    candidates << QStringLiteral("/var/tmp") << QStringLiteral("/usr/tmp") << QStringLiteral("/tmp") << QStringLiteral(".");
    // The first existing, writable folder wins, so a variable that names a missing folder is
    // passed over. With none usable, the result has an empty path and unknown space.
    for (const QString& c : candidates) {
        const QFileInfo f(c);
        if (f.isDir() && f.isWritable())
            return {QDir::toNativeSeparators(f.absoluteFilePath()), freeBytesOf(c)};
    }
    return {};
}

QString fullDatabaseText(const FolderSpace& database, const FolderSpace& temporary, long long databaseBytes)
{
    // A 10 MB database needs 64 MB free, a 200 MB one needs 200 MB: with 150 MB left, only the
    // second is short.
    const long long enough = std::max(databaseBytes, 64LL * 1024 * 1024);
    const auto short_ = [enough](const FolderSpace& f) { return f.freeBytes >= 0 && f.freeBytes < enough; };
    // The database's folder is judged first, so when both are short the message names that one
    // alone.
    if (short_(database))
        return QStringLiteral("Il disco del database è pieno: l'operazione non è stata eseguita. Liberare spazio nella "
                              "cartella %1 (liberi %2) e riprovare.")
            .arg(database.path, size(database.freeBytes));
    if (short_(temporary))
        return QStringLiteral("La cartella dei file temporanei %1 è piena: l'operazione non è stata eseguita. Liberare "
                              "spazio (liberi %2) e riprovare.")
            .arg(temporary.path, size(temporary.freeBytes));
    const auto told = [](const FolderSpace& f) {
        return f.freeBytes >= 0 ? QStringLiteral("%1 liberi in %2").arg(size(f.freeBytes), f.path)
                                : QStringLiteral("spazio non noto in %1").arg(f.path);
    };
    return QStringLiteral("Il database ha rifiutato la scrittura per mancanza di spazio, ma i dischi non sono pieni (%1 per "
                          "il database, %2 per i file temporanei): l'operazione non è stata eseguita e i dati sono "
                          "rimasti come prima. Riprovare; se si ripete, chiamare l'assistenza.")
        .arg(told(database), told(temporary));
}

} // namespace fx::db
