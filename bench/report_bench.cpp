// Rendering a 1,000-row list report (about 40 pages) to PDF: page composition, then the
// PDF file, against the same pages drawn with QPdfWriter alone (the fonts made once, each
// text, line and fill drawn where the report puts it). Repetitions are interleaved; the
// ratio of the medians per page is printed at the end (goal: at most 1.5).
#include "bench/Esecuzione.h"
#include "bench/MedianReporter.h"
#include "platform/report/Output.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/types/ItalianFormat.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace fx::report;
using fx::Currency;
using fx::Value;

constexpr int kRows = 1000;

// The data set is fixed, so each run composes the same list. Integer division by 250 gives four
// principals of 250 consecutive cards (cards 0 to 249 are "Committente 0", 750 to 999 "Committente
// 3"). Rows of one principal must stay adjacent, because the report groups on Committente.
std::unique_ptr<MemoryRows> rows()
{
    auto r = std::make_unique<MemoryRows>(QStringList{
        "NumeroScheda", "Committente", "DataIngresso", "MarcaModello", "SerialNumber", "StatoRiparazione", "CostoAddebitato"});
    // The largest products, 999 * 7919 = 7911081 and 999 * 12345 = 12332655, fit an int; raising
    // kRows a lot needs a check here. Dates repeat after 300 rows.
    for (int i = 0; i < kRows; ++i)
        r->addRow({Value(10000 + i), Value(QStringLiteral("Committente %1").arg(i / 250)),
            Value(QDate(2024, 1, 1).addDays(i % 300)), Value(QStringLiteral("Marca %1 Modello %2").arg(i % 17).arg(i % 53)),
            Value(QStringLiteral("SN%1").arg(i * 7919)), Value(QStringLiteral("RIPARATO")), Value(Currency::fromRaw(i * 12345))});
    return r;
}

