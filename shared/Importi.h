#pragma once
// Amount and number routines and the Italian code checks of the shared module.
#include "platform/types/Currency.h"
#include "platform/types/Value.h"

#include <QString>

namespace fx::shared {

class Avvisi;

Currency ArrotondaEuro(Currency importo);
Currency ArrotondaLire(Currency importo);
Currency ArrotondaIvaLire(Currency imposta, bool perEccesso);
Currency EuroLire(Currency importo);
Currency LireEuro(Currency importo);
float RestoDivisione(float dividendo, float divisore);

// The whole part of a number; throws ComError (TypeMismatch, Overflow) when there is none
// in 32 bits.
qint32 FixPersonale(const Value& numero);

// The value rounded to a multiple of the step: tipo 0 down, 1 up, 2 to the nearest
// (halves away from zero); the value itself when it is a multiple, the step is 0 or the
// kind is another.
double ArrotondaMultiplo(double valore, double passo, int tipo);

// "#,##0.00" cut after rounding at the third decimal; a text that is no number tells
// "Valore non numerico. Verrà impostato a 0 (zero)." (critical, title "Errore") and gives "0".
QString FormatCur(const QString& cifra, Avvisi& avvisi);

QString Togli_i_Punti(const QString& testo);
// Every "." becomes "," unless the text is empty or already holds a ",".
QString PuntoInVirgola(const QString& testo);
bool HaDecimali(double numero);

// Whether the value equals its 16-bit whole number. A value that is no number tells
// "Valore non numerico" and throws ComError TypeMismatch; beyond 16 bits ComError Overflow.
bool IsInteger(const Value& numero, Avvisi& avvisi);

bool VerificaPI(const QString& partitaIva);
// Tells the first refusal (title "Controlo Codice Fiscale") and gives false; true when valid.
bool ControlloCodFis(const QString& codice, Avvisi& avvisi);

} // namespace fx::shared
