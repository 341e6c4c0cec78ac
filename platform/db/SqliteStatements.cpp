// The session's statements: prepared once and kept in its cache, bound, run to their end (a write
// through the writers' gate, its wait announced), and the engine's errors told as the layer's.
#include "platform/db/SqliteConnection.h"

#include "platform/db/LockWait.h"
#include "platform/db/SpaceLeft.h"
#include "platform/db/ValueLimits.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <optional>

namespace fx::db {

namespace {

constexpr int kIdleStatements = 128;

QString engineMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

SqliteSession::~SqliteSession()
{
    for (Statement* s : std::as_const(cache_)) {
        sqlite3_finalize(s->stmt);
        delete s;
    }
    // Recent work lives in the -wal file until a checkpoint: write it into the database file
    // and empty the log, so that the file alone is whole once the program has closed. Without
    // waiting: another connection still reading or writing keeps the log for its own close.
    // An empty log stays as it is: starting it afresh tells every other connection that the
    // database changed, and they drop their caches (a window that opens a connection for each
    // search would do so at every search).
    if (db_ && sqlite3_db_readonly(db_, "main") == 0) {
        setBusyTimeout(0);
        int frames = 0;
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr);
        if (frames > 0)
            sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_close_v2(db_);
}

void SqliteSession::fail(int rc, const QString& sql) const
{
    const QString msg = engineMessage(db_);
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN
        || primary == SQLITE_FULL || primary == SQLITE_NOMEM || primary == SQLITE_PROTOCOL)
        broken_ = true;
    int code = DbError::Generic;
    QString text;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        code = DbError::Busy;
        text = lockWaitRefusal();
    } else if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_TRIGGER) {
        throw DbError(ValueDoesNotFit, msg, sql); // a value that does not fit its column (ValueLimits)
    } else if (primary == SQLITE_CONSTRAINT) {
        code = DbError::Constraint;
        text = QStringLiteral("Modifica non eseguita: violerebbe un vincolo della tabella (valore duplicato o mancante).");
    } else if (primary == SQLITE_FULL) {
        const char* file = sqlite3_db_filename(db_, "main");
        const QString path = file ? QString::fromUtf8(file) : QString();
        text = fullDatabaseText(databaseFolderSpace(path), temporaryFolderSpace(), QFileInfo(path).size());
    } else if (primary == SQLITE_CANTOPEN) {
        code = DbError::FileNotFound;
        text = QStringLiteral("Impossibile aprire il file del database.");
    } else if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        text = QStringLiteral("Il file non è un database valido o è danneggiato. L'operazione non è stata eseguita: chiudere "
                              "Fixora sulle altre postazioni ed eseguire la Ricostruzione Database e Indici, oppure "
                              "ripristinare l'ultima copia di Archivi/Backup.");
    } else if (primary == SQLITE_IOERR) {
        text = QStringLiteral("Il disco non ha potuto leggere o scrivere il file del database: l'operazione non è stata "
                              "eseguita e i dati sono rimasti come prima. Controllare il disco o la cartella condivisa del "
                              "database, poi ripetere il comando.");
    } else if (primary == SQLITE_NOMEM) {
        text = QStringLiteral("Memoria insufficiente: l'operazione non è stata eseguita e i dati sono rimasti come prima. "
                              "Chiudere le finestre e i programmi che non servono e riprovare.");
    } else if (primary == SQLITE_READONLY) {
        code = DbError::ReadOnly;
        text = QStringLiteral("Il database è aperto in sola lettura.");
    } else if (msg.startsWith(QLatin1String("no such table"))) {
        code = DbError::NoSuchTable;
        text = QStringLiteral("Tabella o query inesistente.");
    } else if (msg.startsWith(QLatin1String("no such column"))) {
        code = DbError::NoSuchColumn;
        text = QStringLiteral("Campo inesistente.");
    } else if (msg.contains(QLatin1String("already exists"))) {
        code = DbError::TableExists;
        text = QStringLiteral("L'oggetto esiste già.");
    } else if (msg.contains(QLatin1String("syntax error")) || msg.startsWith(QLatin1String("near "))) {
        code = DbError::SyntaxError;
        text = QStringLiteral("Errore di sintassi nell'istruzione SQL.");
    } else {
        text = QStringLiteral("Errore del database.");
    }
    throw DbError(code, text + QStringLiteral(" (") + msg + u')', sql);
}

void SqliteSession::setBusyTimeout(int ms)
{
    sqlite3_busy_timeout(db_, ms);
    busyTimeoutMs_ = ms;
}

namespace {

int stepToEnd(sqlite3_stmt* st)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) { }
    return rc;
}

} // namespace

