#include "platform/db/PgCursors.h"

#include "platform/db/PgCatalog.h"
#include "platform/db/PgValues.h"

#include <algorithm>
#include <cstring>
#include <libpq-fe.h>
#include <utility>

namespace fx::db {

namespace {

// The fields of a result: the schema's spelling and size for a table column, the select's
// own spelling for an "As" name.
void describeFields(PgStatements& c, pg_result* r, const QHash<QString, QString>& aliases, std::vector<FieldInfo>& fields,
    std::vector<unsigned int>& types)
{
    fields.clear();
    types.clear();
    const int n = PQnfields(r);
    for (int i = 0; i < n; ++i) {
        FieldInfo f;
        const QString pgName = QString::fromUtf8(PQfname(r, i));
        const unsigned int table = PQftable(r, i);
        const int attnum = PQftablecol(r, i);
        bool identity = false;
        if (table != InvalidOid && attnum > 0) {
            const pg::TableMeta& t = c.tableMeta(table, attnum);
            const pg::ColumnMeta m = t.columns.value(attnum);
            f.name = m.name;
            f.definedSize = m.size;
            f.baseTable = t.name;
            f.baseColumn = m.name;
            identity = m.identity;
        }
        if (auto a = aliases.find(pgName); a != aliases.end())
            f.name = *a;
        else if (f.name.isEmpty())
            f.name = pgName;
        types.push_back(PQftype(r, i));
        f.kind = PgCatalog::kindOf(types.back(), c.citextOid(), identity, f.definedSize);
        fields.push_back(f);
    }
}

void readCells(pg_result* r, int tuple, const std::vector<unsigned int>& types, Value* row, StoredDates& dates)
{
    for (int c = 0; c < int(types.size()); ++c)
        row[c] = PQgetisnull(r, tuple, c)
            ? Value::null()
            : pg::valueOfCell(types[size_t(c)], PQgetvalue(r, tuple, c), PQgetlength(r, tuple, c), dates);
}

class PgCursor final : public RowCursor {
public:
    PgCursor(PgStatements& c, const QString& sql, const Params& params, const QHash<QString, QString>& aliases)
        : c_(c), sql_(sql), params_(params)
    {
        result_ = c_.run(sql_, params_);
        describeFields(c_, result_.get(), aliases, fields_, types_);
    }

    const std::vector<FieldInfo>& fields() const override { return fields_; }

    bool next(Value* row) override
    {
        if (row_ >= PQntuples(result_.get()))
            return false;
        readCells(result_.get(), row_, types_, row, dates_);
        ++row_;
        return true;
    }

    void restart() override
    {
        result_ = c_.run(sql_, params_);
        row_ = 0;
    }

private:
    PgStatements& c_;
    QString sql_;
    Params params_;
    pg::Result result_;
    std::vector<FieldInfo> fields_;
    std::vector<unsigned int> types_;
    StoredDates dates_;
    int row_ = 0;
};

} // namespace

std::unique_ptr<RowCursor> wholePgCursor(
    PgStatements& c, const QString& sql, const Params& params, const QHash<QString, QString>& aliases)
{
    return std::make_unique<PgCursor>(c, sql, params, aliases);
}

PgStream::PgStream(PgStatements& c, std::weak_ptr<bool> alive, const QString& sql, const Params& params,
    const QHash<QString, QString>& aliases, bool paged)
    : c_(c), alive_(std::move(alive)), sql_(sql), params_(params), aliases_(aliases), paged_(paged)
{
    start();
}

PgStream::~PgStream()
{
    const auto alive = alive_.lock();
    if (alive && *alive)
        discard();
}

namespace {

// Pages grow from a first screen and more (the server makes a page before its first row
// leaves) to a size whose rows a drop reads in a few tens of milliseconds.
constexpr int kFirstPage = 1000;
constexpr int kLargestPage = 8192;

} // namespace

void PgStream::start()
{
    c_.settle();
    if (!c_.handle())
        throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql_);
    session_ = c_.sessionSerial();
    // The spellings of the tables are read before the rows come: once the rows flow, the
    // connection can ask nothing else.
    c_.loadSchemaMeta();
    c_.settle();
    if (paged_) {
        declare();
    } else {
        const pg::BoundParams bound(params_);
        if (!PQsendQueryParams(c_.handle(), sql_.toUtf8().constData(), bound.count(), bound.types(), bound.values(),
                bound.lengths(), bound.formats(), 0))
            c_.fail(nullptr, sql_);
        follow();
    }
    try {
        pg::Result first = take();
        const bool row = PQresultStatus(first.get()) == PGRES_SINGLE_TUPLE;
        if (described(first.get())) {
            describe(first.get());
            if (row)
                ahead_ = std::move(first);
            return;
        }
        // A table the connection has not met yet (made after the spellings were read): the rows
        // go to memory first, then its spelling is read.
        types_.clear();
        for (int i = 0; i < PQnfields(first.get()); ++i) types_.push_back(PQftype(first.get(), i));
        if (row)
            keep(first.get());
        buffer();
        describe(first.get());
    } catch (...) {
        // Nothing of the statement may stay on the connection.
        discard();
        throw;
    }
}

