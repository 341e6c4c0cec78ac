// The CSV import of 100,000 lines as job cards, on SQLite and on PostgreSQL (FIXORA_BENCH_PG,
// else FIXORA_TEST_PG), in one run:
// - the import against the same inserts issued raw, one statement per row, in one write
//   transaction (the write the import made before it checked the file first and sent its
//   rows in batches);
// - for each of the two, the longest wait of a card save that another workstation starts
//   over and over while it runs: how long the writers' lock is held for the rows.
#include "card_import/Importazione.h"
#include "main/frame/schema/Creazione.h"
#include "main/frame/schema/Schema.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "testsupport/ReporterDiProva.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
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

const QStringList& file()
{
    static const QStringList righe = [] {
        QStringList r{QStringLiteral("Rif;Comm;Cliente;Modello;Marca;Seriale;Difetto;Acquisto")};
        for (int i = 0; i < Righe; ++i)
            r << QStringLiteral("R%1;Acme;%2;Galaxy S3;Nokia;3569380356%3;Non si accende;15/03/2020")
                     .arg(i)
                     .arg(cliente(i))
                     .arg(i, 5, 10, QChar(u'0'));
        return r;
    }();
    return righe;
}

void importa(Banco& b)
{
    const auto esito = fx::cardimport::importaPratiche(*b.conn, file(), Mappatura, Oggi, [](const QString&) {});
    if (esito.inserite != Righe)
        std::abort();
}

// One statement per row, customers from the insert's key, the card numbers under the
// counter's lock: the write as the import made it before.
void grezzo(Banco& b)
{
    b.conn->writeTransaction([&] {
        b.conn->lockCounter(QStringLiteral("NumeroScheda"));
        const long long ultimo = b.conn->scalar(QStringLiteral("Select Max(NumeroScheda) From TApparecchi")).toInt();
        QHash<int, long long> clienti;
        const QString cliInsert = QStringLiteral("Insert Into TClienti (NomeCognome) values (?)");
        const QString insert = QStringLiteral(
            "Insert Into TApparecchi (NumeroScheda, DataIngresso, DataRiparazione, ID_StatoRip, Cod_Marca, RifDocRic, "
            "Cod_Committente, ID_Cliente, Modello, SerialNumber, SerialNumber2, DifettoSegnalato, NoteInterne, DataDocAcquisto, "
            "AccessoriConsegnati, RifDDTEntrataComm) VALUES (?, ?, Null, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QDate acquisto(2020, 3, 15);
        for (int i = 0; i < Righe; ++i) {
            auto it = clienti.find(i % Clienti);
            if (it == clienti.end())
                it = clienti.insert(i % Clienti, b.conn->insertGetId(cliInsert, {cliente(i)}));
            b.conn->execute(insert,
                {ultimo + i + 1, Oggi, 0, 3, QStringLiteral("R%1").arg(i), 7, *it, QStringLiteral("Galaxy S3"),
                    QStringLiteral("3569380356%1").arg(i, 5, 10, QChar(u'0')), QString(), QStringLiteral("Non si accende"),
                    QString(), acquisto, QString(), QString()});
        }
    });
}

struct Misura {
    double durata = 0; // the run, in seconds
    double attesaMassima = 0; // the longest save, in seconds
    int salvataggi = 0;
};

// Runs `lavoro` while another connection saves a card every few milliseconds, each save
// numbered under the same counter's lock in a write transaction of its own.
template <class Lavoro> Misura conSalvataggi(Banco& b, Lavoro lavoro)
{
    std::atomic<bool> fine = false;
    std::atomic<bool> pronto = false;
    Misura m;
    std::thread salvatore([&] {
        auto altra = fx::db::Connection::open(b.cs);
        pronto = true;
        while (!fine) {
            const auto inizio = Orologio::now();
            altra->writeTransaction([&] {
                altra->lockCounter(QStringLiteral("NumeroScheda"));
                const long long n = altra->scalar(QStringLiteral("Select Max(NumeroScheda) From TApparecchi")).toInt() + 1;
                altra->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, Modello) Values (?, ?, ?)"),
                    {n, Oggi, QStringLiteral("salvata altrove")});
            });
            m.attesaMassima = std::max(m.attesaMassima, secondiDa(inizio));
            ++m.salvataggi;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    while (!pronto) std::this_thread::yield();
    const auto inizio = Orologio::now();
    lavoro(b);
    m.durata = secondiDa(inizio);
    fine = true;
    salvatore.join();
    return m;
}

QString fsyncDi(Banco& b)
{
    return b.conn->scalar(QStringLiteral("SHOW fsync")).toString();
}

// Both ways in one run, each on a fresh database, so the figures compare like with like.
void misura(benchmark::State& state, bool pg)
{
    if (pg && serverPg().isEmpty()) {
        state.SkipWithError("nessun server PostgreSQL (FIXORA_BENCH_PG)");
        return;
    }
    file();
    for (auto _ : state) {
        Misura prima;
        Misura dopo;
        QString fsync;
        {
            Banco a(pg);
            if (pg)
                fsync = fsyncDi(a);
            prima = conSalvataggi(a, grezzo);
        }
        {
            Banco b(pg);
            dopo = conSalvataggi(b, importa);
        }
        state.counters["prima_s"] = prima.durata;
        state.counters["prima_attesa_s"] = prima.attesaMassima;
        state.counters["dopo_s"] = dopo.durata;
        state.counters["dopo_attesa_s"] = dopo.attesaMassima;
        std::printf("%s%s, %d righe: una istruzione per riga %.2f s, salvataggio concorrente attende al più %.2f s (%d "
                    "salvataggi); importazione %.2f s, attesa al più %.2f s (%d salvataggi); rapporto importazione/grezzo "
                    "%.2f\n",
            pg ? "PostgreSQL" : "SQLite", pg ? qPrintable(QStringLiteral(" (fsync=%1)").arg(fsync)) : "", Righe, prima.durata,
            prima.attesaMassima, prima.salvataggi, dopo.durata, dopo.attesaMassima, dopo.salvataggi, dopo.durata / prima.durata);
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
