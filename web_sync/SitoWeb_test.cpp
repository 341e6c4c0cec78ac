// The site's requests: the counter that makes each GET unique, the multipart upload and
// the failures that count as not received.
#include "testsupport/ServerHttpDiProva.h"
#include "web_sync/SitoWeb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace fx;
using namespace fx::websync;

// The same address is asked three times, so only the counter can make the requests differ.
TEST(SitoWeb, EachRequestCarriesTheCounterThatWrapsAfter59999)
{
    test::ServerHttpDiProva sito;
    sito.rispondi("/pagina.php", {200, "ok"});
    SitoWeb s;
    // The counter is raised before use: 59998 sends 59999, the next step reaches 60000 and becomes
    // 0, then comes 1.
    s.impostaContatore(59998);
    for (int i = 0; i < 3; ++i) {
        const RispostaSito r = s.GetHTMLSource(sito.indirizzo() + QStringLiteral("/pagina.php?lic=A1"));
        EXPECT_TRUE(r.ricevuta);
        EXPECT_EQ(r.corpo, "ok");
    }
    const auto richieste = sito.richieste("/pagina.php");
    ASSERT_EQ(richieste.size(), 3u);
    EXPECT_EQ(richieste[0].query, "lic=A1&i=59999");
    EXPECT_EQ(richieste[1].query, "lic=A1&i=0");
    EXPECT_EQ(richieste[2].query, "lic=A1&i=1");
    EXPECT_EQ(richieste[0].metodo, "GET");
}

TEST(SitoWeb, TheFileTravelsAsTheFormFieldUploadedfile)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(QStringLiteral("FixoraOnLine.db"));
    QByteArray contenuto("SQLite format 3");
    // The zero byte is appended apart, since building from a literal stops at the first one.
    contenuto.append('\0');
    // A line break with two dashes looks like the start of a boundary, and 0xff is not valid
    // UTF-8; the length of 16 counts both. The content must arrive byte for byte.
    contenuto.append("\r\n--dati binari\xff", 16);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
    // Closing writes out the buffered bytes before caricaFile opens the same file.
    f.close();

    test::ServerHttpDiProva sito;
    sito.rispondi("/uploader.php", {200, "The file FixoraOnLine.db has been uploaded"});
    SitoWeb s;
    const RispostaSito r = s.caricaFile(sito.indirizzo() + QStringLiteral("/uploader.php"), file);
    EXPECT_TRUE(r.ricevuta);
    const auto richieste = sito.richieste("/uploader.php");
    ASSERT_EQ(richieste.size(), 1u);
    EXPECT_EQ(richieste[0].metodo, "POST");
    EXPECT_TRUE(richieste[0].intestazione("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(richieste[0].campoModulo("uploadedfile"), contenuto);
    // Only the name is sent, without the temporary folder's path.
    EXPECT_EQ(richieste[0].nomeFileModulo("uploadedfile"), "FixoraOnLine.db");
}

TEST(SitoWeb, AnHttpErrorOrAnUnreachableSiteIsNotReceived)
{
    SitoWeb s;
    // Declared outside the block so that the address can still be used once the server is
    // destroyed.
    QString indirizzo;
    {
        test::ServerHttpDiProva sito;
        // The body looks like a valid answer, so the status alone must decide.
        sito.rispondi("/getSchedeInserite.php", {500, "[true]"});
        indirizzo = sito.indirizzo();
        const RispostaSito r = s.GetHTMLSource(indirizzo + QStringLiteral("/getSchedeInserite.php?lic="));
        EXPECT_FALSE(r.ricevuta);
        EXPECT_EQ(r.stato, 500);
        EXPECT_TRUE(r.errore.contains(QStringLiteral("500"))) << r.errore.toStdString();
        // A path the site does not have.
        EXPECT_FALSE(s.GetHTMLSource(indirizzo + QStringLiteral("/manca.php?x=1")).ricevuta);
    }
    // The server is gone: the client fails and says so.
    const RispostaSito r = s.GetHTMLSource(indirizzo + QStringLiteral("/getSchedeInserite.php?lic="));
    EXPECT_FALSE(r.ricevuta);
    // Zero tells a request that failed in the client from one the site answered with an error,
    // like the 500 above.
    EXPECT_EQ(r.stato, 0);
    EXPECT_TRUE(r.errore.startsWith(QStringLiteral("Errore di comunicazione con il sito: "))) << r.errore.toStdString();
    EXPECT_FALSE(r.errore.contains(QStringLiteral("SMS")));
}
