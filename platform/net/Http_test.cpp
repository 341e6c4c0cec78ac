/*
 * Checks eseguiHttp against a local test server, over http and https, and the Italian texts of
 * ErroreHttp. The tests compare what the server received with what was asked, and what the caller
 * gets back with what the server was told to answer. Failures come from real causes where
 * possible, such as a server that has gone, a foreign authority or a body over the limit; the
 * remaining codes are put straight into the exception. Each test has its own server and options,
 * so their order does not matter.
 */
#include "platform/net/Http.h"
#include "testsupport/ServerHttpDiProva.h"

#include <gtest/gtest.h>
#include <thread>

using namespace fx;
using namespace fx::net;
using fx::test::CertificatiDiProva;
using fx::test::ServerHttpDiProva;

namespace {

// Shorter total time than a stuck test would otherwise need, with the answer limit left at its
// default.
OpzioniHttp brevi()
{
    OpzioniHttp o;
    o.timeoutConnessioneMs = 5000;
    o.timeoutTotaleMs = 10000;
    return o;
}

// A GET with a body and a POST without one are the cases that take a different path from the usual
// ones when the request is set up.
TEST(Http, EachMethodArrivesAsAskedWithItsHeadersAndBody)
{
    ServerHttpDiProva server;
    server.rispondi("/voce", {201, "creata"});
    struct Caso {
        QByteArray metodo;
        QByteArray corpo;
    };
    // GET with no body uses curl's plain GET; the other four go through the POST fields, where GET
    // and PUT must then have their method name put back.
    const Caso casi[] = {{"GET", ""}, {"GET", "password=segreta"}, {"POST", "a=1&b=2"}, {"POST", ""}, {"PUT", "x"}};
    for (const Caso& c : casi) {
        // The requests of the previous round are dropped, so the count of 1 below belongs to this
        // case alone.
        server.azzera();
        const RispostaHttp r
            = eseguiHttp({c.metodo, server.indirizzo() + QStringLiteral("/voce?k=v"), {{"X-Prova", "uno"}}, c.corpo}, brevi());
        EXPECT_EQ(r.stato, 201) << c.metodo.constData();
        EXPECT_EQ(r.corpo, "creata");
        const auto ricevute = server.richieste();
        ASSERT_EQ(ricevute.size(), 1u);
        EXPECT_EQ(ricevute[0].metodo, c.metodo);
        EXPECT_EQ(ricevute[0].percorso, "/voce");
        EXPECT_EQ(ricevute[0].parametro("k"), "v");
        EXPECT_EQ(ricevute[0].corpo, c.corpo) << c.metodo.constData();
        EXPECT_EQ(ricevute[0].intestazione("X-Prova"), "uno");
        // Shows that the "Expect:" line added by eseguiHttp removes the header and does not send
        // it empty.
        EXPECT_FALSE(ricevute[0].ha("Expect"));
    }
}

TEST(Http, AnyStatusIsAnAnswer)
{
    ServerHttpDiProva server;
    server.rispondi("/rotto", {500, "guasto"});
    const RispostaHttp r = eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/rotto"), {}, {}}, brevi());
    EXPECT_EQ(r.stato, 500);
    EXPECT_EQ(r.corpo, "guasto");
    // No answer was set for this path, and the 404 must come back as a status, not as an
    // exception.
    EXPECT_EQ(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/manca"), {}, {}}, brevi()).stato, 404);
}

TEST(Http, AServerThatIsGoneIsAClientFailureWithoutTheRequestsSecrets)
{
    // The address outlives the server, which is destroyed at the end of the inner block, so the
    // request meets a port where nobody listens any more.
    QString indirizzo;
    {
        ServerHttpDiProva server;
        indirizzo = server.indirizzo();
    }
    try {
        eseguiHttp(
            {"POST", indirizzo + QStringLiteral("/invia"), {{"Authorization", "Basic c2VncmV0bw=="}}, "password=Segreto99"},
            brevi());
        ADD_FAILURE() << "no error";
    } catch (const ErroreHttp& e) {
        EXPECT_NE(e.number(), 0);
        EXPECT_FALSE(e.parole().isEmpty());
        // Italian first, what happened and what to do; libcurl's words after it.
        EXPECT_TRUE(
            e.description().startsWith(QStringLiteral("Errore di comunicazione: Il server non accetta il collegamento: ")))
            << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral(" (") + e.parole())) << e.description().toStdString();
        // No cause of its own is passed for a refused connection, so the text must be the one
        // chosen by the code.
        EXPECT_EQ(e.causa(), causaErrore(e.number()));
        // One secret travels in the body and the other in a header; neither may show up in the
        // text an operator could see or a log could keep.
        EXPECT_FALSE(e.description().contains(QLatin1String("Segreto99")));
        EXPECT_FALSE(e.description().contains(QLatin1String("c2VncmV0bw")));
    }
}

