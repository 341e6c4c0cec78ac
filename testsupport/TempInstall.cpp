/*
 * Builds the temporary folder tree a test uses as its installation and writes files into it; a
 * folder or file that cannot be made stops the test with an exception.
 */
#include "testsupport/TempInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace fx::test {

TempInstall::TempInstall() : dir_(QDir::tempPath() + QStringLiteral("/fixora-test-XXXXXX"))
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    root_ = dir_.path();
    QDir d(root_);
    // mkpath makes missing parents too, so Archivi and SP need no entries of their own.
    for (const char* sub : {"Archivi/Backup", "Archivi/Allegati", "SP/ModuliStampaRicevute"}) d.mkpath(QString::fromLatin1(sub));
}

QString TempInstall::path(const QString& relative) const
{
    return root_ + u'/' + relative;
}

QString TempInstall::writeFile(const QString& relative, const QByteArray& content) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write " + full.toStdString());
    return full;
}

} // namespace fx::test
