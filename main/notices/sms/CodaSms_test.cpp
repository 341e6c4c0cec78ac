/*
 * Checks the queue, the settings snapshot, the credit text and the send run against a test
 * database, with local HTTP servers in place of the gateways, a fake phone and a recorder for
 * messages and answers. The fixture builds each run with callbacks that count yields and note the
 * rows reported as sent. The hook called at every yield is the main tool: through it a test
 * changes rows, flips the switch or starts another run in the middle of a round. Settings and
 * gateway addresses must be in place before the run is built, because they are read at that
 * moment.
 */
#include "main/notices/sms/CodaSms.h"
#include "main/notices/sms/testing/AvvisiInvioDiProva.h"
#include "main/notices/sms/testing/DatabaseSms.h"
#include "testsupport/ServerHttpDiProva.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::sms;
using namespace fx::sms::test;
using fx::test::ServerHttpDiProva;

namespace {

// The first reading of the test clock. Its one-digit month, day and hour also show the zero
// padding.
const QDateTime Inizio(QDate(2024, 3, 3), QTime(9, 5, 7));

class CodaSmsTest : public DatabaseSms {
protected:
    void SetUp() override
    {
        DatabaseSms::SetUp();
        // The gateway object is made from this configuration in invio(), so a test that needs
        // another address changes it before that call.
        configurazione.indirizzoClickatell = clickatell.indirizzo();
        configurazione.indirizzoInfoBip = infoBip.indirizzo();
        // The replies here are the good case; a test overrides one by setting another for the same
        // path.
        clickatell.rispondi("/http/sendmsg", {200, "ID: 91"});
        clickatell.rispondi("/http/getbalance", {200, "Credit: 12.5"});
        infoBip.rispondi("/sms/1/text/single", {200, R"({"messages":[{"status":{"groupName":"PENDING"}}]})"});
        infoBip.rispondi("/account/1/balance", {200, R"({"balance": 47})"});
    }

    // A run as the window makes it, with the toggle on and the clock moving one second per reading.
    std::unique_ptr<InvioSms> invio()
    {
        // An earlier InvioSms still refers to the gateway replaced here, so it must not run again
        // after this call.
        gateway = std::make_unique<InternetSms>(configurazione, avvisi);
        if (!connessione)
            connessione = std::make_unique<db::ConnectionOwner>(database().connectionString());
        // The settings are read now, so impostaGateway has to come before invio().
        auto i = std::make_unique<InvioSms>(
            *connessione, ImpostazioniSms::leggi(**connessione), *gateway, telefono, *segreti, avvisi);
        i->setEventi({[this](int volte) {
                          // Adds up the amounts asked for, not the calls: a yield of 4 counts as
                          // four.
                          cedute += volte;
                          if (allaCessione)
                              allaCessione();
                      },
            [this] { return attivo; }, [this] { attivo = false; },
            [this](const RigaCoda& r, const QDateTime&) { segnalate.push_back(r.id); }});
        // The first reading gives the start itself and the next one a second more. The counter
        // belongs to the fixture, so the time goes on across runs of the same test.
        i->setOrologio([this] { return Inizio.addSecs(letture++); });
        return i;
    }
    // Counts the rows that meet a condition, which is pasted into the statement as it stands.
    long long conta(const QString& dove)
    {
        return db().scalar(QStringLiteral("Select Count(*) From TSmsOut Where ") + dove).toInt();
    }

    ServerHttpDiProva clickatell;
    ServerHttpDiProva infoBip;
    ConfigurazioneGateway configurazione;
    std::unique_ptr<db::ConnectionOwner> connessione; // the run's, as the window holds it
    std::unique_ptr<InternetSms> gateway;
    TelefonoDiProva telefono;
    AvvisiInvioDiProva avvisi;
    bool attivo = true;
    int cedute = 0;
    int letture = 0;
    // Called at every yield of the run, so a hook meant to act once has to keep track of that
    // itself.
    std::function<void()> allaCessione;
    // The IDs in the order in which the run reported them as sent.
    std::vector<long long> segnalate;
};

TEST(CodaSmsTesti, DateTimeAndApostrophes)
{
    EXPECT_EQ(DataOraInvio(Inizio), QStringLiteral("2024-03-03 09:05:07"));
    EXPECT_EQ(DataOraInvio(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0))), QStringLiteral("2024-12-31 23:59:00"));
    // The second backquote stands for an accent rather than an apostrophe, and is changed all the
    // same.
    EXPECT_EQ(TestoDaInviare(QStringLiteral("L`apparecchio e` pronto")), QStringLiteral("L'apparecchio e' pronto"));
}

