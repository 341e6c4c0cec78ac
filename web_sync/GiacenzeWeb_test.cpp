// The stock sent to the shop's web service: the first run sends every article with
// movements, later runs only the changed quantities; a refused answer leaves them to be
// sent again and writes its error file.
#include "platform/os/CodePage.h"
#include "testsupport/SchemaTest.h"
#include "testsupport/ServerHttpDiProva.h"
#include "web_sync/GiacenzeWeb.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace fx;
using namespace fx::websync;

namespace {

// Sets up four articles, their movements and a local server acting as the web service. The store
// is declared after the directory that holds its key file and before the object built from it.
class Giacenze : public fx::test::SchemaTest {
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        ASSERT_TRUE(chiavi.isValid());
        imposta("PSWSAddress", sito.indirizzo() + QStringLiteral("/ws.php"));
        // The ampersand and the space in the key would break the form body if they were not
        // encoded.
        imposta("PSWSKey", segreti.seal(QStringLiteral("K&y 9")));
        for (const char* codice : {"A100", "B200", "C300", "D400"})
            database().exec(QStringLiteral("Insert Into TPezziSchedario (Codice, Descrizione) Values (?, 'pezzo')"),
                {QString::fromLatin1(codice)});
        // Expected stocks: A100 has 5 - 2 = 3, B200 has -1, D400 has 4, and C300 has no movement
        // at all.
        movimento("A100", 5, 1);
        movimento("A100", 2, -1);
        movimento("B200", 1, -1);
        movimento("D400", 4, 1);
        movimento("Z999", 7, 1); // not in the registry
    }
    void TearDown() override
    {
        if (!giacenze.fileErrore().isEmpty())
            QFile::remove(giacenze.fileErrore());
        SchemaTest::TearDown();
    }
    void imposta(const char* nome, const QString& valore)
    {
        database().exec(QStringLiteral("Delete From TConfig Where NomeSetting = ?"), {QString::fromLatin1(nome)});
        database().exec(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values (?, ?)"),
            {QString::fromLatin1(nome), valore});
    }
    void movimento(const char* codice, int qta, int eu)
    {
        database().exec(QStringLiteral("Insert Into TRicambiMovim (CodiceArticolo, Qta, EU) Values (?, ?, ?)"),
            {QString::fromLatin1(codice), qta, eu});
    }
    QStringList sincronizzate()
    {
        QStringList r;
        for (const auto& riga :
            database().rows(QStringLiteral("Select Codice, GiacenzaSync From TPezziSchedario Order By Codice")))
            r << riga[0].toString() + u'=' + riga[1].toString();
        return r;
    }
    // An item of the request's form body, decoded.
    QString voce(std::size_t richiesta, const QByteArray& nome)
    {
        // The body is split before decoding, because the key's own ampersand is still %26 at this
        // point and would otherwise cut the item in two.
        for (const QByteArray& parte : sito.richieste("/ws.php").at(richiesta).corpo.split('&'))
            if (parte.startsWith(nome + '='))
                return QUrl::fromPercentEncoding(parte.mid(nome.size() + 1));
        // A visible marker, so that a missing item is not mistaken for an empty one.
        return QStringLiteral("<assente>");
    }

    QTemporaryDir chiavi;
    os::SecretStore segreti{chiavi.filePath(QStringLiteral("fixora.key"))};
    fx::test::ServerHttpDiProva sito;
    GiacenzeWeb giacenze{{}, segreti};
};

