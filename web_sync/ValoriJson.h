#pragma once
// The fields of the site's and the shop's answers: only scalar values (a text, a number,
// true or false) are read. An object or a list where a field belongs is never walked, so a
// value nested without end cannot exhaust the stack; its record is reported and skipped. So
// is a record with a value the database cannot hold: a text with the NUL character, found
// as it is read; a number past its column's range, found before it is written.
#include "platform/db/DbError.h"
#include "platform/types/Error.h"
#include "platform/types/Value.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace fx::websync {

class CampoNonValido : public Error {
public:
    explicit CampoNonValido(const QString& campo, const QString& motivo = {});
};

// The key's value when it is scalar; nullptr for a missing key or a null. Throws
// CampoNonValido when the record is no object, the value is an object or a list, or a text
// holding the NUL character.
const nlohmann::json* valoreScalare(const nlohmann::json& record, const char* chiave);

// The scalar as text: a text as it stands, a number or true/false as JSON writes it.
QString testoScalare(const nlohmann::json& valore);

// A value its column cannot hold: the refusal of the database (number ValueDoesNotFit), found
// before the statement on every engine, worded for the log of a record set aside.
class ValoreNonConservabile : public db::DbError {
public:
    ValoreNonConservabile(const QString& tabella, const QString& colonna, const Value& valore);
};

// Throws ValoreNonConservabile when the column of the schema cannot hold the value.
void controllaValore(const QString& tabella, const QString& colonna, const Value& valore);

// A refusal that sets its record aside: ValoreNonConservabile, or the engine's own refusal of
// a value (ValueDoesNotFit). Any other failure of the database stops the step.
bool recordRifiutato(const db::DbError& e);

} // namespace fx::websync
