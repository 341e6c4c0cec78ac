/*
 * Checks the SMS gateway client against a local HTTP server that gives prepared answers and
 * records what it receives. The functions that encode a form field, a JSON string and the
 * credentials are tested alone, without a server. In the fixture tests rispondi() sets the reply
 * for a path before the call and richieste() is read after it, so both the bytes sent and the
 * result returned are checked. Later tests build their own server or socket for HTTPS, a closed
 * port and a server that stays silent, and the last one reads the configuration from settings
 * files.
 */
#include "main/notices/sms/InternetSms.h"
#include "testsupport/ServerHttpDiProva.h"

#include "platform/os/Settings.h"
#include "platform/types/ComError.h"
#include "shared/AvvisiDiProva.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace fx;
using namespace fx::sms;
using fx::test::CertificatiDiProva;
using fx::test::ServerHttpDiProva;

namespace {

// Points both gateways at the same server, which can tell them apart by path. The test authority
// is set even for plain HTTP, so the HTTPS tests can use the same configuration. The server must
// already be running, since its address is read here.
ConfigurazioneGateway verso(const ServerHttpDiProva& g)
{
    ConfigurazioneGateway c;
    c.indirizzoClickatell = g.indirizzo();
    c.indirizzoInfoBip = g.indirizzo();
    c.http.certificatiCa = CertificatiDiProva::get().autorita;
    c.http.timeoutConnessioneMs = 5000;
    c.http.timeoutTotaleMs = 10000;
    return c;
}

// The order of the members matters: sms is initialised from g and avvisi, so both must be declared
// before it, and they outlive it on destruction. Each test gets a new fixture, hence an empty list
// of requests and of notices.
class Gateway : public ::testing::Test {
protected:
    ServerHttpDiProva g;
    fx::test::AvvisiDiProva avvisi;
    InternetSms sms{verso(g), avvisi};
};

TEST(CodificaCampoPost, LettersDigitsBlanksAndPercent)
{
    // A blank becomes "+", so a real plus must become %2B or the gateway would read it as a blank.
    // The è is the single byte E8, not the two bytes of UTF-8.
    EXPECT_EQ(CodificaCampoPost(QStringLiteral("Ciao è 100%+")), QStringLiteral("Ciao+%E8+100%25%2B"));
    EXPECT_EQ(CodificaCampoPost(QStringLiteral("a\nb&c=d")), QStringLiteral("a%0Ab%26c%3Dd"));
    // The euro sign is the single byte 80, its place in Windows-1252; Latin-1 has no euro sign.
    EXPECT_EQ(CodificaCampoPost(QStringLiteral("€ L'")), QStringLiteral("%80+L%27"));
    // Outside the code page: left as it is.
    EXPECT_EQ(CodificaCampoPost(QStringLiteral("ā")), QStringLiteral("ā"));
    EXPECT_EQ(CodificaCampoPost(QString()), QString());
}

TEST(StringaJson, EscapesAsciiOnly)
{
    EXPECT_EQ(StringaJson(QStringLiteral("Di \"lui\"\na/b\\")), QStringLiteral("\"Di \\\"lui\\\"\\na\\/b\\\\\""));
    EXPECT_EQ(StringaJson(QStringLiteral("è\t\r\b\f")), QStringLiteral("\"\\u00E8\\t\\r\\b\\f\""));
    // A character beyond U+FFFF takes two escapes, one for each UTF-16 unit: U+1F600 less 0x10000
    // is 0xF600, whose upper ten bits give D83D and lower ten DE00.
    EXPECT_EQ(StringaJson(QString::fromUtf8("\xF0\x9F\x98\x80")), QStringLiteral("\"\\uD83D\\uDE00\""));
    EXPECT_EQ(StringaJson(QString(QChar(0x7F))), QStringLiteral("\"\\u007F\""));
}

// The header value is "Basic " followed by the base64 of user, colon and password.
TEST(AutorizzazioneInfoBip, BasicOnOneLine)
{
    EXPECT_EQ(AutorizzazioneInfoBip(QStringLiteral("user"), QStringLiteral("pass")), QStringLiteral("Basic dXNlcjpwYXNz"));
    // Long credentials stay on one line; the bytes are those of the code page.
    const QString lungo = AutorizzazioneInfoBip(QString(60, QLatin1Char('u')), QStringLiteral("pè"));
    // The credentials here are 60 + 1 + 2 = 63 bytes, so 84 base64 characters: enough to pass the
    // 76 at which MIME encoders break the line. A line break would end the HTTP header early.
    EXPECT_FALSE(lungo.contains(QLatin1Char('\n')));
    // mid(6) skips "Basic ", leaving only the base64 part to decode.
    EXPECT_EQ(QByteArray::fromBase64(lungo.mid(6).toLatin1()), QByteArray(60, 'u') + ":p\xE8");
}

// Compares the whole body as one string, so the order of the fields and the encoding of each value
// are both fixed by this test.
TEST_F(Gateway, ClickatellSendsTheExactRequest)
{
    g.rispondi("/http/sendmsg", {200, "ID: 3f2a"});
    EXPECT_EQ(sms.ClickatellInviaSms(QStringLiteral("123"), QStringLiteral("neg&zio"), QStringLiteral("p=w"),
                  QStringLiteral("3331234567"), QStringLiteral("Ciao è pronto"), QStringLiteral("Fixora")),
        QStringLiteral("OK"));
    const auto r = g.richieste();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].metodo, "POST");
    EXPECT_EQ(r[0].percorso, "/http/sendmsg");
    EXPECT_EQ(r[0].intestazione("Content-Type"), "application/x-www-form-urlencoded");
    // With an Expect header the client could hold back the body until the server tells it to go
    // on.
    EXPECT_FALSE(r[0].ha("Expect"));
    // This gateway takes its credentials as form fields in the body, not in a header.
    EXPECT_FALSE(r[0].ha("Authorization"));
    // The "&" and "=" inside the credentials are encoded, or they would split the form into wrong
    // fields. The ten digit number has gained the prefix 39.
    EXPECT_EQ(r[0].corpo, "api_id=123&user=neg%26zio&password=p%3Dw&to=393331234567&from=Fixora&text=Ciao+%E8+pronto");
}

