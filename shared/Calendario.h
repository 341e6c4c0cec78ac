#pragma once
// Calendar routines of the shared module: Easter, Italian public holidays, working days
// and the period cycler of the date filters.
#include <QDate>
#include <QString>
#include <utility>

namespace fx::shared {

class Avvisi;

// Easter Sunday of the Gregorian calendar; a year below 100 counts as 2000 plus that number.
// A year outside the Gregorian calendar's four-digit years (1583 to 9999) has none: the
// message "La routine per il calcolo della Pasqua non è aggiornata" and an invalid date.
QDate DataPasqua(int anno, Avvisi& avvisi);

// Sunday, Saturday when sabatoFestivo, Easter Monday (looked for only from 22 March to
// 25 April), or one of the fixed national holidays.
bool GiornoFestivo(const QDate& data, bool sabatoFestivo, Avvisi& avvisi);

// The day count lowered by one when the holiday lies in [primo, ultimo] on a working day.
int TogliFestivo(int giorni, const QDate& festivo, const QDate& primo, const QDate& ultimo, bool sabatoFestivo);

// Working days from primo to ultimo, both included: Sundays, Saturdays when sabatoFestivo,
// and the public holidays of every year in the range are left out (Easter Monday only for
// the years DataPasqua covers).
int GiorniLavorativi(const QDate& primo, const QDate& ultimo, bool sabatoFestivo, Avvisi& avvisi);

// The first Tuesday of the year.
QDate PrimoMartedi(int anno);

// The last day of the date's month.
QDate FineMeseData(const QDate& data);

// "Gennaio" ... "Dicembre"; empty text outside 1..12.
QString MeseEsteso(int mese);

// Asks for a date until the answer reads as a date (title "Data").
QDate RichiestaData(const QString& proposta, Avvisi& avvisi);
QDate InputData(const QString& proposta, const QString& messaggio, Avvisi& avvisi);

// Each call gives the next period of the cycle (from, to): today, this month, last month,
// this year, then today again.
std::pair<QDate, QDate> PeriodoSuccessivo();

} // namespace fx::shared
