// The customer window's round trip on both engines: a customer whose every column stands at
// the full size the schema description gives it, opened, saved by "Salva" unchanged and
// compared; then one value past its column, refused with nothing written.
#include "main/frame/AnagraficheDiProva.h"
#include "main/frame/Clienti.h"
#include "main/frame/frmCliente.h"

#include "platform/ui/DialogScript.h"
#include "testsupport/ValoriAlLimite.h"

#include <QLineEdit>
#include <QPlainTextEdit>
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

// Each column one past its limit, typed into its own box: "Salva" shows the database's
// refusal naming that column and writes nothing. Every column with a limit has its box.
TEST_P(CustomerRoundTrip, OneValuePastItsColumnIsRefusedAndNothingIsWritten)
{
    const auto prima = test::righeDi(*cn, QStringLiteral("TClienti"));
    int provati = 0, conLimite = 0;
    for (const test::ValoreAlLimite& v : valori) {
        if (v.oltre.isEmpty())
            continue;
        ++conLimite;
        SCOPED_TRACE(v.colonna.toStdString());
        frmCliente dlg(contesto, int(id));
        dlg.show();
        QWidget* w = dlg.findChild<QWidget*>(QStringLiteral("txtCliente_") + v.colonna);
        if (!w)
            w = dlg.findChild<QWidget*>(QStringLiteral("txt") + v.colonna);
        auto* riga = qobject_cast<QLineEdit*>(w);
        auto* area = qobject_cast<QPlainTextEdit*>(w);
        if (!riga && !area) {
            ADD_FAILURE() << "nessuna casella per la colonna";
            continue;
        }
        ++provati;
        // A text the program sets stands whole in a box, past its limit too.
        riga ? riga->setText(v.oltre.toString()) : area->setPlainText(v.oltre.toString());
        ui::DialogScript script;
        dlg.cmdSalva->click();
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_TRUE(test::rifiutoMostrato(script.messages()[0], QStringLiteral("TClienti"), v.colonna));
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(test::righeDi(*cn, QStringLiteral("TClienti")), prima);
    }
    EXPECT_EQ(provati, conLimite);
    EXPECT_GT(provati, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerRoundTrip, testing::ValuesIn(test::TestDatabase::engines()), test::EngineParamName());

} // namespace
