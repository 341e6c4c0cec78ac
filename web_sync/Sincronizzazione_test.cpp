// One update: the minute arithmetic, the log's cut, the switches of the steps and their
// lines, a failing step, an update without a web address.
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerHttpDiProva.h"
#include "web_sync/OsservatoreDiProva.h"
#include "web_sync/Sincronizzazione.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace fx;
using namespace fx::websync;

namespace {

// Covers both sides of the origin, since the minutes before it take a separate branch with its own
// rounding.
TEST(Minuti, AreCountedFromTheStartOf2010)
{
    EXPECT_EQ(minutoDa2010(QDateTime(QDate(2010, 1, 1), QTime(0, 0))), 0);
    // A started minute does not count: 59 / 60 is 0.
    EXPECT_EQ(minutoDa2010(QDateTime(QDate(2010, 1, 1), QTime(0, 0, 59))), 0);
    // One hour and one minute are 3660 seconds, and 3660 / 60 = 61.
    EXPECT_EQ(minutoDa2010(QDateTime(QDate(2010, 1, 1), QTime(1, 1, 0))), 61);
    EXPECT_EQ(minutoDa2010(QDateTime(QDate(2010, 1, 2), QTime(0, 0))), 1440);
    // Thirty seconds before the origin already belong to minute -1; plain integer division would
    // give 0 and merge them with the first minute of 2010.
    EXPECT_EQ(minutoDa2010(QDateTime(QDate(2009, 12, 31), QTime(23, 59, 30))), -1);
}

TEST(Log, IsCutToItsLast30000CharactersAbove32000)
{
    // Exactly 32000 characters, the longest text that is left whole. The two letters tell the part
    // that may be dropped from the part that is kept.
    const QString pieno = QString(2000, u'a') + QString(30000, u'b');
    EXPECT_EQ(tagliaLog(pieno), pieno);
    // One character more, 32001, triggers the cut: all the "a" and the first two... "b" run
    // shrinks to 29999 and the "c" closes the text.
    const QString oltre = pieno + QStringLiteral("c");
    const QString tagliato = tagliaLog(oltre);
    EXPECT_EQ(tagliato.size(), 30000);
    EXPECT_EQ(tagliato, oltre.right(30000));
}

TEST(Impostazioni, AStepIsOnOnlyForANonZeroNumber)
{
    // "0,5" is off because the decimal comma does not parse, while "00" parses but is zero. Both
    // kinds of off have to stay covered, as they fail different halves of the condition.
    const std::pair<const char*, bool> casi[] = {{"1", true}, {"-1", true}, {" 2 ", true}, {"0,5", false}, {"0.5", true},
        {"0", false}, {"", false}, {"si", false}, {"00", false}};
    for (const auto& [valore, acceso] : casi) EXPECT_EQ(impostazioneAttiva(QString::fromUtf8(valore)), acceso) << valore;
}

// Zero must come back as a value and not as nullopt, so that a typed 0 can be told from a box that
// holds no whole number.
TEST(Impostazioni, OnlyAWholeNumberIsReadFromABox)
{
    EXPECT_EQ(interoDaCasella(QStringLiteral(" 7 ")), 7);
    EXPECT_EQ(interoDaCasella(QStringLiteral("0")), 0);
    EXPECT_FALSE(interoDaCasella(QStringLiteral("5,5")));
    EXPECT_FALSE(interoDaCasella(QStringLiteral("")));
    EXPECT_FALSE(interoDaCasella(QStringLiteral("dieci")));
}

// Gives the update tests a database per engine, a way to set the named switches and steps with a
// fixed result, so that the order and the log can be checked without a web shop.
class Aggiornamento : public fx::test::SchemaTest {
protected:
    // A new installation carries the status page's address; these updates run without it.
    void SetUp() override
    {
        SchemaTest::SetUp();
        database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ''"));
    }
    // Deleting first leaves at most one row per name. A null valore stops there and leaves the
    // setting missing, whereas "" stores an empty one; the tests use both as ways of being off.
    void imposta(const char* nome, const char* valore)
    {
        database().exec(QStringLiteral("Delete From TConfig Where NomeSetting = ?"), {QString::fromLatin1(nome)});
        if (valore)
            database().exec(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values (?, ?)"),
                {QString::fromLatin1(nome), QString::fromLatin1(valore)});
    }
    // The QString returned by corpo converts to an EsitoPasso whose riuscito is true by default,
    // so a step built here can fail only by throwing. corpo is captured by value because the step
    // outlives this call.
    PassoFacoltativo passo(const char* nome, bool allApertura, const char* prima, std::function<QString()> corpo)
    {
        return {QString::fromLatin1(nome), allApertura, QString::fromLatin1(prima), [corpo](db::Connection&) { return corpo(); }};
    }
    // Each Sincronizzazione keeps a reference to this observer. Assigning {} empties its lines
    // between updates while the object stays the same.
    websync::test::OsservatoreDiProva o;
};

TEST_P(Aggiornamento, ReadsTheWindowsSettingsFromTheFirstRow)
{
    // The blanks around the address check that it is trimmed on reading.
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ' http://sito ', OnLineIntervalloMinuti = 7, "
                                   "OnLineUltimiMesi = 2, UploadListinoRicambi = True"));
    imposta("PSWSAggiornaGiacenza", "1");
    Sincronizzazione s(database().connectionString(), database().install().root(), o);
    const ImpostazioniWeb& i = s.carica();
    EXPECT_EQ(i.indirizzoBase, QStringLiteral("http://sito"));
    EXPECT_EQ(i.intervalloMinuti, 7);
    EXPECT_EQ(i.ultimiMesi, 2);
    EXPECT_TRUE(i.listino);
    EXPECT_TRUE(i.giacenze);
    // carica() can be repeated and reads the switch afresh. It returns a reference to the same
    // member, so i shows the new values too.
    imposta("PSWSAggiornaGiacenza", "0");
    EXPECT_FALSE(s.carica().giacenze);
}

