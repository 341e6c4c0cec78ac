#include "platform/db/PgStatements.h"

#include "platform/db/LockWait.h"
#include "platform/db/PgCatalog.h"
#include "platform/db/PgSession.h"
#include "platform/db/PgValues.h"
#include "platform/db/ServerSilence.h"
#include "platform/db/SessionPool.h"
#include "platform/db/ValueLimits.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <cerrno>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>

namespace fx::db {

void pg::ResultDeleter::operator()(pg_result* r) const
{
    PQclear(r);
}

namespace {

int errorNumber(const char* sqlState)
{
    const QByteArray s(sqlState ? sqlState : "");
    if (s.startsWith("23"))
        return DbError::Constraint;
    if (s == "22001" || s == "22003")
        return ValueDoesNotFit;
    if (s == "42P01")
        return DbError::NoSuchTable;
    if (s == "42703")
        return DbError::NoSuchColumn;
    if (s == "42P07" || s == "42P04")
        return DbError::TableExists;
    if (s == "3D000")
        return DbError::FileNotFound;
    if (s == "40001" || s == "40P01" || s == "55P03" || s == "55006")
        return DbError::Busy;
    if (s.startsWith("42"))
        return DbError::SyntaxError;
    return DbError::Generic;
}

// A temporary table lives on its session: one that made one is never replaced unseen.
bool makesTemporaryTable(const QString& sql)
{
    return sql.startsWith(QLatin1String("CREATE TEMP"), Qt::CaseInsensitive);
}

// A statement that changes the schema: the idle sessions forget what they know of it.
void noteIfSchemaChanges(const QString& sql)
{
    const QStringView start = QStringView(sql).trimmed();
    for (const char* word : {"CREATE", "DROP", "ALTER", "COMMENT"})
        if (start.startsWith(QLatin1String(word), Qt::CaseInsensitive)) {
            pool::noteSchemaChange();
            return;
        }
}

// Drives the connection started on c until it is made or fails; false when the deadline comes
// first.
bool connectBy(pg_conn* c, const QDeadlineTimer& deadline)
{
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd wait{PQsocket(c), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (wait.fd < 0)
            return true; // failed: PQstatus tells
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int ready = ::poll(&wait, 1, int(left));
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready > 0)
            state = PQconnectPoll(c);
    }
    return true;
}

} // namespace

bool PgStatements::connectWithin(int seconds)
{
    return connectBy(conn_, QDeadlineTimer(std::chrono::seconds{seconds}));
}

pg_conn* PgStatements::startConnect(const QString& database, int timeoutSeconds) const
{
    const QByteArray host = cs_.host.toUtf8();
    const QByteArray port = QByteArray::number(cs_.port);
    const QByteArray db = database.toUtf8();
    const QByteArray user = cs_.user.toUtf8();
    const QByteArray timeout = QByteArray::number(timeoutSeconds);
    // A server that accepts and never answers must not hang the program: the connection
    // gives up after the time-out, and keep-alives find a server that went away while idle.
    // The time-out is one for the whole connection: libpq's own is per attempt, and a silent
    // host would cost one for the SSL attempt and one again for the plain one.
    const QByteArray options = pg::connectionOptions(cs_.readOnly, kLockNoticeMs);
    const char* keys[] = {"host", "port", "dbname", "user", "application_name", "client_encoding", "options", "connect_timeout",
        "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", nullptr};
    const char* values[] = {host.isEmpty() ? nullptr : host.constData(), port.constData(), db.constData(),
        user.isEmpty() ? nullptr : user.constData(), "Fixora", "UTF8", options.constData(), timeout.constData(), "1", "30", "10",
        "3", nullptr};
    return PQconnectStartParams(keys, values, 0);
}

void PgStatements::fail(pg_result* r, const QString& sql) const
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    QString message = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    const int number = PQstatus(conn_) == CONNECTION_BAD ? DbError::Closed : errorNumber(state);
    const bool afterRefusal = number != DbError::Closed && qstrcmp(state, "25P02") == 0;
    PQclear(r);
    if (afterRefusal)
        failAfterRefusal(sql);
    refuse(DbError(number, message, sql));
}

// The server ends the transaction at an error inside it, and then refuses every statement
// but its end: those are told what undid it, which SQLite's callers never meet.
void PgStatements::refuse(const DbError& e) const
{
    if (conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR && refusal_.isEmpty())
        refusal_ = QString::number(e.number()) + u' ' + errorDescription(e);
    throw e;
}

void PgStatements::failAfterRefusal(const QString& sql) const
{
    throw DbError(DbError::Generic,
        QStringLiteral("La transazione è stata annullata a causa dell'errore precedente: l'operazione non è stata eseguita "
                       "e nulla della transazione è stato salvato. Errore precedente: %1")
            .arg(refusal_.isEmpty() ? QStringLiteral("non noto") : refusal_),
        sql);
}

