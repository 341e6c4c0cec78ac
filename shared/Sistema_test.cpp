/*
 * Exercises the system routines and the window count of the screen library. Paths are checked as
 * plain text, while temporary names are checked against the real private folder and the files that
 * reserve them. The wait is measured with timers whose callbacks record when they ran. The mail
 * link never reaches a mail program: a replaced desktop opener catches the address, which is then
 * taken apart again.
 */
#include "shared/Sistema.h"
#include "shared/SuSchermo.h"

#include "platform/os/Desktop.h"
#include "platform/os/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>
#include <gtest/gtest.h>
#include <set>

using namespace fx::shared;

TEST(Sistema, FileNameAndFolderOfAPath)
{
    EXPECT_EQ(GetNomeFile(QStringLiteral("C:\\Archivi\\dati.mdb")), QStringLiteral("dati.mdb"));
    EXPECT_EQ(GetNomeFile(QStringLiteral("dati.mdb")), QStringLiteral("dati.mdb"));
    // A path that ends in a separator has no file name.
    EXPECT_EQ(GetNomeFile(QStringLiteral("C:\\Archivi\\")), QString());
    EXPECT_EQ(GetPercorso(QStringLiteral("C:\\Archivi\\dati.mdb")), QStringLiteral("C:\\Archivi"));
    EXPECT_EQ(GetPercorso(QStringLiteral("dati.mdb")), QString());
    // A file directly below the root gives an empty folder, not the lone backslash.
    EXPECT_EQ(GetPercorso(QStringLiteral("\\dati.mdb")), QString());
}

TEST(GetFileTemporaneo, NamesInThePrivateFolderReservedByATmpFile)
{
    const QString cartella = fx::os::privateTempDir();
    ASSERT_FALSE(cartella.isEmpty());
    // The mask leaves just the read and write rights of the group and of others, and none of them
    // may be set.
    EXPECT_EQ(QFileInfo(cartella).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
        QFile::Permissions());

    const QString nome = GetFileTemporaneo(QStringLiteral("Fixora"), QStringLiteral("mdb"));
    const QFileInfo info(nome);
    EXPECT_EQ(info.absolutePath(), QFileInfo(cartella).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("Fixora"))) << nome.toStdString();
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".mdb")));
    // "Fixora" has six letters, so what follows them must be the number alone. A character left
    // over there would make the conversion fail.
    const QString numero = info.completeBaseName().mid(6);
    bool decimale = false;
    numero.toUInt(&decimale);
    EXPECT_TRUE(decimale) << numero.toStdString();
    // The routine hands out a name, not a file: only the ".TMP" file beside it exists.
    EXPECT_FALSE(info.exists());
    // Other tests reserve names in the same folder at the same time: look for this name's own file.
    EXPECT_TRUE(QFileInfo::exists(cartella + u'/' + info.completeBaseName() + QStringLiteral(".TMP")));
}

TEST(GetFileTemporaneo, RepeatedCallsAndOverlappingPrefixesNeverShareAName)
{
    std::set<QString> nomi;
    // These prefixes can spell the same name with different numbers: "Fix" with 11 and "Fix1" with
    // 1 both give "Fix11". All 200 names, 50 rounds of four, must still differ.
    const QString prefissi[] = {QStringLiteral("Fix"), QStringLiteral("Fix1"), QStringLiteral("Fix11"), QStringLiteral("Fixora")};
    for (int giro = 0; giro < 50; ++giro)
        for (const QString& prefisso : prefissi) {
            const QString nome = GetFileTemporaneo(prefisso, QStringLiteral("DB"));
            ASSERT_FALSE(nome.isEmpty());
            EXPECT_TRUE(nomi.insert(nome).second) << nome.toStdString();
        }
}

TEST(Sistema, ComputerNameIsNeverEmpty)
{
    EXPECT_FALSE(ComputerNameIs().isEmpty());
}

TEST(Attendi, HandlesWaitingEventsBeforeAndAfterTheWait)
{
    int gestiti = 0;
    // A timer of zero is due at once, so the first event pass handles it; the count of 1 shows
    // that the last pass does not run it again.
    QTimer::singleShot(0, [&] { ++gestiti; });
    QElapsedTimer orologio;
    orologio.start();
    Attendi(0.3);
    EXPECT_GE(orologio.elapsed(), 300);
    EXPECT_EQ(gestiti, 1);

    // An event that falls due during the wait is handled by the last pass, not during it.
    QElapsedTimer quando;
    qint64 gestitoDopo = -1;
    quando.start();
    // Due after 50 ms, but the thread sleeps for 300 ms and handles nothing meanwhile, so the
    // recorded time cannot be below 300.
    QTimer::singleShot(50, [&] { gestitoDopo = quando.elapsed(); });
    Attendi(0.3);
    EXPECT_GE(gestitoDopo, 300);
}

TEST(ApriEmail, EncodesEveryPartSoThatItArrivesIntact)
{
    QUrl aperto;
    // The lambda refers to the local variable, so the opener is set back before the function ends.
    // Returning true reports the link as opened.
    fx::os::setDesktopOpener([&](const QUrl& url) {
        aperto = url;
        return true;
    });
    const QString oggetto = QStringLiteral("Scheda n. 12 & 13 # 100% pronta");
    // The body mixes LF with CR LF and ends in "&body=x", which would pass for another field of
    // the link if it were not encoded.
    const QString corpo = QStringLiteral("Gentile cliente,\nl'apparecchio è pronto.\r\nCosto: 10 € + IVA=22%&body=x");
    EXPECT_EQ(ApriEmail(nullptr, QStringLiteral("mario.rossi@example.it"), oggetto, corpo, QString()), QString());
    fx::os::setDesktopOpener({});

    ASSERT_TRUE(aperto.isValid());
    EXPECT_EQ(aperto.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(aperto.path(), QStringLiteral("mario.rossi@example.it"));
    const QUrlQuery query(aperto);
    // Exactly two fields: the "&" signs inside the subject and the body have not split them.
    ASSERT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), oggetto);
    // Both kinds of break are expected as CR LF, so the body does not come back letter for letter.
    QString atteso = corpo;
    atteso.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), atteso);
    EXPECT_TRUE(aperto.toString(QUrl::FullyEncoded).contains(QStringLiteral("%0D%0A")));
}

TEST(Sistema, CountsTheLoadedWindowsOfOneNameIgnoringCase)
{
    QWidget scheda, altraScheda, elenco;
    scheda.setObjectName(QStringLiteral("frmScheda"));
    altraScheda.setObjectName(QStringLiteral("FRMSCHEDA"));
    elenco.setObjectName(QStringLiteral("frmSchede"));
    // It has the searched name but a parent, so it is no top-level window and must not be counted.
    // The first two windows differ in letter case only and give the 2 below.
    QWidget figlio(&elenco);
    figlio.setObjectName(QStringLiteral("frmScheda"));
    EXPECT_EQ(ContaFinestreAperte(QStringLiteral("frmscheda")), 2);
    EXPECT_EQ(ContaFinestreAperte(QStringLiteral("frmSchede")), 1);
    EXPECT_EQ(ContaFinestreAperte(QStringLiteral("frmOpzioni")), 0);
}