TEST_P(Giacenze, TheFirstRunSendsEveryArticleWithMovementsAndOkMarksThemSent)
{
    sito.rispondi("/ws.php", {200, "OK 3"});
    const QString esito = giacenze.AggiornaGiacenzaPrestashop(db());
    // The 3 is taken from the server's answer, not counted by the code under test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Articoli Aggiornati 3$")).match(esito).hasMatch())
        << esito.toStdString();
    const auto req = sito.richieste("/ws.php");
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].metodo, "POST");
    EXPECT_EQ(req[0].intestazione("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(req[0].intestazione("Accept"), "text/plain; charset=UTF-8");
    EXPECT_EQ(req[0].corpo, "data=A100%2C3%3BB200%2C0%3BD400%2C4%3B&key=K%26y%209&app=Fixora&fun=UpdateStockQty");
    EXPECT_EQ(voce(0, "data"), QStringLiteral("A100,3;B200,0;D400,4;"));
    // B200 went out as 0 but is stored as -1. C300 was not sent, so it keeps the value written by
    // the reset.
    EXPECT_EQ(sincronizzate(), QStringList({"A100=3", "B200=-1", "C300=-9999", "D400=4"}));

    // Nothing moved: no request.
    EXPECT_EQ(giacenze.AggiornaGiacenzaPrestashop(db()), QStringLiteral("Articoli da Aggiornare: 0"));
    EXPECT_EQ(sito.richieste("/ws.php").size(), 1u);

    // Only what changed; a negative stock goes as 0 and is kept as it is.
    movimento("D400", 1, -1);
    movimento("B200", 1, -1);
    giacenze.AggiornaGiacenzaPrestashop(db());
    ASSERT_EQ(sito.richieste("/ws.php").size(), 2u);
    // B200 is sent again although its text is still 0, because the comparison is between the real
    // stocks, -2 against -1.
    EXPECT_EQ(voce(1, "data"), QStringLiteral("B200,0;D400,3;"));
    EXPECT_EQ(sincronizzate(), QStringList({"A100=3", "B200=-2", "C300=-9999", "D400=3"}));

    // Another start of the program sends everything again.
    GiacenzeWeb nuovoAvvio({}, segreti);
    // The new object has not done its reset yet, so A100 goes again with an unchanged stock.
    nuovoAvvio.AggiornaGiacenzaPrestashop(db());
    ASSERT_EQ(sito.richieste("/ws.php").size(), 3u);
    EXPECT_EQ(voce(2, "data"), QStringLiteral("A100,3;B200,0;D400,3;"));
}

TEST_P(Giacenze, ARefusedAnswerLeavesTheQuantitiesToBeSentAgain)
{
    // Longer than the 20 characters quoted in the result, and with an accented letter to check the
    // encoding of the error file.
    const QString rifiuto = QStringLiteral("Chiave non valida per il servizio richiesto è");
    sito.rispondi("/ws.php", {200, rifiuto.toUtf8()});
    giacenze.AggiornaGiacenzaPrestashop(db());
    // The next run forgets this path, so the file has to be removed now; TearDown sees only the
    // last one.
    QFile::remove(giacenze.fileErrore());
    EXPECT_EQ(sincronizzate(), QStringList({"A100=-9999", "B200=-9999", "C300=-9999", "D400=-9999"}));
    EXPECT_EQ(giacenze.AggiornaGiacenzaPrestashop(db()), QStringLiteral("Error ") + rifiuto.left(20) + QStringLiteral(" ..."));
    ASSERT_EQ(sito.richieste("/ws.php").size(), 2u);
    // The reset is not repeated on the second run. The quantities go again because the refusal
    // left them at -9999.
    EXPECT_EQ(voce(1, "data"), QStringLiteral("A100,3;B200,0;D400,4;"));
    ASSERT_FALSE(giacenze.fileErrore().isEmpty());
    EXPECT_TRUE(QFileInfo(giacenze.fileErrore()).fileName().startsWith(QStringLiteral("Fixora_PSWS_UpdateStockQty")));
    QFile f(giacenze.fileErrore());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), os::toWindows1252(rifiuto));

    // An empty answer is a refusal too; a request that fails is thrown and changes nothing.
    sito.rispondi("/ws.php", {200, ""});
    // The two spaces are those around the quoted answer, which is empty here.
    EXPECT_EQ(giacenze.AggiornaGiacenzaPrestashop(db()), QStringLiteral("Error  ..."));
    QFile::remove(giacenze.fileErrore());
    imposta("PSWSAddress", QStringLiteral("http://127.0.0.1:1/ws.php"));
    // Unlike a refusal, a connection that fails returns no text: the caller has to catch it.
    EXPECT_THROW(giacenze.AggiornaGiacenzaPrestashop(db()), std::exception);
    EXPECT_EQ(sincronizzate(), QStringList({"A100=-9999", "B200=-9999", "C300=-9999", "D400=-9999"}));
}

// Runs both tests once per database engine, since the stock is computed in SQL.
INSTANTIATE_TEST_SUITE_P(Engines, Giacenze, testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());

} // namespace
