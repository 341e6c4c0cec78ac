// The job list over a shop's whole history: 100,000 cards. Measures, on SQLite and (with
// FIXORA_BENCH_PG or FIXORA_TEST_PG) on PostgreSQL, the window's search (builder, query,
// first screen of rows, colours, column sizes) for the default filter and for the serial
// and customer-name searches, the fill of every row of the default search, and the same
// statement read through the layer alone and through the raw C API (SQLite) or libpq.
// The serial search is also measured at 10,000 cards and (FIXORA_BENCH_MILIONE=1, a fill of
// a minute or two) at 1,000,000: the quick mode of the test run keeps 10,000 and 100,000, whose
// ratio shows the index at work as well. Both searches against the conditions that had no index
// ("before"), interleaved in one run; the window's search without the pool of sessions.
// The window's search against a kept connection: the same benchmarks of a build from before
// searches had connections of their own (its window kept one; the cards, filters and clicks are
// the same), run in turn with this build's; on SQLite by instructions per click, under
// valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='fx::joblist::frmSchede::cmdCerca_Click()' --dump-after='*finestraCerca*'
// (each dump: the clicks of one run, their count in the calls of cmdCerca_Click), where the
// share of RicercaElenco::riapriConnessione is also what the connection of its own costs.
#include "bench/ElencoDiProva.h"
#include "bench/Esecuzione.h"
#include "main/frame/Contesto.h"
#include "main/joblist/DatiElenco.h"
#include "main/joblist/ElencoSchede.h"
#include "main/joblist/frmSchede.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/SqliteFunctions.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/Schema.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <malloc.h>
#include <map>
#include <sqlite3.h>

using namespace fx;

namespace {

constexpr int Schede = 100000;

struct Banco {
    QTemporaryDir dir;
    QString cs;
    frame::Contesto contesto; // the windows' context: the bench's database, no operator
    std::unique_ptr<db::Connection> conn;
    bool pg = false;
    ~Banco()
    {
        if (!pg || !conn)
            return;
        conn.reset();
        db::PgConnection::dropDatabase(db::ConnectionString::parse(cs));
    }
};

Banco* banco(bool pg, int schede = Schede)
{
    static std::map<std::pair<bool, int>, std::unique_ptr<Banco>> banchi;
    auto& b = banchi[{pg, schede}];
    if (b)
        return b->conn ? b.get() : nullptr;
    b = std::make_unique<Banco>();
    b->pg = pg;
    if (pg) {
        const QString server = qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG"));
        if (server.isEmpty())
            return nullptr;
        const db::ConnectionString s = db::ConnectionString::parse(server);
        b->cs = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=fixora_joblist_bench_%3_%4;User ID=%5")
                    .arg(s.host)
                    .arg(s.port)
                    .arg(QCoreApplication::applicationPid())
                    .arg(schede)
                    .arg(s.user);
    } else {
        b->cs = db::ConnectionString::sqlite(b->dir.filePath(QStringLiteral("bench.db")));
    }
    bench::ReporterDelBanco r;
    schema::creaDatabase(b->cs, schema::VersioneCorrente, r);
    if (!r.errori.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errori.join(u'\n')));
        return nullptr;
    }
    b->contesto.StrConnessioneDB = b->contesto.StrConnessioneCorrente = b->cs;
    b->conn = db::Connection::open(b->cs);
    bench::riempi(*b->conn, schede);
    shared::impostaCartellaProgramma(b->dir.path());
    return b.get();
}

// Tutte: every card since 2000, the broad search that matches the whole history.
enum class Ricerca { Predefinita, Seriale, Nome, Tutte };

// The window opened on the bench's database, with the filters of the search.
std::unique_ptr<joblist::frmSchede> finestra(Banco& b)
{
    b.conn->execute(QStringLiteral("Update TImpostazioni Set FiltriRicercaDefault = Null"));
    auto f = std::make_unique<joblist::frmSchede>(b.contesto);
    f->Form_Load();
    f->completaCaricamento();
    return f;
}