TEST_P(Aggiornamento, TheStepsRunInOrderOnlyWithTheirSwitchOn)
{
    // A Null address has to count as empty: no snapshot line may come before the steps' own lines.
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = Null"));
    imposta("SincroOrdiniWeb", "1");
    imposta("SincroInvioFatture", "0");
    imposta("PSWSAggiornaGiacenza", "1");
    Sincronizzazione s(database().connectionString(), database().install().root(), o);
    // All the steps are added before carica(), which records one switch per step; added later, the
    // stock step would be off.
    s.aggiungiPasso(passo("SincroOrdiniWeb", false, "Inizio download ordini", [] { return QStringLiteral("ordini: 2"); }));
    s.aggiungiPasso(
        passo("SincroInvioFatture", false, "Inizio invio ordini da fatturare", [] { return QStringLiteral("fatture"); }));
    s.aggiungiPasso(
        passo("PSWSAggiornaGiacenza", true, "Esecuzione Web Service Prestashop ...", [] { return QStringLiteral("giacenze"); }));
    s.carica();
    // Read at load: a later change leaves the stock step on until the next start.
    imposta("PSWSAggiornaGiacenza", nullptr);
    s.aggiorna(3);
    // Two steps of three leave a trace, each with three lines: its first line, its text and the
    // closing one. The billing step is off and logs nothing, not even its first line.
    EXPECT_EQ(o.righe,
        QStringList({"Inizio download ordini", "ordini: 2", " -- Fine -- ", "Esecuzione Web Service Prestashop ...", "giacenze",
            " -- Fine -- "}));
    EXPECT_EQ(s.aggiornamentiEseguiti(), 1);

    // The orders and billing switches are read at every update; empty and missing are off.
    o = {};
    imposta("SincroOrdiniWeb", "");
    imposta("SincroInvioFatture", "1");
    s.aggiorna(3);
    // The stock row is gone from the table by now, yet the step still runs on the value recorded
    // by carica(); the other two follow the values just written.
    EXPECT_EQ(o.righe,
        QStringList({"Inizio invio ordini da fatturare", "fatture", " -- Fine -- ", "Esecuzione Web Service Prestashop ...",
            "giacenze", " -- Fine -- "}));
    o = {};
    imposta("SincroInvioFatture", nullptr);
    // A new object makes its own load and finds the stock setting missing, so here both steps are
    // off.
    Sincronizzazione spento(database().connectionString(), database().install().root(), o);
    spento.aggiungiPasso(
        passo("SincroInvioFatture", false, "Inizio invio ordini da fatturare", [] { return QStringLiteral("x"); }));
    spento.aggiungiPasso(
        passo("PSWSAggiornaGiacenza", true, "Esecuzione Web Service Prestashop ...", [] { return QStringLiteral("y"); }));
    spento.carica();
    spento.aggiorna(3);
    EXPECT_TRUE(o.righe.isEmpty()) << o.righe.join(u'|').toStdString();
    // An update with nothing to do has no failed step and therefore counts.
    EXPECT_EQ(spento.aggiornamentiEseguiti(), 1);
}