// A write outside a transaction first tries without waiting, which tells whether another
// workstation holds the write lock: only then is the wait announced, and the statement is tried
// again until it runs. The failed try changed nothing: a statement outside a transaction that
// fails is undone whole. A write that may wait holds the writers' gate shared from its first
// try to its end, when it has the lock (a transaction's start) or is done, and takes the
// writers' turn before its first try, keeping it to its end: the statement's, or its
// transaction's (the step that ends it, or transactionEnded). The wait for the gate, the turn
// and the lock are one wait (TurnWait): one notice, refused only once the other writers have
// made no progress for the engine's lock wait. A writer that comes while others wait takes its
// turn after them.
int SqliteSession::stepAnnouncingTheWait(sqlite3_stmt* st, const QString& sql)
{
    if (busyTimeoutMs_ == 0 || !sqlite3_get_autocommit(db_) || sqlite3_stmt_readonly(st)) {
        const int rc = stepToEnd(st);
        if (gate_.holdsTurn() && sqlite3_get_autocommit(db_))
            gate_.leaveTurn();
        return rc;
    }
    const char* file = sqlite3_db_filename(db_, "main");
    TurnWait wait(gate_, file ? file : "", busyTimeoutMs_);
    const WritersGate::Shared held(gate_, wait);
    if (held.timedOut() || !gate_.takeTurn(wait))
        throw DbError(DbError::Busy, lockWaitRefusal(), sql);
    sqlite3_busy_timeout(db_, 0);
    const auto restore = qScopeGuard([&] {
        sqlite3_busy_timeout(db_, busyTimeoutMs_);
        if (sqlite3_get_autocommit(db_))
            gate_.leaveTurn();
    });
    int rc;
    while (((rc = stepToEnd(st)) & 0xFF) == SQLITE_BUSY) {
        sqlite3_reset(st);
        if (!wait.pause())
            break;
    }
    return rc;
}

SqliteSession::Statement* SqliteSession::acquire(const QString& sql, bool plain)
{
    const auto it = cache_.constFind(sql);
    if (it != cache_.constEnd() && !(*it)->inUse) {
        Statement* s = *it;
        s->inUse = true;
        settingChanged_ |= s->setsPragma && ownSettings_ == 0;
        if (sqlite3_column_count(s->stmt) != int(s->fields.size()))
            describe(*s, plain);
        return s;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    preparing_ = true;
    preparedSetting_ = false;
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    preparing_ = false;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, sql);
    }
    if (!stmt)
        throw DbError(DbError::SyntaxError, QStringLiteral("Istruzione SQL vuota."), sql);
    for (; tail && *tail; ++tail) {
        if (!isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
            sqlite3_finalize(stmt);
            throw DbError(DbError::SyntaxError, QStringLiteral("Una sola istruzione SQL alla volta."), sql);
        }
    }
    auto* s = new Statement;
    s->stmt = stmt;
    s->inUse = true;
    s->setsPragma = preparedSetting_;
    settingChanged_ |= s->setsPragma && ownSettings_ == 0;
    try {
        describe(*s, plain);
    } catch (...) {
        sqlite3_finalize(stmt);
        delete s;
        throw;
    }
    if (it == cache_.constEnd()) {
        if (cache_.size() >= kIdleStatements) {
            ++generation_;
            for (auto c = cache_.begin(); c != cache_.end();) {
                if ((*c)->inUse) {
                    (*c)->cached = false;
                } else {
                    sqlite3_finalize((*c)->stmt);
                    delete *c;
                }
                c = cache_.erase(c);
            }
        }
        s->cached = true;
        cache_.insert(sql, s);
    }
    return s;
}

