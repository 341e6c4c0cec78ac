/*
 * Works out Italian public holidays and working days, and supplies the dates and periods that
 * programs ask for. Easter is computed for the year, Easter Monday derives from it and joins the
 * fixed holidays, and the day count subtracts those that fall on a weekday otherwise counted.
 * Messages and questions go through the Avvisi object passed in. PeriodoSuccessivo alone keeps
 * state between calls.
 */
#include "shared/Calendario.h"

#include "shared/Avvisi.h"

#include "platform/types/ItalianFormat.h"
#include "platform/types/ItalianRules.h"

#include <set>

namespace fx::shared {

QDate DataPasqua(int anno, Avvisi& avvisi)
{
    // Two-digit years belong to this century: 24 becomes 2024. Years from 100 to 1582 stay as they
    // are and are refused below.
    if (anno >= 0 && anno < 100)
        anno += 2000;
    // The computus holds for every year of the Gregorian calendar, so it does not run out
    // like a table of dates; before the calendar there is no Easter it could give.
    if (anno < 1583 || anno > 9999) {
        avvisi.avvisa(QStringLiteral("La routine per il calcolo della Pasqua non è aggiornata"), Tono::Semplice);
        return QDate();
    }
    // Anonymous Gregorian computus (Meeus/Jones/Butcher).
    const int a = anno % 19;
    const int b = anno / 100;
    const int c = anno % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int mese = (h + l - 7 * m + 114) / 31;
    const int giorno = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(anno, mese, giorno);
}

namespace {

// The national holidays of one year that fall on a fixed date.
std::set<QDate> festiviFissi(int anno)
{
    return {
        QDate(anno, 1, 1),
        QDate(anno, 1, 6),
        QDate(anno, 4, 25),
        QDate(anno, 5, 1),
        QDate(anno, 6, 2),
        QDate(anno, 8, 15),
        QDate(anno, 11, 1),
        QDate(anno, 12, 8),
        QDate(anno, 12, 25),
        QDate(anno, 12, 26),
    };
}

// The fixed holidays and Easter Monday (which can fall on 25 April, so a set).
std::set<QDate> festiviAnno(int anno, Avvisi& avvisi)
{
    // With a list, a shared date would be taken off twice in GiorniLavorativi. An invalid Easter
    // leaves the fixed holidays alone.
    std::set<QDate> festivi = festiviFissi(anno);
    if (const QDate pasqua = DataPasqua(anno, avvisi); pasqua.isValid())
        festivi.insert(pasqua.addDays(1));
    return festivi;
}

// Looks at the weekday only; holidays are the callers' business.
bool lavorativo(const QDate& data, bool sabatoFestivo)
{
    const int giorno = data.dayOfWeek();
    return giorno != Qt::Sunday && !(sabatoFestivo && giorno == Qt::Saturday);
}

} // namespace

bool GiornoFestivo(const QDate& data, bool sabatoFestivo, Avvisi& avvisi)
{
    if (!lavorativo(data, sabatoFestivo) || festiviFissi(data.year()).contains(data))
        return true;
    // Easter Monday falls from 23 March to 26 April: Easter is asked only in that stretch.
    if (data < QDate(data.year(), 3, 23) || data > QDate(data.year(), 4, 26))
        return false;
    const QDate pasqua = DataPasqua(data.year(), avvisi);
    return pasqua.isValid() && data == pasqua.addDays(1);
}

// Takes off a day only if the count included it: within the period, both ends counted, and not on
// a Sunday or a free Saturday.
int TogliFestivo(int giorni, const QDate& festivo, const QDate& primo, const QDate& ultimo, bool sabatoFestivo)
{
    if (festivo >= primo && festivo <= ultimo && lavorativo(festivo, sabatoFestivo))
        return giorni - 1;
    return giorni;
}

// From Monday 23 to Sunday 29 December 2024 with Saturdays free, the first loop counts 5 and the
// second takes off the 25th and 26th, leaving 3. A period that ends before it starts gives 0.
int GiorniLavorativi(const QDate& primo, const QDate& ultimo, bool sabatoFestivo, Avvisi& avvisi)
{
    int giorni = 0;
    for (QDate d = primo; d <= ultimo; d = d.addDays(1))
        if (lavorativo(d, sabatoFestivo))
            ++giorni;
    for (int anno = primo.year(); anno <= ultimo.year(); ++anno)
        for (const QDate& festivo : festiviAnno(anno, avvisi))
            giorni = TogliFestivo(giorni, festivo, primo, ultimo, sabatoFestivo);
    return giorni;
}

QDate PrimoMartedi(int anno)
{
    // Takes six steps at most, as some day of the first seven is a Tuesday.
    QDate d(anno, 1, 1);
    while (d.dayOfWeek() != Qt::Tuesday) d = d.addDays(1);
    return d;
}

QDate FineMeseData(const QDate& data)
{
    return rules::endOfMonth(data);
}

QString MeseEsteso(int mese)
{
    return rules::monthName(mese);
}

QDate InputData(const QString& proposta, const QString& messaggio, Avvisi& avvisi)
{
    QString testo = proposta;
    for (;;) {
        // A refused text becomes the next proposal, so the user can correct it instead of typing
        // it again.
        testo = avvisi.chiedi(messaggio, QStringLiteral("Data"), testo);
        if (const auto data = italian::parseDate(testo))
            return *data;
    }
}

QDate RichiestaData(const QString& proposta, Avvisi& avvisi)
{
    return InputData(proposta, QStringLiteral("Data"), avvisi);
}

std::pair<QDate, QDate> PeriodoSuccessivo()
{
    static int passo = 0;
    static int anno = 0;
    const QDate oggi = QDate::currentDate();
    if (passo == 0)
        anno = oggi.year();
    // Goes 1, 2, 3, 4 and back to 1, never to 0: today, this month, last month, the whole year.
    // The step is shared by all callers in the process.
    passo = passo % 4 + 1;
    const QDate inizioMese(anno, oggi.month(), 1);
    QDate da = oggi;
    QDate a = oggi;
    switch (passo) {
    case 2:
        da = inizioMese;
        a = FineMeseData(inizioMese);
        break;
    case 3:
        // Going back from the first of the month also crosses the year: from 1 January 2024 it
        // gives 1 December 2023.
        da = inizioMese.addMonths(-1);
        a = FineMeseData(da);
        break;
    case 4:
        da = QDate(anno, 1, 1);
        a = QDate(anno, 12, 31);
        break;
    default:
        break;
    }
    return {da, a};
}

} // namespace fx::shared
