#include "platform/net/Http.h"
#include "testsupport/ServerHttpFinto.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::net;
using fx::test::CertificatiDiProva;
using fx::test::ServerHttpFinto;

namespace {

OpzioniHttp brevi()
{
    OpzioniHttp o;
    o.timeoutConnessioneMs = 5000;
    o.timeoutTotaleMs = 10000;
    return o;
}

TEST(Http, EachMethodArrivesAsAskedWithItsHeadersAndBody)
{
    ServerHttpFinto server;
    server.rispondi("/voce", {201, "creata"});
    struct Caso {
        QByteArray metodo;
        QByteArray corpo;
    };
    const Caso casi[] = {{"GET", ""}, {"GET", "password=segreta"}, {"POST", "a=1&b=2"}, {"POST", ""}, {"PUT", "x"}};
    for (const Caso& c : casi) {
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
        EXPECT_FALSE(ricevute[0].ha("Expect"));
    }
}

TEST(Http, AnyStatusIsAnAnswer)
{
    ServerHttpFinto server;
    server.rispondi("/rotto", {500, "guasto"});
    const RispostaHttp r = eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/rotto"), {}, {}}, brevi());
    EXPECT_EQ(r.stato, 500);
    EXPECT_EQ(r.corpo, "guasto");
    EXPECT_EQ(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/manca"), {}, {}}, brevi()).stato, 404);
}

TEST(Http, AServerThatIsGoneIsAClientFailureWithoutTheRequestsSecrets)
{
    QString indirizzo;
    {
        ServerHttpFinto server;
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
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Errore di comunicazione: ") + e.parole()))
            << e.description().toStdString();
        EXPECT_FALSE(e.description().contains(QLatin1String("Segreto99")));
        EXPECT_FALSE(e.description().contains(QLatin1String("c2VncmV0bw")));
    }
}

TEST(Http, TheCertificateIsVerifiedAgainstTheAuthoritiesGiven)
{
    ASSERT_FALSE(CertificatiDiProva::get().autorita.isEmpty());
    ServerHttpFinto server(ServerHttpFinto::Protocollo::Https);
    server.rispondi("/saldo", {200, "3"});
    OpzioniHttp o = brevi();
    o.certificatiCa = CertificatiDiProva::get().autorita;
    EXPECT_EQ(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/saldo"), {}, {}}, o).corpo, "3");
    for (const QString& autorita : {CertificatiDiProva::get().altraAutorita, QString()}) {
        o.certificatiCa = autorita; // another authority, then the system's own
        EXPECT_THROW(eseguiHttp({"GET", server.indirizzo() + QStringLiteral("/saldo"), {}, {}}, o), ErroreHttp);
    }
    EXPECT_EQ(server.richieste().size(), 1u);
}

} // namespace