TEST(CodaSmsTesti, TheChannelFromTheSwitches)
{
    const struct {
        bool clickatell, infoBip;
        CanaleInvio canale;
    } casi[] = {{false, false, CanaleInvio::Cellulare}, {true, false, CanaleInvio::Clickatell},
        {false, true, CanaleInvio::InfoBip}, {true, true, CanaleInvio::InfoBip}};
    for (const auto& c : casi) {
        ImpostazioniSms i;
        i.InviaSMSClickatell = c.clickatell;
        i.SMSUsaInfoBip = c.infoBip;
        // The two switches are printed on failure, since the loop would not otherwise tell which
        // case broke.
        EXPECT_EQ(i.canale(), c.canale) << c.clickatell << c.infoBip;
    }
}

TEST_P(CodaSmsTest, SettingsReadWithTheirNulls)
{
    // The Null columns must come out as empty text without disturbing the switch read from the
    // same row.
    db().execute(QStringLiteral("Update TImpostazioni Set smsAPIID = Null, UsernameInfoBip = Null, SMSUsaInfoBip = True"));
    const ImpostazioniSms i = ImpostazioniSms::leggi(db());
    EXPECT_TRUE(i.smsAPIID.isEmpty());
    EXPECT_TRUE(i.UsernameInfoBip.isEmpty());
    EXPECT_TRUE(i.SMSUsaInfoBip);
    EXPECT_FALSE(i.InviaSMSClickatell);
    // The first argument switches Clickatell on, the second InfoBip.
    impostaGateway(true, false);
    const ImpostazioniSms g = ImpostazioniSms::leggi(db());
    EXPECT_EQ(g.smsAPIID, QStringLiteral("3456"));
    EXPECT_EQ(g.MittenteInfoBip, QStringLiteral("Negozio"));
    // The snapshot keeps the stored form; the secret is opened when a request needs it.
    EXPECT_TRUE(os::SecretStore::isSealed(g.smsPassword));
    EXPECT_EQ(segreti->open(g.smsPassword), QStringLiteral("Click&Pw"));
}

TEST_P(CodaSmsTest, TheQueueFromTheNewest)
{
    const long long a = accoda(QStringLiteral("3331"), QStringLiteral("uno"), 7);
    // Queued later, so it has the higher ID and comes first; the last argument makes it a row
    // already sent.
    const long long b = accoda(QStringLiteral("3332"), QStringLiteral("due"), 0, true);
    const auto righe = LeggiCoda(db());
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].id, b);
    EXPECT_TRUE(righe[0].inviato);
    EXPECT_EQ(righe[1].id, a);
    EXPECT_EQ(righe[1].destinatario, QStringLiteral("3331"));
    EXPECT_EQ(righe[1].messaggio, QStringLiteral("uno"));
    EXPECT_EQ(righe[1].idScheda, 7);
    EXPECT_FALSE(righe[1].inviato);
    // Queued rows start with this date, so the other tests take it as the sign that a row was not
    // marked.
    EXPECT_EQ(righe[1].dataInvio.date(), QDate(2000, 1, 1));
}

TEST_P(CodaSmsTest, AnEmptyQueueDoesNotOpenThePhone)
{
    // The first run finds no rows at all, the second one only a row already sent. Neither gets as
    // far as opening the phone.
    invio()->InviaCodaSms();
    accoda(QStringLiteral("3331234567"), QStringLiteral("gia"), 1, true);
    invio()->InviaCodaSms();
    EXPECT_EQ(telefono.aperture, 0);
    EXPECT_EQ(telefono.chiusure, 0);
    EXPECT_TRUE(telefono.inviati.empty());
    EXPECT_TRUE(avvisi.voci.empty());
    EXPECT_TRUE(attivo);
}

