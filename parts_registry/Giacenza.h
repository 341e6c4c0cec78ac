#pragma once
// The stock of an article, one rule for every program that shows, prints or sends it: the
// sum of quantity times direction (EU 1 in, -1 out) over the movement lines that name the
// article's code, the code compared ignoring case as the lines were always matched.
#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::registry {

// Sum(Qta * EU) of the lines of the code; 0 when it has none.
long long Giacenza(db::Connection& cn, const QString& codice);

// The same sum as a column of a statement, over the code column named (e.g. "t1.Codice");
// Null for an article without lines.
QString sqlGiacenza(const QString& colonnaCodice);

} // namespace fx::registry
