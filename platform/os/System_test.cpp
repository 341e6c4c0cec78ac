/*
 * Compares the system facts with Qt's answers and the installation folder with the build's
 * distribution folder, with and without an override.
 */
#include "platform/os/System.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempInstall.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace fx::os;

TEST(System, ComputerNameAndProfile)
{
    EXPECT_EQ(computerName(), QSysInfo::machineHostName());
    EXPECT_FALSE(computerName().isEmpty());
    EXPECT_EQ(userProfileDir(), QDir::homePath());
    EXPECT_FALSE(allUsersDataDir().isEmpty());
}

TEST(System, InstallationIsTheParentOfTheLibraryFolder)
{
    const QString dist = fx::test::distDir();
    // Canonical paths resolve symbolic links, so two spellings of the same folder compare equal.
    EXPECT_EQ(QFileInfo(installationDir()).canonicalFilePath(), QFileInfo(dist).canonicalFilePath());
}

TEST(System, ATestCanRunOnACopyOfTheInstallation)
{
    const fx::test::TempInstall copia;
    setInstallationDir(copia.root());
    EXPECT_EQ(installationDir(), copia.root());
    // The override is global to the process; left set, it would send later tests to the copy.
    setInstallationDir(QString());
    EXPECT_EQ(QFileInfo(installationDir()).canonicalFilePath(), QFileInfo(fx::test::distDir()).canonicalFilePath());
}