void imposta(joblist::frmSchede& f, Ricerca r)
{
    auto* seriale = f.findChild<QLineEdit*>(QStringLiteral("txtNumeroSeriale"));
    auto* cliente = f.findChild<QLineEdit*>(QStringLiteral("txtNomeCliente"));
    auto* parte = f.findChild<QCheckBox*>(QStringLiteral("chkClienteFullText"));
    seriale->clear();
    cliente->clear();
    parte->setChecked(false);
    f.findChild<QLineEdit*>(QStringLiteral("txtDataIngressoDal"))
        ->setText(r == Ricerca::Predefinita ? QDate::currentDate().addDays(-180).toString(QStringLiteral("dd/MM/yyyy"))
                                            : QStringLiteral("01/01/2000"));
    if (r == Ricerca::Seriale)
        seriale->setText(QStringLiteral("35000000"));
    if (r == Ricerca::Nome) {
        cliente->setText(QStringLiteral("Cognome42"));
        parte->setChecked(true);
    }
}

// The window's "Cerca": builder, query, first screen of rows, colours, column sizes. With
// daFermo, each search starts with the previous list complete (timing paused meanwhile), as
// the first search of a window does; otherwise it drops the rows the previous one still had
// to give.
void finestraCerca(benchmark::State& state, bool pg, Ricerca r, bool tutte, bool daFermo = false)
{
    Banco* b = banco(pg);
    if (!b) {
        state.SkipWithError("no PostgreSQL server (FIXORA_BENCH_PG)");
        return;
    }
    // Peak of the heap the window holds with its list, above the heap before it opened.
    const auto heapMB = [] {
        const struct mallinfo2 m = mallinfo2();
        return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
    };
    const double prima = heapMB();
    double picco = 0;
    auto f = finestra(*b);
    imposta(*f, r);
    auto* cerca = f->findChild<QPushButton*>(QStringLiteral("cmdCerca"));
    auto* grid = f->findChild<ui::Grid*>(QStringLiteral("FG"));
    for (auto _ : state) {
        if (daFermo) {
            state.PauseTiming();
            f->completaCaricamento();
            state.ResumeTiming();
        }
        cerca->click();
        if (tutte) {
            f->completaCaricamento();
            picco = std::max(picco, heapMB() - prima);
        }
        benchmark::DoNotOptimize(grid->rows());
    }
    f->completaCaricamento();
    // Every search of the bench finds cards.
    if (grid->rows() < 2)
        state.SkipWithError("the search found no card");
    state.counters["righe"] = grid->rows() - 1;
    if (tutte)
        state.counters["picco_MB"] = picco;
}

// The statement of a search as the list composes it now, as the last release composed it
// (the name search only: the full-text phrase over the names, then every card of the customers
// found) or with the conditions as they were before their indexes.
enum class Forma { Nuova, Ieri, Prima };

// The name search of the last release, kept to compare its rows and its speed with today's.
const QString NomeDiIeri = QStringLiteral(
    " and TApparecchi.ID In (Select A.ID From TApparecchi A Where A.ID_Cliente In (Select rowid From TClienti_Trigrammi "
    "Where TClienti_Trigrammi Match ?)) and TClienti.NomeCognome Like ?");

joblist::FiltriElenco filtriDi(Ricerca r)
{
    joblist::FiltriElenco f;
    f.dataIngressoDal = r == Ricerca::Predefinita ? QDate::currentDate().addDays(-180).toString(QStringLiteral("dd/MM/yyyy"))
                                                  : QStringLiteral("01/01/2000");
    f.dataIngressoAl = QStringLiteral("31/12/%1").arg(QDate::currentDate().year());
    if (r == Ricerca::Seriale)
        f.numeroSeriale = QStringLiteral("35000000");
    if (r == Ricerca::Nome) {
        f.nomeCliente = QStringLiteral("Cognome42");
        f.clienteFullText = true;
    }
    return f;
}

