// The job list over a shop's whole history: 100,000 cards. Measures, on SQLite and (with
// FIXORA_BENCH_PG or FIXORA_TEST_PG) on PostgreSQL, the window's search (builder, query,
// first screen of rows, colours, column sizes) for the default filter and for the serial
// and customer-name searches, the fill of every row of the default search, and the same
// statement read through the layer alone and, on SQLite, through the raw C API.
#include "main/frame/Contesto.h"
#include "main/frame/schema/Creazione.h"
#include "main/frame/schema/Schema.h"
#include "main/frame/schema/SchemaDiProva.h"
#include "main/joblist/ElencoSchede.h"
#include "main/joblist/frmSchede.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/ui/Grid.h"
#include "shared/LogComandi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <cstdio>
#include <malloc.h>
#include <map>

using namespace fx;

namespace {

constexpr int Schede = 100000;
constexpr int Clienti = 20000;

QString seriale(int i) { return QStringLiteral("35%1").arg(qulonglong(i) * 7919ULL % 10000000000000ULL, 13, 10, QLatin1Char('0')); }

// 100,000 cards over five years, the newest numbers the newest; customers, brands, states
// and a few queued SMS.
void riempi(db::Connection& c)
{
    const QDate oggi = QDate::currentDate();
    c.writeTransaction([&] {
        for (int i = 1; i <= 20; ++i)
            c.execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (?, ?)"), {i, QStringLiteral("Marca %1").arg(i)});
        for (int i = 1; i <= 50; ++i)
            c.execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (?, ?)"), {i, QStringLiteral("Committente %1").arg(i)});
        for (int i = 1; i <= Clienti; ++i)
            c.execute(QStringLiteral("Insert Into TClienti (NomeCognome, NumeroTelefono) Values (?, ?)"),
                      {QStringLiteral("Cliente %1 Cognome%2").arg(i).arg(i % 997), QStringLiteral("333%1").arg(i, 7, 10, QLatin1Char('0'))});
        static const char* modelli[] = {"Galaxy S21", "iPhone 13", "Redmi Note 10", "P30 Lite", "Moto G9"};
        for (int i = 1; i <= Schede; ++i) {
            const QDate ingresso = oggi.addDays(-((Schede - i) * 1825LL / Schede));
            c.execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello, SerialNumber, ID_Cliente, "
                                     "ID_StatoRip, Cod_Marca, Cod_TipoApparecchio, Cod_Committente, NomeOperatore, isRiconsegnato, "
                                     "DataUltCambiaStato) Values (?, ?, ?, ?, ?, ?, ?, 1, ?, 'admin', ?, ?)"),
                      {i, ingresso, modelli[i % 5], seriale(i), i % Clienti + 1, i % 5 + 1, i % 20 + 1, i % 50, i % 3 == 0,
                       ingresso.addDays(3)});
        }
        for (int i = 1; i <= Schede; i += 20)
            c.execute(QStringLiteral("Insert Into TSmsOut (ID_Scheda, Destinatario, Messaggio, Inviato) Values (?, '333', 'x', False)"), {i});
        c.execute(QStringLiteral("Update TImpostazioni Set EvidEntrataGG1 = 7, EvidEntrataGG2 = 30"));
    });
}

struct Banco {
    QTemporaryDir dir;
    QString cs;
    frame::Contesto contesto;   // the windows' context: the bench's database, no operator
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

Banco* banco(bool pg)
{
    static std::map<bool, std::unique_ptr<Banco>> banchi;
    auto& b = banchi[pg];
    if (b)
        return b->conn ? b.get() : nullptr;
    b = std::make_unique<Banco>();
    b->pg = pg;
    if (pg) {
        const QString server = qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG"));
        if (server.isEmpty())
            return nullptr;
        const db::ConnectionString s = db::ConnectionString::parse(server);
        b->cs = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=fixora_joblist_bench_%3;User ID=%4")
                    .arg(s.host).arg(s.port).arg(QCoreApplication::applicationPid()).arg(s.user);
    } else {
        b->cs = db::ConnectionString::sqlite(b->dir.filePath(QStringLiteral("bench.db")));
    }
    test::ReporterDiProva r;
    schema::creaDatabase(b->cs, schema::VersioneCorrente, r);
    if (!r.errori.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.errori.join(u'\n')));
        return nullptr;
    }
    b->contesto.StrConnessioneDB = b->contesto.StrConnessioneCorrente = b->cs;
    b->conn = db::Connection::open(b->cs);
    riempi(*b->conn);
    shared::impostaCartellaProgramma(b->dir.path());
    return b.get();
}

enum class Ricerca { Predefinita, Seriale, Nome };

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
    f.findChild<QLineEdit*>(QStringLiteral("txtDataIngressoDal"))->setText(r == Ricerca::Predefinita
                                                                             ? QDate::currentDate().addDays(-180).toString(QStringLiteral("dd/MM/yyyy"))
                                                                             : QStringLiteral("01/01/2000"));
    if (r == Ricerca::Seriale)
        seriale->setText(QStringLiteral("35000000"));
    if (r == Ricerca::Nome) {
        cliente->setText(QStringLiteral("Cognome42"));
        parte->setChecked(true);
    }
}