void PgStream::follow()
{
    streaming_ = true;
    c_.receiving(this);
    if (!PQsetSingleRowMode(c_.handle())) {
        discard();
        throw DbError(DbError::Generic, QStringLiteral("Lettura delle righe una per volta non disponibile."), sql_);
    }
}

void PgStream::declare()
{
    ownTransaction_ = PQtransactionStatus(c_.handle()) == PQTRANS_IDLE;
    const QString name = c_.newCursorName();
    if (ownTransaction_)
        c_.run(QStringLiteral("BEGIN"), {}, sql_);
    try {
        c_.run(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(name) + sql_, params_, sql_);
    } catch (...) {
        if (ownTransaction_ && c_.handle()) {
            try {
                c_.runScript(QStringLiteral("ROLLBACK"));
            } catch (const DbError&) {
                // The statement's own error tells.
            }
        }
        throw;
    }
    cursor_ = name.toUtf8();
    page_ = kFirstPage;
    fetch();
}

void PgStream::fetch()
{
    const QByteArray ask = "FETCH " + (page_ > 0 ? QByteArray::number(page_) : QByteArrayLiteral("ALL")) + " FROM " + cursor_;
    pageRows_ = 0;
    if (!PQsendQuery(c_.handle(), ask.constData())) {
        cursor_.clear();
        c_.fail(nullptr, sql_);
    }
    follow();
}

bool PgStream::described(pg_result* r) const
{
    for (int i = 0; i < PQnfields(r); ++i) {
        const unsigned int table = PQftable(r, i);
        const int attnum = PQftablecol(r, i);
        if (table == InvalidOid || attnum <= 0)
            continue;
        if (!c_.spellingCached(table, attnum))
            return false;
    }
    return true;
}

void PgStream::describe(pg_result* r)
{
    describeFields(c_, r, aliases_, fields_, types_);
}

pg::Result PgStream::take()
{
    for (;;) {
        // The rest of the rows went with a session given up, whatever the next one holds.
        if (c_.sessionSerial() != session_) {
            cursor_.clear();
            release();
            throw DbError(DbError::Closed, QStringLiteral("La connessione al database è chiusa."), sql_);
        }
        c_.awaitAnswer(sql_);
        pg::Result r(PQgetResult(c_.handle()));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_TUPLES_OK;
        if (status == PGRES_SINGLE_TUPLE) {
            ++pageRows_;
            return r;
        }
        // The end of the rows or of a page, or an error: the connection is given back first.
        const bool failed = status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK;
        drain();
        if (!failed && !cursor_.isEmpty() && page_ > 0 && pageRows_ == page_) {
            page_ = rest_ ? 0 : std::min(page_ * 4, kLargestPage);
            fetch();
            continue;
        }
        closeCursor(failed);
        if (failed)
            c_.fail(r.release(), sql_);
        return r;
    }
}

