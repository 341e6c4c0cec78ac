/*
 * Checks that values and empty groups outlive the store that wrote them, and that the default file
 * follows XDG_CONFIG_HOME.
 */
#include "platform/os/Settings.h"

#include "platform/os/System.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fx::os;

TEST(Settings, ValuesPersistAcrossStores)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registro.ini"));
    {
        // The inner scope destroys this store, so the one after it has to read everything back
        // from the file.
        SettingsStore s(file);
        EXPECT_FALSE(s.contains(QStringLiteral("Software/Fixora/Porta")));
        ASSERT_TRUE(s.setValue(QStringLiteral("Software/Fixora/Porta"), QStringLiteral("COM3")));
        ASSERT_TRUE(s.createGroup(QStringLiteral("Software/Vuota")));
    }
    SettingsStore s(file);
    EXPECT_EQ(s.value(QStringLiteral("Software/Fixora/Porta")).toString(), QStringLiteral("COM3"));
    EXPECT_TRUE(s.containsGroup(QStringLiteral("Software/Vuota")));
    EXPECT_TRUE(s.containsGroup(QStringLiteral("Software/Fixora")));
    EXPECT_FALSE(s.containsGroup(QStringLiteral("Software/Altro")));
    s.remove(QStringLiteral("Software/Fixora/Porta"));
    // A further store is opened while s is still alive, which shows that remove reached the file
    // without waiting for the destructor.
    EXPECT_FALSE(SettingsStore(file).contains(QStringLiteral("Software/Fixora/Porta")));
}

TEST(Settings, DefaultStoreIsInTheUsersConfigurationFolder)
{
    QTemporaryDir dir;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(SettingsStore::defaultFile(), dir.path() + QStringLiteral("/fixora/registro.ini"));
    EXPECT_EQ(configDir(), dir.path() + QStringLiteral("/fixora"));
    // The variable belongs to the whole process and is put back for later tests; one that was
    // unset or empty ends up unset.
    if (old.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}
