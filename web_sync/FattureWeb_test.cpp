// Repaired cards of web-shop orders sent to billing: the "riparazione" value, the
// request's address, "ok" in any case marking the card, any other answer kept in a file.
#include "platform/os/CodePage.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerHttpDiProva.h"
#include "web_sync/FattureWeb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::websync;

namespace {

TEST(Riparazione, JoinsOrderDateDescriptionAndAmount)
{
    // Currency's raw value has four implied decimals, so 455000 is 45.5. An empty description
    // leaves its field empty between two semicolons.
    EXPECT_EQ(valoreRiparazione(QStringLiteral("A1"), QDate(2026, 3, 1), QString(), Currency::fromRaw(455000)),
        QStringLiteral("A1;20260301;;45.5"));
    // The accented letter takes two bytes in UTF-8, so "Più" is four bytes and its Base64 is eight
    // characters with padding.
    EXPECT_EQ(valoreRiparazione(QStringLiteral("A1"), QDate(2026, 3, 1), QStringLiteral("Più"), Currency::fromUnits(100)),
        QStringLiteral("A1;20260301;UGnDuQ==;100"));
    // More than 54 bytes: a CR LF after the first 72 characters of Base64.
    const QString lunga(60, u'x');
    // 60 bytes become 80 characters of Base64: 72, the line break, then the last 8. The raw 2500
    // is 0.25.
    const QString v = valoreRiparazione(QStringLiteral("B"), QDate(2026, 1, 2), lunga, Currency::fromRaw(2500));
    const QString b64 = QString::fromLatin1(lunga.toUtf8().toBase64());
    EXPECT_EQ(v, QStringLiteral("B;20260102;") + b64.left(72) + QStringLiteral("\r\n") + b64.mid(72) + QStringLiteral(";0.25"));
}

TEST(Riparazione, TheAddressFollowsTheScriptsQuery)
{
    // The cases are an address without a query, one ending in a bare question mark and one that
    // already has a parameter. The separator must come out as "?", nothing and "&" in turn.
    const std::pair<const char*, const char*> casi[] = {{"http://s/f.php", "http://s/f.php?password=p%20w&riparazione=A%3B1"},
        {"http://s/f.php?", "http://s/f.php?password=p%20w&riparazione=A%3B1"},
        {"http://s/f.php?neg=4", "http://s/f.php?neg=4&password=p%20w&riparazione=A%3B1"}};
    for (const auto& [script, atteso] : casi)
        EXPECT_EQ(indirizzoFatturazione(QString::fromLatin1(script), QStringLiteral("p w"), QStringLiteral("A;1")),
            QString::fromLatin1(atteso));
}

// Gives each test a schema, a local HTTP server and settings that point the billing script at it.
// The members depend on their order: the store needs the directory's path, and the object under
// test is built from the store.
class Fatturazione : public fx::test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        ASSERT_TRUE(chiavi.isValid());
        imposta("ScriptInvioRiparazioniFattura", sito.indirizzo() + QStringLiteral("/fattura.php"));
        // The password is stored sealed because the code under test opens it before use. Its space
        // also shows up in the query as %20.
        imposta("PasswordScripts", segreti.seal(QStringLiteral("pw 1")));
    }
    void TearDown() override
    {
        for (const QString& f : fatture.fileRisposte()) QFile::remove(f);
        SchemaTest::TearDown();
    }
    void imposta(const char* nome, const QString& valore)
    {
        // Deleting first lets a test replace a setting that SetUp has already written, as the
        // failed request below does.
        database().exec(QStringLiteral("Delete From TConfig Where NomeSetting = ?"), {QString::fromLatin1(nome)});
        database().exec(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values (?, ?)"),
            {QString::fromLatin1(nome), valore});
    }
    // Inserts a card not yet billed and returns its ID. The date is fixed, which is why the
    // expected values all carry 20260301.
    long long scheda(const QString& numOrdine, const QString& descrizione, const Currency& costo, bool daFatturare = true)
    {
        return db().insertGetId(
            QStringLiteral(
                "Insert Into TApparecchi (NumeroScheda, NomeOperatore, NumOrdine, DataOrdine, "
                "DescrizioneRiparazione, CostoAddebitato, DaFatturare, FatturaEseguita) Values (?, 'x', ?, ?, ?, ?, ?, ?)"),
            {++numeri, numOrdine, QDate(2026, 3, 1), descrizione, costo, daFatturare, false});
    }
    std::pair<bool, bool> stato(long long id)
    {
        // The pair is (to bill, billed): (true, false) is a card still waiting, (false, true) one
        // that was accepted.
        const auto r = database().rows(QStringLiteral("Select DaFatturare, FatturaEseguita From TApparecchi Where ID = ?"), {id});
        return {r[0][0].toBool(), r[0][1].toBool()};
    }

    long long numeri = 0; // each card its own number
    QTemporaryDir chiavi;
    os::SecretStore segreti{chiavi.filePath(QStringLiteral("fixora.key"))};
    fx::test::ServerHttpDiProva sito;
    FattureWeb fatture{{}, segreti};
};

