/*
 * Checks the open, send and close calls of modGnokii against simulated modems, with the messages
 * collected in an AvvisiDiProva. Most cases write a configuration file naming a modem's port,
 * open, send, and then compare the returned code, the messages and what the modem received. The
 * phone object is global to the process, so the fixture closes it after each test.
 */
#include "main/notices/phone/modGnokii.h"

#include "main/notices/phone/GnokiiPhone.h"
#include "main/notices/phone/testing/CasaDiProva.h"
#include "main/notices/phone/testing/SimulatedModem.h"
#include "shared/AvvisiDiProva.h"

#include <gnokii.h>
#include <gtest/gtest.h>

using namespace fx::phone;
using namespace fx::phone::testing;
using fx::test::AvvisiDiProva;

namespace {

// Repeats the format of mostraErrore but takes the text from GetErrorText, so the tests do not
// depend on the wording of the errors.
QString messaggioErrore(std::int32_t codice)
{
    return QStringLiteral("Errore ") + QString::number(codice) + QLatin1Char(' ') + GnokiiPhone::GetErrorText(codice);
}

class ModGnokii : public ::testing::Test {
protected:
    // Keeps an object left open from reaching the next test; after a test that closed it this does
    // nothing. Modems local to the test body are already destroyed here, and messages added at
    // this point are not checked.
    void TearDown() override { ChiudiCellulare(avvisi); }
    // The texts reported, in order.
    std::vector<QString> messaggi() const
    {
        std::vector<QString> t;
        for (const auto& m : avvisi.messaggi) t.push_back(m.testo);
        return t;
    }
    CasaDiProva casa;
    AvvisiDiProva avvisi;
};

} // namespace

TEST_F(ModGnokii, OpensSendsAndClosesWithoutMessages)
{
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    EXPECT_FALSE(cellulareInUso());
    EXPECT_EQ(ApriCellulare(avvisi), 0);
    EXPECT_TRUE(cellulareAperto());
    EXPECT_TRUE(cellulareInUso());
    // Number and text reach the phone unchanged: no prefix is added.
    EXPECT_EQ(InviaSmsCellulare(QStringLiteral("3471234567"), QStringLiteral("Scheda 12 pronta"), avvisi), 0);
    EXPECT_EQ(InviaSmsCellulare(QStringLiteral("+393489876543"), QStringLiteral("Scheda 13 pronta"), avvisi), 0);
    ChiudiCellulare(avvisi);
    EXPECT_FALSE(cellulareAperto());
    EXPECT_FALSE(cellulareInUso());
    EXPECT_TRUE(avvisi.messaggi.empty());
    // The modem's own record is compared, so the order and content are those that arrived, not
    // those that were passed in.
    const auto m = modem.messaggi();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].numero, QStringLiteral("3471234567"));
    EXPECT_EQ(m[0].testo, QStringLiteral("Scheda 12 pronta"));
    EXPECT_EQ(m[1].numero, QStringLiteral("+393489876543"));
    EXPECT_EQ(m[1].testo, QStringLiteral("Scheda 13 pronta"));
}

TEST_F(ModGnokii, WithoutAPhoneOneMessage)
{
    // The configuration is valid but names a port that does not exist: Init succeeds, Connect
    // fails, and one message results.
    casa.scriviGnokiirc(casa.cartella() + QStringLiteral("/ttyACM7"));
    const auto codice = ApriCellulare(avvisi);
    EXPECT_NE(codice, 0);
    ASSERT_EQ(avvisi.messaggi.size(), 1u);
    const auto& r = avvisi.messaggi[0];
    EXPECT_EQ(r.testo, messaggioErrore(codice));
    EXPECT_EQ(r.tono, fx::shared::Tono::Semplice);
    EXPECT_TRUE(r.titolo.isEmpty()); // the program's own title
    // The object stays kept until it is closed, without holding the port.
    EXPECT_TRUE(cellulareAperto());
    EXPECT_FALSE(cellulareInUso());
    ChiudiCellulare(avvisi);
    EXPECT_FALSE(cellulareAperto());
    // Still the single message from opening: closing an object that never connected reports
    // nothing.
    EXPECT_EQ(avvisi.messaggi.size(), 1u);
}

