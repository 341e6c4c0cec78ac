#pragma once
// Counters kept as the highest of a column ("highest + 1"), and blocks of their numbers
// reserved ahead for rows written later, so that a long write holds no counter while its
// rows go in. Every writer of such a number goes through these, under one serialisation.
#include "platform/db/Connection.h"

#include <functional>

namespace fx::db {

// Inside a write transaction: takes lockCounter(counter) and returns the next number of a
// counter kept as the highest of `column` in `table`: one past that highest and past every
// live block reserved for the counter (writeWithReservedNumbers).
long long nextNumber(Connection& cn, const QString& counter, const QString& table, const QString& column);

// The number nextNumber would give now, read without a lock or a transaction: what a new
// record shows before its save, which takes its number again.
long long previewNextNumber(Connection& cn, const QString& counter, const QString& table, const QString& column);

// Whether number lies in a live block reserved for the counter. Inside a write transaction
// after lockCounter(counter), the answer holds until the commit: a number set by hand is
// checked so.
bool numberReserved(Connection& cn, const QString& counter, long long number);

// Rows numbered from such a counter, written without holding the counter while they go in:
// numbers first .. first + count - 1 (first as nextNumber gives it) are reserved in a short
// write transaction of their own, then body(first) writes the rows in one transaction that
// holds neither the counter nor the writers' lock, so that a save on another workstation goes
// on meanwhile and is numbered past the block. The block lives only as long as this
// connection's session: a process killed or cut off leaves none behind. SQLite has one writer
// at a time: there both steps are one write transaction and nothing is reserved. A body that
// fails or answers Cancel rolls back and gives the block back (numbers past it taken since
// keep it a gap). Called outside any transaction.
// The rows' commit takes the writers' lock and the counter, as a save does, so that no save
// reads the highest number between the rows going in and the block going away;
// underWritersLock (when given) runs there, inside the rows' transaction, just before the
// commit: what the body decided before it wrote can be checked again against what other
// writers committed meanwhile.
TransactionEnd writeWithReservedNumbers(Connection& cn, const QString& counter, const QString& table, const QString& column,
    long long count, const std::function<TransactionEnd(long long first)>& body,
    const std::function<void()>& underWritersLock = {});

} // namespace fx::db