TEST_P(CodaSmsTest, ThePhoneSendsTheUnsentFromTheNewest)
{
    const long long vecchia = accoda(QStringLiteral("3330000001"), QStringLiteral("Prima, l`avviso"), 5);
    // Sits between unsent rows, so the run has to pass over it and carry on.
    const long long giaInviata = accoda(QStringLiteral("3330000002"), QStringLiteral("gia inviato"), 5, true);
    const long long stessaScheda = accoda(QStringLiteral("3330000003"), QStringLiteral("seconda"), 5);
    const long long altraScheda = accoda(QStringLiteral("3330000004"), QStringLiteral("terza è"), 6);
    auto i = invio();
    i->InviaCodaSms();
    ASSERT_EQ(telefono.inviati.size(), 3u);
    EXPECT_EQ(telefono.inviati[0].numero, QStringLiteral("3330000004"));
    EXPECT_EQ(telefono.inviati[0].testo, QStringLiteral("terza è"));
    EXPECT_EQ(telefono.inviati[1].numero, QStringLiteral("3330000003"));
    EXPECT_EQ(telefono.inviati[2].numero, QStringLiteral("3330000001"));
    EXPECT_EQ(telefono.inviati[2].testo, QStringLiteral("Prima, l'avviso"));
    // One opening serves the whole run, not one for each message.
    EXPECT_EQ(telefono.aperture, 1);
    EXPECT_EQ(telefono.chiusure, 1);
    EXPECT_EQ(i->InvioInCorso(), 0);
    // Each row with its own time; the row sent earlier keeps its own.
    EXPECT_EQ(dataInvio(altraScheda), Inizio);
    // The clock is read once for each message sent, so the second row is one second later.
    EXPECT_EQ(dataInvio(stessaScheda), Inizio.addSecs(1));
    EXPECT_EQ(dataInvio(vecchia), Inizio.addSecs(2));
    EXPECT_EQ(dataInvio(giaInviata).date(), QDate(2000, 1, 1));
    EXPECT_EQ(conta(QStringLiteral("Inviato = False")), 0);
    // The reports follow the order of sending and leave out the row sent earlier.
    EXPECT_EQ(segnalate, (std::vector<long long>{altraScheda, stessaScheda, vecchia}));
    // That makes 19: the row already sent costs its four as well, because the run yields before it
    // looks at the flag.
    EXPECT_EQ(cedute, 3 * 5 + 4); // four before every row, one after every message
    EXPECT_TRUE(avvisi.voci.empty());
    EXPECT_TRUE(attivo);

    // A second run finds nothing to send and leaves the phone alone.
    invio()->InviaCodaSms();
    EXPECT_EQ(telefono.inviati.size(), 3u);
    EXPECT_EQ(telefono.aperture, 1);
}

// Two rows share a card, yet only the one whose message went out may be marked: marking goes by
// the row's ID and not by its card.
TEST_P(CodaSmsTest, EachRowMarkedOnItsOwn)
{
    const long long scritta = accoda(QStringLiteral("3330000001"), QStringLiteral("scritto a mano"), 0);
    const long long inviata = accoda(QStringLiteral("3330000002"), QStringLiteral("b"), 5);
    long long arrivata = 0;
    // Fires at the first yield, when the run has already read its list.
    allaCessione = [&] {
        if (arrivata == 0) // queued for the same card after the run read the queue
            arrivata = accoda(QStringLiteral("3330000003"), QStringLiteral("c"), 5);
    };
    // Taken in sending order: 0 for the newer row, 7 for the one typed by hand.
    telefono.esitiInvio = {0, 7};
    avvisi.conferme = {false};
    invio()->InviaCodaSms();
    EXPECT_TRUE(inviato(inviata));
    EXPECT_FALSE(inviato(arrivata));
    EXPECT_EQ(dataInvio(arrivata).date(), QDate(2000, 1, 1));
    // Typed messages share card 0: the failed one stays queued.
    EXPECT_FALSE(inviato(scritta));
    // The row that arrived late is not in the list of this run, so the phone never saw it.
    EXPECT_EQ(telefono.inviati.size(), 2u);
}

