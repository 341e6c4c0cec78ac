// The database layer against the raw SQLite C API: the same select, insert and update
// workload through both in one run, repetitions interleaved, then the ratio of the medians
// layer / raw (goal: at most 1.15). On PostgreSQL also the first screen of a large select:
// the time to its first 500 rows against the time to read it whole.
// Both sides read and write the program's own types (QString, QDateTime, Currency); the
// statement texts are constants, as the programs' QStringLiteral texts are.
#include "bench/Esecuzione.h"
#include "bench/MedianReporter.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

using namespace fx;
using namespace fx::db;

namespace {

// Row count of TSchede on both engines. The select and static cases compare what they read with
// it, and it is also the item count behind their rows-per-second figures.
constexpr int kRows = 10000;
// Rows written per transaction. It must not exceed kRows, because the update cases address IDs 1
// to kBatch in TSchede and expect each of them to exist.
constexpr int kBatch = 1000;

// The directory is made on the first call and removed at program exit. That first call comes from
// inside the initialiser of layer()'s connection, so the directory finishes construction first and
// is destroyed after the connection has been closed.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString dbPath()
{
    return folder().path() + QStringLiteral("/bench.db");
}

// Expects an empty database. The three tables have the same columns, but only TSchede gets rows
// here; the two insert tables stay empty, one for each side, so neither side's batch lands among
// the other's rows.
void fill(Connection& db)
{
    for (const char* t : {"TSchede", "TInsLayer", "TInsRaw"}) {
        db.execute(QStringLiteral("Create Table %1 (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, NumeroScheda INTEGER, "
                                  "Modello TEXT(50) WITH COMPRESSION DEFAULT '', DataIngresso DATETIME, Costo MONEY DEFAULT 0, "
                                  "IsRiparato BIT DEFAULT False, Note MEMO)")
                       .arg(QLatin1String(t)));
    }
    // One transaction around the whole fill: with a commit per row, each of the 10,000 inserts
    // would have to wait for the disk on its own.
    db.beginTrans();
    // NumeroScheda starts at 0 while the generated IDs start at 1. The dates repeat after 365
    // rows: row i = 400 gets day 400 % 365 = 35, which is 2024-02-05 09:30, with amount 0 and the
    // flag true. The 10,000 rows therefore hold just 365 different dates.
    for (int i = 0; i < kRows; ++i)
        db.execute("Insert Into TSchede (NumeroScheda, Modello, DataIngresso, Costo, IsRiparato, Note) Values (?, ?, ?, ?, ?, ?)",
            {Value(i), Value(QStringLiteral("Modello %1").arg(i)),
                Value(QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(9, 30))), Value(Currency::fromUnits(i % 100)),
                Value(i % 2 == 0), Value(QStringLiteral("Nota della scheda numero %1").arg(i))});
    db.commitTrans();
}

// Creates and fills the database on the first call. The callers evaluate it as an argument, before
// the workload enters its timed loop, so the fill does not count in a measurement.
Connection& layer()
{
    static std::unique_ptr<Connection> c = [] {
        auto db = Connection::create(ConnectionString::sqlite(dbPath()));
        fill(*db);
        return db;
    }();
    return *c;
}

// The same workload on a PostgreSQL server (FIXORA_BENCH_PG, else FIXORA_TEST_PG): a new
// database of its own, dropped at the end. Null without a server.
struct PgBench {
    // Kept next to the connection because the destructor still needs it after the connection is
    // gone.
    QString connectionString;
    std::unique_ptr<Connection> db;
    ~PgBench()
    {
        if (!db)
            return;
        // Close our own session first: PostgreSQL refuses to drop a database that still has
        // sessions connected.
        db.reset();
        PgConnection::dropDatabase(ConnectionString::parse(connectionString));
    }
};

