#pragma once
// The rows of a query on PostgreSQL: read whole for the recordsets that count or move back,
// streamed for a forward-only recordset, so that the first rows are there before the
// server has sent the last.
#include "platform/db/EngineConnection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/StoredDates.h"

#include <optional>

namespace fx::db {

// Every row read before the first is given: the connection stays free for the statements
// that a loop over the recordset runs.
std::unique_ptr<RowCursor> wholePgCursor(
    PgConnection& c, const QString& sql, const Params& params, const QHash<QString, QString>& aliases);

// The rows one by one as the server sends them (libpq's single-row mode). The connection
// carries one statement at a time: before it runs another, the rows still to come are read
// into memory and the stream goes on from there, so recordsets read interleaved and the
// statements run inside a loop work as with rows read whole.
class PgStream final : public RowCursor {
public:
    PgStream(PgConnection& c, const QString& sql, const Params& params, const QHash<QString, QString>& aliases);
    ~PgStream() override;

    const std::vector<FieldInfo>& fields() const override { return fields_; }
    bool next(Value* row) override;
    void restart() override;

    // The rest of the rows into memory; the connection is free afterwards. An error of the
    // server is kept for the row where it came.
    void buffer();

private:
    void start();
    // The next result of the statement; on its end or an error the connection is released.
    pg::Result take();
    // Reads the statement's results to their end, keeping nothing.
    void discard();
    void release();
    void describe(pg_result* r);
    // Every table column of the result has its spelling in the connection's cache.
    bool described(pg_result* r) const;
    void keep(pg_result* r);

    PgConnection& c_;
    std::weak_ptr<bool> alive_;
    QString sql_;
    Params params_;
    QHash<QString, QString> aliases_;
    std::vector<FieldInfo> fields_;
    std::vector<unsigned int> types_;
    StoredDates dates_;
    bool streaming_ = false; // the connection is sending this statement's rows
    pg::Result ahead_; // a row read before it was asked for (the first)
    QByteArray raw_; // rows read by buffer(), as the server sent them
    std::vector<qsizetype> rowsAt_; // where each row of raw_ begins
    size_t givenRows_ = 0; // rows of raw_ handed out
    std::optional<DbError> error_; // the server's error after the buffered rows
};

} // namespace fx::db