pg::Result PgStatements::run(const QString& sql, const Params& params, const QString& shownSql)
{
    settle();
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql);
    temporaryTables_ = temporaryTables_ || makesTemporaryTable(sql);
    noteIfSchemaChanges(sql);
    const QByteArray query = sql.toUtf8();
    const pg::BoundParams bound(params);
    PGresult* r = answerAnnouncingLockWaits([&] {
        return answer(PQsendQueryParams(conn_, query.constData(), bound.count(), bound.types(), bound.values(), bound.lengths(),
                          bound.formats(), 0)
                == 1,
            shownSql.isEmpty() ? sql : shownSql);
    });
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // A value bound into a whole-number column that its type cannot read: the server names
        // no column, the statement and the values do.
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        if (state && (qstrcmp(state, "22P02") == 0 || qstrcmp(state, "22003") == 0)) {
            const QString rifiuto
                = wholeNumberRefusal(sql, params, QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)));
            if (!rifiuto.isEmpty()) {
                PQclear(r);
                refuse(DbError(ValueDoesNotFit, rifiuto, shownSql.isEmpty() ? sql : shownSql));
            }
        }
        fail(r, shownSql.isEmpty() ? sql : shownSql);
    }
    return pg::Result(r);
}

// A statement outside a transaction waits for a lock only briefly (the session's own
// lock_timeout); when it gives up, another session holds what it needs: the wait is announced
// and the statement runs again with the whole wait. The first run left nothing behind (a
// statement that fails outside a transaction is undone whole). Inside a transaction a failure
// would end the transaction, so there every statement has the whole wait from the start
// (beginTrans).
template <class Send> pg_result* PgStatements::answerAnnouncingLockWaits(const Send& send)
{
    pg_result* r = send();
    if (!gaveUpOnALock(r))
        return r;
    PQclear(r);
    const LockWait attesa;
    setLockTimeout(kBusyWaitSeconds * 1000);
    r = send();
    try {
        setLockTimeout(kLockNoticeMs);
    } catch (...) {
        PQclear(r);
        throw;
    }
    return r;
}

pg_result* PgStatements::answer(bool sent, const QString& sql)
{
    if (!sent)
        fail(nullptr, sql);
    pg_result* last = nullptr;
    try {
        for (;;) {
            awaitAnswer(sql);
            pg_result* r = PQgetResult(conn_);
            if (!r)
                break;
            if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
                PQclear(r);
                continue;
            }
            PQclear(last);
            last = r;
        }
    } catch (...) {
        PQclear(last);
        throw;
    }
    if (!last)
        fail(nullptr, sql);
    if (PQstatus(conn_) == CONNECTION_OK)
        idleAtLastAnswer_ = PQtransactionStatus(conn_) == PQTRANS_IDLE;
    return last;
}

// Inside a transaction a statement has the whole lock wait from its start (transactionStarted):
// one still unanswered after the notice's time is looked at from another session, and a wait for
// another workstation's lock is announced until the answer comes, once.
void PgStatements::awaitAnswer(const QString& sql)
{
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql);
    long long waited = 0;
    std::optional<LockWait> notice;
    bool looked = !layerTransaction() || !lockWaitNotices_;
    while (PQisBusy(conn_)) {
        short came = 0;
        if (!looked) {
            looked = true;
            pollfd answer{PQsocket(conn_), POLLIN, 0};
            came = ::poll(&answer, 1, kLockNoticeMs) > 0 ? answer.revents : 0;
            if (!came) {
                waited += kLockNoticeMs;
                if (waitsForALock())
                    notice.emplace();
            }
        }
        if (!came && !awaitServer(PQsocket(conn_), POLLIN, waited)) {
            giveUpSession();
            throw serverSilentError(waited, sql);
        }
        // A failed read leaves PQisBusy false and its error in the next result.
        if (!PQconsumeInput(conn_))
            break;
    }
}

// A session of its own, outside the pool and the silence question, with a second to answer:
// a server that does not leaves the wait unannounced, and the statement's own wait asks about
// the silence.
bool PgStatements::waitsForALock() const
{
    const QDeadlineTimer deadline(std::chrono::seconds{1});
    pg_conn* side = startConnect(cs_.database, 1);
    const auto end = qScopeGuard([&] { PQfinish(side); });
    if (!side || !connectBy(side, deadline) || PQstatus(side) != CONNECTION_OK)
        return false;
    const QByteArray pid = QByteArray::number(PQbackendPID(conn_));
    const char* values[] = {pid.constData()};
    if (!PQsendQueryParams(side, "SELECT pg_blocking_pids($1::int) <> '{}'", 1, nullptr, values, nullptr, nullptr, 0))
        return false;
    while (PQisBusy(side)) {
        pollfd answer{PQsocket(side), POLLIN, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0 || ::poll(&answer, 1, int(left)) <= 0 || !PQconsumeInput(side))
            return false;
    }
    pg::Result r(PQgetResult(side));
    return r && PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1
        && QByteArray(PQgetvalue(r.get(), 0, 0)) == "t";
}