TEST_P(CodaSmsTest, AFailureAnsweredNoIsTriedAgainNextRound)
{
    const long long prima = accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    const long long seconda = accoda(QStringLiteral("3330000002"), QStringLiteral("b"), 2);
    // Only the first send fails; those after the end of the list succeed.
    telefono.esitiInvio = {21};
    avvisi.conferme = {false};
    invio()->InviaCodaSms();
    // One notice and one question for the failed row, and nothing for the row that went out after
    // it.
    ASSERT_EQ(avvisi.voci.size(), 2u);
    EXPECT_EQ(avvisi.voci[0].tipo, AvvisiInvioDiProva::Tipo::Avviso);
    EXPECT_EQ(avvisi.voci[0].testo, QStringLiteral("Errore, invio non effettuato."));
    EXPECT_EQ(avvisi.voci[0].titolo, QStringLiteral("Errore"));
    EXPECT_EQ(avvisi.voci[0].tono, shared::Tono::Critico);
    EXPECT_EQ(avvisi.voci[1].tipo, AvvisiInvioDiProva::Tipo::Conferma);
    EXPECT_EQ(avvisi.voci[1].testo, QStringLiteral("Fermare l'esecuzione?"));
    EXPECT_EQ(avvisi.voci[1].titolo, QStringLiteral("Uscire"));
    EXPECT_FALSE(inviato(seconda));
    EXPECT_TRUE(inviato(prima));
    EXPECT_TRUE(attivo);

    // The failed row was released, so a new run finds it, and it is the only one left to send.
    invio()->InviaCodaSms();
    EXPECT_TRUE(inviato(seconda));
    ASSERT_EQ(telefono.inviati.size(), 3u);
    // The third message overall goes to the number that was refused before.
    EXPECT_EQ(telefono.inviati[2].numero, QStringLiteral("3330000002"));
    EXPECT_EQ(telefono.aperture, 2);
    EXPECT_EQ(telefono.chiusure, 2);
}

TEST_P(CodaSmsTest, AFailureAnsweredYesStopsAndSwitchesOff)
{
    const long long prima = accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    const long long seconda = accoda(QStringLiteral("3330000002"), QStringLiteral("b"), 2);
    telefono.esitiInvio = {21};
    // Yes to the question ends the run and turns the switch off.
    avvisi.conferme = {true};
    auto i = invio();
    i->InviaCodaSms();
    EXPECT_FALSE(attivo);
    EXPECT_EQ(telefono.inviati.size(), 1u);
    // Never tried, as the run stopped at the newer row before it.
    EXPECT_FALSE(inviato(prima));
    EXPECT_FALSE(inviato(seconda));
    EXPECT_EQ(telefono.chiusure, 1);
    EXPECT_EQ(i->InvioInCorso(), 0);
}

TEST_P(CodaSmsTest, TheSwitchTurnedOffStopsBeforeTheNextRow)
{
    const long long prima = accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    const long long seconda = accoda(QStringLiteral("3330000002"), QStringLiteral("b"), 2);
    // The condition first holds at the yield after the first message. That row is marked by then,
    // so it stays sent.
    allaCessione = [this] {
        if (telefono.inviati.size() == 1)
            attivo = false; // the operator clears the toggle while the first message goes out
    };
    invio()->InviaCodaSms();
    EXPECT_TRUE(inviato(seconda));
    // The switch is looked at before the claim, so this row was not touched.
    EXPECT_FALSE(inviato(prima));
    EXPECT_EQ(telefono.inviati.size(), 1u);
    EXPECT_EQ(telefono.chiusure, 1);
}

TEST_P(CodaSmsTest, AFailedOpeningSwitchesSendingOff)
{
    accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    // The fake phone answers the opening with an error code, which ends the run before a row is
    // claimed.
    telefono.esitoApertura = 3;
    auto i = invio();
    i->InviaCodaSms();
    EXPECT_FALSE(attivo);
    EXPECT_EQ(telefono.aperture, 1);
    EXPECT_TRUE(telefono.inviati.empty());
    // The running flag is cleared on this early return too; otherwise no later run could start.
    EXPECT_EQ(i->InvioInCorso(), 0);
    EXPECT_EQ(conta(QStringLiteral("Inviato = False")), 1);
}

