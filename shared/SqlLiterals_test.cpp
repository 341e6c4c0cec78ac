/*
 * Checks the SQL pieces twice: first as plain texts, then inside real statements on each database
 * engine. The second part inserts rows with composed literals, reads them back and searches for
 * them with the same literals, so a piece that looks right but is misread by an engine is noticed.
 * A last test refreshes the cache of a second connection, open and then closed.
 */
#include "shared/SqlLiterals.h"

#include "testsupport/TestDatabase.h"

#include "platform/types/ComError.h"

#include <gtest/gtest.h>

using namespace fx;
using namespace fx::shared;

TEST(SostituisciApici, ApostrophesBecomeBackquotesAndNothingElseChanges)
{
    EXPECT_EQ(SostituisciApici(QStringLiteral("l'ufficio dell'anno")), QStringLiteral("l`ufficio dell`anno"));
    EXPECT_EQ(SostituisciApici(QString()), QString());
    EXPECT_EQ(SostituisciApici(QStringLiteral(" C:\\dati\\ \"x\" ")), QStringLiteral(" C:\\dati\\ \"x\" "));
}

TEST(SostituisciApici, NullAndEmptyGiveEmptyTextAndNumbersTheirItalianText)
{
    EXPECT_EQ(SostituisciApici(Value::null()), QString());
    EXPECT_EQ(SostituisciApici(Value()), QString());
    EXPECT_EQ(SostituisciApici(Value(12)), QStringLiteral("12"));
    // The raw number counts ten-thousandths: 12345000 is 1234.5, written with the Italian comma
    // here.
    EXPECT_EQ(SostituisciApici(Value(Currency::fromRaw(12345000))), QStringLiteral("1234,5"));
}

TEST(ValutaPerSQL, PlainNumberWithADecimalPoint)
{
    // Raw amounts are ten-thousandths, so -2500 is -0.25 and 1 is the smallest step, 0.0001. Zeros
    // at the end of the decimals are dropped, and so is the point when no decimals remain.
    const struct {
        std::int64_t raw;
        const char* testo;
    } casi[] = {
        {12345000, "1234.5"},
        {120000, "12"},
        {-2500, "-0.25"},
        {0, "0"},
        {10000000, "1000"},
        {1, "0.0001"},
    };
    for (const auto& c : casi) EXPECT_EQ(ValutaPerSQL(Currency::fromRaw(c.raw)), QString::fromLatin1(c.testo));
}

TEST(DataInglese, DayEnglishMonthAndYear)
{
    // The day comes first, so this is the 5th of March and not the 3rd of May; its leading zero is
    // lost.
    EXPECT_EQ(DataInglese(QStringLiteral("05/03/2024")), QStringLiteral("5-Mar-2024"));
    // The time of day is dropped.
    EXPECT_EQ(DataInglese(QStringLiteral("31/12/2025 18:30:00")), QStringLiteral("31-Dec-2025"));
    EXPECT_EQ(DataInglese(QStringLiteral("1/2/2025")), QStringLiteral("1-Feb-2025"));
    try {
        DataInglese(QStringLiteral("non una data"));
        FAIL() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), ComError::TypeMismatch);
    }
}

class LiteralsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the table is created through the connection that db()
        // gives.
        EngineTest::SetUp();
        db().execute(QStringLiteral(
            "Create Table TProva (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, Testo TEXT(100), Importo MONEY, Data DATETIME)"));
    }
};

TEST_P(LiteralsTest, LiteralsRoundTripThroughTheDatabase)
{
    // The rows hold what could break a literal: a lone apostrophe, which would close the text too
    // early, backslashes and double quotes, an empty text, a leap day and a large amount,
    // 9999999.9999.
    const struct {
        const char* testo;
        std::int64_t importo;
        const char* data;
        QDate letta;
    } casi[] = {
        {"l'ufficio di Sant'Anna", 12345678, "05/03/2024", QDate(2024, 3, 5)},
        {"C:\\Archivi\\dati \"vecchi\"", -2500, "31/12/2025 18:30:00", QDate(2025, 12, 31)},
        {"", 1, "1/2/2025", QDate(2025, 2, 1)},
        {"'", 99999999999, "29/02/2024", QDate(2024, 2, 29)},
    };
    for (const auto& c : casi) {
        const QString testo = QString::fromUtf8(c.testo);
        // The first row composes Values ('l`ufficio di Sant`Anna', 1234.5678, #5-Mar-2024#).
        const long long id = db().insertGetId(QStringLiteral("Insert Into TProva (Testo, Importo, Data) Values ('")
            + SostituisciApici(testo) + QStringLiteral("', ") + ValutaPerSQL(Currency::fromRaw(c.importo)) + QStringLiteral(", #")
            + DataInglese(QString::fromLatin1(c.data)) + QStringLiteral("#)"));
        auto rs = db().openRecordset(QStringLiteral("Select * From TProva Where ID = ") + QString::number(id));
        ASSERT_FALSE(rs->eof());
        // The backquote is what gets stored, and reading does not turn it back into an apostrophe.
        QString atteso = testo;
        atteso.replace(u'\'', u'`');
        EXPECT_EQ(rs->value(QStringLiteral("Testo")).toString(), atteso);
        EXPECT_EQ(rs->value(QStringLiteral("Importo")).toCurrency(), Currency::fromRaw(c.importo)) << c.importo;
        // Midnight is expected even for the row given with 18:30, since its literal carries the
        // date only.
        EXPECT_EQ(rs->value(QStringLiteral("Data")).toDateTime(), QDateTime(c.letta, QTime(0, 0)));

        // The three date forms find the row.
        const QString forme[] = {c.letta.toString(QStringLiteral("yyyy-MM-dd")), c.letta.toString(QStringLiteral("yyyy/MM/dd")),
            DataInglese(QString::fromLatin1(c.data))};
        // The rows of earlier rounds are still in the table, but no two share a date, an amount or
        // a text, so each search can give only this row's number.
        for (const QString& forma : forme)
            EXPECT_EQ(db().scalar(QStringLiteral("Select ID From TProva Where Data = #") + forma + u'#').toInt(), id)
                << forma.toStdString();
        EXPECT_EQ(
            db().scalar(QStringLiteral("Select ID From TProva Where Importo = ") + ValutaPerSQL(Currency::fromRaw(c.importo)))
                .toInt(),
            id);
        // The searched text needs the same filter as the stored one, or the apostrophes would not
        // match the backquotes.
        EXPECT_EQ(
            db().scalar(QStringLiteral("Select ID From TProva Where Testo = '") + SostituisciApici(testo) + QStringLiteral("'"))
                .toInt(),
            id);
    }
}

TEST_P(LiteralsTest, CacheRefreshOnAnOpenOrClosedConnection)
{
    // The row is written on one connection and counted on the other, with the refresh in between.
    // The second refresh shows that repeating it does no harm.
    auto altra = database().openAnother();
    db().execute(QStringLiteral("Insert Into TProva (Testo) Values ('nuova')"));
    AggiornaCacheJet(*altra);
    AggiornaCacheJet(*altra);
    EXPECT_EQ(altra->scalar(QStringLiteral("Select Count(*) From TProva")).toInt(), 1);
    altra->close();
    // A closed connection is left alone, so nothing is thrown.
    EXPECT_NO_THROW(AggiornaCacheJet(*altra));
}

// Runs each test of the fixture once for every engine the test database lists.
INSTANTIATE_TEST_SUITE_P(
    Engines, LiteralsTest, ::testing::ValuesIn(fx::test::TestDatabase::engines()), fx::test::EngineParamName());
