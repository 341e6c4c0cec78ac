// Saving a new job card with five spare-part lines through the card's save (conversions,
// numbering, the unload document and its lines, the UPDATE of every column, attachments,
// quality control, barcode check, command log) against the same inserts and updates issued
// raw in one transaction. Prints the ratio of the two, and the save over a shop's history of
// 100,000 cards (each with its unload document) against the save on an empty database, with
// the derived indexes and without them (as before they were made), in turn; and saves one after
// another on that history, for an instruction count; and eight workstations saving at once.
#include "bench/Esecuzione.h"
#include "main/jobcard/SchedaCore.h"
#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/schema/Schema.h"
#include "shared/LogComandi.h"
#include "testsupport/CaricoCpu.h"
#include "testsupport/ReporterDiProva.h"
#include "testsupport/SchedeInBlocco.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Banco {
    QTemporaryDir dir;
    std::unique_ptr<fx::db::Connection> conn;
    // A new database of the current schema, or a copy of the one at `origine`.
    explicit Banco(const QString& origine = {})
    {
        const QString percorso = dir.filePath(QStringLiteral("bench.db"));
        const QString cs = fx::db::ConnectionString::sqlite(percorso);
        if (origine.isEmpty()) {
            fx::test::ReporterDiProva r;
            fx::schema::creaDatabase(cs, fx::schema::VersioneCorrente, r);
            // A measurement on a half-made database would mean nothing.
            if (!r.errori.empty()) {
                std::fprintf(stderr, "%s\n", qPrintable(r.errori.join(u'\n')));
                std::abort();
            }
        } else
            fx::db::Connection::open(fx::db::ConnectionString::sqlite(origine))->copyTo(percorso);
        conn = fx::db::Connection::open(cs);
        fx::shared::impostaCartellaProgramma(dir.path());
    }
};

fx::jobcard::DatiScheda scheda(fx::db::Connection& conn)
{
    const QDate oggi(2026, 3, 10);
    fx::jobcard::DatiScheda d = fx::jobcard::nuovaScheda(conn, {}, QStringLiteral("admin"), oggi);
    d.testi[QStringLiteral("txtModello")] = QStringLiteral("Galaxy S3");
    d.testi[QStringLiteral("txtSerialNumber")] = QStringLiteral("356938035643809");
    d.testi[QStringLiteral("txtDifettoSegnalato")] = QStringLiteral("Non si accende");
    d.testi[QStringLiteral("txtCostoPreventivo")] = QStringLiteral("49,90");
    d.ricambi.modificati = true;
    for (int i = 1; i <= 5; ++i) {
        const fx::Currency prezzo = fx::Currency::fromUnits(10 * i) + fx::Currency::fromRaw(100);
        d.ricambi.righe.push_back({QStringLiteral("ART%1").arg(i), i, prezzo, 22, QStringLiteral("F%1").arg(i), QString()});
        d.ricambi.totale += prezzo * i;
    }
    return d;
}

