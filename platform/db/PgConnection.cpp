#include "platform/db/PgConnection.h"

#include "platform/db/Dialect.h"
#include "platform/db/LockWait.h"
#include "platform/db/PgCatalog.h"
#include "platform/db/PgCursors.h"
#include "platform/db/PgSession.h"
#include "platform/db/PgValues.h"
#include "platform/db/ServerSilence.h"
#include "platform/db/SessionPool.h"
#include "platform/db/ValueLimits.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <libpq-fe.h>
#include <optional>
#include <poll.h>

namespace fx::db {

void pg::ResultDeleter::operator()(pg_result* r) const
{
    PQclear(r);
}

namespace {

// Keys of the advisory locks: one class for the database-wide writer lock taken by
// every write transaction, one for the counters (and one for reserved numbers,
// PgReservations.cpp).
constexpr int kWriterLockClass = 0x46580000;
constexpr int kCounterLockClass = 0x46580001;
constexpr int kBusyWaitSeconds = 30;
// How long a statement outside a transaction waits for a lock before the wait is announced.
constexpr int kLockNoticeMs = 300;

// A hash that every workstation computes alike (FNV-1a over the lower-case name).
int stableHash(const QString& text)
{
    std::uint32_t h = 2166136261u;
    for (char c : text.toLower().toUtf8()) {
        h ^= std::uint8_t(c);
        h *= 16777619u;
    }
    return int(h);
}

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

// A connection failure carries no SQLSTATE: a missing database is told by libpq's text.
bool missingDatabase(const QString& message)
{
    return message.contains(QLatin1String("does not exist")) && message.contains(QLatin1String("database"));
}

// The select's own spelling of its "As" names: the server gives them back in lower case.
QHash<QString, QString> aliasSpellings(const QString& jetSql)
{
    QHash<QString, QString> out;
    const std::vector<Token> tokens = tokenizeJet(jetSql);
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Token& next = tokens[i + 1];
        if (tokens[i].is(u"AS") && (next.kind == TokKind::Word || next.kind == TokKind::Ident))
            out.insert(next.text.toLower(), next.text);
    }
    return out;
}

class PgSchema final : public SchemaInfo {
public:
    explicit PgSchema(PgConnection& c) : c_(c) { }
    bool knowsTable(const QString& table) const override { return c_.columnKinds(table).has_value(); }
    std::optional<ColumnKind> columnKind(const QString& table, const QString& column) const override
    {
        const auto kinds = c_.columnKinds(table);
        if (!kinds || !kinds->contains(column.toLower()))
            return std::nullopt;
        return kinds->value(column.toLower());
    }

private:
    PgConnection& c_;
};

constexpr int kTranslationCacheLimit = 4000;

} // namespace

PgConnection::PgConnection(const ConnectionString& cs) : cs_(cs)
{
    if (!takePooled())
        connect(cs_.database);
}

PgConnection::~PgConnection()
{
    close();
}

pg_conn* PgConnection::startConnect(const QString& database, int timeoutSeconds) const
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

