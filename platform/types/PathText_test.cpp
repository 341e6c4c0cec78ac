/*
 * Checks that both halves of a path are cut at the same last separator, whichever of the two kinds
 * it is.
 */
#include "platform/types/PathText.h"

#include <gtest/gtest.h>

using namespace fx;

TEST(PathText, FileNameIsTheTextAfterTheLastSeparator)
{
    // A path ending in a separator has an empty name, and in a mixed path the later separator
    // wins.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Archivi\\dati.mdb", "dati.mdb"},
        {"dati.mdb", "dati.mdb"},
        {"C:\\Archivi\\", ""},
        {"/srv/fixora/Archivi/FixoraDB.db", "FixoraDB.db"},
        {"a\\b/c.txt", "c.txt"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(pathtext::fileName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
}

TEST(PathText, FolderIsTheTextBeforeTheLastSeparatorUnlessItIsFirst)
{
    // A separator in first place yields no folder, so "/logcmd.txt" gives the same empty text as a
    // bare name.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Archivi\\dati.mdb", "C:\\Archivi"},
        {"dati.mdb", ""},
        {"\\dati.mdb", ""},
        {"/srv/fixora/logcmd.txt", "/srv/fixora"},
        {"/logcmd.txt", ""},
        {"C:\\Archivi\\", "C:\\Archivi"},
    };
    for (const auto& c : cases) EXPECT_EQ(pathtext::folder(QString::fromLatin1(c.path)), QString::fromLatin1(c.folder)) << c.path;
}
