#include "receipts/Ricevuta.h"

#include <gtest/gtest.h>

using namespace fx::receipts;

namespace {

const QString C = QString(QChar(0x00E7));

TEST(RigaComando, FieldsSplitOnTheCedillaOnly)
{
    const QString strConn = QStringLiteral("Provider=SQLite;Data Source=/opt/Fixora Negozio/Archivi/FixoraDB.db");
    const auto r = leggiRigaComando({QStringLiteral("Modulo_Accettazione1"), strConn + C + QStringLiteral("/opt/Fixora Negozio") + C
                                                                               + QStringLiteral("42")});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->strConn, strConn);
    EXPECT_EQ(r->cartellaProgramma, "/opt/Fixora Negozio");
    EXPECT_EQ(r->idScheda, 42);
    // Typed at a prompt the blanks split the line into arguments; they are put back.
    const auto battuta = leggiRigaComando({QStringLiteral("Modulo_Accettazione1"), QStringLiteral("Provider=SQLite;Data"),
                                           QStringLiteral("Source=x.db") + C + QStringLiteral("/opt") + C + QStringLiteral("7")});
    ASSERT_TRUE(battuta);
    EXPECT_EQ(battuta->strConn, "Provider=SQLite;Data Source=x.db");
    EXPECT_EQ(battuta->idScheda, 7);
    // Further fields are ignored.
    EXPECT_TRUE(leggiRigaComando({QStringLiteral("p"), QStringLiteral("a") + C + QStringLiteral("b") + C + QStringLiteral("3") + C
                                                           + QStringLiteral("x")}));
}

TEST(RigaComando, MalformedLinesAreRefused)
{
    const QStringList righe[] = {
        {QStringLiteral("p")},
        {QStringLiteral("p"), QStringLiteral("Provider=SQLite;Data Source=x.db")},
        {QStringLiteral("p"), QStringLiteral("a") + C + QStringLiteral("b")},
        {QStringLiteral("p"), QStringLiteral("a") + C + QStringLiteral("b") + C},
        {QStringLiteral("p"), QStringLiteral("a") + C + QStringLiteral("b") + C + QStringLiteral("12a")},
        {QStringLiteral("p"), QStringLiteral("a") + C + QStringLiteral("b") + C + QStringLiteral("1,5")},
        {QStringLiteral("p"), QStringLiteral("a") + C + QStringLiteral("b") + C + QStringLiteral("99999999999999999999")},
    };
    for (const QStringList& r : righe)
        EXPECT_FALSE(leggiRigaComando(r)) << r.join(u'|').toStdString();
}

} // namespace
