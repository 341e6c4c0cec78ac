#pragma once
// The quality-control checklist of a job card: the rows of the grid FGCQ, taken from the
// results stored under the card's number (TTestCQSchede) or from the active tests of its
// device type (TTestCQ).
#include "main/jobcard/SchedaCore.h"

#include <optional>
#include <vector>

namespace fx::jobcard {

// A saved card whose number has results shows exactly those, in the order they were
// stored, even when its type or the type's list changed since; a result whose test is gone
// keeps its ID with an empty description. Otherwise every active test of the type comes
// with its result clear; no type gives no rows. A new card never reads stored results: the
// number it shows is only proposed and may hold the results of a card that is gone.
std::vector<RigaCQ> CaricaTestCQ(db::Connection& conn, bool schedaSalvata, long long numero, std::optional<long long> tipo);

// Whether a saved card's number has stored results, and their removal (a device type
// changed with the operator's consent).
bool haRisultatiCQ(db::Connection& conn, long long numero);
void cancellaRisultatiCQ(db::Connection& conn, long long numero);

} // namespace fx::jobcard