joblist::QueryElenco query(Banco& b, Ricerca r, Forma forma = Forma::Nuova)
{
    const joblist::FiltriElenco f = filtriDi(r);
    joblist::ContestoElenco c;
    const QString campi = joblist::leggiColonneElenco(*b.conn).strCampiElenco;
    if (forma == Forma::Nuova)
        return joblist::componiRicerca(*b.conn, f, c, campi);
    c.adesso = QDateTime::currentDateTime();
    joblist::QueryElenco q = joblist::QueryElencoSchede(f, c).componi(campi);
    if (forma == Forma::Ieri && r == Ricerca::Nome && !b.pg) {
        const QString semplice = QStringLiteral(" and TClienti.NomeCognome Like ?");
        if (!q.where.sql.contains(semplice) || q.where.params.size() != 1)
            qFatal("the name search's plain condition is not where the bench expects it");
        q.where.sql.replace(semplice, NomeDiIeri);
        q.where.params = {u'"' + f.nomeCliente + u'"', q.where.params.front()};
    }
    return q;
}

void soloQuery(benchmark::State& state, bool pg, Ricerca r, int righe, int schede = Schede, Forma forma = Forma::Nuova)
{
    Banco* b = banco(pg, schede);
    if (!b) {
        state.SkipWithError("no PostgreSQL server (FIXORA_BENCH_PG)");
        return;
    }
    const joblist::QueryElenco q = query(*b, r, forma);
    long long n = 0;
    for (auto _ : state) {
        auto rs = b->conn->openRecordset(q.sql(), db::CursorType::ForwardPaged, q.valori());
        n = 0;
        for (; !rs->eof() && n < righe; rs->moveNext(), ++n)
            for (int i = 0; i < rs->fieldCount(); ++i) benchmark::DoNotOptimize(rs->value(i));
    }
    if (n == 0)
        state.SkipWithError("the search found no card");
    state.counters["righe"] = double(n);
}

// SQLite's C API on the translated statement, the values bound.
void grezzo(benchmark::State& state, Ricerca r, int righe, int schede = Schede)
{
    Banco* b = banco(false, schede);
    const joblist::QueryElenco q = query(*b, r);
    const QByteArray sql = b->conn->translate(q.sql()).toUtf8();
    sqlite3* h = nullptr;
    sqlite3_open_v2(b->dir.filePath(QStringLiteral("bench.db")).toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    // The suite's collation and functions, as every connection of the suite has them.
    db::registerSqliteFunctions(h);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(h));
            break;
        }
        const Params v = q.valori();
        for (int i = 0; i < int(v.size()); ++i) {
            const QByteArray t = v[std::size_t(i)].toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        long long n = 0;
        while (n < righe && sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            ++n;
        }
        sqlite3_finalize(st);
        if (n == 0) {
            state.SkipWithError("the search found no card");
            break;
        }
    }
    sqlite3_close(h);
}

// libpq on the translated statement, the values as text parameters, the rows read as text.
void grezzoPg(benchmark::State& state, Ricerca r, int righe, int schede = Schede)
{
    Banco* b = banco(true, schede);
    if (!b) {
        state.SkipWithError("no PostgreSQL server (FIXORA_BENCH_PG)");
        return;
    }
    const joblist::QueryElenco q = query(*b, r);
    const QByteArray sql = b->conn->translate(q.sql()).toUtf8();
    const db::ConnectionString s = db::ConnectionString::parse(b->cs);
    const QByteArray info
        = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'").arg(s.host).arg(s.port).arg(s.database, s.user).toUtf8();
    PGconn* h = PQconnectdb(info.constData());
    if (PQstatus(h) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(h));
        PQfinish(h);
        return;
    }
    std::vector<QByteArray> testi;
    for (const Value& v : q.valori()) testi.push_back(v.toString().toUtf8());
    std::vector<const char*> valori;
    for (const QByteArray& t : testi) valori.push_back(t.constData());
    for (auto _ : state) {
        PGresult* res = PQexecParams(h, sql.constData(), int(valori.size()), nullptr, valori.data(), nullptr, nullptr, 0);
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(res));
            PQclear(res);
            break;
        }
        const int n = std::min(righe, PQntuples(res));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < PQnfields(res); ++j) benchmark::DoNotOptimize(PQgetvalue(res, i, j));
        PQclear(res);
        if (n == 0) {
            state.SkipWithError("the search found no card");
            break;
        }
    }
    PQfinish(h);
}