TEST_P(CodaSmsTest, ThePhoneWindowsPortInUsePostponesTheRound)
{
    const long long id = accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    telefono.occupata = true;
    auto i = invio();
    i->InviaCodaSms();
    EXPECT_EQ(telefono.aperture, 0);
    // A busy port is no failure: sending stays on and the same object sends the row at the next
    // call.
    EXPECT_TRUE(attivo);
    EXPECT_FALSE(inviato(id));
    telefono.occupata = false;
    i->InviaCodaSms();
    EXPECT_TRUE(inviato(id));
}

TEST_P(CodaSmsTest, ARoundDoesNotReenterItself)
{
    accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    accoda(QStringLiteral("3330000002"), QStringLiteral("b"), 2);
    auto i = invio();
    int inCorso = 0;
    // Each yield calls the run again on the same object. The inner call returns at once; without
    // the guard it would go through the queue again at each of its own yields.
    allaCessione = [&] {
        inCorso = std::max(inCorso, i->InvioInCorso());
        i->InviaCodaSms(); // a tick that comes during the run
    };
    i->InviaCodaSms();
    EXPECT_EQ(inCorso, 1);
    EXPECT_EQ(telefono.inviati.size(), 2u);
    // A nested run would have opened the phone a second time.
    EXPECT_EQ(telefono.aperture, 1);
}

TEST_P(CodaSmsTest, RowsChangedByOthersDuringTheRound)
{
    const long long cancellata = accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    const long long presa = accoda(QStringLiteral("3330000002"), QStringLiteral("b"), 2);
    const long long mia = accoda(QStringLiteral("3330000003"), QStringLiteral("c"), 3);
    // A connection of its own, so the changes reach this run only through the database.
    auto altra = database().openAnother();
    bool fatto = false;
    allaCessione = [&] {
        if (fatto)
            return;
        fatto = true;
        // Another workstation sends one row and deletes another before this run reaches them.
        altra->execute(QStringLiteral("Update TSmsOut Set Inviato = True Where ID = ") + QString::number(presa));
        altra->execute(QStringLiteral("Delete From TSmsOut Where ID = ") + QString::number(cancellata));
    };
    invio()->InviaCodaSms();
    // The claim affects no row for the one taken and the one deleted, so both are passed over.
    ASSERT_EQ(telefono.inviati.size(), 1u);
    EXPECT_EQ(telefono.inviati[0].numero, QStringLiteral("3330000003"));
    EXPECT_TRUE(inviato(mia));
    // Losing a row to another workstation is normal and gives the operator no message.
    EXPECT_TRUE(avvisi.voci.empty());
}

TEST_P(CodaSmsTest, TwoWorkstationsDoNotSendTheSameRow)
{
    for (int n = 1; n <= 4; ++n) accoda(QStringLiteral("333000000") + QString::number(n), QStringLiteral("m"), n);
    // The second workstation has its own connection, run and phone; the two runs share nothing but
    // the queue and the recorder of messages.
    db::ConnectionOwner altra(database().connectionString());
    InternetSms gw(configurazione, avvisi);
    TelefonoDiProva telefonoAltro;
    InvioSms seconda(altra, ImpostazioniSms::leggi(*altra), gw, telefonoAltro, *segreti, avvisi);
    int giri = 0;
    // Its yields do nothing, so once started it goes through to the end without a switch back.
    seconda.setEventi({[&](int) {}, [] { return true; }, [] {}, {}});
    allaCessione = [&] {
        // The other workstation's run happens while this one yields before its second row.
        if (++giri == 2)
            seconda.InviaCodaSms();
    };
    invio()->InviaCodaSms();
    // One message from the first run and three from the other make up the four rows.
    EXPECT_EQ(telefono.inviati.size() + telefonoAltro.inviati.size(), 4u);
    std::vector<QString> numeri;
    for (const auto& s : telefono.inviati) numeri.push_back(s.numero);
    for (const auto& s : telefonoAltro.inviati) numeri.push_back(s.numero);
    // Sorting brings equal numbers side by side, the only place where std::unique finds them.
    std::sort(numeri.begin(), numeri.end());
    EXPECT_EQ(std::unique(numeri.begin(), numeri.end()), numeri.end());
    EXPECT_EQ(conta(QStringLiteral("Inviato = False")), 0);
}