// The exception stops only its own step: passo() logs it and the loop goes on with the next one.
TEST_P(Aggiornamento, AFailingStepIsLoggedAndTheNextOneRuns)
{
    imposta("SincroOrdiniWeb", "1");
    imposta("SincroInvioFatture", "1");
    Sincronizzazione s(database().connectionString(), database().install().root(), o);
    s.aggiungiPasso(
        passo("SincroOrdiniWeb", false, "Inizio download ordini", []() -> QString { throw std::runtime_error("rete giù"); }));
    s.aggiungiPasso(
        passo("SincroInvioFatture", false, "Inizio invio ordini da fatturare", [] { return QStringLiteral("fatto"); }));
    s.carica();
    s.aggiorna(3);
    // The error line takes the place of the step's text and of its " -- Fine -- ", which are
    // logged only after esegui returns.
    EXPECT_EQ(o.righe,
        QStringList({"Inizio download ordini", "Errore: rete giù", "Inizio invio ordini da fatturare", "fatto", " -- Fine -- "}));
    // The flag must be released after a failure too, or every later update would return at once.
    EXPECT_FALSE(s.inCorso());
}

TEST_P(Aggiornamento, AStopAskedDuringAStepLeavesTheLaterStepsOut)
{
    imposta("SincroOrdiniWeb", "1");
    imposta("SincroInvioFatture", "1");
    Sincronizzazione s(database().connectionString(), database().install().root(), o);
    s.aggiungiPasso(passo("SincroOrdiniWeb", false, "Inizio download ordini", [&s] {
        // Asked while the step runs; a second update asked now does not start.
        s.fermaDopoIlPasso();
        // The nested call returns on inCorso_ before it reaches the line that clears ferma_;
        // otherwise it would cancel the stop just asked for and run the steps again from inside a
        // step.
        s.aggiorna(3);
        return QStringLiteral("ordini");
    }));
    s.aggiungiPasso(
        passo("SincroInvioFatture", false, "Inizio invio ordini da fatturare", [] { return QStringLiteral("fatture"); }));
    s.carica();
    s.aggiorna(3);
    EXPECT_EQ(o.righe, QStringList({"Inizio download ordini", "ordini", " -- Fine -- "}));
    // The count is 1 for two reasons: the nested call added nothing, and a stopped update without
    // failures still counts.
    EXPECT_EQ(s.aggiornamentiEseguiti(), 1);
}

