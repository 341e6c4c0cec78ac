// The news window under a real window manager: the manager knows that it belongs to the main
// window and keeps it above after a click on the main window; Esc closes it; opened again
// from the menu it comes forward with the focus. Clicks and keys are a person's, sent
// through the server.
#include "main/frame/Contesto.h"
#include "main/frame/FrameDiProva.h"
#include "main/frame/MainForm.h"
#include "main/frame/frmNovita.h"
#include "platform/ui/SingleInstance.h"
#include "testsupport/ServerX.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>

using namespace fx::frame;
namespace x = fx::test::x;

namespace {

constexpr std::uint32_t kEsc = 0xff1b; // XK_Escape

class NovitaSulDesktop : public fx::test::FrameDiProva {
protected:
    NovitaSulDesktop()
    {
        contestoDellInstallazione();
        principale = new MainForm;
        principale->show();
    }
    ~NovitaSulDesktop() override
    {
        fx::ui::SingleInstance<frmNovita>::release();
        delete principale.data();
    }
    // The news window from the main window's command, once the manager gave it the focus.
    frmNovita* apri()
    {
        principale->azione(Comando::NovitaVersione)->trigger();
        frmNovita* n = fx::ui::SingleInstance<frmNovita>::find();
        if (n && !x::attendiAttiva(n))
            ADD_FAILURE() << "il window manager non ha dato il fuoco a «Novità»";
        return n;
    }
    // A person's click on the main window, where the news window does not cover it, and the
    // wait until the manager gave it the focus.
    bool clicSullaPrincipale(const QWidget* novita)
    {
        const QWidget* area = principale->centralWidget();
        const QPoint punto = x::sulloSchermo(area, QPoint(8, area->height() - 8));
        if (x::cornice(x::finestraDi(novita)).contains(punto)) {
            ADD_FAILURE() << "«Novità» copre l'angolo della finestra principale";
            return false;
        }
        // The manager may take a click while it still moves the focus of the last one: the
        // click is given again, a few times at most, until the main window is the active one.
        const auto attiva
            = [&] { return x::attiva() == x::finestraDi(principale) && QApplication::activeWindow() == principale; };
        for (int volta = 0; volta < 3; ++volta) {
            x::clic(punto);
            if (x::attendi(attiva, 4000))
                return true;
        }
        return false;
    }
    // Where the window is in the manager's stacking, from the bottom.
    static long posto(x::Finestra f)
    {
        const std::vector<x::Finestra> p = x::pila();
        const auto i = std::find(p.begin(), p.end(), f);
        return i == p.end() ? -1 : long(i - p.begin());
    }

    QPointer<MainForm> principale;
};

} // namespace

TEST_F(NovitaSulDesktop, TheWindowManagerKnowsItBelongsToTheMainWindow)
{
    ASSERT_TRUE(x::attendiAttiva(principale));
    const frmNovita* n = apri();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->parentWidget(), nullptr);
    EXPECT_FALSE(n->isModal());
    EXPECT_EQ(x::transitoriaPer(x::finestraDi(n)), x::finestraDi(principale));
}

TEST_F(NovitaSulDesktop, AClickOnTheMainWindowLeavesItAboveTheMainWindow)
{
    ASSERT_TRUE(x::attendiAttiva(principale));
    const QPointer<frmNovita> n = apri();
    ASSERT_TRUE(n);
    EXPECT_GT(posto(x::finestraDi(n)), posto(x::finestraDi(principale)));
    ASSERT_TRUE(clicSullaPrincipale(n));
    ASSERT_TRUE(n && n->isVisible());
    EXPECT_GE(posto(x::finestraDi(principale)), 0);
    EXPECT_GT(posto(x::finestraDi(n)), posto(x::finestraDi(principale)));
}

TEST_F(NovitaSulDesktop, EscClosesIt)
{
    ASSERT_TRUE(x::attendiAttiva(principale));
    const QPointer<frmNovita> n = apri();
    ASSERT_TRUE(n);
    x::tasto(kEsc);
    EXPECT_TRUE(x::attendi([&] { return n.isNull(); }));
    EXPECT_FALSE(fx::ui::SingleInstance<frmNovita>::exists());
    EXPECT_TRUE(principale && principale->isVisible());
}

// After a click on the main window, a click on the menu item brings the same window forward
// with the focus: Esc, pressed next, closes it.
TEST_F(NovitaSulDesktop, OpenedAgainFromTheMenuItTakesTheFocus)
{
    ASSERT_TRUE(x::attendiAttiva(principale));
    const QPointer<frmNovita> n = apri();
    ASSERT_TRUE(n);
    ASSERT_TRUE(clicSullaPrincipale(n));

    QMenuBar* barra = principale->menuBar();
    const QRect voce = barra->actionGeometry(principale->azione(Comando::NovitaVersione));
    ASSERT_FALSE(voce.isEmpty());
    x::clic(x::sulloSchermo(barra, voce.center()));
    EXPECT_TRUE(x::attendi([&] { return n && x::attiva() == x::finestraDi(n) && QApplication::activeWindow() == n; }));
    EXPECT_EQ(fx::ui::SingleInstance<frmNovita>::find(), n.data());
    EXPECT_GT(posto(x::finestraDi(n)), posto(x::finestraDi(principale)));
    x::tasto(kEsc);
    EXPECT_TRUE(x::attendi([&] { return n.isNull(); }));
    EXPECT_TRUE(principale && principale->isVisible());
}