TEST_P(CodaSmsTest, SentButNotMarkedStopsTheRoundAndIsNotRepeated)
{
    const long long prima = accoda(QStringLiteral("3330000001"), QStringLiteral("a"), 1);
    const long long seconda = accoda(QStringLiteral("3330000002"), QStringLiteral("b"), 2);
    auto altra = database().openAnother();
    // Called while the message is being sent, thus after the claim and before the marking, which
    // then affects no row.
    telefono.durante = [&](const QString&) {
        // The row goes away while its message is out: it cannot be marked.
        altra->execute(QStringLiteral("Delete From TSmsOut Where ID = ") + QString::number(seconda));
    };
    invio()->InviaCodaSms();
    ASSERT_EQ(avvisi.voci.size(), 1u);
    EXPECT_EQ(avvisi.ultima().titolo, QStringLiteral("Errore"));
    EXPECT_EQ(avvisi.ultima().tono, shared::Tono::Critico);
    EXPECT_TRUE(avvisi.ultima().testo.startsWith(
        QStringLiteral("Il messaggio n. ") + QString::number(seconda) + QStringLiteral(" per 3330000002 è stato inviato")))
        << avvisi.ultima().testo.toStdString();
    // The run ends at the row it could not mark, although an older one is still waiting.
    EXPECT_EQ(telefono.inviati.size(), 1u);
    EXPECT_FALSE(inviato(prima));
    EXPECT_EQ(telefono.chiusure, 1);
}

TEST_P(CodaSmsTest, ClickatellGetsEveryRowAndMarksIt)
{
    impostaGateway(true, false);
    const long long id = accoda(QStringLiteral("3331234567"), QStringLiteral("Pronto l`iPhone"), 4);
    invio()->InviaCodaSms();
    const auto r = clickatell.richieste();
    ASSERT_EQ(r.size(), 1u);
    // The backquote goes out as an apostrophe (%27), the & of the password as %26 so that it does
    // not split the field, and the number gets 39 in front.
    EXPECT_EQ(r[0].corpo, "api_id=3456&user=negozio&password=Click%26Pw&to=393331234567&from=Fixora&text=Pronto+l%27iPhone");
    EXPECT_TRUE(infoBip.richieste().empty());
    EXPECT_TRUE(inviato(id));
    // A run through a gateway leaves the phone alone.
    EXPECT_EQ(telefono.aperture, 0);
}

TEST_P(CodaSmsTest, InfoBipWithBothSwitches)
{
    impostaGateway(true, true);
    const long long id = accoda(QStringLiteral("3331234567"), QStringLiteral("Pronto"), 4);
    invio()->InviaCodaSms();
    EXPECT_TRUE(clickatell.richieste().empty());
    const auto r = infoBip.richieste();
    ASSERT_EQ(r.size(), 1u);
    // User name and password are joined by a colon. The password may hold another one, since only
    // the first separates the two.
    EXPECT_EQ(r[0].intestazione("Authorization"), "Basic " + QByteArray("utente:Info:Pw").toBase64());
    EXPECT_EQ(r[0].corpo, R"({"from":"Negozio", "to":"393331234567", "text":"Pronto"})");
    EXPECT_TRUE(inviato(id));
}

TEST_P(CodaSmsTest, AGatewayThatRefusesAsksWhetherToStop)
{
    impostaGateway(false, true);
    // The request itself succeeds with 200; the group name in the body is what makes it a refusal.
    infoBip.rispondi("/sms/1/text/single", {200, R"({"messages":[{"status":{"groupName":"REJECTED"}}]})"});
    const long long id = accoda(QStringLiteral("3331234567"), QStringLiteral("Pronto"), 4);
    avvisi.conferme = {false};
    invio()->InviaCodaSms();
    EXPECT_EQ(avvisi.testi(),
        (std::vector<QString>{QStringLiteral("Errore, invio non effettuato."), QStringLiteral("Fermare l'esecuzione?")}));
    EXPECT_FALSE(inviato(id));
    // The date shows that the released row was never marked, not even for a moment in between.
    EXPECT_EQ(dataInvio(id).date(), QDate(2000, 1, 1));
}

