/*
 * Checks the calendar routines against dates known beforehand. Tables of cases drive the Easter,
 * holiday and working-day tests. AvvisiDiProva records messages and questions where no window is
 * wanted; AvvisiFinestra with a DialogScript plays the user where the dialog itself is under test.
 * The period test alone depends on today's date and on where the cycle stands.
 */
#include "shared/AvvisiDiProva.h"
#include "shared/Calendario.h"
#include "shared/SuSchermo.h"

#include "platform/ui/DialogScript.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace fx::shared;

// The rows reach both ends of the range of Easter: 22 March, in 2285, is the earliest day it can
// fall on and 25 April, in 2038, the latest. The entries 24 and 5 stand for 2024 and 2005.
TEST(DataPasqua, EasterSundayOfAnyYear)
{
    const struct {
        int anno;
        QDate pasqua;
    } casi[] = {
        {2023, QDate(2023, 4, 9)},
        {24, QDate(2024, 3, 31)},
        {5, QDate(2005, 3, 27)},
        {2030, QDate(2030, 4, 21)},
        {2038, QDate(2038, 4, 25)},
        {2285, QDate(2285, 3, 22)},
        {1961, QDate(1961, 4, 2)},
        {2100, QDate(2100, 3, 28)},
        {2026, QDate(2026, 4, 5)},
    };
    fx::test::AvvisiDiProva avvisi;
    for (const auto& c : casi) EXPECT_EQ(DataPasqua(c.anno, avvisi), c.pasqua) << c.anno;
    EXPECT_TRUE(avvisi.messaggi.empty());
}

TEST(DataPasqua, AYearBeforeTheGregorianCalendarHasNone)
{
    // 1582 and 10000 sit just outside the two ends of the accepted years. The value -5 is below
    // 100 but must be refused, not turned into 1995.
    for (const int anno : {1500, 1582, 10000, -5}) {
        fx::test::AvvisiDiProva avvisi;
        EXPECT_FALSE(DataPasqua(anno, avvisi).isValid()) << anno;
        ASSERT_EQ(avvisi.messaggi.size(), 1u) << anno;
        EXPECT_EQ(avvisi.messaggi[0].testo, "La routine per il calcolo della Pasqua non è aggiornata");
        EXPECT_EQ(avvisi.messaggi[0].tono, Tono::Semplice);
    }
    // One recorder serves the rest of the test, so its count tells which calls asked for Easter:
    // none up to Christmas 1500, one after 20 April, two after the working-day count.
    fx::test::AvvisiDiProva avvisi;
    EXPECT_EQ(DataPasqua(1583, avvisi), QDate(1583, 4, 10));
    EXPECT_TRUE(avvisi.messaggi.empty());

    // The holidays ask for Easter only when they need it.
    EXPECT_FALSE(GiornoFestivo(QDate(1500, 6, 12), false, avvisi)); // a Tuesday, far from Easter
    EXPECT_TRUE(GiornoFestivo(QDate(1500, 12, 25), false, avvisi));
    EXPECT_TRUE(avvisi.messaggi.empty());
    EXPECT_FALSE(GiornoFestivo(QDate(1500, 4, 20), false, avvisi));
    EXPECT_EQ(avvisi.messaggi.size(), 1u);
    // Without Easter Monday the count keeps the fixed holidays: 25 April and 1 May 1500.
    EXPECT_EQ(GiorniLavorativi(QDate(1500, 4, 23), QDate(1500, 5, 2), false, avvisi), 7);
    // The ten days of the range, less Sunday 29 April and the two holidays, make 7. Easter is
    // asked for once, for the single year, which adds one message.
    EXPECT_EQ(avvisi.messaggi.size(), 2u);
}