// Eight characters are refused, while nine get 39 in front and twelve go unchanged. The length
// counts every character, the plus too: "+393331234" is ten long, so it gets the prefix and its
// plus is encoded as %2B.
TEST_F(Gateway, ClickatellNumbers)
{
    g.rispondi("/http/sendmsg", {200, "ID: 1"});
    struct Caso {
        const char* numero;
        const char* inviato; // nullptr: no request
    };
    const Caso casi[] = {
        {"33312345", nullptr},
        {"333123456", "39333123456"},
        {"393331234567", "393331234567"},
        {"+393331234", "39%2B393331234"},
    };
    for (const Caso& c : casi) {
        // Forgets the requests of the previous case, so that the count below concerns this one
        // alone. The prepared reply stays in place.
        g.azzera();
        const QString esito = sms.ClickatellInviaSms(QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("p"),
            QString::fromLatin1(c.numero), QStringLiteral("t"), QStringLiteral("f"));
        const auto r = g.richieste();
        if (!c.inviato) {
            EXPECT_EQ(esito, QStringLiteral("KO")) << c.numero;
            EXPECT_TRUE(r.empty()) << c.numero;
            continue;
        }
        ASSERT_EQ(r.size(), 1u) << c.numero;
        // Matching from "&to=" up to "&from=" pins the complete value; a longer number would not
        // pass.
        EXPECT_TRUE(r[0].corpo.contains("&to=" + QByteArray(c.inviato) + "&from=")) << r[0].corpo.constData();
    }
}

// The cases fit a reply split at colon and blank, whose first part must be exactly "ID": a second
// separator does no harm, but a missing blank after the colon or a leading blank gives "KO".
TEST_F(Gateway, ClickatellAnswers)
{
    const std::pair<const char*, const char*> casi[] = {
        {"ID: abc", "OK"},
        {"ID: abc: def", "OK"},
        {"ID:abc", "KO"},
        {"ID", "KO"},
        {"", "KO"},
        {"ERR: 001, Authentication failed", "KO"},
        {" ID: x", "KO"},
    };
    // Each round replaces the reply for the same path. The recorded requests pile up, which does
    // not matter here because only the result is checked.
    for (const auto& [risposta, esito] : casi) {
        g.rispondi("/http/sendmsg", {200, risposta});
        EXPECT_EQ(sms.ClickatellInviaSms(QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("p"),
                      QStringLiteral("3331234567"), QStringLiteral("t"), QStringLiteral("f")),
            QString::fromLatin1(esito))
            << risposta;
    }
}

