/*
 * Checks GnokiiPhone against a simulated modem, with the real gnokii library in between. The tests
 * write a configuration naming a port into a test home directory, run Init and Connect, then
 * compare what the phone object returns with what the modem recorded. They cover identity, choice
 * of configuration file, text encodings, long messages, refusals and the states in which nothing
 * may be sent.
 */
#include "main/notices/phone/GnokiiPhone.h"

#include "main/notices/phone/testing/CasaDiProva.h"
#include "main/notices/phone/testing/SimulatedModem.h"

#include <QFile>
#include <clocale>
#include <gnokii.h>
#include <gtest/gtest.h>
#include <string>

using namespace fx::phone;
using namespace fx::phone::testing;

namespace {

// A test home, a modem and a phone object, with the home's configuration already pointing at the
// modem's port. Members are destroyed in reverse order, so telefono closes its link while the
// modem and the home still exist.
struct Collegato {
    CasaDiProva casa;
    SimulatedModem modem;
    GnokiiPhone telefono;

    explicit Collegato(IdentitaModem identita = {}) : modem(std::move(identita)) { casa.scriviGnokiirc(modem.porta()); }
    // Connect is tried only when Init has succeeded; an empty path selects the file in the test
    // home.
    bool connetti() { return telefono.Init(QString()) == 0 && telefono.Connect() == 0; }
};

} // namespace

TEST(GnokiiPhone, ReadsThePhonesIdentity)
{
    IdentitaModem id;
    id.imei = QStringLiteral("490154203237518");
    id.modello = QStringLiteral("E1750");
    id.produttore = QStringLiteral("Chiavetta");
    id.revisione = QStringLiteral("11.126.15.00.00");
    Collegato c(id);
    ASSERT_TRUE(c.connetti());
    EXPECT_TRUE(c.telefono.connesso());
    EXPECT_EQ(c.telefono.GetImei(), id.imei);
    EXPECT_EQ(c.telefono.GetModel(), id.modello);
    EXPECT_EQ(c.telefono.GetManufacturer(), id.produttore);
    EXPECT_EQ(c.telefono.GetRevision(), id.revisione);
    // The getters go empty on Disconnect because they test the open flag, although the
    // configuration is still loaded.
    EXPECT_EQ(c.telefono.Disconnect(), 0);
    EXPECT_FALSE(c.telefono.connesso());
    EXPECT_TRUE(c.telefono.GetImei().isEmpty());
}

TEST(GnokiiPhone, TheConfigurationComesFromTheFileInTheUsersHome)
{
    CasaDiProva casa;
    EXPECT_EQ(percorsoConfigurazioneGnokii(), casa.percorsoGnokiirc());
    SimulatedModem modem;
    // A file elsewhere, named explicitly, is loaded instead.
    const QString altrove = casa.cartella() + QStringLiteral("/altra.rc");
    casa.scriviGnokiirc(modem.porta());
    // The file is moved, not copied: the home is left without one, so the first Init must fail and
    // the second can succeed only through the path it is given.
    ASSERT_TRUE(QFile::rename(casa.percorsoGnokiirc(), altrove));
    GnokiiPhone t;
    EXPECT_EQ(t.Init(QString()), GN_ERR_NOCONFIG);
    EXPECT_EQ(t.Init(altrove), 0);
    EXPECT_EQ(t.Connect(), 0);
}

// One text and the data coding scheme it must be sent with: 0x00 for the GSM alphabet, 0x08 for
// UCS-2.
struct CasoTesto {
    const char* nome;
    const char16_t* testo;
    int dcs;
};

class GnokiiPhoneTesti : public ::testing::TestWithParam<CasoTesto> { };

TEST_P(GnokiiPhoneTesti, TheTextArrivesWhole)
{
    Collegato c;
    ASSERT_TRUE(c.connetti());
    const QString testo = QString::fromUtf16(GetParam().testo);
    EXPECT_EQ(c.telefono.SendSms(QStringLiteral("+393331234567"), testo, 0, 0, 0), 0);
    const auto m = c.modem.messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].numero, QStringLiteral("+393331234567"));
    EXPECT_EQ(m[0].testo, testo);
    EXPECT_EQ(m[0].dcs, GetParam().dcs);
    // The test never sets a centre: SendSms read it from the modem and put it into the message.
    EXPECT_EQ(m[0].centroSms, IdentitaModem{}.centroSms);
}

// The accented letters, the euro sign and the brackets still fit the GSM alphabet or its extension
// table; the Cyrillic word forces UCS-2. nome becomes part of the test's name, where googletest
// accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Alfabeti, GnokiiPhoneTesti,
    ::testing::Values(CasoTesto{"Ascii", u"Il suo telefono e' pronto, scheda 1234.", 0x00},
        CasoTesto{"AccentiGsm", u"Riparazione completata: è pronto. Più info in negozio.", 0x00},
        CasoTesto{"EstensioneGsm", u"Costo 25€ [IVA inclusa]", 0x00},
        CasoTesto{"FuoriAlfabeto", u"Готово: ritiro entro venerdì", 0x08}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(GnokiiPhone, TextInUtf8EvenUnderTheCLocale)
{
    Collegato c;
    ASSERT_TRUE(c.connetti());
    // Copied into a string because a later setlocale may overwrite the text the pointer refers to.
    const std::string prima = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const QString testo = QStringLiteral("Il telefono è pronto");
    const auto esito = c.telefono.SendSms(QStringLiteral("3331234567"), testo);
    // Restored before the checks, so that an ASSERT leaving the test early cannot leave the C
    // locale to the tests that follow.
    std::setlocale(LC_ALL, prima.c_str());
    EXPECT_EQ(esito, 0);
    const auto m = c.modem.messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].testo, testo);
    EXPECT_EQ(m[0].numero, QStringLiteral("3331234567"));
}

