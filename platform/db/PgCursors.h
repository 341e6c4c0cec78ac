#pragma once
// The rows of a query on PostgreSQL: read whole for the recordsets that count or move back,
// streamed for a forward-only recordset, so that the first rows are there before the
// server has sent the last.
#include "platform/db/EngineConnection.h"
#include "platform/db/PgStatements.h"
#include "platform/db/StoredDates.h"

#include <optional>

namespace fx::db {

// Every row read before the first is given: the connection stays free for the statements
// that a loop over the recordset runs.
std::unique_ptr<RowCursor> wholePgCursor(
    PgStatements& c, const QString& sql, const Params& params, const QHash<QString, QString>& aliases);

// The rows one by one as the server sends them (libpq's single-row mode). The connection
// carries one statement at a time: before it runs another, the rows still to come are read
// into memory and the stream goes on from there, so recordsets read interleaved and the
// statements run inside a loop work as with rows read whole.
// Paged, the statement is a cursor of the server read in growing pages (the server makes a
// page whole, then sends it): the server plans it for its first rows, and a recordset dropped
// early leaves the rest unmade.
// Outside a transaction the cursor has one of its own, ended before the connection runs
// anything else.
class PgStream final : public RowCursor, public PgRowsInFlight {
public:
    // alive goes false when the connection closes: the stream then leaves it alone.
    PgStream(PgStatements& c, std::weak_ptr<bool> alive, const QString& sql, const Params& params,
        const QHash<QString, QString>& aliases, bool paged = false);
    ~PgStream() override;

    const std::vector<FieldInfo>& fields() const override { return fields_; }
    bool next(Value* row) override;
    void restart() override;

    // An error of the server is kept for the row where it came.
    void buffer() override;

private:
    void start();
    // The connection sends this statement's rows, one result each.
    void follow();
    // Declares the cursor, in a transaction of its own outside one, and asks its first page.
    void declare();
    // Asks the cursor's next page.
    void fetch();
    // The next row of the statement (the next page asked when one ends full); at the end of
    // the rows or on an error the connection is released and the cursor closed.
    pg::Result take();
    // Reads the results in flight to their end, keeping nothing, and closes the cursor.
    void discard();
    // Reads the results in flight to their end and releases the connection.
    void drain();
    // Once nothing of it is in flight: CLOSE, or the end of its own transaction (ROLLBACK
    // after an error).
    void closeCursor(bool failed);
    void release();
    void describe(pg_result* r);
    // Every table column of the result has its spelling in the connection's cache.
    bool described(pg_result* r) const;
    void keep(pg_result* r);

    PgStatements& c_;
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
    bool paged_ = false;
    QByteArray cursor_; // the cursor's name while it is open on the server
    unsigned long long session_ = 0; // the connection's session the rows come on
    bool ownTransaction_ = false; // the cursor's transaction began with it
    bool rest_ = false; // the next page is the whole rest (buffer())
    int page_ = 0; // rows the page in flight asks for; 0 for the whole rest
    int pageRows_ = 0; // rows it has given so far
};

} // namespace fx::db
