#include "platform/db/PgConnection.h"

#include "platform/db/Dialect.h"
#include "platform/db/LockWait.h"
#include "platform/db/PgCatalog.h"
#include "platform/db/PgCursors.h"
#include "platform/db/PgSession.h"
#include "platform/db/PgValues.h"
#include "platform/db/SessionPool.h"
#include "platform/db/ValueLimits.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <optional>

namespace fx::db {

namespace {

// Keys of the advisory locks: one class for the database-wide writer lock taken by
// every write transaction, one for the counters (and one for reserved numbers,
// PgReservations.cpp).
constexpr int kWriterLockClass = 0x46580000;
constexpr int kCounterLockClass = 0x46580001;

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

PgConnection::PgConnection(const ConnectionString& cs) : PgStatements(cs)
{
    if (!takePooled())
        connect(cs_.database);
}

PgConnection::~PgConnection()
{
    close();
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
        pg::Result r(answer(PQsendQuery(conn_, testo.constData()) == 1, script));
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
    pg::Result r(answer(PQputCopyEnd(conn_, sent ? nullptr : "invio interrotto") == 1, sql));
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
    return std::make_unique<PgStream>(*this, aliveToken(), engineSql, params, caches_.aliasesBySql.value(engineSql));
}

std::unique_ptr<RowCursor> PgConnection::openPagedCursor(const QString& engineSql, const Params& params)
{
    return std::make_unique<PgStream>(*this, aliveToken(), engineSql, params, caches_.aliasesBySql.value(engineSql), true);
}

} // namespace fx::db
