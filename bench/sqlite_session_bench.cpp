// An SQLite connection's life as a window lives it: opened (a session taken from the pool),
// one search by a bound key, closed (its session given back after the checks of what it may
// carry), against the search alone on a connection kept open, and against the same life with
// no pool (a new session each time: the file opened, its statements prepared).
//
// Under callgrind (valgrind --tool=callgrind --instr-atstart=no, FIXORA_BENCH_ITERATIONS=n) each
// benchmark counts only its n iterations, one dump each, named after it.
#include "bench/Callgrind.h"
#include "bench/Esecuzione.h"
#include "platform/db/Connection.h"
#include "platform/db/SessionPool.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace fx;

namespace {

constexpr int Righe = 10000;
const QString Ricerca = QStringLiteral("Select ID, Numero, Testo From TRighe Where Numero = ?");

const QString& database()
{
    static QTemporaryDir dir;
    static const QString cs = [] {
        const QString s = db::ConnectionString::sqlite(dir.filePath(QStringLiteral("banco.db")));
        auto c = db::Connection::create(s);
        c->execute(QStringLiteral("Create Table TRighe (ID COUNTER CONSTRAINT PK PRIMARY KEY, Numero LONG, Testo TEXT(50))"));
        c->execute(QStringLiteral("Create Index IX_Numero On TRighe (Numero)"));
        c->writeTransaction([&] {
            for (int i = 0; i < Righe; ++i)
                c->execute(QStringLiteral("Insert Into TRighe (Numero, Testo) Values (?, ?)"),
                    {Value(i), Value(QStringLiteral("riga %1").arg(i))});
        });
        return s;
    }();
    return cs;
}

// The ID of the row numbered i (the rows were written in order from ID 1), 0 when none is found.
long long cerca(db::Connection& c, int i)
{
    auto rs = c.openRecordset(Ricerca, db::CursorType::ForwardOnly, {Value(i % Righe)});
    return rs->eof() ? 0 : rs->value(0).toInt();
}

void misura(benchmark::State& state, const char* nome, bool nuova, bool pool = true)
{
    const db::PoolLimits prima = db::poolLimits();
    if (!pool) {
        db::PoolLimits nessuna = prima;
        nessuna.perConnectionString = 0;
        db::setPoolLimits(nessuna);
    }
    auto tenuta = db::Connection::open(database());
    if (nuova)
        tenuta->close();
    int i = 0;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    for (auto _ : state) {
        long long trovata = 0;
        if (nuova) {
            auto c = db::Connection::open(database());
            trovata = cerca(*c, ++i);
            c->close();
        } else {
            trovata = cerca(*tenuta, ++i);
        }
        if (trovata != i % Righe + 1) {
            state.SkipWithError("the search did not find its row");
            break;
        }
    }
    CALLGRIND_DUMP_STATS_AT(nome);
    CALLGRIND_STOP_INSTRUMENTATION;
    db::setPoolLimits(prima);
}

void ApriCercaChiudi(benchmark::State& state)
{
    misura(state, "ApriCercaChiudi", true);
}

void CercaSuConnessioneTenuta(benchmark::State& state)
{
    misura(state, "CercaSuConnessioneTenuta", false);
}

void ApriCercaChiudiSenzaPool(benchmark::State& state)
{
    misura(state, "ApriCercaChiudiSenzaPool", true, false);
}

void registra(const char* nome, void (*f)(benchmark::State&))
{
    auto* b = benchmark::RegisterBenchmark(nome, f);
    if (const char* n = std::getenv("FIXORA_BENCH_ITERATIONS"))
        b->Iterations(std::atoll(n));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registra("ApriCercaChiudi", ApriCercaChiudi);
    registra("CercaSuConnessioneTenuta", CercaSuConnessioneTenuta);
    registra("ApriCercaChiudiSenzaPool", ApriCercaChiudiSenzaPool);
    return bench::principale(argc, argv);
}
