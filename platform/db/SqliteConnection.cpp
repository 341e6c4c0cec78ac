#include "platform/db/SqliteConnection.h"

#include "platform/db/Recordsets.h"
#include "platform/db/SessionPool.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/db/SqliteGiveBack.h"
#include "platform/db/ValueLimits.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace fx::db {

namespace {

constexpr int kIdleStatements = 128;
constexpr int kTranslations = 2048;

QString busyText()
{
    return QStringLiteral("Il database è bloccato da un altro utente: riprovare più tardi.");
}

QString engineMessage(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

std::optional<ColumnKind> kindFromDecltype(const char* decl, int& size)
{
    size = 0;
    if (!decl || !*decl)
        return std::nullopt;
    const QString d = QString::fromUtf8(decl).trimmed().toUpper();
    const int paren = int(d.indexOf(u'('));
    const int space = int(d.indexOf(u' '));
    int cut = int(d.size());
    if (paren >= 0)
        cut = std::min(cut, paren);
    if (space >= 0)
        cut = std::min(cut, space);
    const auto kind = kindFromTypeName(d.left(cut).trimmed());
    if (kind == ColumnKind::Text) {
        size = 255;
        if (paren >= 0) {
            bool ok = false;
            const int n = d.mid(paren + 1, d.indexOf(u')') - paren - 1).trimmed().toInt(&ok);
            if (ok)
                size = n;
        }
    }
    return kind;
}

ReadAs readAsFor(std::optional<ColumnKind> kind)
{
    if (!kind)
        return ReadAs::ByStorage;
    switch (*kind) {
    case ColumnKind::AutoIncrement:
    case ColumnKind::Integer:
        return ReadAs::Integer;
    case ColumnKind::Single:
        return ReadAs::Double;
    case ColumnKind::Money:
        return ReadAs::Money;
    case ColumnKind::DateTime:
        return ReadAs::Date;
    case ColumnKind::Bit:
        return ReadAs::Bool;
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return ReadAs::Text;
    }
    return ReadAs::ByStorage;
}

// A text the engine holds in UTF-8; ASCII, the common case, through the faster Latin-1 path.
QString utf8Text(const unsigned char* t, int n)
{
    if (!t && n > 0)
        throw std::bad_alloc();
    const auto* s = reinterpret_cast<const char*>(t);
    std::uint64_t high = 0;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t word;
        std::memcpy(&word, s + k, sizeof word);
        high |= word;
    }
    for (; k < n; ++k) high |= t[k];
    return (high & 0x8080808080808080ULL) == 0 ? QString::fromLatin1(s, n) : QString::fromUtf8(s, n);
}

// The value's text: sqlite3_value_text before sqlite3_value_bytes, as the engine asks.
QString valueText(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return utf8Text(t, sqlite3_value_bytes(v));
}

// One call into the engine for the column (its value), the parts read from the value: the
// statement's own column calls each take the connection's lock and check for a failed
// allocation.
Value readValue(sqlite3_stmt* st, int i, ReadAs as, StoredDates& dates)
{
    sqlite3_value* v = sqlite3_column_value(st, i);
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return Value::null();
    switch (as) {
    case ReadAs::Integer:
        if (type == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(v));
        if (type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v));
        return Value(valueText(v));
    case ReadAs::Double:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v));
        return Value(valueText(v));
    case ReadAs::Money:
        if (type == SQLITE_INTEGER) {
            // Past the amounts' range the whole number stays the number it is, as a float does.
            const sqlite3_int64 n = sqlite3_value_int64(v);
            constexpr sqlite3_int64 MaxUnits = std::numeric_limits<std::int64_t>::max() / Currency::Scale;
            if (n > MaxUnits || n < -MaxUnits)
                return Value(n);
            return Value(Currency::fromUnits(n));
        }
        if (type == SQLITE_FLOAT) {
            // An amount past the range (written by another program) stays the number it is:
            // its use as an amount is refused there, with the reason.
            const double d = sqlite3_value_double(v);
            if (auto c = Currency::tryFromDouble(d))
                return Value(*c);
            return Value(d);
        }
        if (auto c = Currency::parse(valueText(v)))
            return Value(*c);
        return Value(valueText(v));
    case ReadAs::Bool:
        if (type == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(v) != 0);
        if (type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v) != 0.0);
        return Value(Value(valueText(v)).toBool());
    case ReadAs::Date:
        if (type == SQLITE_TEXT) {
            const auto* t = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            if (const QDateTime* d = storedDate(t, n, dates))
                return Value(*d);
            const QString s = utf8Text(t, n);
            if (auto d = parseJetDate(s, true))
                return Value(*d);
            return Value(s);
        }
        return type == SQLITE_INTEGER ? Value(sqlite3_value_int64(v)) : Value(sqlite3_value_double(v));
    case ReadAs::Text:
        if (type == SQLITE_BLOB)
            break;
        return Value(valueText(v));
    case ReadAs::ByStorage:
        if (type == SQLITE_INTEGER)
            return Value(sqlite3_value_int64(v));
        if (type == SQLITE_FLOAT)
            return Value(sqlite3_value_double(v));
        if (type == SQLITE_TEXT) {
            const auto* t = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            if (n == 19)
                if (const QDateTime* d = storedDate(t, n, dates))
                    return Value(*d);
            return Value(utf8Text(t, n));
        }
        break;
    }
    const void* blob = sqlite3_value_blob(v);
    return Value(QByteArray(static_cast<const char*>(blob), sqlite3_value_bytes(v)));
}

