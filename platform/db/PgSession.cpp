#include "platform/db/PgSession.h"

#include "platform/db/PgConnection.h"
#include "platform/db/ServerSilence.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cerrno>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>
#include <utility>

namespace fx::db::pg {

namespace {

// One statement without parameters, answered within ms or given up: for the pool's checks, which
// never ask the operator to wait on a silent server. The first value of its first row, or none.
std::optional<QByteArray> askBriefly(pg_conn* conn, const char* sql, int ms)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK || !PQsendQuery(conn, sql))
        return std::nullopt;
    const QDeadlineTimer deadline(ms);
    std::optional<QByteArray> value;
    bool failed = false;
    for (;;) {
        while (PQisBusy(conn)) {
            pollfd wait{PQsocket(conn), POLLIN, 0};
            const qint64 left = deadline.remainingTime();
            if (wait.fd < 0 || left == 0)
                return std::nullopt;
            const int ready = ::poll(&wait, 1, int(left));
            if (ready < 0 && errno != EINTR)
                return std::nullopt;
            if (ready > 0 && !PQconsumeInput(conn))
                return std::nullopt;
        }
        PGresult* r = PQgetResult(conn);
        if (!r)
            break;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !value)
            value = QByteArray(PQgetvalue(r, 0, 0));
        else if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
            failed = true;
        PQclear(r);
    }
    if (failed || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return std::nullopt;
    return value;
}

int briefWaitMs()
{
    return int(std::min<std::chrono::milliseconds::rep>(2000, serverSilenceLimit().count()));
}

// What a use may have left on the session besides what the connection knows of (its transaction,
// its reserved numbers' locks, a recordset still reading), found or undone in one round trip,
// whatever statement, function, view, rule or trigger left it. Found, and then the session is
// not given back: a session lock, a temporary object, a prepared statement, a cursor kept past
// its transaction, a channel listened to, a role other than the one it logged in as (SET ROLE,
// or SET SESSION AUTHORIZATION, which moves session_user too), another search path (the caches
// kept with the session name tables as it finds them). The answer is kOpening's when none is
// there, nothing otherwise. Then undone: the settings (RESET ALL puts back the session's opening
// ones, its own among them, connectionOptions) and the sequences' last values (DISCARD
// SEQUENCES); both cost the server next to nothing.
constexpr const char* kLeftOnTheSession
    = "SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_locks WHERE pid = pg_backend_pid() AND locktype = 'advisory') OR "
      "pg_my_temp_schema() <> 0 OR EXISTS (SELECT 1 FROM pg_prepared_statements) OR EXISTS (SELECT 1 FROM pg_cursors) OR "
      "EXISTS (SELECT 1 FROM pg_listening_channels()) OR current_user <> session_user THEN NULL ELSE "
      "session_user || '/' || current_setting('search_path') END; RESET ALL; DISCARD SEQUENCES";

} // namespace

QByteArray connectionOptions(bool readOnly, int lockNoticeMs)
{
    QByteArray options = "-c DateStyle=ISO,YMD -c client_min_messages=warning -c lock_timeout=" + QByteArray::number(lockNoticeMs)
        + " -c standard_conforming_strings=on -c jit=off";
    if (readOnly)
        options += " -c default_transaction_read_only=on";
    return options;
}

bool endedWhileIdle(pg_conn* conn)
{
    if (PQstatus(conn) != CONNECTION_OK)
        return true;
    pollfd wait{PQsocket(conn), POLLIN, 0};
    if (wait.fd < 0)
        return true;
    int ready;
    while ((ready = ::poll(&wait, 1, 0)) < 0 && errno == EINTR) { }
    if (ready == 0)
        return false;
    PQconsumeInput(conn);
    return true;
}

bool leftNothing(pg_conn* conn, const QByteArray& opening)
{
    const auto now = askBriefly(conn, kLeftOnTheSession, briefWaitMs());
    return now && !now->isEmpty() && *now == opening;
}

IdlePgSession::IdlePgSession(pg_conn* session, SessionCaches kept)
    : conn(session), caches(std::move(kept)), schemaGeneration(pool::schemaGeneration())
{
}

IdlePgSession::~IdlePgSession()
{
    PQfinish(conn);
}

bool IdlePgSession::sound()
{
    return PQtransactionStatus(conn) == PQTRANS_IDLE && !endedWhileIdle(conn);
}

bool IdlePgSession::answers()
{
    return askBriefly(conn, "SELECT 1", briefWaitMs()).has_value();
}

} // namespace fx::db::pg

namespace fx::db {

bool PgConnection::takePooled()
{
    auto taken = pool::take(pool::keyOf(cs_));
    if (!taken)
        return false;
    auto& idle = static_cast<pg::IdlePgSession&>(*taken);
    conn_ = std::exchange(idle.conn, nullptr);
    lockWaitNotices_ = true;
    idleAtLastAnswer_ = true;
    caches_ = std::move(idle.caches);
    if (idle.schemaGeneration == pool::schemaGeneration())
        return true;
    // The schema changed meanwhile (through this program): what the session found of its
    // database at its start is looked for again, as a new session would.
    forgetCaches();
    try {
        lookUpDatabase();
    } catch (...) {
        PQfinish(std::exchange(conn_, nullptr));
        forgetCaches();
        throw;
    }
    return true;
}

bool PgConnection::giveBack()
{
    if (!conn_ || stream_ || inTransaction() || !reserved_.empty() || !lockWaitNotices_ || temporaryTables_
        || PQtransactionStatus(conn_) != PQTRANS_IDLE || pg::endedWhileIdle(conn_) || !pg::leftNothing(conn_, caches_.opening))
        return false;
    pool::giveBack(pool::keyOf(cs_), pool::placeOf(cs_),
        std::make_unique<pg::IdlePgSession>(std::exchange(conn_, nullptr), std::exchange(caches_, {})));
    return true;
}

void PgConnection::renewIfLost()
{
    if (!conn_) {
        if (renewal_)
            renew();
        return;
    }
    // The caller's transaction ends by the caller's rollback, and a reserved block by its
    // release: the rows written under them would otherwise go on a session that lacks them.
    if (stream_ || inTransaction() || !reserved_.empty())
        return;
    // Met ended by a statement, which said so: nothing it held (a list's server cursor, its
    // transaction, a temporary table) lives anywhere, and a new session starts clean.
    const bool met = PQstatus(conn_) == CONNECTION_BAD;
    // Ended while idle, unseen: replaced only when it held nothing a new one would lack.
    const bool endedIdle = !met && idleAtLastAnswer_ && !temporaryTables_ && PQtransactionStatus(conn_) == PQTRANS_IDLE
        && pg::endedWhileIdle(conn_);
    if (!met && !endedIdle)
        return;
    PQfinish(std::exchange(conn_, nullptr));
    ++sessionSerial_; // the lists of the old session do not look for their cursors on the new one
    temporaryTables_ = false;
    forgetCaches();
    renew();
}

// One try for each statement: a server still away fails this command alone, and the next one
// tries again, as the operator repeats it once the server is back.
void PgConnection::renew()
{
    renewal_ = true;
    try {
        if (!takePooled())
            connect(cs_.database);
    } catch (...) {
        renewal_ = true; // a session that failed half-way was closed, which forgets it
        throw;
    }
    renewal_ = false;
}

} // namespace fx::db
