// Saving a new job card with five spare-part lines through the card's save (conversions,
// numbering, the unload document and its lines, the UPDATE of every column, attachments,
// quality control, barcode check, command log) against the same inserts and updates issued
// raw in one transaction. Prints the ratio of the two, and the save over a shop's history of
// 100,000 cards (each with its unload document) against the save on an empty database, with
// the derived indexes and without them (as before they were made), in turn; and saves one after
// another on that history, for an instruction count.
#include "main/jobcard/SchedaCore.h"
#include "platform/db/Connection.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/OggettiDerivati.h"
#include "platform/schema/Schema.h"
#include "shared/LogComandi.h"
#include "testsupport/ReporterDiProva.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

struct Banco {
    QTemporaryDir dir;
    std::unique_ptr<fx::db::Connection> conn;
    Banco()
    {
        const QString cs = fx::db::ConnectionString::sqlite(dir.filePath(QStringLiteral("bench.db")));
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(cs, fx::schema::VersioneCorrente, r);
        // A measurement on a half-made database would mean nothing.
        if (!r.errori.empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.errori.join(u'\n')));
            std::abort();
        }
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

void BM_SalvaNuovaScheda(benchmark::State& state)
{
    Banco b;
    for (auto _ : state) {
        fx::jobcard::SalvataggioScheda s(*b.conn, {}, QStringLiteral("admin"));
        fx::jobcard::DatiScheda d = scheda(*b.conn);
        benchmark::DoNotOptimize(s.salva(d, false, QDate(2026, 3, 10)).riuscito);
    }
}
BENCHMARK(BM_SalvaNuovaScheda);

void BM_StesseIstruzioniGrezze(benchmark::State& state)
{
    Banco b;
    for (auto _ : state) benchmark::DoNotOptimize(salvaGrezzo(b, 1));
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
        state.counters["rapporto"] = scheda / grezzo;
        std::printf("salvataggio scheda / istruzioni grezze: %.2f\n", scheda / grezzo);
    }
}
BENCHMARK(BM_Rapporto)->Iterations(1)->Unit(benchmark::kMillisecond);

// A shop's history: the cards, each with its unload document of two lines, in one transaction.
void riempiStorico(fx::db::Connection& c, int schede)
{
    c.writeTransaction([&] {
        for (int i = 1; i <= schede; ++i) {
            const long long id
                = c.insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda, DataIngresso, SerialNumber, "
                                               "CodiceBarreEtich) Values (?, ?, ?, ?)"),
                    {i, QDate(2021, 1, 1).addDays(i % 1800), QStringLiteral("35%1").arg(i * 7919LL),
                        QStringLiteral("20%1").arg(i, 11, 10, QLatin1Char('0'))});
            const long long doc = c.insertGetId(
                QStringLiteral("Insert Into TPezziCarichi (NumDoc, TipoMov, ID_Scheda, DataMovim) Values (?, -1, ?, ?)"),
                {QString::number(i), id, QDate(2021, 1, 1).addDays(i % 1800)});
            for (int r = 0; r < 2; ++r)
                c.execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU) "
                                         "Values (?, ?, 1, 10, 22, -1)"),
                    {doc, QStringLiteral("STO%1").arg((i * 2 + r) % 5000)});
        }
    });
}

// One save after another on a shop's history of 100,000 cards, on one session: what a save
// costs once the session has prepared what it runs again (callgrind counts it with
// --toggle-collect on SalvataggioScheda::salva).
void BM_SalvaSuStorico(benchmark::State& state)
{
    Banco pieno;
    riempiStorico(*pieno.conn, 100000);
    fx::jobcard::SalvataggioScheda s(*pieno.conn, {}, QStringLiteral("admin"));
    for (auto _ : state) {
        fx::jobcard::DatiScheda d = scheda(*pieno.conn);
        if (!s.salva(d, false, QDate(2026, 3, 10)).riuscito)
            std::abort();
    }
}
BENCHMARK(BM_SalvaSuStorico)->Iterations(100)->Unit(benchmark::kMillisecond);

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Five rounds, each saving 40 cards on the empty database, on the full one with its indexes and
// on the full one without the unload number's index; milliseconds per save, medians.
void BM_StoricoControVuoto(benchmark::State& state)
{
    for (auto _ : state) {
        Banco vuoto;
        Banco pieno;
        riempiStorico(*pieno.conn, 100000);
        std::vector<double> v, p, s;
        for (int giro = 0; giro < 5; ++giro) {
            v.push_back(salvaConLaScheda(vuoto, 40) * 1000 / 40);
            p.push_back(salvaConLaScheda(pieno, 40) * 1000 / 40);
            pieno.conn->execute(QStringLiteral("Drop Index TPezziCarichi_NumeroScarico On TPezziCarichi"));
            s.push_back(salvaConLaScheda(pieno, 40) * 1000 / 40);
            fx::schema::assicuraOggettiDerivati(*pieno.conn);
        }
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

BENCHMARK_MAIN();