void PgStream::discard()
{
    drain();
    // Called by destructors: nothing is thrown from here.
    try {
        closeCursor(false);
    } catch (const DbError&) {
        // Given up on a silent server, the session is ended, and the cursor with it.
    }
}

void PgStream::drain()
{
    if (!streaming_)
        return;
    if (c_.sessionSerial() != session_) {
        release();
        return;
    }
    // Within the server's time limit too; given up, the session is ended and nothing of the
    // statement is left on it.
    for (;;) {
        try {
            c_.awaitAnswer(sql_);
        } catch (const DbError&) {
            break;
        }
        pg_result* rest = PQgetResult(c_.handle());
        if (!rest)
            break;
        PQclear(rest);
    }
    release();
}

void PgStream::closeCursor(bool failed)
{
    if (cursor_.isEmpty())
        return;
    const QByteArray name = std::exchange(cursor_, QByteArray());
    // A session given up or lost took the cursor and its transaction with it.
    if (!c_.handle() || c_.sessionSerial() != session_ || PQstatus(c_.handle()) == CONNECTION_BAD)
        return;
    // After an error the transaction is over on the server: the caller's own is rolled back by
    // the caller, with the cursor.
    if (ownTransaction_)
        c_.runScript(failed ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    else if (!failed)
        c_.runScript(QStringLiteral("CLOSE ") + QString::fromUtf8(name));
}

void PgStream::release()
{
    streaming_ = false;
    c_.stopReceiving(this);
}

// The row's cells as the server sent them, each its length (-1 for Null), its bytes and a
// NUL: a recordset dropped unread costs no conversion.
void PgStream::keep(pg_result* r)
{
    rowsAt_.push_back(raw_.size());
    for (int c = 0; c < int(types_.size()); ++c) {
        const int n = PQgetisnull(r, 0, c) ? -1 : PQgetlength(r, 0, c);
        raw_.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (n >= 0) {
            raw_.append(PQgetvalue(r, 0, c), n);
            raw_.append('\0');
        }
    }
}

bool PgStream::next(Value* row)
{
    const size_t width = types_.size();
    if (ahead_) {
        readCells(ahead_.get(), 0, types_, row, dates_);
        ahead_.reset();
        return true;
    }
    if (givenRows_ < rowsAt_.size()) {
        const char* at = raw_.constData() + rowsAt_[givenRows_];
        for (size_t c = 0; c < width; ++c) {
            int n = 0;
            std::memcpy(&n, at, sizeof n);
            at += sizeof n;
            row[c] = n < 0 ? Value::null() : pg::valueOfCell(types_[c], at, n, dates_);
            at += n < 0 ? 0 : n + 1;
        }
        if (++givenRows_ == rowsAt_.size()) {
            raw_.clear();
            rowsAt_.clear();
            givenRows_ = 0;
        }
        return true;
    }
    if (streaming_) {
        const pg::Result r = take();
        if (PQresultStatus(r.get()) != PGRES_SINGLE_TUPLE)
            return false;
        readCells(r.get(), 0, types_, row, dates_);
        return true;
    }
    if (error_) {
        const DbError e = *error_;
        error_.reset();
        throw e;
    }
    return false;
}

void PgStream::buffer()
{
    rest_ = true;
    if (ahead_) {
        keep(ahead_.get());
        ahead_.reset();
    }
    while (streaming_) {
        try {
            const pg::Result r = take();
            if (PQresultStatus(r.get()) != PGRES_SINGLE_TUPLE)
                break;
            keep(r.get());
        } catch (const DbError& e) {
            error_ = e;
        }
    }
}

void PgStream::restart()
{
    discard();
    ahead_.reset();
    raw_.clear();
    rowsAt_.clear();
    givenRows_ = 0;
    error_.reset();
    rest_ = false;
    start();
}

} // namespace fx::db
