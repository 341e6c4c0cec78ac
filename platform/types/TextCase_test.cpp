/*
 * Checks that upper-casing replaces characters one for one, with the letters whose usual capital
 * form is longer as the main cases.
 */
#include "platform/types/TextCase.h"

#include <gtest/gtest.h>

using fx::upperCase;

TEST(UpperCase, EachCharacterBecomesItsOwnCapitalAndTheTextKeepsItsLength)
{
    // ß, ŉ and the two ligatures have no single capital and stay, while ǆ has one and changes.
    const struct {
        QString testo;
        QString maiuscolo;
    } casi[] = {
        {QStringLiteral("Straße"), QStringLiteral("STRAßE")},
        {QStringLiteral("ﬁnestra ﬂauto"), QStringLiteral("ﬁNESTRA ﬂAUTO")},
        {QStringLiteral("perché però città"), QStringLiteral("PERCHÉ PERÒ CITTÀ")},
        {QStringLiteral("ǆ ŉ"), QStringLiteral("Ǆ ŉ")},
        {QStringLiteral("iPhone 15 Pro-Max/2"), QStringLiteral("IPHONE 15 PRO-MAX/2")},
        {QString::fromUcs4(U"\U00010428x"), QString::fromUcs4(U"\U00010400X")}, // a letter outside the first plane
        {QString(QChar(0xD801)) + u'a', QString(QChar(0xD801)) + u'A'}, // a lone surrogate stays
        {QString(), QString()},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(upperCase(c.testo), c.maiuscolo) << c.testo.toStdString();
        // The size counts UTF-16 units, so the letter outside the first plane counts as two before
        // and after.
        EXPECT_EQ(upperCase(c.testo).size(), c.testo.size()) << c.testo.toStdString();
    }
    // Where QString's own would lengthen it.
    EXPECT_EQ(QStringLiteral("Straße").toUpper(), QStringLiteral("STRASSE"));
}
