#pragma once
// The deletion of a card from the job list, written to the command log.
#include <QString>

namespace fx::db {
class Connection;
}

namespace fx::joblist {

// Deletes the card and, when no other card has its number, its quality-control results,
// in one write transaction; logs the deletion after the commit. False when the card was
// already gone.
bool EliminaScheda(db::Connection& conn, long long id, const QString& operatore);

} // namespace fx::joblist
