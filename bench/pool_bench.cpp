// The job list's search over 100,000 cards as the window runs it since every search has a
// connection of its own (the previous rows dropped, the connection closed and opened again, the
// statement composed on it, its first screen read), against the same on a connection kept open
// and with no pool (a new session each time), side by side (on the servers also kept and new in
// turn within each iteration, each pair's ratio kept): on SQLite, and on PostgreSQL
// (FIXORA_BENCH_PG or FIXORA_TEST_PG) through its socket and, with FIXORA_BENCH_PG_TCP (a host
// such as 127.0.0.1 of the same server), through TCP as a workstation on a network connects.
// The paired runs time each way on a backend of its own: on a virtual machine, whose CPUs differ
// in speed from one moment to the next, pin the server to one CPU and the bench to another
// (taskset -c), or a pair compares the CPUs its two backends landed on, not the two ways.
// Without FIXORA_BENCH_PG_TCP the TCP cases are not run.
//
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no, FIXORA_BENCH_ITERATIONS=n) each
// benchmark counts only its n searches, one dump each, named after it. FIXORA_BENCH_SQLITE names a file to keep the SQLite
// database in between runs (made when missing), so that a run under callgrind only reads it.
#include "bench/Callgrind.h"
#include "bench/ElencoDiProva.h"
#include "bench/Esecuzione.h"
#include "bench/MedianReporter.h"
#include "main/joblist/DatiElenco.h"
#include "main/joblist/ElencoSchede.h"
#include "platform/db/PgConnection.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>

using namespace fx;

namespace {

constexpr int Schede = 100000;
constexpr int Schermo = 500;

struct Banco {
    QTemporaryDir dir;
    QString cs;
    bool pg = false;
    ~Banco()
    {
        if (pg)
            db::PgConnection::dropDatabase(db::ConnectionString::parse(cs));
    }
};

Banco* banco(bool pg)
{
    static std::map<bool, std::unique_ptr<Banco>> banchi;
    auto& b = banchi[pg];
    if (b)
        return b->cs.isEmpty() ? nullptr : b.get();
    b = std::make_unique<Banco>();
    QString cs;
    if (pg) {
        const QString server = qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG"));
        if (server.isEmpty())
            return nullptr;
        const db::ConnectionString s = db::ConnectionString::parse(server);
        cs = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=fixora_pool_bench_%3;User ID=%4")
                 .arg(s.host)
                 .arg(s.port)
                 .arg(QCoreApplication::applicationPid())
                 .arg(s.user);
        b->pg = true;
    } else {
        const QString kept = qEnvironmentVariable("FIXORA_BENCH_SQLITE");
        cs = db::ConnectionString::sqlite(kept.isEmpty() ? b->dir.filePath(QStringLiteral("bench.db")) : kept);
        if (!kept.isEmpty() && QFileInfo::exists(kept)) {
            b->cs = cs;
            return b.get();
        }
    }
    bench::ReporterDelBanco r;
    schema::creaDatabase(cs, schema::VersioneCorrente, r);
    if (!r.errori.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errori.join(u'\n')));
        return nullptr;
    }
    bench::riempi(*db::Connection::open(cs), Schede);
    b->cs = cs;
    return b.get();
}

enum class Ricerca { Predefinita, Seriale, Nome };
enum class Connessione { Tenuta, Nuova, SenzaPool };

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

// The bench's connection string, through TCP when asked; empty (and the benchmark skipped) when
// the server is missing.
QString stringaDi(benchmark::State& state, bool pg, bool tcp)
{
    Banco* b = banco(pg);
    if (!b) {
        state.SkipWithError("no PostgreSQL server (FIXORA_BENCH_PG)");
        return {};
    }
    QString cs = b->cs;
    if (tcp) {
        const QString host = qEnvironmentVariable("FIXORA_BENCH_PG_TCP");
        cs.replace(QStringLiteral("Host=") + db::ConnectionString::parse(cs).host, QStringLiteral("Host=") + host);
    }
    return cs;
}

// One search's way on a connection: kept open, or closed and opened again before it.
class Cercatore {
public:
    Cercatore(const QString& cs, Ricerca r, Connessione modo)
        : cs_(cs), filtri_(filtriDi(r)), modo_(modo), conn_(db::Connection::open(cs))
    {
        campi_ = joblist::leggiColonneElenco(*conn_).strCampiElenco;
    }
    ~Cercatore()
    {
        rs_.reset();
        conn_.reset();
    }
    // The previous rows dropped, the statement composed and opened, its first screen read.
    void cerca()
    {
        rs_.reset();
        if (modo_ != Connessione::Tenuta) {
            conn_->close();
            conn_ = db::Connection::open(cs_);
        }
        rs_ = joblist::apriRicerca(*conn_, joblist::componiRicerca(*conn_, filtri_, contesto_, campi_));
        righe_ = 0;
        for (; !rs_->eof() && righe_ < Schermo; rs_->moveNext(), ++righe_)
            for (int i = 0; i < rs_->fieldCount(); ++i) benchmark::DoNotOptimize(rs_->value(i));
    }
    long long righe() const { return righe_; }

private:
    QString cs_;
    joblist::FiltriElenco filtri_;
    Connessione modo_;
    joblist::ContestoElenco contesto_;
    std::unique_ptr<db::Connection> conn_;
    QString campi_;
    std::unique_ptr<db::Recordset> rs_;
    long long righe_ = 0;
};

