// A program built against the interface header: it creates the object through the
// library's factory and calls members by their place in the interface table.
#include "components/utilfunctions/TestUi.h"
#include "components/utilfunctions/UtilFunctions.h"
#include "testsupport/BuildPaths.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
bool consoleLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libTerminaleNascosto.so");
}
} // namespace

TEST(Interface, ConsoleLibraryIsLoadedOnlyByTheFirstCommand)
{
    auto u = fx::makeUtilFunctions();
    TestUi ui;
    u->InitializeLibrary(QStringLiteral("Provider=SQLite;Data Source=Archivi/FixoraDB.db"));
    EXPECT_EQ(u->ArrotondaEuro(*fx::Currency::parse(QStringLiteral("2.345"))), *fx::Currency::parse(QStringLiteral("2.35")));
    EXPECT_EQ(u->SqlSafe(QStringLiteral("L'Aquila")), QStringLiteral("L`Aquila"));
    EXPECT_EQ(u->EAN13ChekDigit(QStringLiteral("400638133393")), 1);
    EXPECT_FALSE(consoleLibraryLoaded());

    const QString out = u->EseguiComandoConsole(fx::test::buildPath(CONSOLE_TEST_CHILD) + QStringLiteral(" out:pronto err:-ok"));
    EXPECT_EQ(out, QStringLiteral("pronto-ok"));
    EXPECT_TRUE(consoleLibraryLoaded());
}
