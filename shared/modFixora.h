#pragma once
// Named settings of TConfig and the IMEI check.
#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::shared {

// ValoreSetting of the row named nome, as text; empty text when the row is missing or
// its value is Null.
QString LeggiSetting(const QString& nome, db::Connection& connessione);

// Stores the value exactly as given (a bound parameter) in the existing row named nome;
// a name without a row changes nothing. No row is ever inserted.
void ScriviSetting(const QString& nome, const QString& valore, db::Connection& connessione);

// 15 to 17 characters that read as a number, the last one the Luhn check digit of the
// others (positions counted from the left). Never fails.
bool ImeiValido(const QString& codice);

} // namespace fx::shared
