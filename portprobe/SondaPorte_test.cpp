/*
 * Runs the built probe as a separate process against a simulated modem and checks its output, exit
 * code and duration. Each test prepares the phone settings in a home folder of its own, and sonda
 * starts the program with HOME set to that folder and collects the result in an Esito. The cases
 * go from a phone that answers, through settings that lead to no phone, to one that stays silent
 * until the time limit.
 */
#include "main/notices/phone/GnokiiPhone.h"
#include "main/notices/phone/testing/CasaDiProva.h"
#include "main/notices/phone/testing/SimulatedModem.h"
#include "testsupport/BuildPaths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace fx::phone;
using namespace fx::phone::testing;

namespace {

struct Esito {
    // Kept as raw bytes, so that an added line end or a stray library message fails the
    // comparison.
    QByteArray uscita;
    int codice = -1;
    qint64 ms = 0;
};

Esito sonda(const CasaDiProva& casa, const QStringList& argomenti = {}, int limiteMs = 0)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), casa.cartella());
    // With 0 the variable is not set here, so the program's own limit of 20 s applies unless the
    // environment already has one.
    if (limiteMs > 0)
        env.insert(QStringLiteral("SONDAPORTE_LIMITE_MS"), QString::number(limiteMs));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(fx::test::distDir() + QStringLiteral("/SP/SondaPorte"), argomenti);
    // 30 s is longer than the program's default limit, so a probe that ends by its own limit still
    // finishes in time.
    EXPECT_TRUE(p.waitForFinished(30000));
    Esito e;
    e.uscita = p.readAllStandardOutput();
    e.codice = p.exitCode();
    e.ms = t.elapsed();
    return e;
}

} // namespace

TEST(SondaPorte, TrueWithAPhoneThatAnswers)
{
    CasaDiProva casa;
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    const Esito e = sonda(casa);
    EXPECT_EQ(e.uscita, QByteArray("True"));
    EXPECT_EQ(e.codice, 0);
    // The command seen by the modem shows that "True" came from a real exchange, and the empty
    // message list that probing sends no message.
    EXPECT_TRUE(modem.comandi().contains(QStringLiteral("AT+CGMI")));
    EXPECT_TRUE(modem.messaggi().empty());
}

TEST(SondaPorte, FreesThePortBeforeEnding)
{
    CasaDiProva casa;
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    ASSERT_EQ(sonda(casa).uscita, QByteArray("True"));
    // A port still held after the first run would turn this answer into "False"; the connection
    // from the test process below checks the same once more.
    ASSERT_EQ(sonda(casa).uscita, QByteArray("True"));
    GnokiiPhone t;
    EXPECT_EQ(t.Init(QString()), 0);
    EXPECT_EQ(t.Connect(), 0);
}

TEST(SondaPorte, TheArgumentsChangeNothing)
{
    CasaDiProva casa;
    SimulatedModem modem;
    casa.scriviGnokiirc(modem.porta());
    EXPECT_EQ(sonda(casa, {QStringLiteral("--help"), QStringLiteral("/dev/null")}).uscita, QByteArray("True"));
    casa.scriviGnokiirc(casa.cartella() + QStringLiteral("/ttyUSB5"));
    // The settings now name a missing port and the argument the working one, so a program that
    // read its arguments would answer "True".
    EXPECT_EQ(sonda(casa, {modem.porta()}).uscita, QByteArray("False"));
}

struct CasoFalso {
    const char* nome;
    enum { PortaMancante, FileMancante, FileSenzaPorta, ApparecchioInErrore } tipo;
};

class SondaPorteFalse : public ::testing::TestWithParam<CasoFalso> { };

TEST_P(SondaPorteFalse, FalseAndNothingElse)
{
    CasaDiProva casa;
    // The modem runs in all four cases, but just the last one points the settings at it.
    SimulatedModem modem;
    switch (GetParam().tipo) {
    case CasoFalso::PortaMancante:
        casa.scriviGnokiirc(casa.cartella() + QStringLiteral("/ttyS9"));
        break;
    case CasoFalso::FileMancante:
        break;
    case CasoFalso::FileSenzaPorta:
        casa.scriviGnokiircTesto("[global]\r\nmodel = AT\r\nconnection = serial\r\n");
        break;
    case CasoFalso::ApparecchioInErrore:
        modem.impostaComportamento(SimulatedModem::Comportamento::Errore);
        casa.scriviGnokiirc(modem.porta());
        break;
    }
    const Esito e = sonda(casa);
    EXPECT_EQ(e.uscita, QByteArray("False"));
    EXPECT_EQ(e.codice, 0);
}

INSTANTIATE_TEST_SUITE_P(Casi, SondaPorteFalse,
    ::testing::Values(CasoFalso{"PortaMancante", CasoFalso::PortaMancante}, CasoFalso{"FileMancante", CasoFalso::FileMancante},
        CasoFalso{"FileSenzaPorta", CasoFalso::FileSenzaPorta}, CasoFalso{"ApparecchioInErrore", CasoFalso::ApparecchioInErrore}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(SondaPorte, ASilentPhoneGivesFalseAtTheTimeLimit)
{
    CasaDiProva casa;
    SimulatedModem modem;
    modem.impostaComportamento(SimulatedModem::Comportamento::Muto);
    casa.scriviGnokiirc(modem.porta());
    const Esito e = sonda(casa, {}, 400);
    EXPECT_EQ(e.uscita, QByteArray("False"));
    EXPECT_EQ(e.codice, 0);
    // The bound is below the default 20 s, so passing shows that the 400 ms limit was applied; the
    // command count shows that the port was really opened.
    EXPECT_LT(e.ms, 10000);
    EXPECT_GE(modem.numeroComandi(), 1);
}