// The cards of the broad search in the list's order, on one engine: the check that the
// PostgreSQL list gives what SQLite's gives, whatever plan the server picks.
std::vector<long long> righeBroad(Banco& b)
{
    const joblist::QueryElenco q = query(b, Ricerca::Tutte);
    std::vector<long long> id;
    for (auto rs = joblist::apriRicerca(*b.conn, q); !rs->eof(); rs->moveNext()) id.push_back(rs->value(1).toInt());
    return id;
}

constexpr int Schermo = 500;
constexpr int Tutte = Schede;

std::vector<int> misure()
{
    std::vector<int> m{10000, Schede};
    if (qEnvironmentVariableIntValue("FIXORA_BENCH_MILIONE") == 1)
        m.push_back(1000000);
    return m;
}

void registra()
{
    const struct {
        const char* nome;
        Ricerca r;
    } ricerche[]
        = {{"Default", Ricerca::Predefinita}, {"Serial", Ricerca::Seriale}, {"Name", Ricerca::Nome}, {"Broad", Ricerca::Tutte}};
    for (bool pg : {false, true}) {
        const std::string motore = pg ? "PostgreSQL" : "SQLite";
        for (const auto& x : ricerche) {
            benchmark::RegisterBenchmark(("BM_Window" + std::string(x.nome) + "/" + motore).c_str(),
                [pg, r = x.r](benchmark::State& s) { finestraCerca(s, pg, r, false, r == Ricerca::Tutte); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Layer" + std::string(x.nome) + "/" + motore).c_str(),
                [pg, r = x.r](benchmark::State& s) { soloQuery(s, pg, r, Schermo); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Raw" + std::string(x.nome) + "/" + motore).c_str(),
                [pg, r = x.r](benchmark::State& s) { pg ? grezzoPg(s, r, Schermo) : grezzo(s, r, Schermo); })
                ->Unit(benchmark::kMillisecond);
        }
        // The window without a pool: each search on a new session, as before it.
        for (const auto& x : {ricerche[0], ricerche[1], ricerche[2]})
            benchmark::RegisterBenchmark(("BM_WindowUnpooled" + std::string(x.nome) + "/" + motore).c_str(),
                [pg, r = x.r](benchmark::State& s) {
                    const bench::SenzaPool senza;
                    finestraCerca(s, pg, r, false);
                })
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_WindowDefaultAllRows/" + motore).c_str(), [pg](benchmark::State& s) {
            finestraCerca(s, pg, Ricerca::Predefinita, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LayerDefaultAllRows/" + motore).c_str(), [pg](benchmark::State& s) {
            soloQuery(s, pg, Ricerca::Predefinita, Tutte);
        })->Unit(benchmark::kMillisecond);
        // The broad search again while its previous list still streams, and every row of it.
        benchmark::RegisterBenchmark(("BM_WindowBroadAgain/" + motore).c_str(), [pg](benchmark::State& s) {
            finestraCerca(s, pg, Ricerca::Tutte, false);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_WindowBroadAllRows/" + motore).c_str(), [pg](benchmark::State& s) {
            finestraCerca(s, pg, Ricerca::Tutte, true);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LayerBroadAllRows/" + motore).c_str(), [pg](benchmark::State& s) {
            soloQuery(s, pg, Ricerca::Tutte, Tutte);
        })->Unit(benchmark::kMillisecond);
        // The indexed searches against their raw statement, against the conditions before their
        // indexes and (the name search on SQLite) against the last release's statement, in turn
        // (three repetitions each, the median kept).
        for (int n : misure())
            for (const auto& x : {ricerche[1], ricerche[2]}) {
                const std::string suff = std::string(x.nome) + "/" + motore + "/" + std::to_string(n);
                for (int giro = 0; giro < 3; ++giro) {
                    benchmark::RegisterBenchmark(("BM_Indexed" + suff).c_str(), [pg, r = x.r, n](benchmark::State& s) {
                        soloQuery(s, pg, r, Schermo, n);
                    })->Unit(benchmark::kMillisecond);
                    benchmark::RegisterBenchmark(("BM_Raw" + suff).c_str(), [pg, r = x.r, n](benchmark::State& s) {
                        pg ? grezzoPg(s, r, Schermo, n) : grezzo(s, r, Schermo, n);
                    })->Unit(benchmark::kMillisecond);
                    benchmark::RegisterBenchmark(("BM_Before" + suff).c_str(), [pg, r = x.r, n](benchmark::State& s) {
                        soloQuery(s, pg, r, Schermo, n, Forma::Prima);
                    })->Unit(benchmark::kMillisecond);
                    if (x.r == Ricerca::Nome && !pg)
                        benchmark::RegisterBenchmark(("BM_Last" + suff).c_str(), [n](benchmark::State& s) {
                            soloQuery(s, false, Ricerca::Nome, Schermo, n, Forma::Ieri);
                        })->Unit(benchmark::kMillisecond);
                }
            }
    }
}

// The name search's rows now and with the last release's statement, every row in its order,
// at each size measured (a difference fails the run); the plans of both statements.
bool confrontaNomi()
{
    bool uguali = true;
    std::printf("\nname search on SQLite, rows now against the last release's statement\n");
    for (int n : misure()) {
        Banco* b = banco(false, n);
        if (!b)
            return false;
        const auto righe = [b](const joblist::QueryElenco& q) {
            std::vector<long long> id;
            for (auto rs = b->conn->openRecordset(q.sql(), db::CursorType::ForwardOnly, q.valori()); !rs->eof(); rs->moveNext())
                id.push_back(rs->value(1).toInt());
            return id;
        };
        const auto piano = [b](const joblist::QueryElenco& q) {
            QString t;
            for (auto rs = b->conn->openRecordset(
                     QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql(), db::CursorType::ForwardOnly, q.valori());
                 !rs->eof(); rs->moveNext())
                t += QStringLiteral("    ") + rs->value(3).toString() + u'\n';
            return t;
        };
        const joblist::QueryElenco ora = query(*b, Ricerca::Nome), ieri = query(*b, Ricerca::Nome, Forma::Ieri);
        const std::vector<long long> a = righe(ora), v = righe(ieri);
        std::printf("  %d cards: %zu rows now, %zu before, %s\n", n, a.size(), v.size(), a == v ? "the same" : "DIFFERENT");
        uguali = uguali && a == v && !a.empty();
        if (n == misure().back())
            std::printf("  plan now:\n%s  plan of the last release:\n%s", qPrintable(piano(ora)), qPrintable(piano(ieri)));
    }
    return uguali;
}

class Tempi : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
    }
    // The median of the repetitions.
    double tempo(const std::string& nome) const
    {
        const auto i = ms.find(nome);
        if (i == ms.end() || i->second.empty())
            return -1.0;
        std::vector<double> v = i->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::map<std::string, std::vector<double>> ms;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::inizializza(&argc, argv);
    registra();
    Tempi t;
    bool riuscito = bench::esegui(&t);
    const auto cella = [](double v) { return v < 0 ? QByteArray("-") : QByteArray::number(v, 'f', 2); };
    const auto rapporto = [](double a, double b) { return a > 0 && b > 0 ? QByteArray::number(a / b, 'f', 2) : QByteArray("-"); };
    std::printf(
        "\njob list over %d cards, ms per search (goal: first screen under 200 ms, the broad search on PostgreSQL under 50 ms)\n",
        Schede);
    // Writes and commits cost what a real server's cost only with fsync on.
    if (!qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG")).isEmpty())
        if (Banco* b = banco(true))
            std::printf("PostgreSQL server: fsync=%s\n", qPrintable(b->conn->scalar(QStringLiteral("SHOW fsync")).toString()));
    std::printf("  %-16s %12s %12s %12s %12s %12s %12s %10s %10s\n", "", "window SQL", "layer SQL", "raw SQL", "window PG",
        "layer PG", "raw PG", "win/raw", "win/raw PG");
    for (const char* n : {"Default", "Serial", "Name", "Broad", "BroadAgain", "DefaultAllRows", "BroadAllRows"}) {
        const std::string s(n);
        const double ws = t.tempo("BM_Window" + s + "/SQLite"), rs = t.tempo("BM_Raw" + s + "/SQLite");
        const double wp = t.tempo("BM_Window" + s + "/PostgreSQL"), rp = t.tempo("BM_Raw" + s + "/PostgreSQL");
        std::printf("  %-16s %12s %12s %12s %12s %12s %12s %10s %10s\n", n, cella(ws).constData(),
            cella(t.tempo("BM_Layer" + s + "/SQLite")).constData(), cella(rs).constData(), cella(wp).constData(),
            cella(t.tempo("BM_Layer" + s + "/PostgreSQL")).constData(), cella(rp).constData(), rapporto(ws, rs).constData(),
            rapporto(wp, rp).constData());
    }
    std::printf("\nthe window's search through the pool, and without it (a new session each time), ms\n");
    for (const char* motore : {"SQLite", "PostgreSQL"})
        for (const char* ricerca : {"Default", "Serial", "Name"}) {
            const double w = t.tempo("BM_Window" + std::string(ricerca) + "/" + motore);
            const double u = t.tempo("BM_WindowUnpooled" + std::string(ricerca) + "/" + motore);
            if (w >= 0)
                std::printf("  window %-17s %10s %10s (unpooled) %10s\n", (std::string(ricerca) + "/" + motore).c_str(),
                    cella(w).constData(), cella(u).constData(), rapporto(u, w).constData());
        }
    if (Banco* pg = banco(true))
        if (Banco* sqlite = banco(false)) {
            const std::vector<long long> a = righeBroad(*sqlite), b = righeBroad(*pg);
            std::printf("broad search on PostgreSQL: %zu rows, %s\n", b.size(),
                a == b ? "the cards of SQLite in their order" : "DIFFERENT FROM SQLite");
            riuscito = riuscito && a == b;
        }
    std::printf("\nindexed searches, first screen (%d rows), ms, medians of 3\n", Schermo);
    std::printf("  %-28s %10s %10s %10s %10s %10s %10s %10s\n", "", "indexed", "raw", "before", "last", "idx/raw", "before/idx",
        "last/idx");
    for (const char* motore : {"SQLite", "PostgreSQL"})
        for (const char* ricerca : {"Serial", "Name"})
            for (int n : misure()) {
                const std::string suff = std::string(ricerca) + "/" + motore + "/" + std::to_string(n);
                const double i = t.tempo("BM_Indexed" + suff), r = t.tempo("BM_Raw" + suff), b = t.tempo("BM_Before" + suff);
                const double l = t.tempo("BM_Last" + suff);
                if (i < 0)
                    continue;
                std::printf("  %-28s %10s %10s %10s %10s %10s %10s %10s\n", suff.c_str(), cella(i).constData(),
                    cella(r).constData(), cella(b).constData(), cella(l).constData(), rapporto(i, r).constData(),
                    rapporto(b, i).constData(), rapporto(l, i).constData());
            }
    for (const char* motore : {"SQLite", "PostgreSQL"})
        for (const char* ricerca : {"Serial", "Name"}) {
            const std::string pre = "BM_Indexed" + std::string(ricerca) + "/" + motore + "/";
            const double piccolo = t.tempo(pre + "10000"), medio = t.tempo(pre + "100000"), grande = t.tempo(pre + "1000000");
            std::printf("  %s search growth on %s: 10k -> 100k x%s, 100k -> 1M x%s\n", ricerca, motore,
                rapporto(medio, piccolo).constData(), rapporto(grande, medio).constData());
        }
    const bool uguali = confrontaNomi();
    benchmark::Shutdown();
    return riuscito && uguali ? 0 : 1;
}