TEST_F(ModGnokii, WithoutAConfigurationTwoMessages)
{
    // No configuration file is written, so Init fails first. Connect is tried anyway and fails
    // too, and its code is the one returned, matching the second message.
    const auto codice = ApriCellulare(avvisi);
    EXPECT_NE(codice, 0);
    const auto testi = messaggi();
    ASSERT_EQ(testi.size(), 2u);
    EXPECT_EQ(testi[0], messaggioErrore(GN_ERR_NOCONFIG));
    EXPECT_EQ(testi[1], messaggioErrore(codice));
}

TEST_F(ModGnokii, ARefusedSendingShowsTheCodeAndReturnsIt)
{
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    ASSERT_EQ(ApriCellulare(avvisi), 0);
    // The refusal is switched on only after opening, because the connection itself has to succeed
    // for the send to be reached.
    modem.impostaComportamento(SimulatedModem::Comportamento::RifiutaInvio);
    const auto codice = InviaSmsCellulare(QStringLiteral("+393331234567"), QStringLiteral("prova"), avvisi);
    EXPECT_NE(codice, 0);
    ASSERT_EQ(messaggi().size(), 1u);
    EXPECT_EQ(messaggi()[0], messaggioErrore(codice));
    EXPECT_TRUE(modem.messaggi().empty());
}

TEST_F(ModGnokii, SendingWithoutOpeningSendsNothing)
{
    // No object is kept at this point, so the code comes from InviaSmsCellulare itself and no
    // phone is involved.
    const auto codice = InviaSmsCellulare(QStringLiteral("+393331234567"), QStringLiteral("prova"), avvisi);
    EXPECT_EQ(codice, GN_ERR_NOTREADY);
    ASSERT_EQ(messaggi().size(), 1u);
    EXPECT_EQ(messaggi()[0], messaggioErrore(GN_ERR_NOTREADY));
}

TEST_F(ModGnokii, TwoConnectionsInARowEachReadTheConfiguration)
{
    // With two modems, the port in the file decides which one gets each text. "uno" must reach
    // only the first and "due" only the second, which shows that nothing of the first connection
    // is reused.
    SimulatedModem primo;
    SimulatedModem secondo;
    casa.scriviGnokiirc(primo.porta());
    ASSERT_EQ(ApriCellulare(avvisi), 0);
    EXPECT_EQ(InviaSmsCellulare(QStringLiteral("+393330000001"), QStringLiteral("uno"), avvisi), 0);
    ChiudiCellulare(avvisi);
    // A change of the file takes effect at the next opening.
    casa.scriviGnokiirc(secondo.porta());
    ASSERT_EQ(ApriCellulare(avvisi), 0);
    EXPECT_EQ(InviaSmsCellulare(QStringLiteral("+393330000002"), QStringLiteral("due"), avvisi), 0);
    ChiudiCellulare(avvisi);
    ASSERT_EQ(primo.messaggi().size(), 1u);
    EXPECT_EQ(primo.messaggi()[0].testo, QStringLiteral("uno"));
    ASSERT_EQ(secondo.messaggi().size(), 1u);
    EXPECT_EQ(secondo.messaggi()[0].testo, QStringLiteral("due"));
    EXPECT_TRUE(avvisi.messaggi.empty());
}

TEST_F(ModGnokii, ANewOpeningReplacesTheOneLeft)
{
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    ASSERT_EQ(ApriCellulare(avvisi), 0);
    // The earlier object is released (its port freed) before the new one connects.
    ASSERT_EQ(ApriCellulare(avvisi), 0);
    // The send goes through the second object; the modem holding exactly one message shows that
    // the replaced one left nothing behind.
    EXPECT_EQ(InviaSmsCellulare(QStringLiteral("+393331234567"), QStringLiteral("ancora"), avvisi), 0);
    EXPECT_EQ(modem.messaggi().size(), 1u);
    EXPECT_TRUE(avvisi.messaggi.empty());
}

TEST(FinestraConfigurazioneAperta, MarksTheWindowWhileItLives)
{
    EXPECT_FALSE(finestraConfigurazioneAperta());
    {
        // The count goes 1, 2, 1, 0 through the nested blocks, so the mark has to survive the end
        // of the inner object and clear only with the outer one.
        FinestraConfigurazioneAperta a;
        EXPECT_TRUE(finestraConfigurazioneAperta());
        {
            FinestraConfigurazioneAperta b;
            EXPECT_TRUE(finestraConfigurazioneAperta());
        }
        EXPECT_TRUE(finestraConfigurazioneAperta());
    }
    EXPECT_FALSE(finestraConfigurazioneAperta());
}
