// Entry point of the test programs that run on the real X server with its window manager
// (scripts/xserver.sh, started by test.sh, exports FIXORA_TEST_DISPLAY): Qt's xcb platform
// on that display, whatever QT_QPA_PLATFORM the test environment gives the other programs;
// otherwise as TestMain.cpp. A source of the program itself, so that it stands in for the
// test support's main (which the linker then never takes from its library).
#include "platform/ui/Dialogs.h"
#include "platform/ui/UiSetup.h"
#include "testsupport/StatoProgramma.h"

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <gtest/gtest.h>

// Beside the test support's suppressions: what the D-Bus library keeps for the life of the
// process once Qt's xcb platform has asked the session bus (accessibility, the desktop theme).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest does when it reads them) needs no screen.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    const QByteArray display = qgetenv("FIXORA_TEST_DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(stderr,
            "ERRORE: questi test girano sul server X di prova con il suo window manager, che non è avviato.\n"
            "  ./test.sh lo avvia; a mano: . scripts/xserver.sh; fixora_x_start\n");
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    fx::test::InstallaRipristinoStato();
    QApplication app(argc, argv);
    fx::ui::setUpItalianUi(app);
    fx::ui::centreNewWindows(app);
    return RUN_ALL_TESTS();
}
