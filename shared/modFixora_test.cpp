/*
 * Runs the IMEI check on a table of codes, and the settings functions on a real TConfig table,
 * once for each engine the test database offers. SettingsTest fills three rows before each case,
 * and the row counts of 3 rest on them. Most cases write with ScriviSetting and read back with
 * LeggiSetting, so they prove the pair together.
 */
#include "shared/modFixora.h"

#include "platform/schema/Creazione.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::shared;

TEST(ImeiValido, ValidAndInvalidCodes)
{
    // The 16-character rows extend the first valid code: its sum of 52 plus the 8 now at position
    // 15 makes 60, hence the check digit 0.
    const struct {
        const char* codice;
        bool valido;
    } casi[] = {
        {"490154203237518", true}, // a published sample IMEI
        {"490154203237517", false}, // its last digit changed
        {"356938035643809", true},
        {"356938035643808", false},
        {"49015420323751", false}, // 14 characters
        {"4901542032375180", true}, // 16 characters: the check digit of the first 15 is 0
        {"4901542032375182", false},
        {"12345678901234569", true}, // 17 characters: the check digit of the first 16 is 9
        {"12345678901234568", false},
        {"4901542O3237518", false}, // a letter: does not read as a number
        {"", false},
        {"490154203237518x", false},
        {"000000000000000", true},
    };
    for (const auto& c : casi) EXPECT_EQ(ImeiValido(QString::fromLatin1(c.codice)), c.valido) << c.codice;
}

TEST(ImeiValido, AThousandsPointReadsAsANumberAndCountsAsTheDigitOne)
{
    // The points stand at positions 3, 7 and 11, all odd, so each adds 1 undoubled: the sum is 49
    // and the check digit 1. Counted as 0 they would give 46 and the digit 4, which the next line
    // refuses.
    EXPECT_TRUE(ImeiValido(QStringLiteral("49.015.420.32371")));
    EXPECT_FALSE(ImeiValido(QStringLiteral("49.015.420.32374"))); // points counted as 0
}

class SettingsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        schema::creaTabella(db(), schema::tabella(QStringLiteral("TConfig")));
        db().execute(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values ('PasswordScripts', '0')"));
        db().execute(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values ('SincroOrdiniWeb', '1')"));
        // No ValoreSetting is given, so this row holds the Null that ANullValueReadsEmpty needs.
        db().execute(QStringLiteral("Insert Into TConfig (NomeSetting) Values ('PSWSKey')"));
    }
    long long righe() { return db().scalar(QStringLiteral("Select Count(*) From TConfig")).toInt(); }
};

TEST_P(SettingsTest, AMissingNameReadsEmptyAndAWriteDoesNotCreateIt)
{
    EXPECT_EQ(LeggiSetting(QStringLiteral("CodiceAccountWeb"), db()), QString());
    ScriviSetting(QStringLiteral("CodiceAccountWeb"), QStringLiteral("ABC"), db());
    EXPECT_EQ(righe(), 3);
    EXPECT_EQ(LeggiSetting(QStringLiteral("CodiceAccountWeb"), db()), QString());
}

TEST_P(SettingsTest, ANullValueReadsEmpty)
{
    // A null QString equals an empty one, so this comparison accepts either.
    EXPECT_EQ(LeggiSetting(QStringLiteral("PSWSKey"), db()), QString());
    EXPECT_EQ(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), db()), QStringLiteral("1"));
}

TEST_P(SettingsTest, ValuesAreStoredExactlyAsTyped)
{
    const char* const valori[] = {
        "l'ufficio",
        "C:\\Archivi\\Backup",
        "a\\b",
        "http://negozio.example.it/script's.php?a=1&b='2'",
        "pa'ss\\w%rd\"",
        "",
        "Riga uno\r\nRiga due",
    };
    // One row takes every value in turn, so each write must also replace the text left by the one
    // before.
    for (const char* v : valori) {
        const QString valore = QString::fromUtf8(v);
        ScriviSetting(QStringLiteral("PasswordScripts"), valore, db());
        EXPECT_EQ(LeggiSetting(QStringLiteral("PasswordScripts"), db()), valore) << v;
    }
    // The other row keeps its value, which shows that the update touches the named row only.
    EXPECT_EQ(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), db()), QStringLiteral("1"));
    EXPECT_EQ(righe(), 3);
}

TEST_P(SettingsTest, AWriteIsSeenAtOnceByAnotherConnection)
{
    // Nothing commits explicitly after the write: the second connection must see it as soon as
    // ScriviSetting returns.
    auto altra = database().openAnother();
    ScriviSetting(QStringLiteral("SincroOrdiniWeb"), QStringLiteral("0"), db());
    EXPECT_EQ(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), *altra), QStringLiteral("0"));
}

TEST_P(SettingsTest, AClosedConnectionGoesToTheCaller)
{
    db().close();
    // The failure has to be thrown, since an empty text would look like a missing setting.
    EXPECT_THROW(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), db()), fx::db::DbError);
    EXPECT_THROW(ScriviSetting(QStringLiteral("SincroOrdiniWeb"), QStringLiteral("1"), db()), fx::db::DbError);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, SettingsTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());
