#include "platform/db/Counters.h"

#include <algorithm>

namespace fx::db {

namespace {

long long highestOf(Connection& cn, const QString& counter, const QString& table, const QString& column)
{
    const long long highest = cn.scalar(QStringLiteral("Select Max(") + column + QStringLiteral(") From ") + table).toInt();
    NumberReservations* reservations = cn.numberReservations();
    return std::max(highest, reservations ? reservations->lastReserved(counter) : 0);
}

} // namespace

long long nextNumber(Connection& cn, const QString& counter, const QString& table, const QString& column)
{
    cn.lockCounter(counter);
    return highestOf(cn, counter, table, column) + 1;
}

long long previewNextNumber(Connection& cn, const QString& counter, const QString& table, const QString& column)
{
    return highestOf(cn, counter, table, column) + 1;
}

bool numberReserved(Connection& cn, const QString& counter, long long number)
{
    NumberReservations* reservations = cn.numberReservations();
    return reservations && reservations->isReserved(counter, number);
}

TransactionEnd writeWithReservedNumbers(Connection& cn, const QString& counter, const QString& table, const QString& column,
    long long count, const std::function<TransactionEnd(long long first)>& body, const std::function<void()>& underWritersLock)
{
    NumberReservations* reservations = cn.numberReservations();
    if (!reservations || count <= 0)
        return cn.writeTransaction([&] {
            const TransactionEnd end = body(nextNumber(cn, counter, table, column));
            if (end == TransactionEnd::Commit && underWritersLock)
                underWritersLock();
            return end;
        });
    if (cn.inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("I numeri si prenotano fuori da ogni transazione"));
    long long first = 0;
    bool held = false; // this session holds the block
    const auto letGo = [&] {
        if (held) {
            held = false;
            reservations->released(counter, first);
        }
    };
    // The block goes away with the rows' commit: from then on the column's highest tells.
    // Rolled back or cancelled, it goes at once: numbers past it taken since keep it a gap.
    const auto giveBack = [&] {
        try {
            cn.writeTransaction([&] { reservations->forget(counter, first); });
        } catch (const DbError&) {
            // Its session's lock goes below: a block left behind counts no more.
        }
        try {
            letGo();
        } catch (const DbError&) {
            // A session cut off has let go of it already.
        }
    };
    try {
        cn.writeTransaction([&] {
            letGo(); // a busy database repeats the body
            first = nextNumber(cn, counter, table, column);
            reservations->reserve(counter, first, first + count - 1);
            held = true;
        });
    } catch (...) {
        giveBack();
        throw;
    }
    TransactionEnd end = TransactionEnd::Commit;
    try {
        cn.beginTrans(); // no writers' lock: the numbers are the block's
        end = body(first);
        if (end == TransactionEnd::Cancel) {
            cn.rollbackTrans();
        } else {
            // Nested, the write transaction is a savepoint whose locks last to the commit.
            cn.writeTransaction([&] {
                cn.lockCounter(counter);
                if (underWritersLock)
                    underWritersLock();
                reservations->forget(counter, first);
            });
            cn.commitTrans();
        }
    } catch (...) {
        try {
            if (cn.inTransaction())
                cn.rollbackTrans();
        } catch (const DbError&) {
            // The failure of the rows is the one to report.
        }
        giveBack();
        throw;
    }
    if (end == TransactionEnd::Cancel) {
        giveBack();
    } else {
        try {
            letGo();
        } catch (const DbError&) {
            // The rows are in and their block gone with them: a lock left to the session is no block.
        }
    }
    return end;
}

} // namespace fx::db