double salvaConLaScheda(Banco& b, int volte)
{
    fx::jobcard::SalvataggioScheda s(*b.conn, {}, QStringLiteral("admin"));
    const auto inizio = std::chrono::steady_clock::now();
    for (int i = 0; i < volte; ++i) {
        fx::jobcard::DatiScheda d = scheda(*b.conn);
        if (!s.salva(d, false, QDate(2026, 3, 10)).riuscito)
            std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

double salvaGrezzo(Banco& b, int volte)
{
    fx::jobcard::SalvataggioScheda s(*b.conn, {}, QStringLiteral("admin"));
    fx::jobcard::DatiScheda modello = scheda(*b.conn);
    fx::jobcard::IstruzioneScheda aggiorna = s.istruzione(modello, false, QDate(2026, 3, 10));
    // Each row its own number (the numbers are unique): the place of NumeroScheda among the
    // values, every column of the main card being there.
    std::size_t numero = 0;
    while (fx::jobcard::colonne()[numero].colonna != QLatin1String("NumeroScheda")) ++numero;
    std::vector<fx::Params> righe;
    for (const fx::jobcard::RigaRicambio& r : modello.ricambi.righe)
        righe.push_back({r.codice, r.qta, fx::jobcard::prezzoNetto(r.prezzoIvato, r.aliquota), 22, r.rifDoc, QDate(2000, 1, 1)});
    const auto inizio = std::chrono::steady_clock::now();
    for (int i = 0; i < volte; ++i)
        b.conn->writeTransaction([&] {
            const long long n = b.conn->scalar(QStringLiteral("Select Max(NumeroScheda) From TApparecchi")).toInt() + 1;
            const long long id = b.conn->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (?)"), {n});
            const long long doc = b.conn->insertGetId(
                QStringLiteral("Insert Into TPezziCarichi (NumDoc, TipoMov, ID_Scheda) Values (?, -1, ?)"),
                {QString::number(
                     b.conn->scalar(QStringLiteral("Select Max(Val(NumDoc)) From TPezziCarichi Where TipoMov = -1")).toInt() + 1),
                    id});
            b.conn->execute(
                QStringLiteral("Update TPezziCarichi Set DataMovim = ?, Annotazione = '', TotaleDoc = ? Where ID = ?"),
                {QDate(2026, 3, 10), modello.ricambi.totale, doc});
            for (fx::Params& r : righe) {
                r.insert(r.begin(), doc);
                b.conn->execute(
                    QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, "
                                   "EU, RifDocNum, RifDocData) Values (?, ?, ?, ?, ?, -1, ?, ?)"),
                    r);
                r.erase(r.begin());
            }
            aggiorna.valori[numero] = n;
            aggiorna.valori.back() = id;
            b.conn->execute(aggiorna.sql, aggiorna.valori);
        });
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

// Every card saved is there, each with a number of its own; false (the case failed) otherwise.
bool schedeSalvate(benchmark::State& state, fx::db::Connection& c, long long attese)
{
    const long long schede = c.scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt();
    const long long numeri
        = c.scalar(QStringLiteral("Select Count(*) From (Select Distinct NumeroScheda From TApparecchi) t")).toInt();
    if (schede == attese && numeri == schede)
        return true;
    static std::string motivo;
    motivo = "schede salvate: " + std::to_string(schede) + " di " + std::to_string(attese)
        + ", numeri diversi: " + std::to_string(numeri);
    state.SkipWithError(motivo.c_str());
    return false;
}

void BM_SalvaNuovaScheda(benchmark::State& state)
{
    Banco b;
    for (auto _ : state) {
        fx::jobcard::SalvataggioScheda s(*b.conn, {}, QStringLiteral("admin"));
        fx::jobcard::DatiScheda d = scheda(*b.conn);
        if (!s.salva(d, false, QDate(2026, 3, 10)).riuscito) {
            state.SkipWithError("la scheda non è stata salvata");
            break;
        }
    }
    schedeSalvate(state, *b.conn, state.iterations());
}
BENCHMARK(BM_SalvaNuovaScheda);

void BM_StesseIstruzioniGrezze(benchmark::State& state)
{
    Banco b;
    for (auto _ : state) benchmark::DoNotOptimize(salvaGrezzo(b, 1));
    schedeSalvate(state, *b.conn, state.iterations());
}
BENCHMARK(BM_StesseIstruzioniGrezze);

// Both in one run, so the ratio compares like with like.
void BM_Rapporto(benchmark::State& state)
{
    for (auto _ : state) {
        Banco a;
        Banco b;
        const double scheda = salvaConLaScheda(a, 200);
        const double grezzo = salvaGrezzo(b, 200);
        if (!schedeSalvate(state, *a.conn, 200) || !schedeSalvate(state, *b.conn, 200))
            break;
        state.counters["rapporto"] = scheda / grezzo;
        std::printf("salvataggio scheda / istruzioni grezze: %.2f\n", scheda / grezzo);
    }
}
BENCHMARK(BM_Rapporto)->Iterations(1)->Unit(benchmark::kMillisecond);

// Eight workstations saving new cards at once, each on its connection (a thread of its own
// here: each connection takes the file's locks as a program would), on a quiet machine and
// (argument 1) beside CPU-bound loops on twice the processors: every card goes in with a
// number of its own, and the longest save, the median one and the spread of the workstations'
// ends tell whether the writers take turns fairly (none starved while the others go on). The
// same cards saved by one workstation alone first, on the same machine: the eight together
// should keep its pace (rapporto), the file never idle between one's commit and the next start.
struct Corsa {
    double secondi = 0; // from the start to the last card stored
    std::vector<double> attese; // each save, sorted
    std::vector<double> fini; // each workstation's end, sorted
    std::string errore;
};

Corsa salvaDaPostazioni(Banco& b, int postazioni, int schede)
{
    Corsa r;
    std::mutex m;
    const auto inizio = std::chrono::steady_clock::now();
    std::vector<std::thread> fili;
    for (int p = 0; p < postazioni; ++p)
        fili.emplace_back([&] {
            std::vector<double> mie;
            try {
                auto conn = fx::db::Connection::open(b.conn->connectionString());
                fx::jobcard::SalvataggioScheda s(*conn, {}, QStringLiteral("admin"));
                for (int i = 0; i < schede; ++i) {
                    fx::jobcard::DatiScheda d = scheda(*conn);
                    const auto prima = std::chrono::steady_clock::now();
                    const auto esito = s.salva(d, false, QDate(2026, 3, 10));
                    mie.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - prima).count());
                    if (!esito.riuscito)
                        throw std::runtime_error(esito.messaggio.toStdString());
                }
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> l(m);
                if (r.errore.empty())
                    r.errore = e.what();
            }
            const std::lock_guard<std::mutex> l(m);
            r.attese.insert(r.attese.end(), mie.begin(), mie.end());
            r.fini.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count());
        });
    for (std::thread& t : fili) t.join();
    std::sort(r.attese.begin(), r.attese.end());
    std::sort(r.fini.begin(), r.fini.end());
    r.secondi = r.fini.empty() ? 0 : r.fini.back();
    return r;
}