std::optional<ColumnKind> kindOfStored(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Int:
        return ColumnKind::Integer;
    case Value::Type::Double:
        return ColumnKind::Single;
    case Value::Type::DateTime:
        return ColumnKind::DateTime;
    case Value::Type::Text:
        return ColumnKind::Memo;
    default:
        return std::nullopt;
    }
}

class SqliteCursor final : public RowCursor {
public:
    SqliteCursor(std::shared_ptr<SqliteSession> s, const QString& sql, const Params& params)
        : s_(std::move(s)), sql_(sql), params_(params), st_(s_->acquire(sql))
    {
        try {
            start();
        } catch (...) {
            s_->release(st_);
            throw;
        }
    }
    ~SqliteCursor() override { s_->release(st_); }

    const std::vector<FieldInfo>& fields() const override { return st_->fields; }

    bool next(Value* row) override
    {
        if (done_)
            return false;
        const int rc = pending_ ? pending_ : step();
        pending_ = 0;
        if (rc != SQLITE_ROW) {
            done_ = true;
            return false;
        }
        const int n = int(st_->readAs.size());
        for (int i = 0; i < n; ++i) row[i] = readValue(st_->stmt, i, st_->readAs[size_t(i)], s_->dates);
        if (!kindsSeen_) {
            kindsSeen_ = true;
            for (int i = 0; i < n; ++i)
                if (st_->readAs[size_t(i)] == ReadAs::ByStorage)
                    if (auto k = kindOfStored(row[i]))
                        st_->fields[size_t(i)].kind = *k;
        }
        return true;
    }

    void restart() override
    {
        sqlite3_reset(st_->stmt);
        start();
    }

private:
    int step()
    {
        const int rc = sqlite3_step(st_->stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            return rc;
        done_ = true;
        const int err = sqlite3_reset(st_->stmt);
        s_->fail(err == SQLITE_OK ? rc : err, sql_);
    }

    // Binds and reads ahead the first row, so that the fields are those of the schema the
    // engine runs the statement on (it prepares it again after a change elsewhere).
    void start()
    {
        s_->bind(*st_, params_, sql_);
        done_ = false;
        pending_ = step();
        s_->checkReprepared(*st_);
    }

    std::shared_ptr<SqliteSession> s_;
    QString sql_;
    Params params_;
    SqliteSession::Statement* st_;
    int pending_ = 0;
    bool done_ = false;
    bool kindsSeen_ = false;
};

} // namespace