TEST_P(CodaSmsTest, AFailedRequestLeavesWithAnError)
{
    impostaGateway(true, false);
    // Set before invio(), which builds the gateway from it. Nothing is expected to listen on this
    // port, so the request fails with an exception instead of an answer.
    configurazione.indirizzoClickatell = QStringLiteral("http://127.0.0.1:1");
    const long long id = accoda(QStringLiteral("3331234567"), QStringLiteral("Pronto"), 4);
    auto i = invio();
    i->InviaCodaSms();
    ASSERT_EQ(avvisi.voci.size(), 1u);
    EXPECT_EQ(avvisi.ultima().tipo, AvvisiInvioDiProva::Tipo::Avviso);
    // The stage number at its starting value, because no row had got past its sending.
    EXPECT_EQ(avvisi.ultima().testo, QStringLiteral("-1"));
    EXPECT_EQ(avvisi.ultima().tono, shared::Tono::Semplice);
    EXPECT_EQ(avvisi.ultima().titolo, QString());
    EXPECT_FALSE(inviato(id)); // the claim was released
    EXPECT_FALSE(attivo);
    EXPECT_EQ(i->InvioInCorso(), 0);
}

TEST_P(CodaSmsTest, TheCreditsOfTheGatewayInUse)
{
    // Both switches are off here, so the phone is the channel and there is no credit to show.
    ImpostazioniSms nessuno = ImpostazioniSms::leggi(db());
    InternetSms gw(configurazione, avvisi);
    EXPECT_EQ(TestoCrediti(nessuno, gw, *segreti), QString());

    impostaGateway(true, false);
    // 12.5 / 1.5 = 8.33, rounded to 8.
    EXPECT_EQ(TestoCrediti(ImpostazioniSms::leggi(db()), gw, *segreti), QStringLiteral("Crediti: 12,5 (8 sms circa)"));
    ASSERT_EQ(clickatell.richieste().size(), 1u);
    EXPECT_EQ(clickatell.richieste()[0].corpo, "api_id=3456&user=negozio&password=Click%26Pw");
    clickatell.rispondi("/http/getbalance", {200, "ERR: 001"});
    // An error answer ends up as a credit of zero, unlike a request that fails, which leaves the
    // label empty.
    EXPECT_EQ(TestoCrediti(ImpostazioniSms::leggi(db()), gw, *segreti), QStringLiteral("Crediti: 0 (0 sms circa)"));

    impostaGateway(true, true);
    // Forgets the requests of the steps above, so the check below covers only what comes after.
    clickatell.azzera();
    // 47 / 7 = 6.71, rounded to 7, less one.
    EXPECT_EQ(TestoCrediti(ImpostazioniSms::leggi(db()), gw, *segreti), QStringLiteral("SMS Disponibili: 6"));
    EXPECT_TRUE(clickatell.richieste().empty());
    infoBip.rispondi("/account/1/balance", {200, R"({"balance": 0})"});
    // 0 / 7 = 0, less one.
    EXPECT_EQ(TestoCrediti(ImpostazioniSms::leggi(db()), gw, *segreti), QStringLiteral("SMS Disponibili: -1"));

    ConfigurazioneGateway spento = configurazione;
    spento.indirizzoInfoBip = QStringLiteral("http://127.0.0.1:1");
    // The failed request is swallowed, and the check after it confirms that the operator was shown
    // no message.
    EXPECT_EQ(TestoCrediti(ImpostazioniSms::leggi(db()), InternetSms(spento, avvisi), *segreti), QString());
    EXPECT_TRUE(avvisi.voci.empty());
}