// One attempt per process. Later calls return what the first one left: the filled connection, or
// null when no server is configured, so each PostgreSQL case skips quickly instead of trying
// again.
Connection* pgLayer()
{
    static PgBench bench;
    static bool tried = false;
    if (tried)
        return bench.db.get();
    tried = true;
    // The second variable is a default for when the first is not set at all. On Unix, a
    // FIXORA_BENCH_PG that is set but empty wins over FIXORA_TEST_PG and turns the PostgreSQL
    // cases off.
    const QString server = qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG"));
    if (server.isEmpty())
        return nullptr;
    const ConnectionString cs = ConnectionString::parse(server);
    // Host, port and user come from the configured server; the database name is replaced. The
    // process id keeps two runs at the same time apart: process 4711 works in fixora_bench_4711,
    // so neither drops the other's data.
    bench.connectionString = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=fixora_bench_%3;User ID=%4")
                                 .arg(cs.host)
                                 .arg(cs.port)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(cs.user);
    bench.db = Connection::create(bench.connectionString);
    fill(*bench.db);
    return bench.db.get();
}

// Runs a layer workload on the server, or reports that there is none.
template <void (*Workload)(benchmark::State&, Connection&)> void onPg(benchmark::State& state)
{
    Connection* db = pgLayer();
    if (!db) {
        state.SkipWithError("no PostgreSQL server (FIXORA_BENCH_PG)");
        return;
    }
    Workload(state, *db);
}

