// Filling the grid with 100,000 rows from a recordset, against filling a plain Qt item
// model with the same values and showing it in a table view. Prints both times and
// their ratio (goal: the grid at most 1.5 times the plain model); also autosizing and
// scrolling on the full grid, and the job list's fill in batches with its row colours.
#include "bench/Esecuzione.h"
#include "platform/types/ItalianFormat.h"
#include "platform/ui/Grid.h"
#include "platform/ui/testing/MemoryRecordset.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kRows = 100000;

fx::db::FieldInfo field(const char* name, fx::db::ColumnKind kind)
{
    fx::db::FieldInfo f;
    f.name = QString::fromLatin1(name);
    f.kind = kind;
    return f;
}

// A job-list-like result: numbers, texts, dates, an amount and a flag.
fx::ui::testing::MemoryRecordset& recordset()
{
    using fx::Value;
    using K = fx::db::ColumnKind;
    static fx::ui::testing::MemoryRecordset rs = [] {
        std::vector<std::vector<Value>> rows;
        rows.reserve(kRows);
        const QDate start(2020, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            rows.push_back({Value(i + 1), Value(100000 + i), Value(start.addDays(i % 2000)),
                Value(QStringLiteral("Marca %1").arg(i % 37)), Value(QStringLiteral("Modello %1").arg(i % 501)),
                Value(QStringLiteral("SN%1").arg(i * 7919)), Value(fx::Currency::fromRaw(i * 125)), Value(i % 3 == 0),
                Value(QStringLiteral("Committente %1").arg(i % 97))});
        }
        return fx::ui::testing::MemoryRecordset(
            {field("ID", K::AutoIncrement), field("NumeroScheda", K::Integer), field("DataIngresso", K::DateTime),
                field("Marca", K::Text), field("Modello", K::Text), field("SerialNumber", K::Text),
                field("CostoAddebitato", K::Money), field("isRiconsegnato", K::Bit), field("Committente", K::Text)},
            std::move(rows));
    }();
    return rs;
}

void BM_GridFillFromRecordset(benchmark::State& state)
{
    auto& rs = recordset();
    for (auto _ : state) {
        fx::ui::Grid grid;
        rs.moveFirst();
        grid.fillFromRecordset(rs);
        if (grid.rows() != kRows + 1) {
            state.SkipWithError("the grid does not hold every row");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridFillFromRecordset)->Unit(benchmark::kMillisecond);

void BM_StandardItemModelFill(benchmark::State& state)
{
    auto& rs = recordset();
    for (auto _ : state) {
        QTableView view;
        auto* model = new QStandardItemModel(&view);
        const int fields = rs.fieldCount();
        QStringList headers;
        for (int i = 0; i < fields; ++i) headers << rs.fieldInfo(i).name;
        model->setColumnCount(fields);
        model->setHorizontalHeaderLabels(headers);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QList<QStandardItem*> row;
            row.reserve(fields);
            for (int i = 0; i < fields; ++i) row << new QStandardItem(fx::italian::text(rs.value(i)));
            model->appendRow(row);
        }
        view.setModel(model);
        if (model->rowCount() != kRows) {
            state.SkipWithError("the model does not hold every row");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StandardItemModelFill)->Unit(benchmark::kMillisecond);

// Fitting all columns of a 100,000-row grid to their texts (bounded sample).
void BM_GridAutoSize(benchmark::State& state)
{
    auto& rs = recordset();
    fx::ui::Grid grid;
    rs.moveFirst();
    grid.fillFromRecordset(rs);
    for (auto _ : state) grid.autoSize(1, grid.cols() - 1);
}
BENCHMARK(BM_GridAutoSize)->Unit(benchmark::kMillisecond);

// Scrolling through a 100,000-row grid: 50 jumps, each painted.
void BM_GridScrollAndPaint(benchmark::State& state)
{
    auto& rs = recordset();
    fx::ui::Grid grid;
    grid.resize(1000, 600);
    rs.moveFirst();
    grid.fillFromRecordset(rs);
    grid.setCellBackColor(1, 0, kRows / 2, 4, 0x00FFFF);
    for (auto _ : state) {
        for (int i = 1; i <= 50; ++i) {
            grid.setTopRow(i * (kRows / 51));
            benchmark::DoNotOptimize(grid.grab());
        }
    }
}
BENCHMARK(BM_GridScrollAndPaint)->Unit(benchmark::kMillisecond);

// The job list's way over 100,000 rows: a first screen sized to its texts, the rest in
// batches, every row not returned coloured from the ID to the last column and every
// twentieth marked in the fixed column.
void BM_GridListFill(benchmark::State& state)
{
    auto& rs = recordset();
    const auto colour = [](fx::ui::Grid& grid, int first, int last) {
        for (int r = first; r <= last; ++r) {
            if (grid.textMatrix(r, 8) != QLatin1String("-1"))
                grid.setCellBackColor(r, 1, r, grid.cols() - 1, 0x80FFFF);
            if (r % 20 == 0)
                grid.setCellBackColor(r, 0, r, 0, 0xFF8080);
        }
    };
    for (auto _ : state) {
        fx::ui::Grid grid;
        rs.moveFirst();
        bool more = grid.fillFromRecordset(rs, 500);
        colour(grid, 1, grid.rows() - 1);
        grid.autoSize(0, grid.cols() - 1);
        while (more) {
            const int first = grid.rows();
            more = grid.appendFromRecordset(rs, 2000);
            colour(grid, first, grid.rows() - 1);
        }
        if (grid.rows() != kRows + 1) {
            state.SkipWithError("the grid does not hold every row");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridListFill)->Unit(benchmark::kMillisecond);

// Keeps the mean time of each benchmark to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime(); // in the benchmark's unit (ms)
        }
    }
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fx::bench::inizializza(&argc, argv);
    RatioReporter reporter;
    const bool riuscito = fx::bench::esegui(&reporter);
    const auto grid = reporter.ms.find("BM_GridFillFromRecordset");
    const auto plain = reporter.ms.find("BM_StandardItemModelFill");
    if (grid != reporter.ms.end() && plain != reporter.ms.end() && plain->second > 0) {
        std::printf("Grid fill of %d rows: %.1f ms; plain item model: %.1f ms; ratio %.2f (goal <= 1.50)\n", kRows, grid->second,
            plain->second, grid->second / plain->second);
    }
    benchmark::Shutdown();
    return riuscito ? 0 : 1;
}
