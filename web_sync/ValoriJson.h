#pragma once
// The fields of the site's and the shop's answers: only scalar values (a text, a number,
// true or false) are read. An object or a list where a field belongs is never walked, so a
// value nested without end cannot exhaust the stack; its record is reported and skipped.
#include "platform/types/Error.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace fx::websync {

class CampoNonValido : public Error {
public:
    explicit CampoNonValido(const QString& campo);
};

// The key's value when it is scalar; nullptr for a missing key or a null. Throws
// CampoNonValido when the record is no object or the value is an object or a list.
const nlohmann::json* valoreScalare(const nlohmann::json& record, const char* chiave);

// The scalar as text: a text as it stands, a number or true/false as JSON writes it.
QString testoScalare(const nlohmann::json& valore);

} // namespace fx::websync