// The credit comes back as the text after "Credit: ", not as a number. A reply without that label
// or without a value gives "0", so the caller can't tell an error from an empty account.
TEST_F(Gateway, ClickatellCredit)
{
    const std::pair<const char*, const char*> casi[] = {
        {"Credit: 12.5", "12.5"},
        {"Credit", "0"},
        {"ERR: 001, Authentication failed", "0"},
        {"", "0"},
        {"Credit: 0", "0"},
    };
    for (const auto& [risposta, credito] : casi) {
        g.azzera();
        g.rispondi("/http/getbalance", {200, risposta});
        EXPECT_EQ(sms.ClickatellCredito(QStringLiteral("77"), QStringLiteral("mario"), QStringLiteral("se greto")),
            QString::fromLatin1(credito))
            << risposta;
        const auto r = g.richieste();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].metodo, "POST");
        EXPECT_EQ(r[0].intestazione("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r[0].corpo, "api_id=77&user=mario&password=se+greto");
    }
    // Even the error replies above raise no notice.
    EXPECT_TRUE(avvisi.messaggi.empty());
}

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding halves upwards
// would give 3 and 4. A balance that is absent or is a string counts as 0, and so does a reply
// that is an array.
TEST_F(Gateway, InfoBipCreditRequestAndRounding)
{
    const std::pair<const char*, int> casi[] = {
        {R"({"balance": 47.19, "currency": "EUR"})", 47},
        {R"({"balance": 2.5})", 2},
        {R"({"balance": 3.5})", 4},
        {R"({"balance": 0})", 0},
        {R"({"currency": "EUR"})", 0},
        {R"({"balance": "12"})", 0},
        {"[1, 2]", 0},
    };
    for (const auto& [risposta, saldo] : casi) {
        g.azzera();
        g.rispondi("/account/1/balance", {200, risposta});
        EXPECT_EQ(sms.InfoBipCredito(QStringLiteral("user"), QStringLiteral("pass")), saldo) << risposta;
        const auto r = g.richieste();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].metodo, "GET");
        EXPECT_EQ(r[0].percorso, "/account/1/balance");
        EXPECT_EQ(r[0].intestazione("Authorization"), "Basic dXNlcjpwYXNz");
        EXPECT_EQ(r[0].intestazione("Content-Type"), "application/json");
        EXPECT_EQ(r[0].intestazione("Accept"), "application/json");
        EXPECT_TRUE(r[0].corpo.isEmpty());
    }
    // Valid JSON without a usable balance is a quiet 0; notices are kept for replies that can't be
    // parsed, as the next test shows.
    EXPECT_TRUE(avvisi.messaggi.empty());
}

// Both cases return 0 but differ in the notice: a body that is not JSON at all gives the first
// text, one that starts as an object and breaks off gives the second. The notices add up within
// the test, so the second case expects two and looks at the last.
TEST_F(Gateway, InfoBipCreditAnswerUnreadable)
{
    g.rispondi("/account/1/balance", {401, "Unauthorized"});
    EXPECT_EQ(sms.InfoBipCredito(QStringLiteral("u"), QStringLiteral("p")), 0);
    ASSERT_EQ(avvisi.messaggi.size(), 1u);
    EXPECT_EQ(avvisi.messaggi.back().testo, QStringLiteral("Invalid json reply"));
    EXPECT_EQ(avvisi.messaggi.back().titolo, QStringLiteral("Error"));
    EXPECT_EQ(avvisi.messaggi.back().tono, shared::Tono::Semplice);

    g.rispondi("/account/1/balance", {200, R"({"balance": 4)"});
    EXPECT_EQ(sms.InfoBipCredito(QStringLiteral("u"), QStringLiteral("p")), 0);
    ASSERT_EQ(avvisi.messaggi.size(), 2u);
    EXPECT_EQ(avvisi.messaggi.back().testo, QStringLiteral("Json parsing invalid"));
    EXPECT_EQ(avvisi.messaggi.back().titolo, QStringLiteral("Error"));
    EXPECT_EQ(avvisi.messaggi.back().tono, shared::Tono::Semplice);
    // The failures are only announced; the operator is asked nothing.
    EXPECT_TRUE(avvisi.domande.isEmpty());
}

