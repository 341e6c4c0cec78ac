// Test entry point: Qt on the offscreen platform, Italian locale and Qt texts, the guard of
// the program-wide state, then GoogleTest.
#include "platform/ui/Dialogs.h"
#include "platform/ui/UiSetup.h"
#include "testsupport/StatoProgramma.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ::testing::InitGoogleTest(&argc, argv);
    fx::test::InstallaRipristinoStato();
    QApplication app(argc, argv);
    fx::ui::setUpItalianUi(app);
    fx::ui::centreNewWindows(app);
    return RUN_ALL_TESTS();
}
