#pragma once
// Facts about the machine, the user and the installation in their Linux form.
#include <QString>

namespace fx::os {

// The host name; empty when the system gives none.
QString computerName();
// The user's home, in place of the profile folder (HOMEDRIVE + HOMEPATH, USERPROFILE).
QString userProfileDir();
// The user's configuration folder of the suite ($XDG_CONFIG_HOME/fixora), created on demand.
QString configDir();
// The user's application-data folder (the roaming AppData of Windows): $XDG_CONFIG_HOME.
QString userAppDataDir();
// The folder of data shared by every user of the machine (ProgramData): the first system
// data folder (/usr/local/share).
QString allUsersDataDir();
// The installation folder: the parent of the folder that holds the suite's shared
// libraries (lib/), the same for the programs of the top folder and of SP/.
QString installationDir();
// A test runs the suite on a copy of its installation: installationDir() gives `dir` from
// then on; empty gives back the folder found from the libraries.
void setInstallationDir(const QString& dir);
// The folder of the shared library or program that holds `address`.
QString moduleDirOf(const void* address);

} // namespace fx::os
