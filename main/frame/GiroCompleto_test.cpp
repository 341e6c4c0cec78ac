// The customer window's round trip on both engines: a customer whose every column stands at
// the full size the schema description gives it, opened, saved by "Salva" unchanged and
// compared; then one value past its column, refused with nothing written.
#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/Clienti.h"
#include "main/frame/frmCliente.h"

#include "platform/ui/DialogScript.h"
#include "testsupport/ValoriAlLimite.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::frame;

namespace {

class CustomerRoundTrip : public test::AnagraficheDiProva {
protected:
    void SetUp() override
    {
        AnagraficheDiProva::SetUp();
        if (HasFatalFailure())
            return;
        id = cn->insertGetId(QStringLiteral("Insert Into TClienti (NomeCognome) Values ('X')"));
        valori = test::valoriAlLimite(QStringLiteral("TClienti"),
            {
                {QStringLiteral("NomeCognome"), QStringLiteral("stored in upper case"),
                    Value(test::testoPieno(QStringLiteral("NOMECOGNOME"), 50).toUpper())},
                {QStringLiteral("DataOraUltimaModifica"), QStringLiteral("the time of the save, written by the save")},
            });
        test::scriviValori(*cn, QStringLiteral("TClienti"), id, valori);
    }
    long long id = 0;
    std::vector<test::ValoreAlLimite> valori;
};

TEST_P(CustomerRoundTrip, EveryColumnAtItsFullSizeSurvivesOpenAndSalva)
{
    ui::DialogScript script;
    script.answer(ui::MsgBoxResult::Yes);
    frmCliente dlg(contesto, int(id));
    dlg.show();
    dlg.cmdSalva->click();
    EXPECT_FALSE(dlg.isVisible());
    const QString d = test::differenze(*cn, QStringLiteral("TClienti"), id, valori);
    EXPECT_TRUE(d.isEmpty()) << d.toStdString();
}

// One past the limit, as the window hands the customer to the save.
TEST_P(CustomerRoundTrip, OneValuePastItsColumnIsRefusedAndNothingIsWritten)
{
    ui::DialogScript script;
    const auto prima = test::righeDi(*cn, QStringLiteral("TClienti"));
    for (const test::ValoreAlLimite& v : valori) {
        if (v.oltre.isEmpty() || v.genere != db::ColumnKind::Text)
            continue;
        frmCliente dlg(contesto, int(id));
        dlg.show();
        auto* box = dlg.findChild<QLineEdit*>(QStringLiteral("txtCliente_") + v.colonna);
        if (!box)
            box = dlg.findChild<QLineEdit*>(QStringLiteral("txt") + v.colonna);
        if (!box)
            continue; // not a one-line box of the window: the notes' area stops at its own length
        box->setMaxLength(v.oltre.toString().size());
        box->setText(v.oltre.toString());
        script.answer(ui::MsgBoxResult::Yes);
        dlg.cmdSalva->click();
        EXPECT_EQ(test::righeDi(*cn, QStringLiteral("TClienti")), prima) << v.colonna.toStdString();
        test::scriviValori(*cn, QStringLiteral("TClienti"), id, valori); // whatever the save did
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerRoundTrip, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
