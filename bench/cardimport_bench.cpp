// The CSV import of 100,000 lines as job cards, on SQLite and on PostgreSQL (FIXORA_BENCH_PG,
// else FIXORA_TEST_PG; taken with fsync on, as a shop's server runs), in one run:
// - on SQLite, the import against the same rows written by a prepared C API insert loop in
//   one transaction (customers and cards, the schema's indexes alike, the checks of the
//   values' limits dropped: what the loop measures is the writing alone);
// - on PostgreSQL, the import against the SQLite import of the same run, and against the
//   same customers and cards made by INSERT ... SELECT on the server alone (no client, no
//   transfer): the share of the time that is the server's own work on these rows (the
//   case-insensitive text columns and their indexes);
// - on both, the longest wait of a card save that another workstation starts over and over
//   while the import runs, and a check that no number was given twice;
// - on SQLite, two imports started together beside such a saver: the longest save against
//   the time each import took.
#include "bench/Esecuzione.h"
#include "card_import/Importazione.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/ValueLimits.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/Schema.h"
#include "shared/NumeroScheda.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/SchedeInBlocco.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

using Orologio = std::chrono::steady_clock;

constexpr int Righe = 100000;
constexpr int Clienti = 5000;
const QDate Oggi(2026, 3, 10);

double secondiDa(Orologio::time_point inizio)
{
    return std::chrono::duration<double>(Orologio::now() - inizio).count();
}

QString serverPg()
{
    return qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG"));
}

// A database of the current schema: an SQLite file, or a PostgreSQL database of its own
// dropped at the end.
struct Banco {
    QTemporaryDir dir;
    QString cs;
    bool pg = false;
    std::unique_ptr<fx::db::Connection> conn;

    explicit Banco(bool postgres) : pg(postgres)
    {
        static int numero = 0;
        if (pg) {
            const fx::db::ConnectionString s = fx::db::ConnectionString::parse(serverPg());
            cs = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=fixora_cardimport_%3_%4;User ID=%5")
                     .arg(s.host)
                     .arg(s.port)
                     .arg(QCoreApplication::applicationPid())
                     .arg(++numero)
                     .arg(s.user);
        } else
            cs = fx::db::ConnectionString::sqlite(dir.filePath(QStringLiteral("bench.db")));
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(cs, fx::schema::VersioneCorrente, r);
        // A measurement on a half-made database would mean nothing.
        if (!r.errori.empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.errori.join(u'\n')));
            std::abort();
        }
        conn = fx::db::Connection::open(cs);
        conn->execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (7, 'Acme')"));
        conn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')"));
    }
    ~Banco()
    {
        conn.reset();
        if (pg)
            fx::db::PgConnection::dropDatabase(fx::db::ConnectionString::parse(cs));
    }
};

const std::vector<fx::cardimport::RigaMappatura> Mappatura = {
    {QStringLiteral("Rif"), QStringLiteral("RifDocRic")},
    {QStringLiteral("Comm"), QStringLiteral("Cod_Committente")},
    {QStringLiteral("Cliente"), QStringLiteral("ID_Cliente")},
    {QStringLiteral("Modello"), QStringLiteral("Modello")},
    {QStringLiteral("Marca"), QStringLiteral("Cod_Marca")},
    {QStringLiteral("Seriale"), QStringLiteral("SerialNumber")},
    {QStringLiteral("Difetto"), QStringLiteral("DifettoSegnalato")},
    {QStringLiteral("Acquisto"), QStringLiteral("DataDocAcquisto")},
};

QString cliente(int i)
{
    return QStringLiteral("Cliente %1").arg(i % Clienti);
}

// A file of `righe` lines whose references begin with `prefisso`.
QStringList fileDi(int righe, const QString& prefisso)
{
    QStringList r{QStringLiteral("Rif;Comm;Cliente;Modello;Marca;Seriale;Difetto;Acquisto")};
    for (int i = 0; i < righe; ++i)
        r << QStringLiteral("%1%2;Acme;%3;Galaxy S3;Nokia;3569380356%4;Non si accende;15/03/2020")
                 .arg(prefisso)
                 .arg(i)
                 .arg(cliente(i))
                 .arg(i, 5, 10, QChar(u'0'));
    return r;
}

const QStringList& file()
{
    static const QStringList righe = fileDi(Righe, QStringLiteral("R"));
    return righe;
}

void importa(Banco& b)
{
    const auto esito = fx::cardimport::importaPratiche(*b.conn, file(), Mappatura, Oggi, [](const QString&) {});
    if (esito.inserite != Righe)
        std::abort();
}