// Ten words of 8 characters and fifteen of 9 make 215. A single message holds 160 GSM characters,
// and each part of a joined one 153, so 153 + 62 gives two parts. The modem reports them as one
// message, with the count in parti.
TEST(GnokiiPhone, ALongTextGoesAsSeveralMessagesJoinedAgain)
{
    Collegato c;
    ASSERT_TRUE(c.connetti());
    QString testo;
    for (int i = 0; i < 25; ++i) testo += QStringLiteral("parola%1 ").arg(i);
    ASSERT_GT(testo.size(), 160);
    EXPECT_EQ(c.telefono.SendSms(QStringLiteral("+393331234567"), testo), 0);
    const auto m = c.modem.messaggi();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].parti, 2);
    EXPECT_EQ(m[0].testo, testo);
}

TEST(GnokiiPhone, SendingRefusedByThePhone)
{
    Collegato c;
    ASSERT_TRUE(c.connetti());
    // Set only after the connection, so that the send is what fails and not Connect.
    c.modem.impostaComportamento(SimulatedModem::Comportamento::RifiutaInvio);
    const auto codice = c.telefono.SendSms(QStringLiteral("+393331234567"), QStringLiteral("prova"));
    EXPECT_NE(codice, 0);
    EXPECT_FALSE(GnokiiPhone::GetErrorText(codice).isEmpty());
    EXPECT_TRUE(c.modem.messaggi().empty());
}

TEST(GnokiiPhone, AnEmptyNumberSendsNothing)
{
    Collegato c;
    ASSERT_TRUE(c.connetti());
    // The number is trimmed before the check, so blanks alone count as empty and are refused
    // before the phone is asked anything.
    EXPECT_EQ(c.telefono.SendSms(QStringLiteral("  "), QStringLiteral("prova")), GN_ERR_WRONGDATAFORMAT);
    EXPECT_TRUE(c.modem.messaggi().empty());
}

// Tried both before Init and after Init without Connect. The command count of 0 also shows that
// Init only reads the configuration and sends nothing to the modem.
TEST(GnokiiPhone, WithoutAConnectionNothingIsSent)
{
    Collegato c;
    EXPECT_EQ(c.telefono.SendSms(QStringLiteral("+393331234567"), QStringLiteral("prova")), GN_ERR_NOTREADY);
    EXPECT_EQ(c.telefono.Init(QString()), 0);
    EXPECT_EQ(c.telefono.SendSms(QStringLiteral("+393331234567"), QStringLiteral("prova")), GN_ERR_NOTREADY);
    EXPECT_EQ(c.modem.numeroComandi(), 0);
}

// The test home has no configuration file here. Connect reports the same code as Init because no
// state machine was loaded.
TEST(GnokiiPhone, AMissingConfiguration)
{
    CasaDiProva casa;
    GnokiiPhone t;
    EXPECT_EQ(t.Init(QString()), GN_ERR_NOCONFIG);
    EXPECT_EQ(t.Connect(), GN_ERR_NOCONFIG);
    EXPECT_FALSE(t.connesso());
}

// The configuration is valid, so Init succeeds; the missing port shows only when Connect opens it.
TEST(GnokiiPhone, APortThatDoesNotExist)
{
    CasaDiProva casa;
    casa.scriviGnokiirc(casa.cartella() + QStringLiteral("/ttyUSB9"));
    GnokiiPhone t;
    EXPECT_EQ(t.Init(QString()), 0);
    EXPECT_NE(t.Connect(), 0);
    EXPECT_FALSE(t.connesso());
}

// The port opens, but every command is refused: Connect has to report the failure and leave the
// object disconnected.
TEST(GnokiiPhone, ADeviceThatAlwaysAnswersError)
{
    Collegato c;
    c.modem.impostaComportamento(SimulatedModem::Comportamento::Errore);
    EXPECT_EQ(c.telefono.Init(QString()), 0);
    EXPECT_NE(c.telefono.Connect(), 0);
    EXPECT_FALSE(c.telefono.connesso());
}

// The first object is still alive when the second connects, so it is Disconnect, not the
// destructor, that has to release the port.
TEST(GnokiiPhone, ThePortIsFreedOnClosing)
{
    Collegato c;
    ASSERT_TRUE(c.connetti());
    EXPECT_EQ(c.telefono.Disconnect(), 0);
    // A second object opens the same port at once.
    GnokiiPhone altro;
    EXPECT_EQ(altro.Init(QString()), 0);
    EXPECT_EQ(altro.Connect(), 0);
    EXPECT_EQ(altro.SendSms(QStringLiteral("+393331234567"), QStringLiteral("seconda")), 0);
    ASSERT_EQ(c.modem.messaggi().size(), 1u);
    EXPECT_EQ(c.modem.messaggi()[0].testo, QStringLiteral("seconda"));
}

TEST(GnokiiPhone, TheErrorTexts)
{
    EXPECT_EQ(GnokiiPhone::GetErrorText(GN_ERR_NOCONFIG), QStringLiteral("File di configurazione non trovato."));
    EXPECT_EQ(GnokiiPhone::GetErrorText(GN_ERR_TIMEOUT), QStringLiteral("Il telefono non ha risposto in tempo."));
    // Codes without a text of their own take gnokii's; codes outside its range a generic one.
    EXPECT_EQ(GnokiiPhone::GetErrorText(GN_ERR_UNSOLICITED), QString::fromUtf8(gn_error_print(GN_ERR_UNSOLICITED)));
    EXPECT_EQ(GnokiiPhone::GetErrorText(-7), QStringLiteral("Errore sconosciuto."));
    EXPECT_EQ(GnokiiPhone::GetErrorText(100000), QStringLiteral("Errore sconosciuto."));
}