void SqliteSession::describe(Statement& s, bool plain) const
{
    const int n = sqlite3_column_count(s.stmt);
    s.fields.assign(size_t(n), FieldInfo());
    s.readAs.assign(size_t(n), ReadAs::ByStorage);
    s.reprepares = sqlite3_stmt_status(s.stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    s.plain = plain;
    if (plain)
        return;
    for (int i = 0; i < n; ++i) {
        FieldInfo& f = s.fields[size_t(i)];
        f.name = QString::fromUtf8(sqlite3_column_name(s.stmt, i));
        const char* table = sqlite3_column_table_name(s.stmt, i);
        const char* origin = sqlite3_column_origin_name(s.stmt, i);
        std::optional<ColumnKind> kind;
        if (table && origin) {
            if (auto info = tableInfo(QString::fromUtf8(table))) {
                if (const ColumnDef* c = info->find(QString::fromUtf8(origin))) {
                    kind = c->kind;
                    f.definedSize = c->size;
                    f.baseTable = info->name;
                    f.baseColumn = c->name;
                }
            }
        }
        if (!kind) {
            int size = 0;
            kind = kindFromDecltype(sqlite3_column_decltype(s.stmt, i), size);
            f.definedSize = size;
        }
        if (kind)
            f.kind = *kind;
        s.readAs[size_t(i)] = readAsFor(kind);
    }
}

void SqliteSession::release(Statement* s)
{
    sqlite3_reset(s->stmt);
    s->inUse = false;
    if (!s->cached) {
        sqlite3_finalize(s->stmt);
        delete s;
    }
}

void SqliteSession::bind(Statement& s, const Params& params, const QString& sql) const
{
    sqlite3_stmt* st = s.stmt;
    const int n = sqlite3_bind_parameter_count(st);
    if (n != int(params.size()))
        throw DbError(DbError::Generic,
            QStringLiteral("L'istruzione richiede %1 parametri, ne sono stati forniti %2.").arg(n).arg(params.size()), sql);
    if (s.bound.size() < size_t(n))
        s.bound.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const Value& v = params[size_t(i)];
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::Type::Empty:
        case Value::Type::Null:
            rc = sqlite3_bind_null(st, i + 1);
            break;
        case Value::Type::Bool:
            rc = sqlite3_bind_int(st, i + 1, v.toBool() ? -1 : 0);
            break;
        case Value::Type::Int:
            rc = sqlite3_bind_int64(st, i + 1, v.toInt());
            break;
        case Value::Type::Double:
        case Value::Type::Currency:
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        case Value::Type::Text: {
            if (holdsNul(v.toString()))
                throw DbError(ValueDoesNotFit, nulCharacterMessage(), sql);
            QByteArray& t = s.bound[size_t(i)];
            utf8Into(t, v.toString());
            rc = sqlite3_bind_text64(st, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        case Value::Type::DateTime: {
            char digits[20];
            const QDateTime when = v.toDateTime();
            if (const int length = canonicalDateBytes(when, digits)) {
                rc = sqlite3_bind_text(st, i + 1, digits, length, SQLITE_TRANSIENT);
            } else {
                const QByteArray t = canonicalDateText(when).toUtf8();
                rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case Value::Type::Blob: {
            // Copied by the engine: a picture is not kept alive by an idle statement.
            const QByteArray b = v.toBlob();
            rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(rc, sql);
    }
}

long long SqliteSession::exec(const QString& sql, const Params& params, long long* newId, Statement** hint)
{
    Statement* h = hint ? *hint : nullptr;
    Statement& s = (h && h->cached && !h->inUse) ? *h : *acquire(sql, true);
    s.inUse = true;
    if (hint && s.cached)
        *hint = &s;
    const auto back = qScopeGuard([&] { release(&s); });
    bind(s, params, sql);
    const int rc = stepAnnouncingTheWait(s.stmt, sql);
    if (rc != SQLITE_DONE) {
        const int err = sqlite3_reset(s.stmt);
        fail(err == SQLITE_OK ? rc : err, sql);
    }
    checkReprepared(s);
    if (sqlite3_stmt_readonly(s.stmt))
        return 0;
    const long long changed = sqlite3_changes64(db_);
    if (newId)
        *newId = changed > 0 ? sqlite3_last_insert_rowid(db_) : 0;
    return changed;
}

std::vector<std::vector<Value>> SqliteSession::rows(const QString& sql, const Params& params)
{
    Statement& s = *acquire(sql, true);
    const auto back = qScopeGuard([&] { release(&s); });
    bind(s, params, sql);
    std::vector<std::vector<Value>> out;
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        std::vector<Value> row;
        for (size_t i = 0; i < s.readAs.size(); ++i) row.push_back(readValue(s.stmt, int(i), ReadAs::ByStorage, dates));
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        const int err = sqlite3_reset(s.stmt);
        fail(err == SQLITE_OK ? rc : err, sql);
    }
    return out;
}

void SqliteSession::checkReprepared(Statement& s)
{
    if (sqlite3_stmt_status(s.stmt, SQLITE_STMTSTATUS_REPREPARE, 0) == s.reprepares)
        return;
    tables_.clear();
    ++generation_;
    describe(s, s.plain);
}

void SqliteSession::schemaChanged()
{
    ++generation_;
    tables_.clear();
    for (Statement* s : std::as_const(cache_)) {
        if (s->inUse) {
            s->cached = false;
        } else {
            sqlite3_finalize(s->stmt);
            delete s;
        }
    }
    cache_.clear();
}

} // namespace fx::db
