/*
 * Checks hashing and verification without a database: salting, case, non-ASCII text, plain stored
 * values and an altered hash.
 */
#include "main/frame/PasswordOperatore.h"

#include <gtest/gtest.h>

using namespace fx::frame;

TEST(PasswordOperatore, HashIsSaltedAndHoldsNoPlainText)
{
    const QString a = HashPassword(QStringLiteral("Segreta1"));
    const QString b = HashPassword(QStringLiteral("Segreta1"));
    // The same password gives different strings because each call draws a new salt.
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains(QStringLiteral("Segreta1")));
    EXPECT_TRUE(a.startsWith(QStringLiteral("pbkdf2-sha256$")));
    // With the present constants the length is 87: 13 for the prefix, 6 for the iterations, 22 for
    // the salt, 43 for the hash and 3 separators.
    EXPECT_LE(a.size(), 255);
    EXPECT_TRUE(isPasswordHash(a));
}

TEST(PasswordOperatore, VerifiesHashedPasswordsCaseSensitive)
{
    const QString h = HashPassword(QStringLiteral("Segreta1"));
    EXPECT_TRUE(VerificaPassword(QStringLiteral("Segreta1"), h).corretta);
    EXPECT_FALSE(VerificaPassword(QStringLiteral("segreta1"), h).corretta);
    EXPECT_FALSE(VerificaPassword(QString(), h).corretta);
    EXPECT_FALSE(VerificaPassword(QStringLiteral("Segreta1"), h).daAggiornare);
}

TEST(PasswordOperatore, UnicodePasswords)
{
    const QString h = HashPassword(QStringLiteral("perché€"));
    EXPECT_TRUE(VerificaPassword(QStringLiteral("perché€"), h).corretta);
    // Only the accent differs, so it must survive the conversion to bytes.
    EXPECT_FALSE(VerificaPassword(QStringLiteral("perche€"), h).corretta);
}

TEST(PasswordOperatore, LegacyPlainValues)
{
    struct Caso {
        const char* digitata;
        const char* memorizzata;
        bool corretta;
    };
    const Caso casi[] = {
        {"pippo", "pippo", true},
        {"Pippo", "pippo", false},
        {"pippo", "pippo ", false},
        {"", "", false},
        {"x", "", false},
        // Looks like a hash but is not one: an earlier version's plain password.
        {"pbkdf2-sha256$1$AA$BB", "pbkdf2-sha256$1$AA$BB", true},
    };
    for (const Caso& c : casi) {
        const EsitoVerifica e = VerificaPassword(QString::fromUtf8(c.digitata), QString::fromUtf8(c.memorizzata));
        EXPECT_EQ(e.corretta, c.corretta) << c.digitata << " / " << c.memorizzata;
        // For plain values the update flag follows the match, so one expected result serves both
        // checks.
        EXPECT_EQ(e.daAggiornare, c.corretta) << c.digitata;
    }
    EXPECT_FALSE(isPasswordHash(QStringLiteral("pippo")));
    EXPECT_FALSE(isPasswordHash(QStringLiteral("pbkdf2-sha256$1$AA$BB")));
}

TEST(PasswordOperatore, TamperedHashNeverMatches)
{
    QString h = HashPassword(QStringLiteral("abc"));
    // The last of the 43 hash characters carries only 4 significant bits, so changing it might
    // decode to the same bytes. The one before carries 6, and any change there alters the hash.
    const qsizetype ultimo = h.size() - 2;
    h[ultimo] = h[ultimo] == u'A' ? u'B' : u'A';
    EXPECT_FALSE(VerificaPassword(QStringLiteral("abc"), h).corretta);
}
