// Numbers reserved ahead on the server (db::writeWithReservedNumbers), and the keys drawn
// for many rows at once (db::BatchInsert).
//
// A block is a row of fixora_funzioni.numeri_riservati that lives while the session that
// reserved it holds a session advisory lock keyed by the row: a session that ends, killed or
// cut off, drops its locks with it, so its blocks stop counting at once and the next
// reservation deletes them. The row makes the block visible with the reserving transaction's
// commit and takes it away with the commit of the block's rows; the lock says only whether
// its session still lives.
#include "platform/db/PgConnection.h"

#include <algorithm>
#include <libpq-fe.h>

namespace fx::db {

namespace {

// Beside the writer and counter classes of PgConnection.cpp.
constexpr int kReservationLockClass = 0x46580002;

// Rows whose session still holds their lock, in this database.
const QString Vivi
    = QStringLiteral("EXISTS (SELECT 1 FROM pg_locks l WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
                     "AND l.classid = %1 AND l.objid = r.id::oid "
                     "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()))")
          .arg(kReservationLockClass);

QString keyOf(const QString& counter, long long first)
{
    return counter.toLower() + u' ' + QString::number(first);
}

long long number(const pg::Result& r)
{
    return PQntuples(r.get()) > 0 && !PQgetisnull(r.get(), 0, 0) ? QByteArray(PQgetvalue(r.get(), 0, 0)).toLongLong() : 0;
}

} // namespace

long long PgConnection::lastReserved(const QString& counter)
{
    return number(
        run(QStringLiteral("SELECT max(ultimo) FROM fixora_funzioni.numeri_riservati r WHERE contatore = $1 AND ") + Vivi,
            {Value(counter.toLower())}));
}

bool PgConnection::isReserved(const QString& counter, long long n)
{
    return number(run(QStringLiteral("SELECT count(*) FROM fixora_funzioni.numeri_riservati r "
                                     "WHERE contatore = $1 AND $2 BETWEEN primo AND ultimo AND ")
                   + Vivi,
               {Value(counter.toLower()), Value(n)}))
        > 0;
}

void PgConnection::reserve(const QString& counter, long long first, long long last)
{
    if (!inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("I numeri si prenotano solo dentro una transazione"));
    // The blocks of sessions that are gone, before a new lock could look like theirs.
    run(QStringLiteral("DELETE FROM fixora_funzioni.numeri_riservati r WHERE NOT ") + Vivi);
    const long long id = number(run(QStringLiteral("INSERT INTO fixora_funzioni.numeri_riservati (contatore, primo, ultimo) "
                                                   "VALUES ($1, $2, $3) RETURNING id"),
        {Value(counter.toLower()), Value(first), Value(last)}));
    // A session lock outlives the transaction, a rollback included: released() lets it go.
    run(QStringLiteral("SELECT pg_advisory_lock($1, $2)"), {Value(kReservationLockClass), Value(id)});
    reserved_.insert(keyOf(counter, first), id);
}

void PgConnection::forget(const QString& counter, long long first)
{
    const auto it = reserved_.constFind(keyOf(counter, first));
    if (it != reserved_.constEnd())
        run(QStringLiteral("DELETE FROM fixora_funzioni.numeri_riservati WHERE id = $1"), {Value(*it)});
}

void PgConnection::released(const QString& counter, long long first)
{
    const auto it = reserved_.find(keyOf(counter, first));
    if (it == reserved_.end())
        return;
    const long long id = *it;
    reserved_.erase(it);
    if (conn_)
        run(QStringLiteral("SELECT pg_advisory_unlock($1, $2)"), {Value(kReservationLockClass), Value(id)});
}

std::vector<long long> PgConnection::drawIds(const QString& table, long long count)
{
    const pg::Result drawn = run(QStringLiteral("SELECT nextval(pg_get_serial_sequence($1, 'id')) FROM generate_series(1, $2)"),
        {Value(table), Value(count)});
    std::vector<long long> ids;
    ids.reserve(size_t(PQntuples(drawn.get())));
    for (int i = 0; i < PQntuples(drawn.get()); ++i) {
        if (PQgetisnull(drawn.get(), i, 0))
            throw DbError(DbError::Generic, QStringLiteral("La tabella %1 non ha un contatore ID").arg(table));
        ids.push_back(QByteArray(PQgetvalue(drawn.get(), i, 0)).toLongLong());
    }
    if (qsizetype(ids.size()) != count)
        throw DbError(DbError::Generic, QStringLiteral("Numeri ID non ottenuti per %1").arg(table));
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace fx::db