// A device list like the job list's: title, column captions, one line per card with
// alternate shading, a count and a sum per principal, "Pag. N/M" in the footer.
class DeviceList : public Report {
public:
    // The constructor only lays out the sections and installs the onFormat handlers; the rows come
    // later through setRows. The handlers capture this, so a report must stay at the address where
    // it was built.
    DeviceList()
    {
        page.setMargins(500);
        printWidth = 10750;
        const FontSpec small{QStringLiteral("Tahoma"), 8.5};
        Section& ph = pageHeader();
        ph.height = 1170;
        ph.addLabel(QStringLiteral("lblTitoloStampa"), 0, 0, 10000, 450, QStringLiteral("Elenco Apparecchiature")).font
            = {QStringLiteral("Tahoma"), 16, true};
        ph.addLabel(QStringLiteral("lblParametri"), 0, 500, 10000, 250, QStringLiteral("Parametri di stampa:")).font
            = {QStringLiteral("Verdana"), 8.5};
        auto& box = ph.addShape(QStringLiteral("Shape1"), 0, 850, 10750, 300);
        box.backStyle = BackStyle::Opaque;
        box.backColor = QColor(224, 224, 224);
        // Captions start 1780 apart and are 1700 wide: the sixth begins at 5 * 1780 = 8900 and
        // ends at 10600, inside the print width of 10750. The detail fields below repeat the same
        // step, so a change here must be made there too.
        int x = 0;
        for (const char* intestazione : {"N. Scheda", "Data in", "Marca e modello", "Seriale", "Stato", "Costo"}) {
            ph.addLabel(QString::fromLatin1(intestazione), x, 880, 1700, 250, QString::fromLatin1(intestazione)).font
                = {QStringLiteral("Tahoma"), 8.5, true};
            x += 1780;
        }
        Group& g
            = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("GroupFooter1"), 400, 465, QStringLiteral("Committente"));
        g.header.addField(QStringLiteral("fldCommittente"), 0, 50, 10750, 300, QStringLiteral("Committente")).font
            = {QStringLiteral("Verdana"), 12};
        // Shading restarts with each principal, so the first card under a group header is always
        // unshaded, whatever the last card of the group before was.
        g.header.onFormat = [this] { shaded_ = false; };
        Section& d = detail();
        d.height = 500;
        d.backColor = QColor(224, 224, 224);
        const char* columns[][2] = {{"NumeroScheda", ""}, {"DataIngresso", "dd/mm/yyyy"}, {"MarcaModello", ""},
            {"SerialNumber", ""}, {"StatoRiparazione", ""}, {"CostoAddebitato", "#,##0.00"}};
        x = 0;
        for (const auto& c : columns) {
            d.addField(QString::fromLatin1(c[0]), x, 0, 1700, 250, QString::fromLatin1(c[0]), QString::fromLatin1(c[1])).font
                = small;
            x += 1780;
        }
        // This field is given no data column; the detail handler writes its text for every card.
        d.addField(QStringLiteral("fldDifetto"), 0, 250, 10000, 240).font = small;
        // Count and sum are gathered here rather than read from the data, so they hold only if
        // this runs once per card. The amount is read from the field, which must already carry the
        // current row's value.
        d.onFormat = [this] {
            ++count_;
            sum_ += field(QStringLiteral("CostoAddebitato")).toCurrency();
            control<Field>(QStringLiteral("fldDifetto")).text = QStringLiteral("Sostituzione display . Pulizia connettore");
            // The flag is used first and flipped after: from false, the first card is transparent,
            // the second opaque, the third transparent again.
            detail().backStyle = shaded_ ? BackStyle::Opaque : BackStyle::Transparent;
            shaded_ = !shaded_;
        };
        g.footer.addLine(QStringLiteral("Line1"), 0, 0, 10750, 0);
        g.footer.addLabel(QStringLiteral("lblTotUnita"), 0, 60, 6000, 250, QString()).font = small;
        g.footer.addField(QStringLiteral("fldTotCosto"), 8900, 60, 1700, 250).font = {QStringLiteral("Tahoma"), 8.5, true};
        // The totals are written before they are cleared. Clearing them here starts the next
        // principal from zero; with this data each footer should show 250 cards.
        g.footer.onFormat = [this] {
            control<Label>(QStringLiteral("lblTotUnita")).text
                = QStringLiteral("Nr. di apparecchiature elencate: ") + QString::number(count_);
            control<Field>(QStringLiteral("fldTotCosto")).text = fx::italian::format(sum_, QStringLiteral("#,##0.00"));
            count_ = 0;
            sum_ = Currency();
        };
        Section& pf = pageFooter();
        pf.height = 585;
        pf.addLine(QStringLiteral("Line2"), 0, 0, 10750, 0);
        pf.addLabel(QStringLiteral("lblPag"), 0, 100, 400, 250, QStringLiteral("Pag.")).font = small;
        // The two special fields take the page number and the page count instead of a column. The
        // total can be known only once the last page is composed.
        pf.addField(QStringLiteral("fldPagN"), 420, 100, 300, 250).special = Field::Special::PageNumber;
        pf.addLabel(QStringLiteral("lblBarra"), 720, 100, 100, 250, QStringLiteral("/")).font = small;
        pf.addField(QStringLiteral("fldPagTot"), 830, 100, 300, 250).special = Field::Special::PageCount;
        pf.addLabel(QStringLiteral("lblDataOraStampa"), 7000, 100, 3700, 250, QStringLiteral("01/01/2025 10:00:00")).font
            = {QStringLiteral("Tahoma"), 7};
    }

private:
    int count_ = 0;
    Currency sum_;
    bool shaded_ = false;
};