// The window's "Cerca": builder, query, first screen of rows, colours, column sizes.
void finestraCerca(benchmark::State& state, bool pg, Ricerca r, bool tutte)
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
        cerca->click();
        if (tutte) {
            f->completaCaricamento();
            picco = std::max(picco, heapMB() - prima);
        }
        benchmark::DoNotOptimize(grid->rows());
    }
    f->completaCaricamento();
    state.counters["righe"] = grid->rows() - 1;
    if (tutte)
        state.counters["picco_MB"] = picco;
}

// The same statement read through the layer alone, as many rows as the window shows at once.
joblist::QueryElenco query(Banco& b, Ricerca r)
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
    joblist::ContestoElenco c;
    c.adesso = QDateTime::currentDateTime();
    return joblist::QueryElencoSchede(f, c).componi(joblist::leggiColonneElenco(*b.conn).strCampiElenco);
}

void soloQuery(benchmark::State& state, bool pg, Ricerca r, int righe)
{
    Banco* b = banco(pg);
    if (!b) {
        state.SkipWithError("no PostgreSQL server (FIXORA_BENCH_PG)");
        return;
    }
    const joblist::QueryElenco q = query(*b, r);
    for (auto _ : state) {
        auto rs = b->conn->openRecordset(q.sql(), db::CursorType::ForwardOnly, q.valori());
        long long n = 0;
        for (; !rs->eof() && n < righe; rs->moveNext(), ++n)
            for (int i = 0; i < rs->fieldCount(); ++i)
                benchmark::DoNotOptimize(rs->value(i));
    }
}

// SQLite's C API on the translated statement, the values bound.
void grezzo(benchmark::State& state, Ricerca r, int righe)
{
    Banco* b = banco(false);
    const joblist::QueryElenco q = query(*b, r);
    const QByteArray sql = b->conn->translate(q.sql()).toUtf8();
    sqlite3* h = nullptr;
    sqlite3_open_v2(b->dir.filePath(QStringLiteral("bench.db")).toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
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
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            ++n;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
}

constexpr int Schermo = 500;
constexpr int Tutte = Schede;

void registra()
{
    const struct {
        const char* nome;
        Ricerca r;
    } ricerche[] = {{"Default", Ricerca::Predefinita}, {"Serial", Ricerca::Seriale}, {"Name", Ricerca::Nome}};
    for (bool pg : {false, true}) {
        const std::string motore = pg ? "PostgreSQL" : "SQLite";
        for (const auto& x : ricerche) {
            benchmark::RegisterBenchmark(("BM_Window" + std::string(x.nome) + "/" + motore).c_str(),
                                         [pg, r = x.r](benchmark::State& s) { finestraCerca(s, pg, r, false); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Layer" + std::string(x.nome) + "/" + motore).c_str(),
                                         [pg, r = x.r](benchmark::State& s) { soloQuery(s, pg, r, Schermo); })
                ->Unit(benchmark::kMillisecond);
            if (!pg)
                benchmark::RegisterBenchmark(("BM_Raw" + std::string(x.nome) + "/SQLite").c_str(),
                                             [r = x.r](benchmark::State& s) { grezzo(s, r, Schermo); })
                    ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("BM_WindowDefaultAllRows/" + motore).c_str(),
                                     [pg](benchmark::State& s) { finestraCerca(s, pg, Ricerca::Predefinita, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LayerDefaultAllRows/" + motore).c_str(),
                                     [pg](benchmark::State& s) { soloQuery(s, pg, Ricerca::Predefinita, Tutte); })
            ->Unit(benchmark::kMillisecond);
    }
}

class Tempi : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registra();
    Tempi t;
    benchmark::RunSpecifiedBenchmarks(&t);
    const auto tempo = [&](const std::string& n) {
        const auto i = t.ms.find(n);
        return i == t.ms.end() ? -1.0 : i->second;
    };
    const auto cella = [](double v) { return v < 0 ? QByteArray("-") : QByteArray::number(v, 'f', 2); };
    std::printf("\njob list over %d cards, ms per search (goal: first screen under 200 ms)\n", Schede);
    std::printf("  %-16s %12s %12s %12s %12s %12s %8s\n", "", "window SQL", "layer SQL", "raw SQL", "window PG", "layer PG",
                "win/raw");
    for (const char* n : {"Default", "Serial", "Name", "DefaultAllRows"}) {
        const std::string s(n);
        const double w = tempo("BM_Window" + s + "/SQLite"), l = tempo("BM_Layer" + s + "/SQLite"), r = tempo("BM_Raw" + s + "/SQLite");
        std::printf("  %-16s %12s %12s %12s %12s %12s %8s\n", n, cella(w).constData(), cella(l).constData(), cella(r).constData(),
                    cella(tempo("BM_Window" + s + "/PostgreSQL")).constData(), cella(tempo("BM_Layer" + s + "/PostgreSQL")).constData(),
                    r > 0 && w > 0 ? QByteArray::number(w / r, 'f', 2).constData() : "-");
    }
    benchmark::Shutdown();
    return 0;
}