void BM_OttoPostazioniSQLite(benchmark::State& state)
{
    const int Postazioni = 8;
    const int Schede = fx::bench::rapido() ? 50 : 250;
    for (auto _ : state) {
        std::optional<fx::test::CaricoCpu> carico;
        if (state.range(0) == 1)
            carico.emplace();
        Banco sola;
        const Corsa una = salvaDaPostazioni(sola, 1, Postazioni * Schede);
        Banco b;
        const Corsa otto = salvaDaPostazioni(b, Postazioni, Schede);
        carico.reset();
        for (const std::string& errore : {una.errore, otto.errore})
            if (!errore.empty()) {
                static std::string motivo;
                motivo = errore;
                state.SkipWithError(motivo.c_str());
                return;
            }
        if (!schedeSalvate(state, *sola.conn, (long long)Postazioni * Schede)
            || !schedeSalvate(state, *b.conn, (long long)Postazioni * Schede))
            break;
        const double massima = otto.attese.back();
        const double mediana = otto.attese[otto.attese.size() / 2];
        const double alSecondo = Postazioni * Schede / otto.secondi;
        const double daSola = Postazioni * Schede / una.secondi;
        state.counters["schede_al_secondo"] = alSecondo;
        state.counters["schede_al_secondo_da_sola"] = daSola;
        state.counters["rapporto"] = otto.secondi / una.secondi;
        state.counters["attesa_massima_s"] = massima;
        state.counters["attesa_mediana_s"] = mediana;
        state.counters["prima_fine_s"] = otto.fini.front();
        state.counters["ultima_fine_s"] = otto.fini.back();
        std::printf("%d postazioni x %d schede%s: %.0f schede al secondo (una da sola %.0f, tempo %.2fx); salvataggio più "
                    "lungo %.3f s, mediano %.4f s; la prima postazione finisce dopo %.2f s, l'ultima dopo %.2f s\n",
            Postazioni, Schede, state.range(0) == 1 ? " (macchina carica)" : "", alSecondo, daSola, otto.secondi / una.secondi,
            massima, mediana, otto.fini.front(), otto.fini.back());
    }
}
BENCHMARK(BM_OttoPostazioniSQLite)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A shop's history: the cards, each with its unload document of two lines, in one transaction,
// each table's rows in batches.
void riempiStorico(fx::db::Connection& c, int schede)
{
    const auto data = [](int i) { return QDate(2021, 1, 1).addDays(i % 1800); };
    c.writeTransaction([&] {
        std::vector<fx::Params> righe;
        for (int i = 1; i <= schede; ++i)
            righe.push_back(
                {i, data(i), QStringLiteral("35%1").arg(i * 7919LL), QStringLiteral("20%1").arg(i, 11, 10, QLatin1Char('0'))});
        const std::vector<long long> schedeId = fx::db::BatchInsert::insertGetIds(c, QStringLiteral("TApparecchi"),
            {QStringLiteral("NumeroScheda"), QStringLiteral("DataIngresso"), QStringLiteral("SerialNumber"),
                QStringLiteral("CodiceBarreEtich")},
            righe);
        righe.clear();
        for (int i = 1; i <= schede; ++i) righe.push_back({QString::number(i), -1, schedeId[size_t(i - 1)], data(i)});
        const std::vector<long long> documenti = fx::db::BatchInsert::insertGetIds(c, QStringLiteral("TPezziCarichi"),
            {QStringLiteral("NumDoc"), QStringLiteral("TipoMov"), QStringLiteral("ID_Scheda"), QStringLiteral("DataMovim")},
            righe);
        fx::db::BatchInsert movimenti(c, QStringLiteral("TRicambiMovim"),
            {QStringLiteral("ID_PezziCarichi"), QStringLiteral("CodiceArticolo"), QStringLiteral("Qta"), QStringLiteral("Prezzo"),
                QStringLiteral("AliqIva"), QStringLiteral("EU")});
        for (int i = 1; i <= schede; ++i)
            for (int r = 0; r < 2; ++r)
                movimenti.add({documenti[size_t(i - 1)], QStringLiteral("STO%1").arg((i * 2 + r) % 5000), 1, 10, 22, -1});
        movimenti.flush();
    });
}