TEST(GiornoFestivo, SundaysSaturdaysEasterMondayAndNationalHolidays)
{
    const struct {
        QDate data;
        bool sabato;
        bool festivo;
    } casi[] = {
        {QDate(2024, 6, 2), false, true}, // 2 June on a Sunday
        {QDate(2025, 6, 2), false, true}, // 2 June on a Monday
        {QDate(2024, 4, 1), false, true}, // Easter Monday 2024
        {QDate(2038, 4, 26), false, true}, // Easter Monday on its latest possible day
        {QDate(2031, 4, 14), false, true}, // Easter Monday after 2025
        {QDate(2024, 6, 8), false, false}, // a Saturday without the flag
        {QDate(2024, 6, 8), true, true}, // the same Saturday with it
        {QDate(2024, 6, 4), true, false}, // a Tuesday
        {QDate(2024, 12, 26), false, true},
        {QDate(2024, 12, 27), false, false},
        {QDate(2024, 1, 6), false, true},
        {QDate(2024, 8, 15), false, true},
    };
    fx::test::AvvisiDiProva avvisi;
    for (const auto& c : casi)
        EXPECT_EQ(GiornoFestivo(c.data, c.sabato, avvisi), c.festivo) << c.data.toString(Qt::ISODate).toStdString();
}

// June 2024 begins on a Saturday and ends on a Sunday, so both ends of the range can be days that
// are already out of the count; lowering it for them would take the same day off twice.
TEST(TogliFestivo, LowersTheCountOnlyForAWorkingDayInTheRange)
{
    const QDate primo(2024, 6, 1), ultimo(2024, 6, 30);
    EXPECT_EQ(TogliFestivo(10, QDate(2024, 6, 3), primo, ultimo, true), 9); // Monday
    EXPECT_EQ(TogliFestivo(10, QDate(2024, 6, 2), primo, ultimo, false), 10); // Sunday
    EXPECT_EQ(TogliFestivo(10, QDate(2024, 6, 8), primo, ultimo, true), 10); // Saturday, flag
    EXPECT_EQ(TogliFestivo(10, QDate(2024, 6, 8), primo, ultimo, false), 9); // Saturday, no flag
    EXPECT_EQ(TogliFestivo(10, QDate(2024, 7, 1), primo, ultimo, false), 10); // outside
    EXPECT_EQ(TogliFestivo(10, primo, primo, ultimo, true), 10); // first day is a Saturday
    EXPECT_EQ(TogliFestivo(10, ultimo, primo, ultimo, false), 10); // last day is a Sunday
}

TEST(GiorniLavorativi, CountsWorkingDaysBothEndsIncluded)
{
    // From 23 December 2024 to 7 January 2025 there are 16 days: two Saturdays and two Sundays
    // leave 12, then 25 and 26 December, 1 and 6 January leave 8. On 25 April 2011 two holidays
    // share one day, and subtracting both would give -1.
    const struct {
        QDate primo, ultimo;
        bool sabato;
        int giorni;
    } casi[] = {
        {QDate(2024, 6, 3), QDate(2024, 6, 9), false, 6}, // 2 June lies before the range
        {QDate(2025, 1, 1), QDate(2025, 1, 7), true, 3}, // 1 and 6 January taken off
        {QDate(2024, 6, 1), QDate(2024, 6, 8), true, 5}, // two Saturdays, one Sunday
        {QDate(2024, 6, 2), QDate(2024, 6, 2), false, 0}, // one Sunday
        {QDate(2024, 12, 23), QDate(2025, 1, 7), true, 8}, // holidays of both years
        {QDate(2011, 4, 25), QDate(2011, 4, 25), false, 0}, // Easter Monday on 25 April counts once
        {QDate(2011, 4, 22), QDate(2011, 4, 26), true, 2}, {QDate(2024, 6, 10), QDate(2024, 6, 3), false, 0}, // reversed range
    };
    fx::test::AvvisiDiProva avvisi;
    for (const auto& c : casi)
        EXPECT_EQ(GiorniLavorativi(c.primo, c.ultimo, c.sabato, avvisi), c.giorni)
            << c.primo.toString(Qt::ISODate).toStdString() << " " << c.ultimo.toString(Qt::ISODate).toStdString();
}