TEST_F(Gateway, InfoBipSendsTheExactRequest)
{
    g.rispondi("/sms/1/text/single", {200, R"({"messages":[{"to":"393331234567","status":{"groupName":"PENDING"}}]})"});
    // The caller builds the header value once and passes it in, unlike InfoBipCredito, which takes
    // user and password.
    const QString aut = AutorizzazioneInfoBip(QStringLiteral("u"), QStringLiteral("p"));
    EXPECT_EQ(sms.InfoBipInviaSms(aut, QStringLiteral("La \"sua\" riparazione\nè pronta"), QStringLiteral("Negozio"),
                  QStringLiteral("333 1234567")),
        QStringLiteral("OK"));
    const auto r = g.richieste();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].metodo, "POST");
    EXPECT_EQ(r[0].percorso, "/sms/1/text/single");
    EXPECT_EQ(r[0].intestazione("Authorization"), aut.toLatin1());
    EXPECT_EQ(r[0].intestazione("Content-Type"), "application/json");
    EXPECT_EQ(r[0].intestazione("Accept"), "application/json");
    EXPECT_EQ(r[0].corpo, R"({"from":"Negozio", "to":"393331234567", "text":"La \"sua\" riparazione\n\u00E8 pronta"})");
}

// Numbers are reduced to digits before their length is judged. Six digits and sixteen are refused,
// seven go unchanged, eight get 39 in front. At ten digits the start decides: 3931234567 gets the
// prefix, 3939123456 does not. An empty sender is replaced by "Riparazione", whereas an empty text
// stops the sending.
TEST_F(Gateway, InfoBipNumbersSenderAndText)
{
    g.rispondi("/sms/1/text/single", {200, R"({"messages":[{"status":{"groupName":"ACCEPTED"}}]})"});
    struct Caso {
        const char* numero;
        const char* mittente;
        const char* testo;
        const char* corpo; // nullptr: "KO" and no request
    };
    const Caso casi[] = {
        {"+39 333-123.4567", "M", "t", R"({"from":"M", "to":"393331234567", "text":"t"})"},
        {"3931234567", "M", "t", R"({"from":"M", "to":"393931234567", "text":"t"})"},
        {"3939123456", "M", "t", R"({"from":"M", "to":"3939123456", "text":"t"})"},
        {"3331234", "M", "t", R"({"from":"M", "to":"3331234", "text":"t"})"},
        {"33312345", "M", "t", R"({"from":"M", "to":"3933312345", "text":"t"})"},
        {"333123", "M", "t", nullptr},
        {"1234567890123456", "M", "t", nullptr},
        {"3331234567", "", "t", R"({"from":"Riparazione", "to":"393331234567", "text":"t"})"},
        {"3331234567", "M", "", nullptr},
        {"3331234567", "A\"B", "t", R"({"from":"A\"B", "to":"393331234567", "text":"t"})"},
    };
    for (const Caso& c : casi) {
        // Only the requests are cleared: the reply set before the loop still serves each case, as
        // the "OK" below requires.
        g.azzera();
        const QString esito = sms.InfoBipInviaSms(
            QStringLiteral("Basic x"), QString::fromUtf8(c.testo), QString::fromUtf8(c.mittente), QString::fromUtf8(c.numero));
        const auto r = g.richieste();
        if (!c.corpo) {
            EXPECT_EQ(esito, QStringLiteral("KO")) << c.numero;
            EXPECT_TRUE(r.empty()) << c.numero;
            continue;
        }
        EXPECT_EQ(esito, QStringLiteral("OK")) << c.numero;
        ASSERT_EQ(r.size(), 1u) << c.numero;
        EXPECT_EQ(r[0].corpo, QByteArray(c.corpo)) << c.numero;
    }
}