TEST_P(Aggiornamento, WithAWebAddressTheSnapshotStepAsksTheSiteFirst)
{
    fx::test::ServerHttpDiProva sito;
    // The "[false]" body is the answer that leads to zero downloaded cards in the log below.
    sito.rispondi("/getSchedeInserite.php", {200, "[false]"});
    sito.rispondi("/uploader.php", {200, "ok"});
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ?"), {sito.indirizzo()});
    Sincronizzazione s(database().connectionString(), database().install().root(), o);
    s.carica();
    s.aggiorna(3);
    // The snapshot step writes its own lines through the observer, without the " -- Fine -- " that
    // closes the optional steps.
    EXPECT_EQ(o.righe,
        QStringList({"Inizio download schede inserite da Fixora Web", "Schede scaricate: 0", "Dati pronti per upload",
            QStringLiteral("Database Aggiornato Correttamente su ") + sito.indirizzo()}));
    // An assertion that ends the test, because the next lines index the two requests.
    ASSERT_EQ(sito.richieste().size(), 2u);
    EXPECT_EQ(sito.richieste()[0].percorso, "/getSchedeInserite.php");
    EXPECT_EQ(sito.richieste()[1].percorso, "/uploader.php");

    // Without the address: no request at all, the update still counts.
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ''"));
    o = {};
    Sincronizzazione senza(database().connectionString(), database().install().root(), o);
    senza.carica();
    senza.aggiorna(3);
    // Still the two requests of the first update, since the server keeps its list across both
    // objects.
    EXPECT_EQ(sito.richieste().size(), 2u);
    EXPECT_TRUE(o.righe.isEmpty());
    EXPECT_EQ(senza.aggiornamentiEseguiti(), 1);
}

TEST_P(Aggiornamento, AFailedUpdateIsNotCountedAndTellsItsCauseInItalian)
{
    QString assente;
    {
        // The server lives only inside this block, so its address is a real one at which nothing
        // listens afterwards.
        fx::test::ServerHttpDiProva andato;
        assente = andato.indirizzo();
    }
    fx::test::ServerHttpDiProva guasto;
    guasto.rispondi("/getSchedeInserite.php", {500, "guasto"});
    fx::test::ServerHttpDiProva buono;
    buono.rispondi("/getSchedeInserite.php", {200, "[false]"});
    buono.rispondi("/uploader.php", {200, "ok"});
    // A null inizio marks the case that succeeds, for which no error line is looked for.
    struct Caso {
        QString indirizzo;
        const char* inizio;
        int contati;
    };
    const Caso casi[] = {
        {assente, "Errore di comunicazione con il sito: Il server non accetta il collegamento: ", 0},
        {guasto.indirizzo(), "Errore di comunicazione con il sito: Errore del server 500", 0},
        {buono.indirizzo(), nullptr, 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.indirizzo.toStdString());
        database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ?"), {c.indirizzo});
        o = {};
        // A new object per case starts its count at 0, so contati is the result of this one
        // update.
        Sincronizzazione s(database().connectionString(), database().install().root(), o);
        s.carica();
        s.aggiorna(3);
        EXPECT_EQ(s.aggiornamentiEseguiti(), c.contati);
        EXPECT_EQ(s.ultimoRiuscito(), c.contati == 1);
        if (c.inizio) {
            ASSERT_GE(o.righe.size(), 2);
            EXPECT_TRUE(o.righe[1].startsWith(QString::fromUtf8(c.inizio))) << o.righe[1].toStdString();
        }
    }
    // A step that reports a failure leaves the update uncounted too.
    database().exec(QStringLiteral("Update TImpostazioni Set OnLineWebBaseAddress = ''"));
    imposta("SincroOrdiniWeb", "1");
    Sincronizzazione s(database().connectionString(), database().install().root(), o);
    // Built by hand and not with passo(), because the result has to carry riuscito = false without
    // an exception.
    s.aggiungiPasso({QStringLiteral("SincroOrdiniWeb"), false, QStringLiteral("Inizio download ordini"), [](db::Connection&) {
                         return EsitoPasso(QStringLiteral("Errore durante il download dei dati dal sito internet"), false);
                     }});
    s.carica();
    s.aggiorna(3);
    EXPECT_EQ(s.aggiornamentiEseguiti(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, Aggiornamento, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
