#include "platform/db/Counters.h"

#include "platform/db/PgConnection.h"

#include <algorithm>
#include <libpq-fe.h>

namespace fx::db {

namespace {

// Only the server keeps reservations past a transaction: its writers go on beside one
// another. They live beside the dialect's functions (PgDialect::databaseFunctions), one row
// per counter with its last number reserved.
PgConnection* reservations(Connection& cn)
{
    return dynamic_cast<PgConnection*>(&cn);
}

long long reservedNumber(PgConnection& pg, const QString& counter)
{
    pg::Result r
        = pg.run(QStringLiteral("SELECT ultimo FROM fixora_funzioni.riserve WHERE contatore = $1"), {Value(counter.toLower())});
    return PQntuples(r.get()) > 0 ? QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong() : 0;
}

} // namespace

long long nextNumber(Connection& cn, const QString& counter, const QString& table, const QString& column)
{
    cn.lockCounter(counter);
    const long long highest = cn.scalar(QStringLiteral("Select Max(") + column + QStringLiteral(") From ") + table).toInt();
    PgConnection* pg = reservations(cn);
    return std::max(highest, pg ? reservedNumber(*pg, counter) : 0) + 1;
}

TransactionEnd writeWithReservedNumbers(Connection& cn, const QString& counter, const QString& table, const QString& column,
    long long count, const std::function<TransactionEnd(long long first)>& body,
    const std::function<void()>& underWritersLock)
{
    PgConnection* pg = reservations(cn);
    if (!pg || count <= 0)
        return cn.writeTransaction([&] {
            const TransactionEnd end = body(nextNumber(cn, counter, table, column));
            if (end == TransactionEnd::Commit && underWritersLock)
                underWritersLock();
            return end;
        });
    if (cn.inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("I numeri si prenotano fuori da ogni transazione"));
    const QString key = counter.toLower();
    long long first = 0;
    long long before = 0; // the reservation this one covers, 0 for none
    cn.writeTransaction([&] {
        cn.lockCounter(counter);
        before = reservedNumber(*pg, counter);
        first = nextNumber(cn, counter, table, column);
        pg->run(QStringLiteral("INSERT INTO fixora_funzioni.riserve (contatore, ultimo) VALUES ($1, $2) "
                               "ON CONFLICT (contatore) DO UPDATE SET ultimo = excluded.ultimo"),
            {Value(key), Value(first + count - 1)});
    });
    // The reservation goes with the rows' commit: from then on the column's highest tells.
    // Rolled back, the block goes back to the reservation it covered, which may belong to a
    // writer still at work. Either only while the block is the last one reserved: a later
    // block keeps covering it (a gap, never a number given twice).
    const long long last = first + count - 1;
    const auto forget = [&] {
        pg->run(QStringLiteral("DELETE FROM fixora_funzioni.riserve WHERE contatore = $1 AND ultimo = $2"),
            {Value(key), Value(last)});
    };
    const auto giveBack = [&] {
        cn.writeTransaction([&] {
            if (before == 0)
                forget();
            else
                pg->run(QStringLiteral("UPDATE fixora_funzioni.riserve SET ultimo = $3 WHERE contatore = $1 AND ultimo = $2"),
                    {Value(key), Value(last), Value(before)});
        });
    };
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
                forget();
            });
            cn.commitTrans();
        }
    } catch (...) {
        if (cn.inTransaction())
            cn.rollbackTrans();
        try {
            giveBack();
        } catch (const DbError&) {
            // The failure of the rows is the one to report; the block stays unused.
        }
        throw;
    }
    if (end == TransactionEnd::Cancel)
        giveBack();
    return end;
}

} // namespace fx::db