TEST_P(CodaSmsTest, DeletesOnlyTheRowsNamed)
{
    const long long a = accoda(QStringLiteral("1"), QStringLiteral("a"));
    const long long b = accoda(QStringLiteral("2"), QStringLiteral("b"));
    const long long c = accoda(QStringLiteral("3"), QStringLiteral("c"));
    // The keys are given out of order and leave out the middle row, which must survive.
    EliminaSms(db(), {c, a});
    const auto righe = LeggiCoda(db());
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].id, b);
}

TEST_P(CodaSmsTest, OneMessageByPhone)
{
    // Handed out in the order of the questions: first the number, then the text.
    avvisi.risposte = {QStringLiteral("3471112222"), QStringLiteral("Prova l`sms")};
    invio()->InvioSingolo();
    ASSERT_EQ(telefono.inviati.size(), 1u);
    EXPECT_EQ(telefono.inviati[0].numero, QStringLiteral("3471112222"));
    EXPECT_EQ(telefono.inviati[0].testo, QStringLiteral("Prova l'sms"));
    // Just the two questions; a message that went out is not confirmed to the operator.
    ASSERT_EQ(avvisi.voci.size(), 2u);
    EXPECT_EQ(avvisi.voci[0].tipo, AvvisiInvioDiProva::Tipo::Domanda);
    EXPECT_EQ(avvisi.voci[0].testo, QStringLiteral("Inserisci il Numero di Cellulare"));
    EXPECT_EQ(avvisi.voci[0].titolo, QStringLiteral("Numero"));
    EXPECT_EQ(avvisi.voci[0].proposta, QString());
    EXPECT_EQ(avvisi.voci[1].tipo, AvvisiInvioDiProva::Tipo::Domanda);
    EXPECT_EQ(avvisi.voci[1].testo, QStringLiteral("Messaggio"));
    EXPECT_EQ(avvisi.voci[1].titolo, QStringLiteral("Messaggio"));
    EXPECT_EQ(avvisi.voci[1].proposta, QStringLiteral("Prova sms"));
    EXPECT_EQ(telefono.chiusure, 1);
    // The single message is sent without leaving a row in the queue.
    EXPECT_EQ(conta(QStringLiteral("ID > 0")), 0);
}

TEST_P(CodaSmsTest, OneMessageWithoutTextStillClosesThePhone)
{
    avvisi.risposte = {QStringLiteral("3471112222")}; // then an empty text, as a cancelled box gives
    invio()->InvioSingolo();
    EXPECT_TRUE(telefono.inviati.empty());
    EXPECT_EQ(telefono.aperture, 1);
    EXPECT_EQ(telefono.chiusure, 1);

    telefono.esitoApertura = 5;
    // Drops the questions recorded so far, so the check below sees only those of the second call.
    avvisi.azzera();
    invio()->InvioSingolo();
    EXPECT_TRUE(avvisi.voci.empty()); // nothing asked when the phone is not there
    EXPECT_EQ(telefono.aperture, 2);
}

TEST_P(CodaSmsTest, OneMessageByAFailedGateway)
{
    impostaGateway(false, true);
    // A refusal by HTTP status this time, which the single message reports like any other failed
    // send.
    infoBip.rispondi("/sms/1/text/single", {401, "{}"});
    avvisi.risposte = {QStringLiteral("3471112222"), QStringLiteral("Ciao")};
    invio()->InvioSingolo();
    ASSERT_EQ(infoBip.richieste().size(), 1u);
    EXPECT_EQ(infoBip.richieste()[0].corpo, R"({"from":"Negozio", "to":"393471112222", "text":"Ciao"})");
    // Two questions and the error. Unlike the queue run, there is no question about stopping, as
    // nothing follows.
    ASSERT_EQ(avvisi.voci.size(), 3u);
    EXPECT_EQ(avvisi.ultima().testo, QStringLiteral("Errore, invio non effettuato."));
    EXPECT_EQ(avvisi.ultima().tono, shared::Tono::Critico);
    EXPECT_EQ(telefono.aperture, 0);
    EXPECT_EQ(conta(QStringLiteral("ID > 0")), 0);
}

// Repeats the fixture's tests for each database engine on offer; the CodaSmsTesti cases need no
// database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, CodaSmsTest, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