bool PgStatements::gaveUpOnALock(pg_result* r) const
{
    if (!lockWaitNotices_ || PQresultStatus(r) != PGRES_FATAL_ERROR || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return false;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return state && qstrcmp(state, "55P03") == 0;
}

void PgStatements::setLockTimeout(int ms)
{
    const QByteArray set = "SET lock_timeout = " + QByteArray::number(ms);
    PGresult* r = answer(PQsendQuery(conn_, set.constData()) == 1, QString::fromLatin1(set));
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, QStringLiteral("SET lock_timeout"));
    PQclear(r);
}

void PgStatements::runScript(const QString& sql)
{
    settle();
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql);
    temporaryTables_ = temporaryTables_ || makesTemporaryTable(sql);
    noteIfSchemaChanges(sql);
    const QByteArray script = sql.toUtf8();
    PGresult* r = answerAnnouncingLockWaits([&] { return answer(PQsendQuery(conn_, script.constData()) == 1, sql); });
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r, sql);
    PQclear(r);
}

namespace {

// The columns of tables with their spellings, one row per column: the table's oid, the
// attribute number and name, the comment, the identity flag and the table's spelling.
const char* const kTableColumns
    = "SELECT c.oid, a.attnum, a.attname, col_description(a.attrelid, a.attnum), a.attidentity <> '', "
      "coalesce(obj_description(c.oid, 'pg_class'), c.relname) "
      "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
      "WHERE a.attnum > 0 AND NOT a.attisdropped AND ";

void keepTableColumns(QHash<unsigned int, pg::TableMeta>& meta, pg_result* r)
{
    for (int i = 0; i < PQntuples(r); ++i) {
        pg::TableMeta& table = meta[QByteArray(PQgetvalue(r, i, 0)).toUInt()];
        pg::ColumnMeta m
            = PgCatalog::parseComment(QString::fromUtf8(PQgetvalue(r, i, 3)), QString::fromUtf8(PQgetvalue(r, i, 2)));
        m.identity = PQgetvalue(r, i, 4)[0] == 't';
        table.columns.insert(QByteArray(PQgetvalue(r, i, 1)).toInt(), m);
        table.name = QString::fromUtf8(PQgetvalue(r, i, 5));
    }
}

} // namespace

const pg::TableMeta& PgStatements::tableMeta(unsigned int tableOid, int attnum)
{
    auto it = caches_.meta.find(tableOid);
    if (it != caches_.meta.end() && it->columns.contains(attnum))
        return *it;
    pg::Result r = run(QLatin1String(kTableColumns) + QStringLiteral("c.oid = $1"), {Value(static_cast<long long>(tableOid))});
    QHash<unsigned int, pg::TableMeta> read;
    keepTableColumns(read, r.get());
    return *caches_.meta.insert(tableOid, read.value(tableOid));
}

void PgStatements::loadSchemaMeta()
{
    if (caches_.schemaMetaLoaded)
        return;
    pg::Result r = run(QLatin1String(kTableColumns)
        + QStringLiteral("c.relkind IN ('r', 'p', 'v', 'm', 'f') AND (c.relnamespace = "
                         "current_schema()::regnamespace OR c.relnamespace = pg_my_temp_schema())"));
    caches_.meta.clear();
    keepTableColumns(caches_.meta, r.get());
    caches_.schemaMetaLoaded = true;
}

void PgStatements::forgetCaches()
{
    caches_.meta.clear();
    caches_.schemaMetaLoaded = false;
    caches_.kinds.clear();
    caches_.hasId.clear();
    caches_.translations.clear();
    caches_.aliasesBySql.clear();
}

void PgStatements::settle()
{
    settleRows();
    renewIfLost();
}

void PgStatements::settleRows()
{
    if (PgRowsInFlight* s = std::exchange(stream_, nullptr))
        s->buffer();
}

bool PgStatements::spellingCached(unsigned int tableOid, int attnum) const
{
    const auto t = caches_.meta.constFind(tableOid);
    return t != caches_.meta.constEnd() && t->columns.contains(attnum);
}

QString PgStatements::newCursorName()
{
    return QStringLiteral("fx_righe_%1").arg(++caches_.cursorsMade);
}

void PgStatements::stopReceiving(const PgRowsInFlight* rows)
{
    if (stream_ == rows)
        stream_ = nullptr;
}

} // namespace fx::db