// Success needs both a good HTTP status and a known group name: the 401 with a PENDING body is
// "KO". Names are compared with their case, so "accepted" fails. A PENDING first message is enough
// even if a REJECTED one follows.
TEST_F(Gateway, InfoBipAnswers)
{
    struct Caso {
        int stato;
        const char* corpo;
        const char* esito;
    };
    const Caso casi[] = {
        {200, R"({"messages":[{"status":{"groupName":"ACCEPTED"}}]})", "OK"},
        {200, R"({"messages":[{"status":{"groupName":"DELIVERED"}}]})", "OK"},
        {200, R"({"messages":[{"status":{"groupName":"PENDING"}},{"status":{"groupName":"REJECTED"}}]})", "OK"},
        {200, R"({"messages":[{"status":{"groupName":"REJECTED"}}]})", "KO"},
        {200, R"({"messages":[{"status":{"groupName":"accepted"}}]})", "KO"},
        {200, R"({"messages":[]})", "KO"},
        {200, R"({"messages":[{"status":{}}]})", "KO"},
        {200, R"({"messages":[{"status":{"groupName":"PENDING"}}])", "KO"},
        {200, "non json", "KO"},
        {401, R"({"messages":[{"status":{"groupName":"PENDING"}}]})", "KO"},
        {500, "", "KO"},
    };
    for (const Caso& c : casi) {
        g.rispondi("/sms/1/text/single", {c.stato, c.corpo});
        EXPECT_EQ(sms.InfoBipInviaSms(
                      QStringLiteral("Basic x"), QStringLiteral("t"), QStringLiteral("M"), QStringLiteral("3331234567")),
            QString::fromLatin1(c.esito))
            << c.stato << " " << c.corpo;
    }
    // A failed sending is told by the result alone, unlike an unreadable credit reply, which
    // raises a notice.
    EXPECT_TRUE(avvisi.messaggi.empty());
}

TEST(GatewayHttps, ATestAuthorityIsAccepted)
{
    // An empty path would select the system's authorities, and the test would then fail for a
    // reason that is hard to see.
    ASSERT_FALSE(CertificatiDiProva::get().autorita.isEmpty());
    ServerHttpDiProva g(ServerHttpDiProva::Protocollo::Https);
    g.rispondi("/http/getbalance", {200, "Credit: 3.25"});
    fx::test::AvvisiDiProva avvisi;
    InternetSms sms(verso(g), avvisi);
    // Makes sure the exchange really goes over TLS; over plain HTTP the certificate would play no
    // part.
    EXPECT_TRUE(g.indirizzo().startsWith(QLatin1String("https://")));
    EXPECT_EQ(sms.ClickatellCredito(QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("p")), QStringLiteral("3.25"));
    EXPECT_EQ(g.richieste().size(), 1u);
}

// Runs the same server with two authorities that did not sign its certificate. Each time the call
// must throw rather than return "KO".
TEST(GatewayHttps, AnUntrustedCertificateIsAnError)
{
    ServerHttpDiProva g(ServerHttpDiProva::Protocollo::Https);
    g.rispondi("/sms/1/text/single", {200, R"({"messages":[{"status":{"groupName":"PENDING"}}]})"});
    for (const QString& autorita : {CertificatiDiProva::get().altraAutorita, QString()}) {
        ConfigurazioneGateway c = verso(g);
        c.http.certificatiCa = autorita; // another authority, then the system's own
        fx::test::AvvisiDiProva avvisi;
        InternetSms sms(c, avvisi);
        try {
            sms.InfoBipInviaSms(AutorizzazioneInfoBip(QStringLiteral("utente"), QStringLiteral("Segreto99")), QStringLiteral("t"),
                QStringLiteral("M"), QStringLiteral("3331234567"));
            ADD_FAILURE() << "an untrusted certificate was accepted";
        } catch (const ComError& e) {
            // The error has to speak of the certificate or of SSL, so that a failure of another
            // kind, such as a refused connection, does not pass for this one.
            EXPECT_TRUE(e.description().contains(QLatin1String("certific"), Qt::CaseInsensitive)
                || e.description().contains(QLatin1String("SSL"), Qt::CaseInsensitive))
                << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(QLatin1String("Segreto99")));
            // The encoded credentials are as secret as the password, since base64 can be reversed
            // by anyone. mid(6) drops "Basic " so that the encoded part is searched for alone.
            EXPECT_FALSE(
                e.description().contains(AutorizzazioneInfoBip(QStringLiteral("utente"), QStringLiteral("Segreto99")).mid(6)));
        }
    }
    // The handshake fails before any HTTP is sent, so neither credentials nor text have left the
    // client.
    EXPECT_TRUE(g.richieste().empty());
}