TEST_P(Fatturazione, OkInAnyCaseMarksTheCardAndAnyOtherAnswerIsKeptInAFile)
{
    // The script answers by order number.
    sito.gestisci("/fattura.php", [](const fx::test::RichiestaRicevuta& r) {
        // The parameter arrives percent-encoded, with its semicolons as %3B, so it has to be
        // decoded before the order number can be cut off at the first one.
        const QString v = QUrl::fromPercentEncoding(r.parametro("riparazione"));
        const QString ordine = v.section(u';', 0, 0);
        if (ordine == QLatin1String("A1"))
            return fx::test::RispostaDiProva{200, "OK"};
        if (ordine == QLatin1String("A2"))
            return fx::test::RispostaDiProva{200, "ok "};
        if (ordine == QLatin1String("A3"))
            return fx::test::RispostaDiProva{500, "Ok"};
        // A4 falls through to here. The accented letters make the check of the answer file depend
        // on its encoding.
        return fx::test::RispostaDiProva{200, "Fattura già emessa"};
    });
    const long long a1 = scheda(QStringLiteral("A1"), QStringLiteral("Sostituzione display"), Currency::fromRaw(455000));
    const long long a2 = scheda(QStringLiteral("A2"), QString(), Currency::fromUnits(10));
    const long long a3 = scheda(QStringLiteral("A3"), QString(), Currency::fromUnits(10));
    const long long a4 = scheda(QStringLiteral("A4"), QString(), Currency::fromUnits(10));
    // Marked to bill but without an order number: it must be neither sent nor changed.
    const long long senza = scheda(QString(), QStringLiteral("banco"), Currency::fromUnits(5));
    const long long nonDa = scheda(QStringLiteral("A5"), QString(), Currency::fromUnits(5), false);

    // Four cards are sent, and only A1 and A3 are accepted.
    EXPECT_EQ(fatture.InviaOrdiniDaFatturare(db()), QStringLiteral("Ordini inviati in fatturazione: 2"));
    const auto req = sito.richieste("/fattura.php");
    ASSERT_EQ(req.size(), 4u);
    EXPECT_EQ(req[0].metodo, "GET");
    EXPECT_EQ(req[0].intestazione("Accept"), "text/plain; charset=UTF-8");
    // The last argument forces the point to be encoded as well, so the amount 45.5 is expected as
    // 45%2E5.
    EXPECT_EQ(req[0].query,
        "password=pw%201&riparazione="
            + QUrl::toPercentEncoding(QStringLiteral("A1;20260301;")
                    + QString::fromLatin1(QByteArray("Sostituzione display").toBase64()) + QStringLiteral(";45.5"),
                {}, "."));
    EXPECT_EQ(QUrl::fromPercentEncoding(req[1].parametro("riparazione")), QStringLiteral("A2;20260301;;10"));

    EXPECT_EQ(stato(a1), std::pair(false, true));
    EXPECT_EQ(stato(a2), std::pair(true, false));
    EXPECT_EQ(stato(a3), std::pair(false, true)); // the status is not looked at
    EXPECT_EQ(stato(a4), std::pair(true, false));
    EXPECT_EQ(stato(senza), std::pair(true, false));
    EXPECT_EQ(stato(nonDa), std::pair(false, false));

    ASSERT_EQ(fatture.fileRisposte().size(), 2);
    // The cards go out in ID order, so the first file belongs to A2 and the second to A4.
    QFile f(fatture.fileRisposte().at(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QFileInfo(f.fileName()).fileName().startsWith(QStringLiteral("Fixora_InvioOrdiniFattura")));
    EXPECT_TRUE(f.fileName().endsWith(QStringLiteral(".txt")));
    EXPECT_EQ(f.readAll(), os::toWindows1252(QStringLiteral("Ordine: A4\r\nError: Fattura già emessa")));

    // The refused cards go again at the next run; the billed ones never.
    fatture.InviaOrdiniDaFatturare(db());
    // The server's list keeps growing across runs: four requests from the first and two from the
    // second, which makes 4 and 5 the new indexes.
    const auto ancora = sito.richieste("/fattura.php");
    ASSERT_EQ(ancora.size(), 6u);
    EXPECT_EQ(QUrl::fromPercentEncoding(ancora[4].parametro("riparazione")).section(u';', 0, 0), QStringLiteral("A2"));
    EXPECT_EQ(QUrl::fromPercentEncoding(ancora[5].parametro("riparazione")).section(u';', 0, 0), QStringLiteral("A4"));
}

TEST_P(Fatturazione, ALongDescriptionReachesTheScriptWithItsLineBreaks)
{
    sito.rispondi("/fattura.php", {200, "ok"});
    // These 62 bytes give 84 characters of Base64, enough to pass the 72 after which a break is
    // inserted.
    scheda(QStringLiteral("L1"), QStringLiteral("Sostituito connettore di ricarica e pulizia della scheda madre"),
        Currency::fromUnits(1));
    fatture.InviaOrdiniDaFatturare(db());
    const auto req = sito.richieste("/fattura.php");
    ASSERT_EQ(req.size(), 1u);
    // Looked up in the still encoded parameter, since the break has to travel as %0D%0A to survive
    // in a query.
    EXPECT_TRUE(req[0].parametro("riparazione").contains("%0D%0A")) << req[0].query.toStdString();
}

TEST_P(Fatturazione, NoCardNoRequestAndAFailedRequestEndsTheStep)
{
    EXPECT_EQ(fatture.InviaOrdiniDaFatturare(db()), QStringLiteral("Ordini inviati in fatturazione: 0"));
    EXPECT_TRUE(sito.richieste().empty());

    const long long id = scheda(QStringLiteral("A1"), QString(), Currency::fromUnits(1));
    // No server is expected on this port, so the connection fails and the call throws instead of
    // returning an answer.
    imposta("ScriptInvioRiparazioniFattura", QStringLiteral("http://127.0.0.1:1/fattura.php"));
    const QString esito = fatture.InviaOrdiniDaFatturare(db());
    EXPECT_TRUE(esito.startsWith(QStringLiteral("Errore "))) << esito.toStdString();
    EXPECT_TRUE(esito.endsWith(QStringLiteral(" ordini inviati: 0"))) << esito.toStdString();
    // The password is part of the requested address, so an error text that quoted the address
    // would carry it into the log.
    EXPECT_FALSE(esito.contains(QStringLiteral("pw"))) << esito.toStdString();
    // The failure came before the update, so the card is still there for the next run.
    EXPECT_EQ(stato(id), std::pair(true, false));
}

// Repeats the database tests for each engine. The two plain tests above work on strings alone and
// run once.
INSTANTIATE_TEST_SUITE_P(
    Engines, Fatturazione, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