// The import as the case's whole work: a refusal is the case's failure, with its message.
bool importaSegnalando(benchmark::State& state, Banco& b)
{
    try {
        importa(b);
        return true;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

void legaTesto(sqlite3_stmt* st, int i, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// The yardstick measures the writing without the checks of the values' limits, which the
// import pays and the loop would pay many times over (a check that can refuse makes each
// single-row statement keep a journal of its own): they are dropped from its database first.
void senzaControlli(Banco& b)
{
    for (const QString& nome : fx::db::presentChecks(*b.conn)) b.conn->execute(QStringLiteral("DROP TRIGGER ") + nome);
    const QString tabelle = b.conn
                                ->scalar(QStringLiteral("SELECT group_concat(sql, ' ') FROM sqlite_schema WHERE tbl_name IN "
                                                        "('TClienti', 'TApparecchi') AND type IN ('table', 'trigger')"))
                                .toString();
    if (!fx::db::presentChecks(*b.conn).isEmpty() || tabelle.contains(QStringLiteral("CHECK"), Qt::CaseInsensitive)) {
        std::fprintf(stderr, "il metro del ciclo C ha ancora i controlli dei limiti\n");
        std::abort();
    }
}

// The yardstick on SQLite: the same customers and cards through prepared statements of the
// C API, in one write transaction, on a file opened as the layer opens it (senzaControlli first).
void cicloC(Banco& b)
{
    const QString percorso = b.dir.filePath(QStringLiteral("bench.db"));
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(percorso.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_busy_timeout(h, 30000);
    sqlite3_exec(h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* cli = nullptr;
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO TClienti (NomeCognome) VALUES (?1)", -1, &cli, nullptr);
    sqlite3_prepare_v2(h,
        "INSERT INTO TApparecchi (NumeroScheda, DataIngresso, DataRiparazione, ID_StatoRip, Cod_Marca, RifDocRic, "
        "Cod_Committente, ID_Cliente, Modello, SerialNumber, SerialNumber2, DifettoSegnalato, NoteInterne, DataDocAcquisto, "
        "AccessoriConsegnati, RifDDTEntrataComm) VALUES (?1, ?2, NULL, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)",
        -1, &ins, nullptr);
    if (!cli || !ins)
        std::abort();
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* massimo = nullptr;
    sqlite3_prepare_v2(h, "SELECT coalesce(max(NumeroScheda), 0) FROM TApparecchi", -1, &massimo, nullptr);
    sqlite3_step(massimo);
    const long long ultimo = sqlite3_column_int64(massimo, 0);
    sqlite3_finalize(massimo);
    QHash<int, long long> clienti;
    const QByteArray oggi = Oggi.toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
    for (int i = 0; i < Righe; ++i) {
        auto it = clienti.find(i % Clienti);
        if (it == clienti.end()) {
            legaTesto(cli, 1, cliente(i));
            sqlite3_step(cli);
            sqlite3_reset(cli);
            it = clienti.insert(i % Clienti, sqlite3_last_insert_rowid(h));
        }
        sqlite3_bind_int64(ins, 1, ultimo + i + 1);
        sqlite3_bind_text(ins, 2, oggi.constData(), int(oggi.size()), SQLITE_STATIC);
        sqlite3_bind_int64(ins, 3, 0);
        sqlite3_bind_int64(ins, 4, 3);
        legaTesto(ins, 5, QStringLiteral("R%1").arg(i));
        sqlite3_bind_int64(ins, 6, 7);
        sqlite3_bind_int64(ins, 7, *it);
        legaTesto(ins, 8, QStringLiteral("Galaxy S3"));
        legaTesto(ins, 9, QStringLiteral("3569380356%1").arg(i, 5, 10, QChar(u'0')));
        legaTesto(ins, 10, QString());
        legaTesto(ins, 11, QStringLiteral("Non si accende"));
        legaTesto(ins, 12, QString());
        sqlite3_bind_text(ins, 13, "2020-03-15 00:00:00", 19, SQLITE_STATIC);
        legaTesto(ins, 14, QString());
        legaTesto(ins, 15, QString());
        if (sqlite3_step(ins) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(ins);
    }
    if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_finalize(cli);
    sqlite3_finalize(ins);
    sqlite3_close(h);
}

struct Misura {
    double durata = 0; // the run, in seconds
    double attesaMassima = 0; // the longest save, in seconds
    int salvataggi = 0;
    std::string errore; // what stopped the run or the saver (a refusal): the case's failure
};

// The first error of the run's threads, kept for the case.
void annota(std::mutex& m, std::string& errore, const std::exception& e)
{
    const std::lock_guard<std::mutex> chiuso(m);
    if (errore.empty())
        errore = e.what();
}

// Runs `lavoro` while another connection saves a card every few milliseconds, each save
// numbered under the same counter's lock in a write transaction of its own.
template <class Lavoro> Misura conSalvataggi(Banco& b, Lavoro lavoro)
{
    std::atomic<bool> fine = false;
    std::atomic<bool> pronto = false;
    Misura m;
    std::mutex errori;
    std::thread salvatore([&] {
        try {
            auto altra = fx::db::Connection::open(b.cs);
            pronto = true;
            while (!fine) {
                const auto inizio = Orologio::now();
                altra->writeTransaction([&] {
                    const long long n = fx::shared::NuovoNumeroScheda(*altra);
                    altra->execute(
                        QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello) Values (?, ?, ?)"),
                        {n, Oggi, QStringLiteral("salvata altrove")});
                });
                m.attesaMassima = std::max(m.attesaMassima, secondiDa(inizio));
                ++m.salvataggi;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (const std::exception& e) {
            annota(errori, m.errore, e);
            pronto = true;
        }
    });
    while (!pronto) std::this_thread::yield();
    const auto inizio = Orologio::now();
    try {
        lavoro(b, errori, m.errore);
    } catch (const std::exception& e) {
        annota(errori, m.errore, e);
    }
    m.durata = secondiDa(inizio);
    fine = true;
    salvatore.join();
    return m;
}

QString fsyncDi(Banco& b)
{
    return b.conn->scalar(QStringLiteral("SHOW fsync")).toString();
}

// Every card of the runs (`importate` in all) and of the saver has a number of its own.
void controllaNumeri(Banco& b, const Misura& m, int importate = Righe)
{
    const long long schede = b.conn->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt();
    const long long distinti
        = b.conn->scalar(QStringLiteral("Select Count(*) From (Select Distinct NumeroScheda From TApparecchi) t")).toInt();
    if (schede != importate + m.salvataggi || distinti != schede) {
        std::fprintf(stderr, "numeri ripetuti: %lld schede, %lld numeri\n", schede, distinti);
        std::abort();
    }
}

// The same customers and cards made on the server alone, in one committed transaction.
double soloServer(Banco& b)
{
    auto& pg = static_cast<fx::db::PgConnection&>(*b.conn);
    const auto inizio = Orologio::now();
    b.conn->beginTrans();
    pg.run(QStringLiteral("INSERT INTO tclienti (nomecognome) SELECT 'Cliente ' || i FROM generate_series(0, %1) i")
               .arg(Clienti - 1));
    pg.run(QStringLiteral(
        "INSERT INTO tapparecchi (numeroscheda, dataingresso, datariparazione, id_statorip, cod_marca, rifdocric, "
        "cod_committente, id_cliente, modello, serialnumber, serialnumber2, difettosegnalato, noteinterne, datadocacquisto, "
        "accessoriconsegnati, rifddtentratacomm) SELECT i + 1, '2026-03-10', NULL, 0, 3, 'R' || i, 7, "
        "(SELECT min(id) FROM tclienti) + mod(i, %1), 'Galaxy S3', '3569380356' || lpad(i::text, 5, '0'), '', 'Non si accende', "
        "'', '2020-03-15', '', '' FROM generate_series(0, %2) i")
               .arg(Clienti)
               .arg(Righe - 1));
    b.conn->commitTrans();
    return secondiDa(inizio);
}

double importazioneSqlite = 0; // the SQLite import of this run, the yardstick of PostgreSQL's

void misura(benchmark::State& state, bool pg)
{
    if (pg && serverPg().isEmpty()) {
        state.SkipWithError("nessun server PostgreSQL (FIXORA_BENCH_PG)");
        return;
    }
    file();
    for (auto _ : state) {
        double ciclo = 0;
        double server = 0;
        QString fsync;
        if (!pg) {
            Banco a(pg);
            senzaControlli(a);
            const auto inizio = Orologio::now();
            cicloC(a);
            ciclo = secondiDa(inizio);
        } else {
            Banco a(pg);
            server = soloServer(a);
        }
        Misura m;
        {
            Banco b(pg);
            if (pg)
                fsync = fsyncDi(b);
            m = conSalvataggi(b, [](Banco& banco, std::mutex&, std::string&) { importa(banco); });
            if (!m.errore.empty()) {
                state.SkipWithError(m.errore.c_str());
                break;
            }
            controllaNumeri(b, m);
        }
        state.counters["importazione_s"] = m.durata;
        state.counters["attesa_s"] = m.attesaMassima;
        if (pg) {
            state.counters["solo_server_s"] = server;
            std::printf("PostgreSQL (fsync=%s), %d righe: importazione %.2f s, %.2f volte quella su SQLite (%.2f s), %.2f "
                        "volte le stesse righe fatte dal solo server (%.2f s); un salvataggio concorrente attende al più "
                        "%.2f s (%d salvataggi)\n",
                qPrintable(fsync), Righe, m.durata, importazioneSqlite > 0 ? m.durata / importazioneSqlite : 0.0,
                importazioneSqlite, m.durata / server, server, m.attesaMassima, m.salvataggi);
        } else {
            importazioneSqlite = m.durata;
            state.counters["ciclo_c_s"] = ciclo;
            std::printf("SQLite, %d righe: ciclo preparato dell'API C %.2f s; importazione %.2f s, %.2f volte il ciclo; un "
                        "salvataggio concorrente attende al più %.2f s (%d salvataggi)\n",
                Righe, ciclo, m.durata, m.durata / ciclo, m.attesaMassima, m.salvataggi);
        }
    }
}

void BM_ImportazioneSQLite(benchmark::State& state)
{
    misura(state, false);
}
void BM_ImportazionePostgreSQL(benchmark::State& state)
{
    misura(state, true);
}
BENCHMARK(BM_ImportazioneSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportazionePostgreSQL)->Iterations(1)->Unit(benchmark::kMillisecond);

// The import alone and the yardstick alone, one run each, for an instruction count
// (callgrind with --toggle-collect on importaPratiche, or on cicloC).
void BM_SoloImportazioneSQLite(benchmark::State& state)
{
    file();
    for (auto _ : state) {
        Banco b(false);
        if (!importaSegnalando(state, b))
            break;
    }
}
BENCHMARK(BM_SoloImportazioneSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same into a shop's database of 250,000 cards and 50,000 customers (made outside the
// toggle of an instruction count).
void BM_SoloImportazioneSQLiteSuStorico(benchmark::State& state)
{
    file();
    for (auto _ : state) {
        state.PauseTiming();
        Banco b(false);
        fx::test::schedeInBlocco(b.cs, 250000, 50000);
        state.ResumeTiming();
        if (!importaSegnalando(state, b))
            break;
    }
}
BENCHMARK(BM_SoloImportazioneSQLiteSuStorico)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SoloCicloC(benchmark::State& state)
{
    for (auto _ : state) {
        Banco a(false);
        senzaControlli(a);
        cicloC(a);
    }
}
BENCHMARK(BM_SoloCicloC)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int RigheDoppie = 20000;

// Two imports started together on SQLite, each of RigheDoppie lines, while another workstation
// saves: one writes while the other waits for its turn. A save should wait for one import's
// write at most: the longest save against the time each import took from the common start
// (the first's is about its write; the second's its wait and its write).
void BM_DueImportazioniSQLite(benchmark::State& state)
{
    const QStringList primo = fileDi(RigheDoppie, QStringLiteral("A"));
    const QStringList secondo = fileDi(RigheDoppie, QStringLiteral("B"));
    for (auto _ : state) {
        Banco b(false);
        double durate[2] = {};
        const Misura m = conSalvataggi(b, [&](Banco& banco, std::mutex& errori, std::string& errore) {
            const auto inizio = Orologio::now();
            const auto importaFile = [&](const QStringList& righe, double& durata) {
                try {
                    auto cn = fx::db::Connection::open(banco.cs);
                    if (fx::cardimport::importaPratiche(*cn, righe, Mappatura, Oggi, [](const QString&) {}).inserite
                        != RigheDoppie)
                        std::abort();
                } catch (const std::exception& e) {
                    annota(errori, errore, e);
                }
                durata = secondiDa(inizio);
            };
            std::thread altro([&] { importaFile(secondo, durate[1]); });
            importaFile(primo, durate[0]);
            altro.join();
        });
        if (!m.errore.empty()) {
            state.SkipWithError(m.errore.c_str());
            break;
        }
        controllaNumeri(b, m, 2 * RigheDoppie);
        const double prima = std::min(durate[0], durate[1]);
        const double seconda = std::max(durate[0], durate[1]);
        state.counters["attesa_s"] = m.attesaMassima;
        state.counters["prima_s"] = prima;
        state.counters["seconda_s"] = seconda;
        std::printf("SQLite, due importazioni di %d righe insieme: la prima finisce dopo %.2f s, la seconda dopo %.2f s; un "
                    "salvataggio concorrente attende al più %.2f s (%d salvataggi)\n",
            RigheDoppie, prima, seconda, m.attesaMassima, m.salvataggi);
    }
}
BENCHMARK(BM_DueImportazioniSQLite)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    fx::bench::inizializza(&argc, argv);
    const bool riuscito = fx::bench::esegui();
    benchmark::Shutdown();
    return riuscito ? 0 : 1;
}