void PgConnection::connect(const QString& database)
{
    conn_ = startConnect(database, connectTimeoutOf(cs_));
    const bool inTime = conn_ && connectWithin(connectTimeoutOf(cs_));
    if (!inTime || PQstatus(conn_) != CONNECTION_OK) {
        const QString message = conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        if (!inTime || message.contains(QLatin1String("timeout expired")))
            throw DbError(DbError::ServerSilent,
                QStringLiteral("Il server PostgreSQL %1 non risponde entro %2 secondi: controllare che "
                               "il server sia acceso e raggiungibile dalla rete, poi ripetere il "
                               "comando. (%3)")
                    .arg(cs_.host + u':' + QString::number(cs_.port))
                    .arg(connectTimeoutOf(cs_))
                    .arg(message));
        throw DbError(missingDatabase(message) ? DbError::FileNotFound : DbError::Generic,
            QStringLiteral("Connessione al server PostgreSQL non riuscita: ") + message);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    try {
        prepareSession();
    } catch (...) {
        close();
        throw;
    }
}

namespace {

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

bool PgConnection::connectWithin(int seconds)
{
    return connectBy(conn_, QDeadlineTimer(std::chrono::seconds{seconds}));
}

// citext for the text columns (a trusted extension: the database owner may create it) and the
// functions of the dialect (Jet's Val) are installed once in a database; a session only looks
// for them.
void PgConnection::prepareSession()
{
    lookUpDatabase();
    lockWaitNotices_ = true;
}

// What the session needs of its database (citext, the dialect's functions in their version),
// in one round trip with its role and search path (what the give-back holds it to); installed
// when missing.
void PgConnection::lookUpDatabase()
{
    const QString cerca
        = QStringLiteral("SELECT (SELECT oid FROM pg_type WHERE typname = 'citext'), "
                         "(SELECT obj_description(oid, 'pg_namespace') FROM pg_namespace WHERE nspname = 'fixora_funzioni'), ")
        + QLatin1String(pg::kOpening);
    // The result of a script is that of its last statement: here the look-up.
    const auto guarda = [this](const QString& script) {
        const QByteArray testo = script.toUtf8();
        pg::Result r(answer([&] { return PQsendQuery(conn_, testo.constData()); }, script));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            fail(r.release(), script);
        caches_.citextOid = PQgetisnull(r.get(), 0, 0) ? 0 : QByteArray(PQgetvalue(r.get(), 0, 0)).toUInt();
        caches_.opening = QByteArray(PQgetvalue(r.get(), 0, 2));
        return caches_.citextOid != 0 && QString::fromUtf8(PQgetvalue(r.get(), 0, 1)) == PgDialect::databaseFunctionsMark();
    };
    if (!guarda(cerca)) {
        // Two sessions that find them missing at the same moment would both create them, and
        // the second fails on the catalog's unique index: one at a time.
        try {
            runScript(QStringLiteral("BEGIN READ WRITE; SET LOCAL lock_timeout = '%1s'; SELECT pg_advisory_xact_lock(712013501); "
                                     "CREATE EXTENSION IF NOT EXISTS citext; ")
                          .arg(kBusyWaitSeconds)
                + PgDialect::databaseFunctions() + QStringLiteral("COMMIT;"));
        } catch (...) {
            runScript(QStringLiteral("ROLLBACK"));
            throw;
        }
        guarda(cerca);
    }
}

bool PgConnection::isOpen() const
{
    return conn_ && PQstatus(conn_) != CONNECTION_BAD;
}

// The rows of a stream will never come; closing the socket ends the session, and with it the
// transaction, on the server as soon as it answers again. The next statement connects again.
void PgConnection::giveUpSession()
{
    stream_ = nullptr;
    PQfinish(std::exchange(conn_, nullptr));
    ++sessionSerial_;
    reserved_.clear(); // the session's locks went with it
    temporaryTables_ = false;
    forgetCaches();
    renewal_ = true;
    sessionGivenUp();
}

void PgConnection::close()
{
    if (conn_) {
        // A recordset still receiving keeps its rows.
        settleRows();
        if (!giveBack())
            PQfinish(conn_);
    }
    ++sessionSerial_;
    if (conn_ || renewal_)
        markClosed();
    renewal_ = false;
    reserved_.clear(); // the session's locks went with it
    conn_ = nullptr;
    temporaryTables_ = false;
    forgetCaches();
}

QString PgConnection::literal(const QString& text)
{
    QString t = text;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

void PgConnection::fail(pg_result* r, const QString& sql) const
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
void PgConnection::refuse(const DbError& e) const
{
    if (conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR && refusal_.isEmpty())
        refusal_ = QString::number(e.number()) + u' ' + errorDescription(e);
    throw e;
}

void PgConnection::failAfterRefusal(const QString& sql) const
{
    throw DbError(DbError::Generic,
        QStringLiteral("La transazione è stata annullata a causa dell'errore precedente: l'operazione non è stata eseguita "
                       "e nulla della transazione è stato salvato. Errore precedente: %1")
            .arg(refusal_.isEmpty() ? QStringLiteral("non noto") : refusal_),
        sql);
}

pg::Result PgConnection::run(const QString& sql, const Params& params, const QString& shownSql)
{
    settle();
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql);
    temporaryTables_ = temporaryTables_ || makesTemporaryTable(sql);
    noteIfSchemaChanges(sql);
    const QByteArray query = sql.toUtf8();
    const pg::BoundParams bound(params);
    PGresult* r = answerAnnouncingLockWaits([&] {
        return answer(
            [&] {
                return PQsendQueryParams(
                    conn_, query.constData(), bound.count(), bound.types(), bound.values(), bound.lengths(), bound.formats(), 0);
            },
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
template <class Send> pg_result* PgConnection::answerAnnouncingLockWaits(const Send& send)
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

template <class Send> pg_result* PgConnection::answer(const Send& send, const QString& sql)
{
    if (!send())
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
void PgConnection::awaitAnswer(const QString& sql)
{
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql);
    long long waited = 0;
    std::optional<LockWait> notice;
    bool looked = !inTransaction() || !lockWaitNotices_;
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
bool PgConnection::waitsForALock() const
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

bool PgConnection::gaveUpOnALock(pg_result* r) const
{
    if (!lockWaitNotices_ || PQresultStatus(r) != PGRES_FATAL_ERROR || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return false;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return state && qstrcmp(state, "55P03") == 0;
}

void PgConnection::setLockTimeout(int ms)
{
    const QByteArray set = "SET lock_timeout = " + QByteArray::number(ms);
    PGresult* r = answer([&] { return PQsendQuery(conn_, set.constData()); }, QString::fromLatin1(set));
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, QStringLiteral("SET lock_timeout"));
    PQclear(r);
}

void PgConnection::runScript(const QString& sql)
{
    settle();
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql);
    temporaryTables_ = temporaryTables_ || makesTemporaryTable(sql);
    noteIfSchemaChanges(sql);
    const QByteArray script = sql.toUtf8();
    PGresult* r = answerAnnouncingLockWaits([&] { return answer([&] { return PQsendQuery(conn_, script.constData()); }, sql); });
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

const pg::TableMeta& PgConnection::tableMeta(unsigned int tableOid, int attnum)
{
    auto it = caches_.meta.find(tableOid);
    if (it != caches_.meta.end() && it->columns.contains(attnum))
        return *it;
    pg::Result r = run(QLatin1String(kTableColumns) + QStringLiteral("c.oid = $1"), {Value(static_cast<long long>(tableOid))});
    QHash<unsigned int, pg::TableMeta> read;
    keepTableColumns(read, r.get());
    return *caches_.meta.insert(tableOid, read.value(tableOid));
}

void PgConnection::loadSchemaMeta()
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

void PgConnection::schemaChanged()
{
    forgetCaches();
    pool::noteSchemaChange();
    if (inTransaction())
        schemaChangedInTransaction_ = true;
}

// A rollback that undid a schema change: what the caches learnt of it is forgotten, here and in
// the sessions of the pool, as after the change itself.
void PgConnection::rolledBack()
{
    refusal_.clear();
    if (!schemaChangedInTransaction_)
        return;
    schemaChangedInTransaction_ = false;
    schemaChanged();
}

void PgConnection::forgetCaches()
{
    caches_.meta.clear();
    caches_.schemaMetaLoaded = false;
    caches_.kinds.clear();
    caches_.hasId.clear();
    caches_.translations.clear();
    caches_.aliasesBySql.clear();
}

std::optional<QHash<QString, ColumnKind>> PgConnection::columnKinds(const QString& table)
{
    const QString key = table.toLower();
    if (auto it = caches_.kinds.constFind(key); it != caches_.kinds.constEnd())
        return *it;
    Catalog& cat = catalog();
    if (!cat.tableExists(table))
        return std::nullopt;
    QHash<QString, ColumnKind> kinds;
    for (const ColumnDef& c : cat.columns(table)) kinds.insert(c.name.toLower(), c.kind);
    caches_.kinds.insert(key, kinds);
    return kinds;
}

pg::Translated PgConnection::translation(const QString& jetSql) const
{
    if (auto it = caches_.translations.constFind(jetSql); it != caches_.translations.constEnd())
        return *it;
    // Translating reads the kinds of the columns the statement names from the server, and the
    // cache of translations is the session's.
    auto* self = const_cast<PgConnection*>(this);
    PgSchema schema(*self);
    const Translation t = translateJet(jetSql, dialect_, &schema);
    pg::Translated out{t.sql, aliasSpellings(jetSql)};
    QHash<QString, pg::Translated>& cached = self->caches_.translations;
    if (cached.size() >= kTranslationCacheLimit)
        cached.clear();
    if (t.cacheable)
        cached.insert(jetSql, out);
    return out;
}

QString PgConnection::translate(const QString& jetSql) const
{
    return translation(jetSql).sql;
}

QString PgConnection::translated(const QString& jetSql)
{
    const pg::Translated t = translation(jetSql);
    if (!t.aliases.isEmpty()) {
        if (caches_.aliasesBySql.size() >= kTranslationCacheLimit)
            caches_.aliasesBySql.clear();
        caches_.aliasesBySql.insert(t.sql, t.aliases);
    }
    return t.sql;
}

bool PgConnection::tableHasId(const QString& nativeTable)
{
    if (auto it = caches_.hasId.constFind(nativeTable); it != caches_.hasId.constEnd())
        return *it;
    pg::Result r = run(QStringLiteral("SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass($1) "
                                      "AND attname = 'id' AND NOT attisdropped"),
        {Value(nativeTable)});
    const bool has = PQntuples(r.get()) > 0;
    caches_.hasId.insert(nativeTable, has);
    return has;
}

QString PgConnection::rowKeyColumn(const QString& nativeTable)
{
    return tableHasId(nativeTable) ? QStringLiteral("id") : QStringLiteral("ctid");
}

Value PgConnection::writeRow(const QString& engineSql, const Params& params, const QString& nativeTable, bool insert)
{
    if (tableHasId(nativeTable))
        return EngineConnection::writeRow(engineSql, params, nativeTable, insert);
    pg::Result r = run(engineSql + QStringLiteral(" RETURNING ctid"), params);
    if (PQntuples(r.get()) == 0)
        return insert ? Value::null() : Value();
    return Value(QString::fromUtf8(PQgetvalue(r.get(), 0, 0)));
}

namespace {

const QRegularExpression& insertInto()
{
    static const QRegularExpression re(
        QStringLiteral(R"re(^\s*INSERT\s+INTO\s+("(?:[^"]|"")+"|[A-Za-z_][\w$]*)\s*(\(([^)]*)\))?)re"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

long long PgConnection::executeEngine(const QString& engineSql, const Params& params, long long* newId)
{
    QString sql = engineSql;
    const QRegularExpressionMatch insert = insertInto().match(engineSql);
    const bool returning = newId && insert.hasMatch() && tableHasId(insert.captured(1));
    if (returning)
        sql += QStringLiteral(" RETURNING \"id\"");
    pg::Result r = run(sql, params);
    if (insert.hasMatch())
        catchUpIdentity(engineSql);
    if (newId)
        *newId
            = returning && PQntuples(r.get()) > 0 ? QByteArray(PQgetvalue(r.get(), PQntuples(r.get()) - 1, 0)).toLongLong() : 0;
    const char* tuples = PQcmdTuples(r.get());
    return tuples && *tuples ? QByteArray(tuples).toLongLong() : 0;
}

long long PgConnection::execute(const QString& sql, const Params& params)
{
    if (const auto ddl = parseJetDdl(sql)) {
        runDdl(*ddl);
        return 0;
    }
    return executeEngine(translated(sql), params, nullptr);
}

std::unique_ptr<Recordset> PgConnection::openRecordset(const QString& sql, CursorType cursor, const Params& params)
{
    return recordsetOver(sql, cursor, params);
}

long long PgConnection::insertGetId(const QString& insertSql, const Params& params)
{
    long long id = 0;
    executeEngine(translated(insertSql), params, &id);
    return id;
}

// An Insert that writes the ID itself (a whole row copied, an import) leaves the
// identity's sequence behind; Jet and SQLite move their counter past such a key.
void PgConnection::catchUpIdentity(const QString& nativeSql)
{
    const QRegularExpressionMatch m = insertInto().match(nativeSql);
    if (m.capturedLength(2) > 0) {
        static const QRegularExpression idColumn(
            QStringLiteral(R"re((^|[\s,(])"?id"?\s*($|[,)]))re"), QRegularExpression::CaseInsensitiveOption);
        if (!idColumn.match(m.captured(3)).hasMatch())
            return;
    }
    const QString table = m.captured(1);
    if (!tableHasId(table))
        return;
    pg::Result seq = run(QStringLiteral("SELECT pg_get_serial_sequence($1, 'id')"), {Value(table)});
    if (PQgetisnull(seq.get(), 0, 0))
        return;
    const QString sequence = QString::fromUtf8(PQgetvalue(seq.get(), 0, 0));
    run(QStringLiteral("SELECT setval($1, m) FROM (SELECT max(\"id\") AS m FROM %1) x, %2 s "
                       "WHERE m IS NOT NULL AND (m > s.last_value OR NOT s.is_called)")
            .arg(table, sequence),
        {Value(sequence)});
}

namespace {

// A value in COPY's text format: \N for Null, the four characters that end a field or a row
// and the backslash escaped, bytes as \x and their hex digits.
char copyChar(char c)
{
    return c;
}
char copyChar(QChar c)
{
    return char(c.unicode());
}

// Characters of a text in COPY's text format, its separators and backslash escaped.
template <typename Char> void appendCopyEscaped(QByteArray& out, const Char* begin, const Char* end)
{
    for (; begin != end; ++begin) {
        const char c = copyChar(*begin);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

void appendCopyField(QByteArray& out, const char* value, int length, bool binary)
{
    if (!value) {
        out += "\\N";
        return;
    }
    if (binary) {
        out += "\\\\x";
        out += QByteArray::fromRawData(value, length).toHex();
        return;
    }
    appendCopyEscaped(out, value, value + length);
}

// One value of a row in COPY's text format, as BoundParams would bind it. The common kinds
// (Null, numbers, dates, ASCII texts) are written in place: a batch of many thousand rows
// costs no buffer per value.
void appendCopyValue(QByteArray& out, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Empty:
    case Value::Type::Null:
        out += "\\N";
        return;
    case Value::Type::Int: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v.toInt()).ptr;
        out.append(digits, end - digits);
        return;
    }
    case Value::Type::DateTime: {
        char digits[20];
        const QDateTime when = v.toDateTime();
        if (!when.isValid()) {
            out += "\\N";
            return;
        }
        if (const int n = canonicalDateBytes(when, digits)) {
            out.append(digits, n);
            return;
        }
        break;
    }
    case Value::Type::Text: {
        const QString text = v.toString();
        const bool ascii
            = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80 && c.unicode() != 0; });
        if (!ascii)
            break;
        appendCopyEscaped(out, text.constData(), text.constData() + text.size());
        return;
    }
    default:
        break;
    }
    const pg::BoundParams one(Params{v});
    appendCopyField(out, one.values()[0], one.lengths()[0], one.formats()[0] == 1);
}

} // namespace

void PgConnection::copyRows(const QString& table, const QStringList& columns, const Params& values)
{
    if (columns.isEmpty() || values.size() % size_t(columns.size()) != 0)
        throw DbError(DbError::Generic, QStringLiteral("Copia di righe in %1: valori che non fanno righe intere").arg(table));
    settle();
    if (!conn_)
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."));
    QStringList names;
    for (const QString& c : columns) names << ident(c);
    const QString target = ident(table) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')';
    const QString sql = QStringLiteral("COPY ") + target + QStringLiteral(" FROM STDIN");
    QByteArray data;
    data.reserve(qsizetype(values.size()) * 12);
    const size_t perRow = size_t(columns.size());
    for (size_t i = 0; i < values.size(); ++i) {
        appendCopyValue(data, values[i]);
        data += i % perRow == perRow - 1 ? '\n' : '\t';
    }
    const QByteArray query = sql.toUtf8();
    if (!PQsendQuery(conn_, query.constData()))
        fail(nullptr, sql);
    awaitAnswer(sql);
    PGresult* started = PQgetResult(conn_);
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        // The statement failed: its results are taken to the end before the error is told.
        while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
        fail(started, sql);
    }
    PQclear(started);
    const bool sent = PQputCopyData(conn_, data.constData(), int(data.size())) == 1;
    pg::Result r(answer([&] { return PQputCopyEnd(conn_, sent ? nullptr : "invio interrotto") == 1; }, sql));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        // A whole number its column's type cannot read: the context names the column, as run's
        // refusals do.
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        if (state && (qstrcmp(state, "22P02") == 0 || qstrcmp(state, "22003") == 0))
            if (const QString rifiuto
                = copiedNumberRefusal(table, columns, QString::fromUtf8(PQresultErrorField(r.get(), PG_DIAG_CONTEXT)));
                !rifiuto.isEmpty())
                throw DbError(ValueDoesNotFit, rifiuto, sql);
        fail(r.release(), sql);
    }
    catchUpIdentity(QStringLiteral("INSERT INTO ") + target);
}

void PgConnection::runTransactionStatement(const QString& engineSql)
{
    // The server answers the commit of a transaction it ended with a rollback, and no error.
    if (conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR && engineSql == QLatin1String("COMMIT"))
        failAfterRefusal(engineSql);
    runScript(engineSql);
}

void PgConnection::transactionStarted()
{
    refusal_.clear();
    runScript(QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(kBusyWaitSeconds));
}

// A lost connection ends the transaction as surely as the server's own end.
bool PgConnection::engineEndedTransaction() const
{
    if (!conn_)
        return true;
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_IDLE || status == PQTRANS_UNKNOWN;
}

// Every write transaction takes the database-wide writer lock at once, as SQLite's
// BEGIN IMMEDIATE does: "highest + 1" read inside it is never taken twice. Inside an
// open transaction it nests as a savepoint and takes the lock there.
void PgConnection::beginWriteTrans()
{
    EngineConnection::beginWriteTrans();
    try {
        lockAnnouncingTheWait(kWriterLockClass, 0);
    } catch (...) {
        rollbackTrans();
        throw;
    }
}

void PgConnection::lockCounter(const QString& counter)
{
    if (!inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("Il contatore si blocca solo dentro una transazione"));
    lockAnnouncingTheWait(kCounterLockClass, stableHash(counter));
}

bool PgConnection::tryLock(const Params& lockClassAndKey)
{
    pg::Result r = run(QStringLiteral("SELECT pg_try_advisory_xact_lock($1, $2)"), lockClassAndKey);
    return QByteArray(PQgetvalue(r.get(), 0, 0)) == "t";
}

// The bounded wait runs in a savepoint of its own, so that giving up leaves the transaction
// usable and its time-out as it was.
bool PgConnection::lockCounterWithin(const QString& counter, int waitMs)
{
    if (!inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("Il contatore si blocca solo dentro una transazione"));
    const Params p = {Value(kCounterLockClass), Value(stableHash(counter))};
    if (tryLock(p))
        return true;
    if (waitMs <= 0)
        return false;
    const QString punto = QStringLiteral("fx_attesa_contatore");
    savepoint(punto);
    try {
        runScript(QStringLiteral("SET LOCAL lock_timeout = %1").arg(waitMs));
        run(QStringLiteral("SELECT pg_advisory_xact_lock($1, $2)"), p);
    } catch (const DbError& e) {
        if (e.number() != DbError::Busy)
            throw;
        rollbackToSavepoint(punto);
        releaseSavepoint(punto);
        return false;
    }
    runScript(QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(kBusyWaitSeconds));
    releaseSavepoint(punto);
    return true;
}

// A first try without waiting tells whether another workstation holds the lock; only then
// is the wait announced.
void PgConnection::lockAnnouncingTheWait(int lockClass, int key)
{
    const Params p = {Value(lockClass), Value(key)};
    if (tryLock(p))
        return;
    const LockWait attesa;
    run(QStringLiteral("SELECT pg_advisory_xact_lock($1, $2)"), p);
}

Catalog& PgConnection::catalog()
{
    if (!catalog_)
        catalog_ = std::make_unique<PgCatalog>(*this);
    return *catalog_;
}

std::unique_ptr<Connection> openPgConnection(const ConnectionString& cs, bool create)
{
    if (create)
        return PgConnection::createDatabase(cs);
    return std::make_unique<PgConnection>(cs);
}

std::unique_ptr<RowCursor> PgConnection::openCursor(const QString& engineSql, const Params& params)
{
    return wholePgCursor(*this, engineSql, params, caches_.aliasesBySql.value(engineSql));
}

std::unique_ptr<RowCursor> PgConnection::openForwardCursor(const QString& engineSql, const Params& params)
{
    return std::make_unique<PgStream>(*this, engineSql, params, caches_.aliasesBySql.value(engineSql));
}

std::unique_ptr<RowCursor> PgConnection::openPagedCursor(const QString& engineSql, const Params& params)
{
    return std::make_unique<PgStream>(*this, engineSql, params, caches_.aliasesBySql.value(engineSql), true);
}

void PgConnection::settle()
{
    settleRows();
    renewIfLost();
}

void PgConnection::settleRows()
{
    if (PgStream* s = std::exchange(stream_, nullptr))
        s->buffer();
}

bool PgConnection::spellingCached(unsigned int tableOid, int attnum) const
{
    const auto t = caches_.meta.constFind(tableOid);
    return t != caches_.meta.constEnd() && t->columns.contains(attnum);
}

QString PgConnection::newCursorName()
{
    return QStringLiteral("fx_righe_%1").arg(++caches_.cursorsMade);
}

void PgConnection::stopReceiving(const PgStream* stream)
{
    if (stream_ == stream)
        stream_ = nullptr;
}

} // namespace fx::db