const ColumnDef* TableInfo::find(const QString& column) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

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
        text = busyText();
    } else if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_TRIGGER) {
        throw DbError(ValueDoesNotFit, msg, sql); // a value that does not fit its column (ValueLimits)
    } else if (primary == SQLITE_CONSTRAINT) {
        code = DbError::Constraint;
        text = QStringLiteral("Modifica non eseguita: violerebbe un vincolo della tabella (valore duplicato o mancante).");
    } else if (primary == SQLITE_CANTOPEN) {
        code = DbError::FileNotFound;
        text = QStringLiteral("Impossibile aprire il file del database.");
    } else if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        text = QStringLiteral("Il file non è un database valido o è danneggiato.");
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
// workstation holds the write lock: only then is the wait announced, and the statement runs
// again with the normal wait. The failed try changed nothing: a statement outside a
// transaction that fails is undone whole. A write that may wait holds the writers' gate shared
// from its first try to its end, when it has the lock (a transaction's start) or is done. The
// wait for the gate and the one for the lock are one wait: one notice, the engine's time from it.
int SqliteSession::stepAnnouncingTheWait(sqlite3_stmt* st, const QString& sql)
{
    if (busyTimeoutMs_ == 0 || !sqlite3_get_autocommit(db_) || sqlite3_stmt_readonly(st))
        return stepToEnd(st);
    const int waitMs = busyTimeoutMs_;
    std::optional<LockWait> attesa;
    WritersGate::Clock::time_point deadline;
    const auto announce = [&] {
        if (!attesa) {
            attesa.emplace();
            deadline = WritersGate::Clock::now() + std::chrono::milliseconds(waitMs);
        }
        return deadline;
    };
    const WritersGate::Shared held(gate_, announce);
    if (held.timedOut())
        throw DbError(DbError::Busy, busyText(), sql);
    sqlite3_busy_timeout(db_, 0);
    int rc = stepToEnd(st);
    if ((rc & 0xFF) == SQLITE_BUSY) {
        sqlite3_reset(st);
        announce();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WritersGate::Clock::now());
        sqlite3_busy_timeout(db_, int(std::max<long long>(left.count(), 0)));
        rc = stepToEnd(st);
    }
    sqlite3_busy_timeout(db_, waitMs);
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

namespace {

// UTF-8 of a text into a buffer kept between runs: ASCII, the common case, byte by byte.
void utf8Into(QByteArray& out, const QString& text)
{
    const qsizetype n = text.size();
    out.resize(n);
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    char* to = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] >= 0x80) {
            out = text.toUtf8();
            return;
        }
        to[i] = char(in[i]);
    }
}

} // namespace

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
    struct Back {
        SqliteSession* self;
        Statement* s;
        ~Back() { self->release(s); }
    } back{this, &s};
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
    struct Back {
        SqliteSession* self;
        Statement* s;
        ~Back() { self->release(s); }
    } back{this, &s};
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

namespace {

Value defaultFromSql(const Value& raw, ColumnKind kind)
{
    if (raw.isNull())
        return Value();
    QString t = raw.toString().trimmed();
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return Value::null();
    if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'')) {
        t = t.mid(1, t.size() - 2);
        t.replace(QStringLiteral("''"), QStringLiteral("'"));
        if (kind == ColumnKind::Text || kind == ColumnKind::Memo)
            return Value(t);
    }
    switch (kind) {
    case ColumnKind::DateTime:
        if (auto d = parseJetDate(t, true))
            return Value(*d);
        return Value(t);
    case ColumnKind::Bit:
        return Value(Value(t).toBool());
    case ColumnKind::Money:
        return Value(Currency::parse(t).value_or(Currency()));
    case ColumnKind::Single:
        return Value(t.toDouble());
    case ColumnKind::Integer:
    case ColumnKind::AutoIncrement:
        return Value(t.toLongLong());
    default:
        return Value(t);
    }
}

} // namespace

