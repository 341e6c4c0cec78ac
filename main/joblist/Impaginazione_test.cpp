// The job list, the statistics and the printer test fit a 1366 × 768 screen, their boxes as
// wide as what they hold; the views go to impaginazione/*.png for a person to look at.
#include "main/joblist/frmSchede.h"
#include "main/joblist/frmStatCostiRicavi.h"
#include "main/joblist/frmTestStampante.h"

#include "main/frame/Contesto.h"
#include "main/frame/Finestre.h"
#include "testsupport/Impaginazione.h"
#include "testsupport/SchemaTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace fx;
using namespace fx::joblist;

namespace {

// Fixture whose context_ holds connection strings leading to the test database that SchemaTest
// prepares; the windows under test are built from that context.
class JobListLayout : public test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check keeps
        // database() from being used after a failed preparation.
        if (HasFatalFailure())
            return;
        contesto_.StrConnessioneDB = contesto_.StrConnessioneCorrente = database().connectionString();
        // The program-wide context gets the same values as the one handed to the windows, so code
        // reading either reaches the test database.
        frame::ContestoProgramma() = contesto_;
    }
    void TearDown() override { frame::Finestre::azzera(); }

    frame::Contesto contesto_;
};

TEST_P(JobListLayout, EveryWindowAndFilterTabFitsTheScreen)
{
    // Factories rather than ready windows, so each is built only when its turn comes; frmSchede
    // alone has Form_Load run before it is measured.
    const struct {
        const char* nome;
        std::function<std::unique_ptr<QWidget>(frame::Contesto&)> crea;
    } finestre[] = {
        {"frmSchede",
            [](frame::Contesto& c) {
                auto f = std::make_unique<frmSchede>(c);
                f->Form_Load();
                return std::unique_ptr<QWidget>(std::move(f));
            }},
        {"frmStatCostiRicavi", [](frame::Contesto& c) { return std::unique_ptr<QWidget>(new frmStatCostiRicavi(c)); }},
        {"frmTestStampante", [](frame::Contesto&) { return std::unique_ptr<QWidget>(new frmTestStampante); }},
    };
    for (const auto& f : finestre) {
        SCOPED_TRACE(f.nome);
        std::unique_ptr<QWidget> w = f.crea(contesto_);
        // The unique_ptr owns the window; if closing also deleted it, the pointer would delete it
        // a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const QStringList p = test::problemiImpaginazione(w.get(), QString::fromLatin1(f.nome));
        EXPECT_TRUE(p.isEmpty()) << p.join(u'\n').toStdString();
    }
}

// The filters sit in a few compact rows over the list, which takes the rest of the window;
// each lookup button sits beside its box.
TEST_P(JobListLayout, TheFiltersLeaveTheListMostOfTheWindow)
{
    frmSchede w(contesto_);
    w.Form_Load();
    w.resize(1366, 720);
    w.show();
    // Pending layout and resize events have to run first, or the geometries read below may not be
    // the final ones.
    QApplication::processEvents();
    auto* schede = w.findChild<QTabWidget*>(QStringLiteral("SSTabFiltri"));
    ASSERT_NE(schede, nullptr);
    EXPECT_LT(schede->height(), 260);
    // geometry() is relative to the parent, so box and button must share one. QRect::right() is
    // left + width - 1: a box at 100, 80 wide, ends at 179; a button starting at 185 leaves 6 and
    // passes, one at 199 leaves 20 and fails.
    const auto accanto = [&](const char* casella, const char* pulsante) {
        const QRect b = w.findChild<QLineEdit*>(QString::fromLatin1(casella))->geometry();
        const QRect p = w.findChild<QPushButton*>(QString::fromLatin1(pulsante))->geometry();
        EXPECT_LT(std::abs(p.center().y() - b.center().y()), 6) << pulsante;
        EXPECT_GT(p.left(), b.right()) << pulsante;
        EXPECT_LT(p.left() - b.right(), 20) << pulsante;
    };
    accanto("txtCommittente", "cmdSelezCommittente");
    accanto("txtNomeCliente", "cmdSelezCliente");
    accanto("txtID_CentroAss", "cmdCercaCentroAssistenza");
    accanto("txtDataIngressoAl", "cmdOggi");
    accanto("txtDataRiconsegnaAl", "cmdOggi2");
    const QLineEdit* numero = w.findChild<QLineEdit*>(QStringLiteral("txtNumScheda"));
    // alignment() carries the vertical flag as well, which the mask removes before the comparison.
    EXPECT_EQ(numero->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

INSTANTIATE_TEST_SUITE_P(Engines, JobListLayout, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
