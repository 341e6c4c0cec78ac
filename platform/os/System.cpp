/*
 * Answers questions about the machine and its folders through Qt, and finds the installation from
 * the place of the loaded library unless a folder was set by hand.
 */
#include "platform/os/System.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <dlfcn.h>

namespace fx::os {

QString computerName()
{
    return QSysInfo::machineHostName();
}

QString userProfileDir()
{
    return QDir::homePath();
}

QString userAppDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString configDir()
{
    const QString dir = userAppDataDir() + QStringLiteral("/fixora");
    QDir().mkpath(dir);
    return dir;
}

QString allUsersDataDir()
{
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The user's own data folder is among the standard locations, so it is skipped to reach the
    // first one that belongs to the system.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& d : dirs) {
        if (d != own)
            return d;
    }
    return QStringLiteral("/usr/share");
}

QString moduleDirOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

namespace {
QString& installationOverride()
{
    // A static inside the function is built on first use, whatever the initialization order of
    // other units.
    static QString dir;
    return dir;
}
} // namespace

void setInstallationDir(const QString& dir)
{
    installationOverride() = dir;
}

QString installationDir()
{
    if (!installationOverride().isEmpty())
        return installationOverride();
    // This function's own address identifies the library that holds it. For a library in
    // /opt/fixora/lib, moduleDirOf gives that folder and absolutePath then gives its parent,
    // /opt/fixora.
    const QString lib = moduleDirOf(reinterpret_cast<const void*>(&installationDir));
    return QFileInfo(lib).absolutePath();
}

} // namespace fx::os