TEST(Calendario, FirstTuesdayEndOfMonthAndMonthNames)
{
    // 2026 begins on a Thursday, so its first Tuesday is the 6th; 2030 begins on a Tuesday, so the
    // answer is the 1st itself, not the 8th.
    EXPECT_EQ(PrimoMartedi(2026), QDate(2026, 1, 6));
    EXPECT_EQ(PrimoMartedi(2030), QDate(2030, 1, 1));
    for (int giorno = 1; giorno <= 29; ++giorno) EXPECT_EQ(FineMeseData(QDate(2024, 2, giorno)), QDate(2024, 2, 29));
    EXPECT_EQ(FineMeseData(QDate(2023, 12, 31)), QDate(2023, 12, 31));
    EXPECT_EQ(MeseEsteso(1), QStringLiteral("Gennaio"));
    EXPECT_EQ(MeseEsteso(12), QStringLiteral("Dicembre"));
    EXPECT_EQ(MeseEsteso(0), QString());
    EXPECT_EQ(MeseEsteso(13), QString());
}

TEST(RichiestaData, AsksAgainUntilTheAnswerIsADate)
{
    AvvisiFinestra finestra;
    fx::ui::DialogScript script;
    // A cancelled dialog, a date that does not exist and a good one: the first two must each bring
    // the question back, which makes three requests.
    script.cancel().answerText(QStringLiteral("31/02/2024")).answerText(QStringLiteral("15/3/2024"));
    EXPECT_EQ(RichiestaData(QStringLiteral("01/01/2024"), finestra), QDate(2024, 3, 15));
    ASSERT_EQ(script.requests().size(), 3u);
    EXPECT_EQ(script.requests()[0].prompt, QStringLiteral("Data"));
    EXPECT_EQ(script.requests()[0].title, QStringLiteral("Data"));
    EXPECT_EQ(script.requests()[0].defaultText, QStringLiteral("01/01/2024"));
    // The refused text is the next proposal, so the user can correct it instead of starting again.
    EXPECT_EQ(script.requests()[2].defaultText, QStringLiteral("31/02/2024"));

    script.clear();
    script.answerText(QStringLiteral("2/1/2025"));
    EXPECT_EQ(InputData(QString(), QStringLiteral("Data del documento"), finestra), QDate(2025, 1, 2));
    EXPECT_EQ(script.last().prompt, QStringLiteral("Data del documento"));
}

// The first pair expected is today, so no earlier call in the same process may have moved the
// cycle.
TEST(CiclaPeriodo, TodayThisMonthLastMonthThisYearThenTodayAgain)
{
    QLineEdit dal, al;
    const QDate oggi = QDate::currentDate();
    const QDate inizio(oggi.year(), oggi.month(), 1);
    const auto testo = [](const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    // A month's end is taken as the day before the first of the next month, which suits every
    // month length. The fifth pair shows the cycle closing.
    const std::pair<QDate, QDate> attesi[] = {
        {oggi, oggi},
        {inizio, inizio.addMonths(1).addDays(-1)},
        {inizio.addMonths(-1), inizio.addDays(-1)},
        {QDate(oggi.year(), 1, 1), QDate(oggi.year(), 12, 31)},
        {oggi, oggi},
    };
    for (const auto& [da, a] : attesi) {
        CiclaPeriodo(dal, al);
        EXPECT_EQ(dal.text(), testo(da));
        EXPECT_EQ(al.text(), testo(a));
    }
}

TEST(RichiestaData, TheQuestionGoesToTheAskerAndNoWindowOpens)
{
    fx::ui::DialogScript script;
    fx::test::AvvisiDiProva avvisi;
    avvisi.risposte = {QStringLiteral("domani"), QStringLiteral("1/4/2025")};
    EXPECT_EQ(RichiestaData(QStringLiteral("31/03/2025"), avvisi), QDate(2025, 4, 1));
    EXPECT_EQ(avvisi.domande, (QStringList{QStringLiteral("Data|Data|31/03/2025"), QStringLiteral("Data|Data|domani")}));
    EXPECT_TRUE(script.requests().empty());
}