// Everything is inside the timed loop: building the report and its rows, composing the pages and
// writing the file. The same path is written again at each iteration, and the page count outlives
// the document so that it can be reported as a counter.
void ListToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.pdf"));
    int pages = 0;
    for (auto _ : state) {
        DeviceList report;
        report.setRows(rows());
        const Document doc = report.run();
        writePdf(doc, path);
        pages = doc.pageCount();
        if (pages < 1 || QFileInfo(path).size() == 0) {
            state.SkipWithError("no page written");
            break;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(ListToPdf)->Unit(benchmark::kMillisecond)->MinTime(fx::bench::tempoMinimo(2.0));

// The same pages with QPdfWriter and QPainter alone: what a program drawing its list by
// hand does, with its fonts made once.
void BareWriter(benchmark::State& state)
{
    // The pages are composed once before the loop, so the timed part is only the drawing of items
    // whose places are already worked out.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nuda.pdf"));
    DeviceList report;
    report.setRows(rows());
    const Document doc = report.run();
    // Bold is made part of the family name in the key, so Tahoma 8.5 and "Tahoma bold" 8.5 get
    // separate fonts. References into a std::map stay valid when others are added, which lets
    // fontOf return one.
    std::map<std::pair<QString, double>, QFont> fonts;
    auto fontOf = [&fonts](const FontSpec& f) -> const QFont& {
        auto [it, added] = fonts.try_emplace({f.bold ? f.family + QStringLiteral(" bold") : f.family, f.size});
        if (added)
            it->second = makeFont(f);
        return it->second;
    };
    for (auto _ : state) {
        QPdfWriter writer(path);
        // At 1440 dots per inch a drawing unit is 1/1440 inch, and the item coordinates are used
        // unscaled. Resolution and layout are set before the painter starts, since that opens the
        // first page.
        writer.setResolution(1440);
        writer.setPageLayout(doc.pageLayout());
        QPainter p(&writer);
        for (int i = 0; i < doc.pageCount(); ++i) {
            // The painter has already opened the first page; calling newPage for it as well would
            // leave a blank page in front.
            if (i > 0)
                writer.newPage();
            for (const PageItem& item : doc.pages[size_t(i)].items) {
                switch (item.kind) {
                case PageItem::Kind::Fill:
                    p.fillRect(item.rect, item.fill);
                    break;
                case PageItem::Kind::Line:
                    p.setPen(QPen(item.color, item.lineWidth));
                    p.drawLine(item.line);
                    break;
                case PageItem::Kind::Text: {
                    const QFont& f = fontOf(item.font);
                    p.setFont(f);
                    p.setPen(item.color);
                    // With a point, drawText places the baseline, while the item gives the top of
                    // its box, so the font's ascent is added.
                    p.drawText(QPointF(item.rect.left(), item.rect.top() + QFontMetricsF(f).ascent()), item.text);
                    break;
                }
                default:
                    break;
                }
            }
        }
        // Ending the painter completes the PDF, so that work is counted in the iteration.
        p.end();
    }
    state.counters["pages"] = doc.pageCount();
}
BENCHMARK(BareWriter)->Unit(benchmark::kMillisecond)->MinTime(fx::bench::tempoMinimo(2.0));

// The two halves apart: composing the pages, and writing composed pages to the file.
void ListCompose(benchmark::State& state)
{
    for (auto _ : state) {
        DeviceList report;
        report.setRows(rows());
        // The composed document is otherwise unused; this keeps the compiler from dropping the
        // work.
        benchmark::DoNotOptimize(report.run());
    }
}
BENCHMARK(ListCompose)->Unit(benchmark::kMillisecond);

void ListWritePdf(benchmark::State& state)
{
    QTemporaryDir dir;
    DeviceList report;
    report.setRows(rows());
    const Document doc = report.run();
    // Only the writing is timed; the document was composed above and is reused.
    for (auto _ : state) writePdf(doc, dir.filePath(QStringLiteral("lista.pdf")));
}
BENCHMARK(ListWritePdf)->Unit(benchmark::kMillisecond);

// Each repetition counts its time per page.
class PageReporter : public fx::bench::MedianReporter {
protected:
    // A run of 120 ms with a "pages" counter of 40 counts as 3 ms. Benchmarks that set no such
    // counter, such as ListCompose and ListWritePdf, are divided by 1 and keep their time for the
    // whole list.
    double value(const Run& r) const override
    {
        const auto pages = r.counters.find("pages");
        const double perPage = pages != r.counters.end() && pages->second.value > 0 ? pages->second.value : 1;
        return r.GetAdjustedRealTime() / perPage;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is made, so it must be set before
    // that. A platform already chosen in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fx::bench::inizializza(&argc, argv, {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true"});
    PageReporter reporter;
    const bool riuscito = fx::bench::esegui(&reporter);
    const double report = reporter.median("ListToPdf");
    const double bare = reporter.median("BareWriter");
    // Both medians must be positive, which also rules out a division by zero. Medians of 3.00 and
    // 2.50 print a ratio of 1.20.
    if (report > 0 && bare > 0)
        std::printf("\nms per page, medians: report to PDF %.2f, QPdfWriter alone %.2f; ratio %.2f (goal <= 1.5)\n", report, bare,
            report / bare);
    benchmark::Shutdown();
    // The exit code follows the run alone; a ratio above the goal is printed but does not fail the
    // program.
    return riuscito ? 0 : 1;
}
