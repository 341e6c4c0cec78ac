// The rows of a query on SQLite: a statement of the session's cache, stepped a row at a time.
#include "platform/db/SqliteConnection.h"

namespace fx::db {

namespace {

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

std::unique_ptr<RowCursor> SqliteConnection::openCursor(const QString& engineSql, const Params& params)
{
    session();
    return std::make_unique<SqliteCursor>(session_, engineSql, params);
}

} // namespace fx::db