// The same server and path are used three times with different authorities, so the certificate
// check alone decides the outcome.
TEST(Http, TheCertificateIsVerifiedAgainstTheAuthoritiesGiven)
{
    ASSERT_FALSE(CertificatiDiProva::get().autorita.isEmpty());
    ServerHttpDiProva server(ServerHttpDiProva::Protocollo::Https);
    server.rispondi("/saldo", {200, "3"});
    OpzioniHttp o = brevi();
    o.certificatiCa = CertificatiDiProva::get().autorita;
    EXPECT_EQ(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/saldo"), {}, {}}, o).corpo, "3");
    for (const QString& autorita : {CertificatiDiProva::get().altraAutorita, QString()}) {
        o.certificatiCa = autorita; // another authority, then the system's own
        EXPECT_THROW(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/saldo"), {}, {}}, o), ErroreHttp);
    }
    // A refused certificate ends the handshake before any request is sent, so the server has seen
    // just the first of the three.
    EXPECT_EQ(server.richieste().size(), 1u);
}

// 1000 and 1001 bytes sit on the two sides of the limit, which counts as allowed.
TEST(Http, AnAnswerOverItsLimitFailsTheRequestWithAClearMessage)
{
    ServerHttpDiProva server;
    server.rispondi("/giusta", {200, QByteArray(1000, 'x')});
    server.rispondi("/lunga", {200, QByteArray(1001, 'x')});
    server.rispondi("/enorme", {200, QByteArray(3 << 20, 'x')});
    OpzioniHttp o = brevi();
    o.limiteRisposta = 1000;
    EXPECT_EQ(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/giusta"), {}, {}}, o).corpo.size(), 1000);
    struct Caso {
        const char* percorso;
        qint64 limite;
        const char* misura;
    };
    // The two limits also try the units of the message: 1000 is no multiple of 1024 and stays in
    // bytes, while 2097152 is exactly 2 MB.
    for (const Caso& c : {Caso{"/lunga", 1000, "1000 byte"}, Caso{"/enorme", qint64(2) << 20, "2 MB"}}) {
        o.limiteRisposta = c.limite;
        try {
            eseguiHttp({"GET", server.indirizzo() + QString::fromLatin1(c.percorso), {}, {}}, o);
            ADD_FAILURE() << c.percorso << ": no error";
        } catch (const ErroreHttp& e) {
            EXPECT_TRUE(e.causa().startsWith(QStringLiteral("La risposta del server supera il limite di ")
                + QString::fromLatin1(c.misura) + QStringLiteral(": richiesta interrotta")))
                << e.causa().toStdString();
            EXPECT_TRUE(e.description().contains(e.causa()));
        }
    }
    // The default suits a short answer.
    EXPECT_EQ(OpzioniHttp().limiteRisposta, qint64(1) << 20);
    // brevi() keeps the default limit of 1048576 bytes, and this body has 3145728.
    EXPECT_THROW(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/enorme"), {}, {}}, brevi()), ErroreHttp);
}

// The exceptions are built directly, so no network is needed for codes that are hard to provoke;
// just the last part makes a real connection.
TEST(Http, EachFailureSaysFirstInItalianWhatHappened)
{
    // libcurl's codes and its English words for them.
    struct Caso {
        int codice;
        const char* parole;
        const char* inizio;
    };
    // The numbers are written out instead of libcurl's names, which also pins the int that callers
    // see. Codes 52 and 55 share one text, and 47 stands for those that fall to the general
    // sentence. Only the start of each text is compared, so the advice after it can be reworded.
    const Caso casi[] = {
        {6, "Couldn't resolve host name", "Server non trovato: controllare l'indirizzo"},
        {7, "Couldn't connect to server", "Il server non accetta il collegamento"},
        {28, "Timeout was reached", "Il server non ha risposto in tempo (time-out)"},
        {60, "SSL peer certificate or SSH remote key was not OK", "Certificato del server rifiutato"},
        {35, "SSL connect error", "Collegamento sicuro (https) non riuscito"},
        {3, "URL using bad/illegal format or missing URL", "Indirizzo non valido"},
        {52, "Server returned nothing (no headers, no data)", "Il collegamento con il server si è interrotto"},
        {55, "Failed sending data to the peer", "Il collegamento con il server si è interrotto"},
        {27, "Out of memory", "Memoria insufficiente"},
        {47, "Number of redirects hit maximum amount", "Comunicazione con il server non riuscita"},
    };
    for (const Caso& c : casi) {
        const ErroreHttp e(c.codice, QString::fromUtf8(c.parole), QStringLiteral("dettaglio"));
        EXPECT_TRUE(e.causa().startsWith(QString::fromUtf8(c.inizio))) << c.codice << ' ' << e.causa().toStdString();
        EXPECT_EQ(e.paroleEDettaglio(),
            e.causa() + QStringLiteral(" (") + QString::fromUtf8(c.parole) + QStringLiteral(": dettaglio)"));
        // Ties the two forms together: the description is the same text with a fixed opening
        // before it.
        EXPECT_EQ(e.description(), QStringLiteral("Errore di comunicazione: ") + e.paroleEDettaglio());
    }
    EXPECT_EQ(causaStato(503), QStringLiteral("Errore del server 503"));
    // A certificate no authority signed, from a real handshake.
    ServerHttpDiProva server(ServerHttpDiProva::Protocollo::Https);
    OpzioniHttp o = brevi();
    o.certificatiCa = CertificatiDiProva::get().altraAutorita;
    try {
        eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/x"), {}, {}}, o);
        ADD_FAILURE() << "no error";
    } catch (const ErroreHttp& e) {
        EXPECT_TRUE(e.causa().startsWith(QStringLiteral("Certificato del server rifiutato"))) << e.causa().toStdString();
    }
}

// Covers the way a caller can keep its own thread free: the waiter decides where the transfer runs
// and reads the counters.
TEST(Http, AWaiterRunsTheTransferOnItsThreadAndSeesItsProgress)
{
    ServerHttpDiProva server;
    server.rispondi("/file", {200, QByteArray(200000, 'y')});
    OpzioniHttp o = brevi();
    int attese = 0;
    std::thread::id filo;
    qint64 ricevuti = 0;
    o.attesa = [&](const std::function<void()>& trasferimento, const AvanzamentoHttp& a) {
        ++attese;
        std::thread t([&] {
            filo = std::this_thread::get_id();
            trasferimento();
        });
        // The join must come before the waiter returns, because the transfer writes to variables
        // inside eseguiHttp. It also makes the count read next the final one.
        t.join();
        ricevuti = a.ricevuti;
    };
    const RispostaHttp r = eseguiHttp({"POST", server.indirizzo() + QStringLiteral("/file"), {}, "dati"}, o);
    EXPECT_EQ(r.corpo.size(), 200000);
    // One request calls the waiter once, and the thread id below proves that the transfer ran
    // where the waiter put it.
    EXPECT_EQ(attese, 1);
    EXPECT_NE(filo, std::this_thread::get_id());
    EXPECT_EQ(ricevuti, 200000);
}

} // namespace
