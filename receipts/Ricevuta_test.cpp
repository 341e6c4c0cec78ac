/*
 * Checks how the receipts' command line is split and when it is refused, without a database or a
 * window. Lines are put together by the test helpers and given to leggiRigaComando, whose result
 * is either all three values or nothing.
 */
#include "receipts/Ricevuta.h"
#include "testsupport/RigaAvvio.h"

#include <gtest/gtest.h>

using namespace fx::receipts;

namespace {

TEST(RigaComando, FieldsSplitOnTheCedillaOnly)
{
    // The connection string has blanks, a semicolon and slashes in it, none of which may end the
    // field.
    const QString strConn = QStringLiteral("Provider=SQLite;Data Source=/opt/Fixora Negozio/Archivi/FixoraDB.db");
    const auto r = leggiRigaComando(fx::test::rigaAvvio(
        QStringLiteral("Modulo_Accettazione1"), {strConn, QStringLiteral("/opt/Fixora Negozio"), QStringLiteral("42")}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->strConn, strConn);
    EXPECT_EQ(r->cartellaProgramma, "/opt/Fixora Negozio");
    EXPECT_EQ(r->idScheda, 42);
    // Typed at a prompt the blanks split the line into arguments; they are put back.
    const auto battuta = leggiRigaComando({QStringLiteral("Modulo_Accettazione1"), QStringLiteral("Provider=SQLite;Data"),
        fx::test::campiAvvio({QStringLiteral("Source=x.db"), QStringLiteral("/opt"), QStringLiteral("7")})});
    // The first field arrives in two arguments, "Provider=SQLite;Data" and the start of the next;
    // the blank between them must come back.
    ASSERT_TRUE(battuta);
    EXPECT_EQ(battuta->strConn, "Provider=SQLite;Data Source=x.db");
    EXPECT_EQ(battuta->idScheda, 7);
    // Further fields are ignored.
    EXPECT_TRUE(leggiRigaComando(fx::test::rigaAvvio(
        QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("3"), QStringLiteral("x")})));
}

TEST(RigaComando, MalformedLinesAreRefused)
{
    // In order: no field, one, two, an empty ID, a letter after the digits, a decimal comma, and
    // twenty digits, more than the nineteen of the largest long long.
    const QStringList righe[] = {
        {QStringLiteral("p")},
        {QStringLiteral("p"), QStringLiteral("Provider=SQLite;Data Source=x.db")},
        fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b")}),
        fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"), {}}),
        fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("12a")}),
        fx::test::rigaAvvio(QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("1,5")}),
        fx::test::rigaAvvio(
            QStringLiteral("p"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("99999999999999999999")}),
    };
    for (const QStringList& r : righe) EXPECT_FALSE(leggiRigaComando(r)) << r.join(u'|').toStdString();
}

} // namespace
