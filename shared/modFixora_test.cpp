#include "modFixora.h"

#include "DatabaseDiProva.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::shared;

TEST(ImeiValido, ValidAndInvalidCodes)
{
    const struct { const char* codice; bool valido; } casi[] = {
        {"490154203237518", true},     // a published sample IMEI
        {"490154203237517", false},    // its last digit changed
        {"356938035643809", true},
        {"356938035643808", false},
        {"49015420323751", false},     // 14 characters
        {"4901542032375180", true},    // 16 characters: the check digit of the first 15 is 0
        {"4901542032375182", false},
        {"12345678901234569", true},   // 17 characters: the check digit of the first 16 is 9
        {"12345678901234568", false},
        {"4901542O3237518", false},    // a letter: does not read as a number
        {"", false},
        {"490154203237518x", false},
        {"000000000000000", true},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ImeiValido(QString::fromLatin1(c.codice)), c.valido) << c.codice;
}

TEST(ImeiValido, AThousandsPointReadsAsANumberAndCountsAsTheDigitOne)
{
    EXPECT_TRUE(ImeiValido(QStringLiteral("49.015.420.32371")));
    EXPECT_FALSE(ImeiValido(QStringLiteral("49.015.420.32374")));   // points counted as 0
}

class SettingsTest : public test::DatabaseDiProva {
protected:
    void SetUp() override
    {
        creaTConfig(*cn);
        cn->execute(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values ('PasswordScripts', '0')"));
        cn->execute(QStringLiteral("Insert Into TConfig (NomeSetting, ValoreSetting) Values ('SincroOrdiniWeb', '1')"));
        cn->execute(QStringLiteral("Insert Into TConfig (NomeSetting) Values ('PSWSKey')"));
    }
    long long righe() { return cn->scalar(QStringLiteral("Select Count(*) From TConfig")).toInt(); }
};

TEST_P(SettingsTest, AMissingNameReadsEmptyAndAWriteDoesNotCreateIt)
{
    EXPECT_EQ(LeggiSetting(QStringLiteral("CodiceAccountWeb"), *cn), QString());
    ScriviSetting(QStringLiteral("CodiceAccountWeb"), QStringLiteral("ABC"), *cn);
    EXPECT_EQ(righe(), 3);
    EXPECT_EQ(LeggiSetting(QStringLiteral("CodiceAccountWeb"), *cn), QString());
}

TEST_P(SettingsTest, ANullValueReadsEmpty)
{
    EXPECT_EQ(LeggiSetting(QStringLiteral("PSWSKey"), *cn), QString());
    EXPECT_EQ(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), *cn), QStringLiteral("1"));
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
    for (const char* v : valori) {
        const QString valore = QString::fromUtf8(v);
        ScriviSetting(QStringLiteral("PasswordScripts"), valore, *cn);
        EXPECT_EQ(LeggiSetting(QStringLiteral("PasswordScripts"), *cn), valore) << v;
    }
    EXPECT_EQ(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), *cn), QStringLiteral("1"));
    EXPECT_EQ(righe(), 3);
}

TEST_P(SettingsTest, AWriteIsSeenAtOnceByAnotherConnection)
{
    auto altra = apriAltra();
    ScriviSetting(QStringLiteral("SincroOrdiniWeb"), QStringLiteral("0"), *cn);
    EXPECT_EQ(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), *altra), QStringLiteral("0"));
}

TEST_P(SettingsTest, AClosedConnectionGoesToTheCaller)
{
    cn->close();
    EXPECT_THROW(LeggiSetting(QStringLiteral("SincroOrdiniWeb"), *cn), db::DbError);
    EXPECT_THROW(ScriviSetting(QStringLiteral("SincroOrdiniWeb"), QStringLiteral("1"), *cn), db::DbError);
}

FIXORA_SU_OGNI_MOTORE(SettingsTest);