void cerca(benchmark::State& state, const std::string& nome, bool pg, bool tcp, Ricerca r, Connessione modo)
{
    const QString cs = stringaDi(state, pg, tcp);
    if (cs.isEmpty())
        return;
    std::optional<bench::SenzaPool> senza;
    if (modo == Connessione::SenzaPool)
        senza.emplace();
    Cercatore c(cs, r, modo);
    c.cerca();
    c.cerca();
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (auto _ : state) c.cerca();
    CALLGRIND_DUMP_STATS_AT(nome.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
    // Every search of the bench finds more than a screen of cards.
    if (c.righe() != Schermo)
        state.SkipWithError("the search did not give a screen of cards");
    state.counters["righe"] = double(c.righe());
}

double medianaDi(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A search on a kept connection and one on a connection of its own, in turn within each
// iteration (the order swapped every other one), each timed by itself: on a machine whose
// speed drifts, the ratio of each pair holds where the ratio of two separate runs does not.
// The counters give the medians of each way (ms) and of the pairs' ratios.
void coppia(benchmark::State& state, bool pg, bool tcp, Ricerca r)
{
    const QString cs = stringaDi(state, pg, tcp);
    if (cs.isEmpty())
        return;
    Cercatore tenuta(cs, Ricerca(r), Connessione::Tenuta), nuova(cs, Ricerca(r), Connessione::Nuova);
    for (int i = 0; i < 2; ++i) {
        tenuta.cerca();
        nuova.cerca();
    }
    std::vector<double> k, n, rapporti;
    const auto tempo = [](Cercatore& c) {
        const auto t0 = std::chrono::steady_clock::now();
        c.cerca();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    for (auto _ : state) {
        double tk, tn;
        if (k.size() % 2) {
            tn = tempo(nuova);
            tk = tempo(tenuta);
        } else {
            tk = tempo(tenuta);
            tn = tempo(nuova);
        }
        k.push_back(tk);
        n.push_back(tn);
        rapporti.push_back(tn / tk);
        if (tenuta.righe() != Schermo || nuova.righe() != Schermo) {
            state.SkipWithError("the search did not give a screen of cards");
            break;
        }
    }
    state.counters["kept_ms"] = medianaDi(k);
    state.counters["new_ms"] = medianaDi(n);
    state.counters["new/kept"] = medianaDi(rapporti);
}

const char* const Ricerche[] = {"Default", "Serial", "Name"};
const char* const Modi[] = {"Kept", "New", "NewUnpooled"};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    fx::bench::inizializza(&argc, argv);
    std::vector<std::pair<std::string, std::pair<bool, bool>>> motori
        = {{"SQLite", {false, false}}, {"PostgreSQL", {true, false}}};
    if (!qEnvironmentVariableIsEmpty("FIXORA_BENCH_PG_TCP"))
        motori.push_back({"PostgreSQL-TCP", {true, true}});
    // Under callgrind a fixed count of searches (FIXORA_BENCH_ITERATIONS) makes one run, one dump each.
    const int giri = qEnvironmentVariableIntValue("FIXORA_BENCH_ITERATIONS");
    for (const auto& [motore, dove] : motori)
        for (int r = 0; r < 3; ++r)
            for (int m = 0; m < 3; ++m) {
                const std::string nome = "BM_Search" + std::string(Ricerche[r]) + Modi[m] + "/" + motore;
                auto* b = benchmark::RegisterBenchmark(
                    nome.c_str(), [nome, pg = dove.first, tcp = dove.second, r, m](benchmark::State& s) {
                        cerca(s, nome, pg, tcp, Ricerca(r), Connessione(m));
                    });
                b->Unit(benchmark::kMillisecond);
                if (giri > 0)
                    b->Iterations(giri);
            }
    // Kept and new in turn, pair by pair, on the servers.
    for (const auto& [motore, dove] : motori)
        for (int r = 0; r < 3; ++r) {
            if (!dove.first)
                continue;
            const std::string nome = "BM_SearchPaired" + std::string(Ricerche[r]) + "/" + motore;
            benchmark::RegisterBenchmark(nome.c_str(), [pg = dove.first, tcp = dove.second, r](benchmark::State& s) {
                coppia(s, pg, tcp, Ricerca(r));
            })->Unit(benchmark::kMillisecond);
        }
    fx::bench::MedianReporter t;
    const bool riuscito = fx::bench::esegui(&t);
    const auto cella = [](double v) { return v <= 0 ? QByteArray("-") : QByteArray::number(v, 'f', 2); };
    const auto rapporto = [](double a, double b) { return a > 0 && b > 0 ? QByteArray::number(a / b, 'f', 2) : QByteArray("-"); };
    std::printf("\na search with a connection of its own, %d cards, first screen (%d rows), ms (medians)\n", Schede, Schermo);
    std::printf("  %-24s %10s %10s %10s %10s %10s\n", "", "kept", "new", "unpooled", "new/kept", "unp/kept");
    for (const auto& [motore, dove] : motori)
        for (const char* ricerca : Ricerche) {
            const std::string pre = "BM_Search" + std::string(ricerca), suff = "/" + motore;
            const double k = t.median(pre + "Kept" + suff), n = t.median(pre + "New" + suff),
                         u = t.median(pre + "NewUnpooled" + suff);
            if (k <= 0 && n <= 0)
                continue;
            std::printf("  %-24s %10s %10s %10s %10s %10s\n", (std::string(ricerca) + suff).c_str(), cella(k).constData(),
                cella(n).constData(), cella(u).constData(), rapporto(n, k).constData(), rapporto(u, k).constData());
        }
    benchmark::Shutdown();
    return riuscito ? 0 : 1;
}
