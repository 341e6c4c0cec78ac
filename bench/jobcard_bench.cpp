// Saving a new job card with five spare-part lines through the card's save (conversions,
// numbering, the unload document and its lines, the UPDATE of every column, attachments,
// quality control, barcode check, command log) against the same inserts and updates issued
// raw in one transaction. Prints the ratio of the two.
#include "main/frame/schema/Schema.h"
#include "main/frame/schema/SchemaDiProva.h"
#include "main/jobcard/SchedaCore.h"
#include "shared/LogComandi.h"

#include <QStringList>
#include <QTemporaryDir>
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
    modello.idScheda = 1;
    const QString set = s.istruzione(modello, false, QDate(2026, 3, 10), false).section(QStringLiteral(" Where "), 0, 0);
    QStringList righe;
    for (const fx::jobcard::RigaRicambio& r : modello.ricambi.righe)
        righe << QStringLiteral(", '%1', %2, %3, 22, -1, '%4', #2000-01-01#)")
                     .arg(r.codice)
                     .arg(r.qta)
                     .arg(fx::jobcard::prezzoNetto(r.prezzoIvato, r.aliquota).toPlainText(), r.rifDoc);
    const auto inizio = std::chrono::steady_clock::now();
    for (int i = 0; i < volte; ++i)
        b.conn->writeTransaction([&] {
            const long long n = b.conn->scalar(QStringLiteral("Select Max(NumeroScheda) From TApparecchi")).toInt() + 1;
            const long long id = b.conn->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (") + QString::number(n) + ')');
            const long long doc = b.conn->insertGetId(
                QStringLiteral("Insert Into TPezziCarichi (NumDoc, TipoMov, ID_Scheda) Values ('")
                + QString::number(b.conn->scalar(QStringLiteral("Select Max(Val(NumDoc)) From TPezziCarichi Where TipoMov = -1")).toInt() + 1)
                + QStringLiteral("', -1, ") + QString::number(id) + ')');
            b.conn->execute(QStringLiteral("Update TPezziCarichi Set DataMovim = #2026-03-10#, Annotazione = '', TotaleDoc = ")
                            + modello.ricambi.totale.toPlainText() + QStringLiteral(" Where ID = ") + QString::number(doc));
            for (const QString& r : righe)
                b.conn->execute(QStringLiteral("Insert Into TRicambiMovim (ID_PezziCarichi, CodiceArticolo, Qta, Prezzo, AliqIva, EU, "
                                               "RifDocNum, RifDocData) Values (")
                                + QString::number(doc) + r);
            b.conn->execute(set + QStringLiteral(" Where ID = ") + QString::number(id));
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
    for (auto _ : state)
        benchmark::DoNotOptimize(salvaGrezzo(b, 1));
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

} // namespace

BENCHMARK_MAIN();