// A second connection to the same file as layer(), so both sides read the same TSchede rows.
sqlite3* raw()
{
    static sqlite3* db = [] {
        // Must come before the open: the flags below do not include SQLITE_OPEN_CREATE, so the
        // file has to exist already, and the statements prepared later need its tables.
        layer();
        sqlite3* h = nullptr;
        sqlite3_open_v2(dbPath().toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // The layer's connection has the same file open. Wait up to five seconds for a lock
        // instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(h, 5000);
        // This setting belongs to the connection and is not stored in the file, so it has to be
        // given here. With it the raw commits wait for the data to reach the disk, which is a
        // large part of what the write cases time.
        sqlite3_exec(h, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        return h;
    }();
    return db;
}

// The caller owns the statement and must finalize it. If preparing fails the result is null;
// SQLite then answers each step with an error, no row is read or written, and the row-count check
// of the calling case reports it.
sqlite3_stmt* prepare(const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(raw(), sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    return st;
}

// --- select: every column of every row, into the program's own types ---

void selectWorkload(benchmark::State& state, Connection& db)
{
    for (auto _ : state) {
        long long sum = 0;
        int righe = 0;
        auto rs = db.openRecordset(
            QStringLiteral("Select ID, NumeroScheda, Modello, DataIngresso, Costo, IsRiparato, Note From TSchede"));
        for (; !rs->eof(); rs->moveNext(), ++righe) {
            // Each of the seven columns is converted and goes into the sum, so the cost of the
            // conversions is part of the time.
            sum += rs->value(0).toInt() + rs->value(1).toInt();
            sum += rs->value(2).toString().size() + rs->value(6).toString().size();
            sum += rs->value(3).toDateTime().date().day() + rs->value(4).toCurrency().raw() + rs->value(5).toInt();
        }
        // Without this check a select that ended early would show up as a very fast one.
        if (righe != kRows) {
            state.SkipWithError("the select did not read every row");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// What a program on the C API does with the stored date text: read the digits. A local time
// costs a pass through the time-zone rules; a program that cares keeps the dates it met, as
// the layer does (Kept); Every converts each one, the loop the layer was first measured against.
using KeptDates = QHash<QByteArray, QDateTime>;

// Reads digits at fixed places of "yyyy-MM-dd HH:mm:ss" and checks nothing, so the caller must
// have made sure of the 19 bytes. For "2024-02-05 09:30:00", n(5, 2) takes '0' and '2': 0 * 10 + 0
// = 0, then 0 * 10 + 2 = 2, the month.
QDateTime convertedDate(const unsigned char* t)
{
    auto n = [t](int at, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k) v = v * 10 + (t[at + k] - '0');
        return v;
    };
    return QDateTime(QDate(n(0, 4), n(5, 2), n(8, 2)), QTime(n(11, 2), n(14, 2), n(17, 2)));
}

// With `kept` null each call converts. Otherwise a text met before returns its stored QDateTime,
// and just a new one is converted and added. Any text that is not 19 bytes long, a NULL column
// included, gives an invalid QDateTime.
QDateTime rawDate(sqlite3_stmt* st, int i, KeptDates* kept)
{
    // Ask for the text before its length: reading the text may convert the value, and the length
    // must be that of the converted form. The pointer holds until the statement is stepped or
    // reset.
    const auto* t = sqlite3_column_text(st, i);
    if (sqlite3_column_bytes(st, i) != 19)
        return QDateTime();
    if (!kept)
        return convertedDate(t);
    // Wraps the row's bytes without copying them, so looking up a known date allocates nothing.
    const QByteArray key = QByteArray::fromRawData(reinterpret_cast<const char*>(t), 19);
    if (const auto known = kept->constFind(key); known != kept->constEnd())
        return *known;
    // A key of its own: `key` points into the statement's row, which the next step overwrites.
    return *kept->insert(QByteArray(key.constData(), key.size()), convertedDate(t));
}

QString rawText(sqlite3_stmt* st, int i)
{
    // The byte count is passed along, so the text is not scanned for its end. A NULL column gives
    // a null pointer with length 0, which becomes an empty QString.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}

void selectRaw(benchmark::State& state, bool keepDates)
{
    // Prepared once, outside the timed loop; each iteration steps the same statement again from
    // the start.
    sqlite3_stmt* st = prepare("SELECT ID, NumeroScheda, Modello, DataIngresso, Costo, IsRiparato, Note FROM TSchede");
    // Lives across the iterations: the first pass over TSchede converts its 365 different dates,
    // and later passes find them here.
    KeptDates kept;
    for (auto _ : state) {
        long long sum = 0;
        int righe = 0;
        // Ends on any result other than a row, an error included; the count below tells a complete
        // read from a broken one.
        for (; sqlite3_step(st) == SQLITE_ROW; ++righe) {
            sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1);
            sum += rawText(st, 2).size() + rawText(st, 6).size();
            const QDateTime d = rawDate(st, 3, keepDates ? &kept : nullptr);
            // The amount is stored as a number and goes through double into Currency. A set flag
            // counts as -1, the value the raw insert and update write for true.
            sum += d.date().day() + Currency::fromDouble(sqlite3_column_double(st, 4)).raw()
                + (sqlite3_column_int(st, 5) ? -1 : 0);
        }
        // Needed before the next iteration can step from the first row again; it also ends the
        // statement's read of the database, so it does not stay open while other cases write.
        sqlite3_reset(st);
        if (righe != kRows) {
            state.SkipWithError("the select did not read every row");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SelectRaw(benchmark::State& state)
{
    selectRaw(state, true);
}

// Passing false leaves out the date cache. main prints this case on a line of its own, apart from
// the ratios measured against the goal.
void BM_SelectRawEveryDate(benchmark::State& state)
{
    selectRaw(state, false);
}

// --- static copy: every row kept client-side, as a grid fills from it ---

void staticWorkload(benchmark::State& state, Connection& db)
{
    for (auto _ : state) {
        // Opening a static recordset already brings the rows to the client, so the open is the
        // whole workload and no cell is read afterwards. Releasing the copy at the end of the
        // iteration is timed too.
        auto rs = db.openRecordset(
            QStringLiteral("Select ID, NumeroScheda, Modello, DataIngresso, Costo, IsRiparato, Note From TSchede"),
            CursorType::Static);
        if (rs->recordCount() != kRows) {
            state.SkipWithError("the static copy does not hold every row");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_StaticRaw(benchmark::State& state)
{
    sqlite3_stmt* st = prepare("SELECT ID, NumeroScheda, Modello, DataIngresso, Costo, IsRiparato, Note FROM TSchede");
    KeptDates kept;
    for (auto _ : state) {
        // Declared inside the loop so that growing and freeing the copy count in the time, as they
        // do for the layer's recordset.
        std::vector<QVariant> cells;
        while (sqlite3_step(st) == SQLITE_ROW) {
            cells.emplace_back(qlonglong(sqlite3_column_int64(st, 0)));
            cells.emplace_back(qlonglong(sqlite3_column_int64(st, 1)));
            cells.emplace_back(rawText(st, 2));
            cells.emplace_back(rawDate(st, 3, &kept));
            cells.emplace_back(qlonglong(Currency::fromDouble(sqlite3_column_double(st, 4)).raw()));
            cells.emplace_back(sqlite3_column_int(st, 5) != 0);
            cells.emplace_back(rawText(st, 6));
        }
        sqlite3_reset(st);
        // Seven cells per row, so 70,000 for the 10,000 rows.
        if (cells.size() != 7u * kRows) {
            state.SkipWithError("the copy does not hold every row");
            break;
        }
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// --- insert: a batch of rows in one transaction, values bound ---

void insertWorkload(benchmark::State& state, Connection& db)
{
    for (auto _ : state) {
        // The commit falls inside the timed part, so its cost is spread over the 1,000 rows of the
        // batch.
        db.beginTrans();
        for (int i = 0; i < kBatch; ++i)
            db.execute(
                QStringLiteral(
                    "Insert Into TInsLayer (NumeroScheda, Modello, DataIngresso, Costo, IsRiparato) Values (?, ?, ?, ?, ?)"),
                {Value(i), Value(QStringLiteral("Modello")), Value(QDateTime(QDate(2024, 5, 1), QTime(8, 0))),
                    Value(Currency::fromUnits(i)), Value(true)});
        db.commitTrans();
        state.PauseTiming();
        // Done with the clock stopped. It empties the table so that each iteration starts from the
        // same state, and the number of rows deleted proves that the batch went in.
        if (db.execute("Delete From TInsLayer") != kBatch) {
            state.SkipWithError("the batch did not insert every row");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void bindText(sqlite3_stmt* st, int i, const QString& s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy at once; the UTF-8 buffer is gone when this
    // function returns, before the statement is stepped.
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void BM_InsertRaw(benchmark::State& state)
{
    sqlite3_stmt* st
        = prepare("INSERT INTO TInsRaw (NumeroScheda, Modello, DataIngresso, Costo, IsRiparato) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (auto _ : state) {
        sqlite3_exec(raw(), "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kBatch; ++i) {
            // Parameters count from 1, while the result columns in the select cases count from 0.
            sqlite3_bind_int64(st, 1, i);
            bindText(st, 2, QStringLiteral("Modello"));
            // Gives the 19-character form that rawDate() accepts.
            bindText(st, 3, QDateTime(QDate(2024, 5, 1), QTime(8, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            sqlite3_bind_double(st, 4, Currency::fromUnits(i).toDouble());
            sqlite3_bind_int(st, 5, -1);
            sqlite3_step(st);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(st);
        }
        sqlite3_exec(raw(), "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(raw(), "DELETE FROM TInsRaw", nullptr, nullptr, nullptr);
        // Holds the count of the DELETE just run, so no other write may come between the two. It
        // also stands in for checking each insert: a row that failed is missing here.
        if (sqlite3_changes(raw()) != kBatch) {
            state.SkipWithError(sqlite3_errmsg(raw()));
            break;
        }
        state.ResumeTiming();
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- update: a batch of rows by key in one transaction ---

void updateWorkload(benchmark::State& state, Connection& db)
{
    long long n = 0;
    for (auto _ : state) {
        long long cambiate = 0;
        db.beginTrans();
        // The fill numbered the rows from 1 without gaps, so each statement changes exactly one
        // row and the batch adds up to 1,000. Rows are changed but not added or removed, so the
        // select cases, interleaved with this one on the same table, still find kRows.
        for (int i = 1; i <= kBatch; ++i)
            cambiate += db.execute(QStringLiteral("Update TSchede Set Costo = ?, Modello = ?, IsRiparato = True Where ID = ?"),
                {Value(Currency::fromUnits(++n % 1000)), Value(QStringLiteral("Rinnovato")), Value(i)});
        db.commitTrans();
        if (cambiate != kBatch) {
            state.SkipWithError("the batch did not update every row");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_UpdateRaw(benchmark::State& state)
{
    sqlite3_stmt* st = prepare("UPDATE TSchede SET Costo = ?1, Modello = ?2, IsRiparato = -1 WHERE ID = ?3");
    long long n = 0;
    for (auto _ : state) {
        long long cambiate = 0;
        sqlite3_exec(raw(), "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 1; i <= kBatch; ++i) {
            sqlite3_bind_double(st, 1, Currency::fromUnits(++n % 1000).toDouble());
            bindText(st, 2, QStringLiteral("Rinnovato"));
            sqlite3_bind_int64(st, 3, i);
            // Count only after a completed step: after a failed one, sqlite3_changes() would still
            // give the figure of the statement before.
            if (sqlite3_step(st) == SQLITE_DONE)
                cambiate += sqlite3_changes(raw());
            sqlite3_reset(st);
        }
        sqlite3_exec(raw(), "COMMIT", nullptr, nullptr, nullptr);
        if (cambiate != kBatch) {
            state.SkipWithError(sqlite3_errmsg(raw()));
            break;
        }
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- PostgreSQL: the first screen of a 100,000-row select, and the whole of it ---

constexpr int kLargeRows = 100000;
// One row in 200 of the large table. If rows cost the same wherever they stand, the first screen
// would take about 0.005 of the whole read.
constexpr int kFirstScreen = 500;

// Shared by the first-screen and whole-read cases, so that both time the same statement.
const QString& largeSelect()
{
    static const QString sql
        = QStringLiteral("Select ID, NumeroScheda, Modello, DataIngresso, Costo, IsRiparato, Note From TGrande");
    return sql;
}

void fillLarge(Connection& db)
{
    static bool done = false;
    // The flag is per process, not per connection. That is enough because the callers are
    // registered through onPg, which hands over one and the same connection.
    if (done)
        return;
    done = true;
    db.execute(QStringLiteral("Create Table TGrande (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, NumeroScheda INTEGER, "
                              "Modello TEXT(50), DataIngresso DATETIME, Costo MONEY, IsRiparato BIT, Note MEMO)"));
    // The cast is unchecked, so this may only get a PostgreSQL connection. The server generates
    // the rows itself, which spares sending 100,000 inserts, and ANALYZE then gives the planner
    // fresh statistics. The space after each modulo sign keeps arg() from taking it for a
    // placeholder; only %1 is replaced.
    static_cast<PgConnection&>(db).runScript(
        QStringLiteral("INSERT INTO tgrande (numeroscheda, modello, dataingresso, costo, isriparato, note) "
                       "SELECT i, 'Modello ' || i, timestamp '2024-01-01 09:30' + (i % 365) * interval '1 day', "
                       "(i % 100)::numeric, (i % 2)::smallint, 'Nota della scheda numero ' || i "
                       "FROM generate_series(1, %1) i; ANALYZE tgrande")
            .arg(kLargeRows));
}

// Both large-select workloads read their rows through this, so the work per row is equal and the
// ratio of their times shows how the rows arrive.
long long readRow(const Recordset& rs)
{
    return rs.value(0).toInt() + rs.value(2).toString().size() + rs.value(3).toDateTime().date().day()
        + rs.value(4).toCurrency().raw();
}

// The time from the open to the 500th row; the recordset's end is left out. A static copy,
// as every recordset was read before, has all the rows before the first.
template <CursorType Cursor> void firstScreenWorkload(benchmark::State& state, Connection& db)
{
    // Before the loop, so creating the table is not measured.
    fillLarge(db);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto rs = db.openRecordset(largeSelect(), Cursor);
        long long sum = 0;
        int righe = 0;
        for (; righe < kFirstScreen && !rs->eof(); ++righe, rs->moveNext()) sum += readRow(*rs);
        // Taken while the recordset is still open. The value is in seconds and counts only because
        // these cases are registered with UseManualTime(); otherwise the library would time the
        // iteration itself, closing included.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (righe != kFirstScreen) {
            state.SkipWithError("the select gave less than a screen of rows");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void wholeLargeWorkload(benchmark::State& state, Connection& db)
{
    fillLarge(db);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto rs = db.openRecordset(largeSelect());
        long long sum = 0;
        int righe = 0;
        for (; !rs->eof(); rs->moveNext(), ++righe) sum += readRow(*rs);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Checked after the time is taken; a short read marks the case as failed instead of giving
        // a flattering figure.
        if (righe != kLargeRows) {
            state.SkipWithError("the select did not read every row");
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLargeRows);
}

void BM_SelectLayer(benchmark::State& state)
{
    selectWorkload(state, layer());
}
void BM_StaticLayer(benchmark::State& state)
{
    staticWorkload(state, layer());
}
void BM_InsertLayer(benchmark::State& state)
{
    insertWorkload(state, layer());
}
void BM_UpdateLayer(benchmark::State& state)
{
    updateWorkload(state, layer());
}

// main finds the results by name, built as "BM_" + workload + "Layer" or "Raw", so renaming a
// function here drops its line from the ratios. main's text labels the figures as ms, so keep the
// unit the same throughout.
BENCHMARK(BM_SelectLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectRawEveryDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateRaw)->Unit(benchmark::kMillisecond);
// The explicit name replaces the one made from the template expression; main looks for "BM_" +
// workload + "PostgreSQL".
BENCHMARK(onPg<selectWorkload>)->Name("BM_SelectPostgreSQL")->Unit(benchmark::kMillisecond);
BENCHMARK(onPg<staticWorkload>)->Name("BM_StaticPostgreSQL")->Unit(benchmark::kMillisecond);
BENCHMARK(onPg<insertWorkload>)->Name("BM_InsertPostgreSQL")->Unit(benchmark::kMillisecond);
BENCHMARK(onPg<updateWorkload>)->Name("BM_UpdatePostgreSQL")->Unit(benchmark::kMillisecond);
// The same workload is registered twice and differs only in the cursor: this one can hand over
// rows as they are read, the next needs the full copy first.
BENCHMARK(onPg<firstScreenWorkload<CursorType::ForwardOnly>>)
    ->Name("BM_FirstScreenPostgreSQL")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(onPg<firstScreenWorkload<CursorType::Static>>)
    ->Name("BM_FirstScreenStaticPostgreSQL")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(onPg<wholeLargeWorkload>)->Name("BM_WholeLargePostgreSQL")->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // Repetitions interleaved by default: the machine is shared, so the two sides of each
    // ratio are measured side by side.
    fx::bench::inizializza(&argc, argv, {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true"});
    fx::bench::MedianReporter reporter;
    const bool riuscito = fx::bench::esegui(&reporter);
    std::printf("\nlayer / raw SQLite, medians (goal <= 1.15)\n");
    for (const char* w : {"Select", "Static", "Insert", "Update"}) {
        const double l = reporter.median(std::string("BM_") + w + "Layer");
        const double r = reporter.median(std::string("BM_") + w + "Raw");
        // A line appears only when both sides have a median, for example not when a filter on the
        // command line left one out. A layer median of 11.5 ms over a raw one of 10 ms prints
        // 1.15, just within the goal.
        if (l > 0 && r > 0)
            std::printf("  %-7s %.2f\n", w, l / r);
    }
    const double every = reporter.median("BM_SelectRawEveryDate");
    if (every > 0 && reporter.median("BM_SelectLayer") > 0)
        std::printf("  (Select against a raw loop that converts every date: %.2f)\n", reporter.median("BM_SelectLayer") / every);
    std::printf("\nthe layer on both engines (ms per iteration, medians)\n  %-7s %10s %10s\n", "", "SQLite", "PostgreSQL");
    for (const char* w : {"Select", "Static", "Insert", "Update"}) {
        const double l = reporter.median(std::string("BM_") + w + "Layer");
        const double p = reporter.median(std::string("BM_") + w + "PostgreSQL");
        // A PostgreSQL case without a median shows "-". The temporary QByteArray lives until the
        // printf call is finished, so its pointer is valid there.
        std::printf("  %-7s %10.2f %10s\n", w, l, p > 0 ? QByteArray::number(p, 'f', 2).constData() : "-");
    }
    const double first = reporter.median("BM_FirstScreenPostgreSQL");
    const double whole = reporter.median("BM_WholeLargePostgreSQL");
    const double copy = reporter.median("BM_FirstScreenStaticPostgreSQL");
    // The ratio needs the first two medians. With 5 ms for the first screen and 500 ms for the
    // whole it prints 0.010.
    if (first > 0 && whole > 0)
        std::printf("\nPostgreSQL, %d-row select: first %d rows %.2f ms (read whole first: %.2f ms), "
                    "whole read %.2f ms; first screen / whole %.3f\n",
            kLargeRows, kFirstScreen, first, copy, whole, first / whole);
    benchmark::Shutdown();
    // The exit code comes from the run itself; a ratio over the goal does not change it.
    return riuscito ? 0 : 1;
}
