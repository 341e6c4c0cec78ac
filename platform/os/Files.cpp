/*
 * Gives out unique names in a private temporary folder and reads and writes whole files.
 * temporaryName first has privateTempDir create or check the folder, then reserves a number there
 * with a marker file. Failures are returned as an empty or false result, with a text put in
 * `error` when the caller passed one.
 */
#include "platform/os/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fx::os {

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString systemError(const QString& what, int err)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

QString privateTempDir(QString* error)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/fixora-") + QString::number(::getuid());
    const QByteArray native = QFile::encodeName(dir);
    // EEXIST is no failure: the folder of an earlier call is used again, after the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, systemError(dir, errno));
        return QString();
    }
    struct stat st { };
    // lstat looks at the link itself; stat would follow it and report the folder it points to.
    if (::lstat(native.constData(), &st) != 0) {
        setError(error, systemError(dir, errno));
        return QString();
    }
    // Another user's folder, or a link planted in its place, is never used.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        setError(error, dir + QStringLiteral(": cartella temporanea non privata"));
        return QString();
    }
    // 077 covers the rights of group and others: mode 0755 leaves 055, so the folder is set back
    // to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        setError(error, systemError(dir, errno));
        return QString();
    }
    return dir;
}

QString temporaryName(const QString& prefix, const QString& suffix, QString* error)
{
    const QString dir = privateTempDir(error);
    if (dir.isEmpty())
        return QString();
    quint32 n = QRandomGenerator::global()->bounded(1u, 0xFFFFu);
    // The start is random from 1 to 65534 and the step wraps 65535 to 1, so 65535 attempts try
    // each number exactly once.
    for (int attempt = 0; attempt < 0xFFFF; ++attempt, n = n % 0xFFFF + 1) {
        // The marker carries the name's own stem, so that prefixes such as "Fix" and "Fix1"
        // can never be given the same name ("Fix" + 11 and "Fix1" + 1).
        const QString stem = dir + u'/' + prefix + QString::number(n);
        const QString result = stem + u'.' + suffix;
        if (QFileInfo::exists(result))
            continue;
        const QString marker = stem + QStringLiteral(".TMP");
        // O_EXCL lets just one of several processes create the marker. The others get EEXIST and
        // go on to the next number.
        const int fd = ::open(QFile::encodeName(marker).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return result;
        }
        // Another error, such as a full disk, would come back for the next numbers too, so the
        // search ends here.
        if (errno != EEXIST) {
            setError(error, systemError(marker, errno));
            return QString();
        }
    }
    setError(error, dir + QStringLiteral(": nessun nome temporaneo libero"));
    return QString();
}

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place of `path` only on commit; a return
    // before that leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    if (file.write(data) != data.size()) {
        setError(error, path + QStringLiteral(": ") + file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> readWholeFile(const QString& path, QString* error)
{
    QFile file(path);
    // A folder also fails this test and gets the same message as a missing file.
    if (!QFileInfo(path).isFile()) {
        setError(error, path + QStringLiteral(": file non trovato"));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, path + QStringLiteral(": ") + file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace fx::os
