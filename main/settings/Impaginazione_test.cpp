// The settings window fits a 1366 × 768 screen on each of its tabs, its boxes as wide as what
// they hold; the views go to impaginazione/*.png for a person to look at.
#include "main/settings/OpzioniDiProva.h"
#include "main/settings/OpzioniSchede.h"
#include "main/settings/frmOpzioni.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "platform/ui/DialogScript.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/ServerHttpDiProva.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::settings;

namespace {

// Opens the window with both SMS gateway addresses set to a local test server, so a request made
// from the SMS tab goes there and not to the real services.
class SettingsLayout : public test::OpzioniDiProva {
protected:
    void SetUp() override
    {
        OpzioniDiProva::SetUp();
        if (HasFatalFailure())
            return;
        contesto.CartellaProgramma = cartella;
        contesto.StrConnessioneDB = contesto.StrConnessioneCorrente = database().connectionString();
    }
    void TearDown() override
    {
        // Reached by a static call, so what it holds is not tied to this fixture and is cleared
        // before the base is torn down.
        frame::Finestre::azzera();
        OpzioniDiProva::TearDown();
    }
    std::unique_ptr<frmOpzioni> apri()
    {
        ServiziOpzioni s;
        s.gateway.indirizzoClickatell = s.gateway.indirizzoInfoBip = gateway.indirizzo();
        s.fileChiave = segreti->keyFile();
        s.stampanti = QStringList{QStringLiteral("HP LaserJet"), QStringLiteral("Brother QL")};
        s.sitoProdotto = QStringLiteral("https://www.fixora.example");
        auto f = std::make_unique<frmOpzioni>(contesto, s);
        // The unique_ptr owns the window, so closing must not delete it as well.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        return f;
    }

    frame::Contesto contesto;
    fx::test::ServerHttpDiProva gateway;
    // A member, so it is in place before apri() builds the window.
    ui::DialogScript dialoghi;
};

TEST_P(SettingsLayout, EveryTabFitsTheScreen)
{
    auto f = apri();
    const QStringList p = test::problemiImpaginazione(f.get(), QStringLiteral("frmOpzioni"));
    EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
}

// The general tab: the switches in two columns, the numbers narrow beside their captions.
TEST_P(SettingsLayout, TheGeneralTabKeepsItsSwitchesInTwoColumns)
{
    auto f = apri();
    f->resize(1366, 720);
    f->show();
    // Lets the pending layout events run; before them the positions and widths read below may not
    // be final.
    QApplication::processEvents();
    auto* primo = f->findChild<QCheckBox*>(QStringLiteral("chkMostraElencoSchede"));
    auto* secondo = f->findChild<QCheckBox*>(QStringLiteral("chkMostraAnteprimaStampa"));
    ASSERT_TRUE(primo && secondo);
    // Both points are mapped to the window, as the boxes may have different parents. If the first
    // box starts at 20 and is 300 wide, the second must start past 320.
    EXPECT_GT(secondo->mapTo(f.get(), QPoint()).x(), primo->mapTo(f.get(), QPoint(primo->width(), 0)).x());
    auto* giorni = f->findChild<QLineEdit*>(QStringLiteral("txtGiorniConsegnaPrevista"));
    EXPECT_LT(giorni->width(), 100);
    // The mask drops the vertical flags, so AlignRight with AlignVCenter still counts as right.
    EXPECT_EQ(giorni->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

INSTANTIATE_TEST_SUITE_P(Engines, SettingsLayout, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
