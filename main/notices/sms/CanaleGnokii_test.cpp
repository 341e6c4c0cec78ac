/*
 * Runs the SMS queue through the real phone layer against a simulated modem, so the path from a
 * queued row to the text received by the modem is covered in one go. A test writes the phone
 * configuration, queues rows, makes a CanaleGnokii and has the fixture build an InvioSms around
 * it. The configuration has to name the port before the run, because the run opens the phone
 * itself. Afterwards the tests look at the modem's messages, the recorded notices and the flags of
 * the rows.
 */
#include "main/notices/sms/CanaleGnokii.h"
#include "main/notices/sms/testing/AvvisiInvioDiProva.h"
#include "main/notices/sms/testing/DatabaseSms.h"

#include "main/notices/phone/modGnokii.h"
#include "main/notices/phone/testing/CasaDiProva.h"
#include "main/notices/phone/testing/SimulatedModem.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::sms;
using fx::phone::testing::CasaDiProva;
using fx::phone::testing::SimulatedModem;

namespace {

// The C locale for the life of the object, as a shop's service might start the program.
class LocaleC {
public:
    LocaleC() : lang_(qgetenv("LANG")), precedente_(std::setlocale(LC_ALL, nullptr))
    {
        qputenv("LANG", "C");
        std::setlocale(LC_ALL, "C");
    }
    ~LocaleC()
    {
        qputenv("LANG", lang_);
        std::setlocale(LC_ALL, precedente_.c_str());
    }

private:
    QByteArray lang_;
    // A copy of the name, since a later setlocale call may overwrite the buffer the first one
    // returned.
    std::string precedente_;
};

class CanaleGnokiiTest : public fx::sms::test::DatabaseSms {
protected:
    // Builds a run from the settings as they stand in the database now. Each call replaces the
    // gateway, to which an InvioSms from an earlier call still refers, so that earlier one must
    // not be used again.
    std::unique_ptr<InvioSms> invio(CanaleCellulare& c)
    {
        gateway = std::make_unique<InternetSms>(ConfigurazioneGateway{}, avvisi);
        if (!connessione)
            connessione = std::make_unique<db::ConnectionOwner>(database().connectionString());
        auto i = std::make_unique<InvioSms>(*connessione, ImpostazioniSms::leggi(**connessione), *gateway, c, *segreti, avvisi);
        // The switch reads as on throughout, so spento only records that the run asked for sending
        // to be turned off. The last callback is left empty, which the run allows.
        i->setEventi({[](int) {}, [] { return true; }, [this] { spento = true; }, {}});
        return i;
    }
    CasaDiProva casa;
    fx::sms::test::AvvisiInvioDiProva avvisi;
    std::unique_ptr<db::ConnectionOwner> connessione; // the run's, as the window holds it
    std::unique_ptr<InternetSms> gateway;
    bool spento = false;
};

TEST_P(CanaleGnokiiTest, TheQueueReachesTheSimulatedPhoneUnderTheCLocale)
{
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    const long long prima = accoda(QStringLiteral("3471234567"), QStringLiteral("Scheda 12: l`apparecchio è pronto"), 12);
    const long long seconda = accoda(QStringLiteral("3489876543"), QStringLiteral("Scheda 13 pronta"), 13);
    CanaleGnokii telefono(avvisi);
    {
        // The rows are queued before this point; building the run, reading the queue and talking
        // to the phone all happen under the C locale, where an è could get lost.
        LocaleC c;
        invio(telefono)->InviaCodaSms();
    }
    EXPECT_TRUE(avvisi.voci.empty()) << (avvisi.voci.empty() ? "" : avvisi.ultima().testo.toStdString());
    const auto m = modem.messaggi();
    ASSERT_EQ(m.size(), 2u);
    // The row queued last has the highest ID and goes out first.
    EXPECT_EQ(m[0].numero, QStringLiteral("3489876543"));
    EXPECT_EQ(m[0].testo, QStringLiteral("Scheda 13 pronta"));
    EXPECT_EQ(m[1].numero, QStringLiteral("3471234567"));
    EXPECT_EQ(m[1].testo, QStringLiteral("Scheda 12: l'apparecchio è pronto"));
    EXPECT_TRUE(inviato(prima));
    EXPECT_TRUE(inviato(seconda));
    EXPECT_FALSE(phone::cellulareAperto());
}

TEST_P(CanaleGnokiiTest, APhoneThatRefusesLeavesTheRowQueued)
{
    SimulatedModem modem;
    modem.impostaComportamento(SimulatedModem::Comportamento::RifiutaInvio);
    casa.scriviGnokiirc(modem.porta());
    const long long id = accoda(QStringLiteral("3471234567"), QStringLiteral("Pronto"), 12);
    CanaleGnokii telefono(avvisi);
    // The answer to the question whether to stop: no, so sending stays on.
    avvisi.conferme = {false};
    invio(telefono)->InviaCodaSms();
    const auto messaggi = avvisi.testi();
    // The phone layer shows its own error first, then the run adds its notice and its question.
    ASSERT_EQ(messaggi.size(), 3u);
    EXPECT_TRUE(messaggi[0].startsWith(QStringLiteral("Errore "))) << messaggi[0].toStdString();
    EXPECT_EQ(messaggi[1], QStringLiteral("Errore, invio non effettuato."));
    EXPECT_EQ(messaggi[2], QStringLiteral("Fermare l'esecuzione?"));
    EXPECT_EQ(avvisi.voci[2].tipo, fx::sms::test::AvvisiInvioDiProva::Tipo::Conferma);
    EXPECT_FALSE(inviato(id));
    EXPECT_FALSE(spento);
    EXPECT_FALSE(phone::cellulareAperto());
}

TEST_P(CanaleGnokiiTest, WithoutAPhoneOneMessageAndSendingOff)
{
    // No modem is started here, so opening the phone fails before a row is claimed.
    casa.scriviGnokiirc(casa.cartella() + QStringLiteral("/ttyACM9"));
    accoda(QStringLiteral("3471234567"), QStringLiteral("Pronto"), 12);
    CanaleGnokii telefono(avvisi);
    auto i = invio(telefono);
    i->InviaCodaSms();
    // The run adds no notice of its own to the one from the phone layer.
    ASSERT_EQ(avvisi.voci.size(), 1u);
    EXPECT_TRUE(avvisi.ultima().testo.startsWith(QStringLiteral("Errore "))) << avvisi.ultima().testo.toStdString();
    EXPECT_TRUE(spento);
    EXPECT_EQ(i->InvioInCorso(), 0);
}

TEST_P(CanaleGnokiiTest, ThePhoneWindowOpenPostponesTheRound)
{
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    const long long id = accoda(QStringLiteral("3471234567"), QStringLiteral("Pronto"), 12);
    CanaleGnokii telefono(avvisi);
    {
        // The port counts as taken for as long as this object lives; the closing brace frees it
        // again.
        phone::FinestraConfigurazioneAperta finestra;
        EXPECT_TRUE(telefono.portaOccupata());
        invio(telefono)->InviaCodaSms();
        // The run returned before opening the phone, so not a single command reached the modem.
        EXPECT_EQ(modem.numeroComandi(), 0);
        EXPECT_FALSE(inviato(id));
    }
    EXPECT_FALSE(telefono.portaOccupata());
    invio(telefono)->InviaCodaSms();
    EXPECT_TRUE(inviato(id));
    EXPECT_EQ(modem.messaggi().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, CanaleGnokiiTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
