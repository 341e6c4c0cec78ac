#pragma once
// Counters kept as the highest of a column ("highest + 1"), and blocks of their numbers
// reserved ahead for rows written later, so that a long write holds no counter while its
// rows go in.
#include "platform/db/Connection.h"

#include <functional>

namespace fx::db {

// Inside a write transaction: takes lockCounter(counter) and returns the next number of a
// counter kept as the highest of `column` in `table`: one past that highest and past every
// number reserved for the counter (writeWithReservedNumbers).
long long nextNumber(Connection& cn, const QString& counter, const QString& table, const QString& column);

// Rows numbered from such a counter, written without holding the counter while they go in:
// numbers first .. first + count - 1 (first as nextNumber gives it) are reserved in a short
// write transaction of their own, then body(first) writes the rows in one transaction that
// holds neither the counter nor the writers' lock, so that a save on another workstation goes
// on meanwhile and is numbered past the block. SQLite has one writer at a time: there both
// steps are one write transaction. A body that fails or answers Cancel rolls back and gives
// the block back unless a number past it was taken since; a block reserved by a process that
// died before its rows were in stays unused, a gap in the numbers. Called outside any
// transaction.
// The rows' commit takes the writers' lock and the counter, as a save does, so that no save
// reads the highest number between the rows going in and the block going away;
// underWritersLock (when given) runs there, inside the rows' transaction, just before the
// commit: what the body decided before it wrote can be checked again against what other
// writers committed meanwhile.
TransactionEnd writeWithReservedNumbers(Connection& cn, const QString& counter, const QString& table, const QString& column,
    long long count, const std::function<TransactionEnd(long long first)>& body,
    const std::function<void()>& underWritersLock = {});

} // namespace fx::db