// The history of 100,000 cards, filled once; each case that saves on it takes a copy.
const QString& storico()
{
    static Banco b;
    static const QString file = [] {
        riempiStorico(*b.conn, 100000);
        b.conn->close();
        return b.dir.filePath(QStringLiteral("bench.db"));
    }();
    return file;
}

// One save after another on a shop's history of 100,000 cards, on one session: what a save
// costs once the session has prepared what it runs again (callgrind counts it with
// --toggle-collect on SalvataggioScheda::salva).
void BM_SalvaSuStorico(benchmark::State& state)
{
    Banco pieno(storico());
    fx::jobcard::SalvataggioScheda s(*pieno.conn, {}, QStringLiteral("admin"));
    for (auto _ : state) {
        fx::jobcard::DatiScheda d = scheda(*pieno.conn);
        if (!s.salva(d, false, QDate(2026, 3, 10)).riuscito)
            std::abort();
    }
    schedeSalvate(state, *pieno.conn, 100000 + state.iterations());
}
BENCHMARK(BM_SalvaSuStorico)->Iterations(100)->Unit(benchmark::kMillisecond);

// The same on a shop of 1,000,000 cards and 200,000 customers, written in a few statements.
void BM_SalvaSuUnMilione(benchmark::State& state)
{
    Banco pieno;
    pieno.conn->close();
    fx::test::schedeInBlocco(fx::db::ConnectionString::sqlite(pieno.dir.filePath(QStringLiteral("bench.db"))), 1000000, 200000);
    pieno.conn = fx::db::Connection::open(fx::db::ConnectionString::sqlite(pieno.dir.filePath(QStringLiteral("bench.db"))));
    fx::jobcard::SalvataggioScheda s(*pieno.conn, {}, QStringLiteral("admin"));
    for (auto _ : state) {
        fx::jobcard::DatiScheda d = scheda(*pieno.conn);
        if (!s.salva(d, false, QDate(2026, 3, 10)).riuscito)
            std::abort();
    }
    schedeSalvate(state, *pieno.conn, 1000000 + state.iterations());
}
BENCHMARK(BM_SalvaSuUnMilione)->Iterations(100)->Unit(benchmark::kMillisecond);

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Five rounds (one in the quick mode), each saving 40 cards on the empty database, on the full one
// with its indexes and on the full one without the unload number's index; milliseconds per save,
// medians.
void BM_StoricoControVuoto(benchmark::State& state)
{
    for (auto _ : state) {
        Banco vuoto;
        Banco pieno(storico());
        std::vector<double> v, p, s;
        const int giri = fx::bench::rapido() ? 1 : 5;
        for (int giro = 0; giro < giri; ++giro) {
            v.push_back(salvaConLaScheda(vuoto, 40) * 1000 / 40);
            p.push_back(salvaConLaScheda(pieno, 40) * 1000 / 40);
            pieno.conn->execute(QStringLiteral("Drop Index TPezziCarichi_NumeroScarico On TPezziCarichi"));
            s.push_back(salvaConLaScheda(pieno, 40) * 1000 / 40);
            fx::schema::assicuraOggettiDerivati(*pieno.conn);
        }
        if (!schedeSalvate(state, *vuoto.conn, giri * 40) || !schedeSalvate(state, *pieno.conn, 100000 + giri * 2 * 40))
            break;
        state.counters["vuoto_ms"] = mediana(v);
        state.counters["pieno_ms"] = mediana(p);
        state.counters["senza_indice_ms"] = mediana(s);
        std::printf("salvataggio con 100.000 schede / database vuoto: %.2f ms / %.2f ms = %.2f (senza l'indice dei numeri: %.2f "
                    "ms, %.2f)\n",
            mediana(p), mediana(v), mediana(p) / mediana(v), mediana(s), mediana(s) / mediana(v));
    }
}
BENCHMARK(BM_StoricoControVuoto)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return fx::bench::principale(argc, argv);
}