TEST(GatewayErrori, AMissingServerIsAnErrorWithoutSecrets)
{
    int porta = 0;
    {
        // The server lives only in this block: it lends a port number that was free a moment ago,
        // and once it is destroyed nothing listens there.
        ServerHttpDiProva g;
        porta = g.indirizzo().section(QLatin1Char(':'), -1).toInt();
    }
    ConfigurazioneGateway c;
    c.indirizzoClickatell = QStringLiteral("http://127.0.0.1:") + QString::number(porta);
    fx::test::AvvisiDiProva avvisi;
    InternetSms sms(c, avvisi);
    try {
        sms.ClickatellInviaSms(QStringLiteral("1"), QStringLiteral("u"), QStringLiteral("Segreto99"),
            QStringLiteral("3331234567"), QStringLiteral("t"), QStringLiteral("f"));
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        // The source names the component that raised the error, while the description must not
        // carry the password, although it was part of the request body.
        EXPECT_EQ(e.source(), QStringLiteral("InternetSms"));
        EXPECT_FALSE(e.description().contains(QLatin1String("Segreto99")));
    }
}

TEST(GatewayErrori, ASilentServerTimesOut)
{
    // Listens and takes the connection, never answers.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one; getsockname() reads it back
    // further down.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // From here on the kernel completes incoming connections by itself, without accept(). The
    // client therefore connects at once and then waits for a reply, which only the total timeout
    // can end.
    ASSERT_EQ(::listen(s, 4), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l), 0);
    ConfigurazioneGateway c;
    c.indirizzoInfoBip = QStringLiteral("http://127.0.0.1:") + QString::number(ntohs(a.sin_port));
    // Short, to keep the test quick; the connection timeout keeps its default because it is not
    // the one under test.
    c.http.timeoutTotaleMs = 300;
    fx::test::AvvisiDiProva avvisi;
    InternetSms sms(c, avvisi);
    EXPECT_THROW(sms.InfoBipCredito(QStringLiteral("u"), QStringLiteral("p")), ComError);
    ::close(s);
}

TEST(ConfigurazioneGateway, FromTheSettings)
{
    QTemporaryDir d;
    // Nothing is written to this store, so each value read from it is a default.
    os::SettingsStore vuoto(d.filePath(QStringLiteral("vuoto.ini")));
    const ConfigurazioneGateway base = ConfigurazioneGateway::daImpostazioni(vuoto);
    EXPECT_EQ(base.indirizzoClickatell, QStringLiteral("https://api.clickatell.com"));
    EXPECT_EQ(base.indirizzoInfoBip, QStringLiteral("https://api.infobip.com"));
    EXPECT_TRUE(base.http.certificatiCa.isEmpty());
    EXPECT_GT(base.http.timeoutConnessioneMs, 0);
    // The total time includes connecting, so it has to be the longer of the two.
    EXPECT_GT(base.http.timeoutTotaleMs, base.http.timeoutConnessioneMs);

    os::SettingsStore s(d.filePath(QStringLiteral("registro.ini")));
    s.setValue(ConfigurazioneGateway::ChiaveClickatell, QStringLiteral("http://127.0.0.1:1"));
    s.setValue(ConfigurazioneGateway::ChiaveInfoBip, QStringLiteral("https://127.0.0.1:2"));
    s.setValue(ConfigurazioneGateway::ChiaveCertificati, QStringLiteral("/tmp/ca.pem"));
    s.setValue(ConfigurazioneGateway::ChiaveTimeoutConnessione, 1500);
    // Text where a number is expected: the last check wants the default back, not 0.
    s.setValue(ConfigurazioneGateway::ChiaveTimeoutTotale, QStringLiteral("nessuno"));
    const ConfigurazioneGateway c = ConfigurazioneGateway::daImpostazioni(s);
    EXPECT_EQ(c.indirizzoClickatell, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(c.indirizzoInfoBip, QStringLiteral("https://127.0.0.1:2"));
    EXPECT_EQ(c.http.certificatiCa, QStringLiteral("/tmp/ca.pem"));
    EXPECT_EQ(c.http.timeoutConnessioneMs, 1500);
    EXPECT_EQ(c.http.timeoutTotaleMs, base.http.timeoutTotaleMs);
}

} // namespace
