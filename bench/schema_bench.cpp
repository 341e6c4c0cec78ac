// The schema upgrade on a shop's database with 100,000 job cards: the check every start
// makes on a database already up to date, and the whole chain from the base version.
#include "bench/Esecuzione.h"
#include "platform/db/Connection.h"
#include "platform/schema/Aggiornamento.h"
#include "platform/schema/Creazione.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using ReporterDiProva = fx::bench::ReporterDelBanco;

constexpr int Schede = 100000;

// A base database with the cards, made once and copied for each run.
const QString& databaseDiBase()
{
    // Both statics are made on the first call and last until the program ends, so the file stays
    // available to every benchmark that copies it.
    static const QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("base.db"));
        ReporterDiProva r;
        fx::schema::creaDatabase(fx::db::ConnectionString::sqlite(path), fx::schema::VersioneBase, r);
        const auto c = fx::db::Connection::open(fx::db::ConnectionString::sqlite(path));
        // One transaction holds all the inserts; in SQLite each would otherwise commit by itself,
        // which is far slower. Serials are "35" and the number padded to 13 digits, so card 1 gets
        // 350000000000001.
        c->writeTransaction([&c] {
            for (int i = 1; i <= Schede; ++i)
                c->execute(QStringLiteral("Insert Into TApparecchi (NumeroScheda, NomeOperatore, DataIngresso, SerialNumber, "
                                          "Modello, isRiparato, isRiconsegnato) Values (?, 'admin', ?, ?, 'Modello', ?, ?)"),
                    {i, QDate(2020, 1, 1).addDays(i % 1500), QStringLiteral("35%1").arg(i, 13, 10, QLatin1Char('0')), i % 3 == 0,
                        i % 5 == 0});
        });
        return path;
    }();
    return file;
}

// The number keeps the copies in one directory apart: 2 gives run2.db.
QString copia(const QTemporaryDir& dir, const QString& origine, int n)
{
    const QString path = dir.filePath(QStringLiteral("run%1.db").arg(n));
    fx::db::Connection::open(fx::db::ConnectionString::sqlite(origine))->copyTo(path);
    return path;
}

void BM_CatenaCompletaDallaBase(benchmark::State& state)
{
    QTemporaryDir dir;
    // Fetched before the loop, so that making the base database is never timed.
    const QString& base = databaseDiBase();
    int n = 0;
    for (auto _ : state) {
        // The upgrade changes its database, so each iteration needs a fresh copy of the base; the
        // copying is kept out of the measured time.
        state.PauseTiming();
        const QString cs = fx::db::ConnectionString::sqlite(copia(dir, base, ++n));
        state.ResumeTiming();
        ReporterDiProva r;
        fx::schema::Aggiornamento(cs, r, {}).AggiornaDatabase();
        if (!r.errori.isEmpty()) {
            // Kept beyond the call: older Google Benchmark keeps the pointer.
            static std::string motivo;
            motivo = r.errori.join(u'\n').toStdString();
            state.SkipWithError(motivo.c_str());
        }
    }
}
BENCHMARK(BM_CatenaCompletaDallaBase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AvvioSuDatabaseAggiornato(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString cs = fx::db::ConnectionString::sqlite(copia(dir, databaseDiBase(), 0));
    ReporterDiProva r;
    // This first, untimed pass takes the copy through the upgrade, so the loop measures the passes
    // that follow on the same file.
    fx::schema::Aggiornamento(cs, r, {}).AggiornaDatabase();
    for (auto _ : state) {
        // A new object each time, so its construction is part of the measured check.
        fx::schema::Aggiornamento a(cs, r, {});
        a.AggiornaDatabase();
    }
}
BENCHMARK(BM_AvvioSuDatabaseAggiornato)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return fx::bench::principale(argc, argv);
}