std::shared_ptr<const TableInfo> SqliteSession::tableInfo(const QString& table) const
{
    const QString key = table.toUpper();
    if (auto it = tables_.find(key); it != tables_.end())
        return *it;
    auto* self = const_cast<SqliteSession*>(this);
    const auto names = self->rows(
        QStringLiteral("SELECT name, 1 FROM sqlite_temp_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE "
                       "UNION ALL SELECT name, 0 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
        {Value(table)});
    if (names.empty())
        return nullptr;
    auto info = std::make_shared<TableInfo>();
    info->name = names.front()[0].toString();
    info->temporary = names.front()[1].toInt() != 0;
    info->columns
        = columnsOf(self->rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)"),
                        {Value(info->name), Value(info->temporary ? "temp" : "main")}),
            0);
    tables_.insert(key, info);
    return info;
}

std::vector<ColumnDef> SqliteSession::columnsOf(std::span<const std::vector<Value>> rows, size_t at)
{
    int keys = 0;
    for (const auto& r : rows) keys += r[at + 4].toInt() > 0;
    std::vector<ColumnDef> out;
    for (const auto& r : rows) {
        ColumnDef c;
        c.name = r[at].toString();
        int size = 0;
        const auto kind = kindFromDecltype(r[at + 1].toString().toUtf8().constData(), size);
        c.kind = kind.value_or(ColumnKind::Memo);
        c.size = size;
        c.notNull = r[at + 2].toInt() != 0;
        c.primaryKey = r[at + 4].toInt() > 0;
        if (c.primaryKey && keys == 1 && c.kind == ColumnKind::Integer)
            c.kind = ColumnKind::AutoIncrement;
        c.defaultValue = defaultFromSql(r[at + 3], c.kind);
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<ColumnKind> SqliteSession::columnKind(const QString& table, const QString& column) const
{
    const auto info = tableInfo(table);
    if (!info)
        return std::nullopt;
    if (const ColumnDef* c = info->find(column))
        return c->kind;
    return std::nullopt;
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

SqliteConnection::SqliteConnection(const ConnectionString& cs, bool create) : cs_(cs), lockWaitMs_(sqliteLockWaitMs(cs))
{
    if (!create && takePooled())
        return;
    const QString path = cs.dataSource;
    if (path.isEmpty())
        throw DbError(DbError::FileNotFound, QStringLiteral("Percorso del file del database non indicato."));
    const bool exists = QFileInfo::exists(path);
    if (create && exists)
        throw DbError(DbError::TableExists, QStringLiteral("Il file del database '%1' esiste già.").arg(path));
    if (!create && !exists)
        throw DbError(DbError::FileNotFound, QStringLiteral("Impossibile trovare il file del database '%1'.").arg(path));
    int flags = (cs.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    configureSqliteEngine();
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    session_ = std::make_shared<SqliteSession>(db);
    if (rc != SQLITE_OK)
        session_->fail(rc, QString());
    sqliteFileIdentity(path, device_, inode_);
    session_->setBusyTimeout(lockWaitMs_);
    // A plain file is another program's: the file as SQLite makes it, nothing of the suite's
    // own registered or written into it.
    if (cs.plain) {
        session_->rows(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        return;
    }
    // Beside the -wal and -shm files (a plain file's other program knows no gate).
    if (!cs.readOnly)
        session_->useWritersGate(writersGatePath(path));
    session_->setLeaveSignal(QFileInfo(writersGatePath(path)).absoluteFilePath());
    // The shop's data is for the account that runs the program; SQLite gives its -wal and
    // -shm files the database file's permissions.
    if (create)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    registerSqliteFunctions(db);
    session_->watchSettings();
    session_->rows(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    if (!cs.readOnly) {
        const SqliteSession::OwnSettings own(*session_);
        session_->rows(QStringLiteral("PRAGMA journal_mode = WAL"));
        session_->exec(QStringLiteral("PRAGMA synchronous = FULL"));
    }
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::close()
{
    if (!session_)
        return;
    const bool given = giveBack();
    markClosed();
    if (!given) {
        session_->schemaChanged();
        session_.reset();
    }
    forgetTranslations();
}

SqliteSession& SqliteConnection::session() const
{
    if (!session_)
        throw DbError(DbError::Closed, QStringLiteral("Operazione non consentita: la connessione è chiusa."));
    return *session_;
}

void SqliteConnection::schemaChanged()
{
    session().schemaChanged();
    forgetTranslations();
    pool::noteSchemaChange();
    if (inTransaction())
        schemaChangedInTransaction_ = true;
}

// A rollback that undid a schema change: what the caches learnt of it is forgotten, here and in
// the sessions of the pool, as after the change itself.
void SqliteConnection::rolledBack()
{
    if (!schemaChangedInTransaction_ || !session_)
        return;
    schemaChangedInTransaction_ = false;
    schemaChanged();
}

QString SqliteConnection::translate(const QString& jetSql) const
{
    if (cs_.plain)
        return jetSql;
    return translateJet(jetSql, dialect_, session_.get()).sql;
}

SqliteConnection::Prepared& SqliteConnection::prepared(const QString& jetSql)
{
    if (session().schemaGeneration() != translationsGeneration_) {
        forgetTranslations();
        translationsGeneration_ = session().schemaGeneration();
    }
    // The same string as last time (shared with lastJet_, so unchanged): no hashing.
    if (last_ && jetSql.constData() == lastJet_.constData() && jetSql.size() == lastJet_.size())
        return *last_;
    if (auto it = translations_.find(jetSql); it != translations_.end()) {
        lastJet_ = jetSql;
        last_ = &*it;
        return *it;
    }
    Translation t = cs_.plain ? Translation{jetSql} : translateJet(jetSql, dialect_, &session());
    if (!t.cacheable) {
        uncached_ = Prepared{t.sql, nullptr};
        return uncached_;
    }
    if (translations_.size() >= kTranslations)
        forgetTranslations();
    // An insert may move the other entries.
    last_ = nullptr;
    return *translations_.insert(jetSql, Prepared{t.sql, nullptr});
}

void SqliteConnection::forgetTranslations()
{
    translations_.clear();
    lastJet_.clear();
    last_ = nullptr;
}

QString SqliteConnection::translated(const QString& jetSql)
{
    return prepared(jetSql).sql;
}

long long SqliteConnection::run(const QString& jetSql, const Params& params, long long* newId)
{
    Prepared& p = prepared(jetSql);
    return session().exec(p.sql, params, newId, &p.hint);
}

namespace {

// CREATE, DROP or ALTER as the first word.
bool startsWithDdlWord(const QString& sql)
{
    int i = 0;
    while (i < sql.size() && sql[i].isSpace()) ++i;
    if (i >= sql.size() || !QStringView(u"CcDdAa").contains(sql[i]))
        return false;
    const QStringView rest = QStringView(sql).mid(i);
    for (const char* w : {"CREATE", "DROP", "ALTER"}) {
        const QLatin1String word(w);
        if (rest.startsWith(word, Qt::CaseInsensitive) && (rest.size() == word.size() || !rest[word.size()].isLetterOrNumber()))
            return true;
    }
    return false;
}

} // namespace

long long SqliteConnection::execute(const QString& sql, const Params& params)
{
    if (startsWithDdlWord(sql)) {
        if (auto ddl = cs_.plain ? std::nullopt : parseJetDdl(sql)) {
            runDdl(*ddl);
            return 0;
        }
        const QString engineSql = translated(sql);
        schemaChanged();
        return session().exec(engineSql, params);
    }
    return run(sql, params, nullptr);
}

std::unique_ptr<Recordset> SqliteConnection::openRecordset(const QString& sql, CursorType cursor, const Params& params)
{
    return recordsetOver(sql, cursor, params);
}

long long SqliteConnection::insertGetId(const QString& insertSql, const Params& params)
{
    long long id = 0;
    if (run(insertSql, params, &id) == 0)
        throw DbError(DbError::NoCurrentRecord, QStringLiteral("Nessuna riga inserita."), insertSql);
    return id;
}

std::unique_ptr<RowCursor> SqliteConnection::openCursor(const QString& engineSql, const Params& params)
{
    session();
    return std::make_unique<SqliteCursor>(session_, engineSql, params);
}

long long SqliteConnection::executeEngine(const QString& engineSql, const Params& params, long long* newId)
{
    return session().exec(engineSql, params, newId);
}

void SqliteConnection::runTransactionStatement(const QString& engineSql)
{
    session().exec(engineSql);
}

// Some errors (a full disk, an interrupt) roll the whole transaction back in the engine.
bool SqliteConnection::engineEndedTransaction() const
{
    return !session_ || sqlite3_get_autocommit(session_->db());
}

void SqliteConnection::copyTo(const QString& destinationPath)
{
    if (QFileInfo::exists(destinationPath))
        throw DbError(DbError::Generic, QStringLiteral("Il file di destinazione '%1' esiste già.").arg(destinationPath));
    // A read of this database: it takes no write lock, so it waits for none and holds no gate.
    session().rows(QStringLiteral("VACUUM INTO ?1"), {Value(destinationPath)});
}

namespace {

// For as long as it lives the session fails at once where another connection holds a lock.
class WithoutWaiting {
public:
    explicit WithoutWaiting(SqliteSession& s) : s_(s), attesa_(s.busyTimeout()) { s_.setBusyTimeout(0); }
    ~WithoutWaiting() { s_.setBusyTimeout(attesa_); }
    WithoutWaiting(const WithoutWaiting&) = delete;
    WithoutWaiting& operator=(const WithoutWaiting&) = delete;

private:
    SqliteSession& s_;
    int attesa_;
};

} // namespace

// Its own start runs without waiting, so it does not hold the gate shared over the exclusive.
bool SqliteConnection::tryBeginWriteTrans()
{
    const WithoutWaiting once(session());
    try {
        return session().tryWriteLock([this] { beginWriteTrans(); });
    } catch (const DbError& e) {
        if (e.number() == DbError::Busy)
            return false;
        throw;
    }
}

void SqliteConnection::compact()
{
    if (inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("Impossibile compattare il database durante una transazione."));
    // Fail at once instead of waiting: a writer elsewhere means the file is in use.
    const WithoutWaiting once(session());
    try {
        session().exec(QStringLiteral("VACUUM"));
    } catch (const DbError& e) {
        if (e.number() == DbError::Busy)
            throw DbError(DbError::Busy,
                QStringLiteral("Impossibile compattare il database: è in uso da un altro utente. "
                               "Il file non è stato modificato."));
        throw;
    }
}

void SqliteConnection::rebuildIndexes()
{
    if (inTransaction())
        throw DbError(DbError::Generic, QStringLiteral("Impossibile ricostruire gli indici durante una transazione."));
    session().exec(QStringLiteral("REINDEX"));
    compact();
}

bool SqliteConnection::integrityCheck()
{
    const auto r = session().rows(QStringLiteral("PRAGMA integrity_check"));
    return r.size() == 1 && r.front().front().toString() == u"ok";
}

std::unique_ptr<Connection> openSqliteConnection(const ConnectionString& cs, bool create)
{
    return std::make_unique<SqliteConnection>(cs, create);
}

} // namespace fx::db
