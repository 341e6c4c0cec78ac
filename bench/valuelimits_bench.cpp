// What the checks of the values' limits cost the writers: the save of a job card (one UPDATE
// of every column of TApparecchi), single-row inserts of cards through the layer (bound values,
// one transaction) and an import's rows (BatchInsert of many cards), on a
// database of the current schema with its checks and on the same database without them, on
// SQLite and on PostgreSQL (FIXORA_BENCH_PG, else FIXORA_TEST_PG).
#include "bench/Esecuzione.h"
#include "platform/db/BatchInsert.h"
#include "platform/db/Connection.h"
#include "platform/db/PgConnection.h"
#include "platform/db/ValueLimits.h"
#include "platform/schema/Creazione.h"
#include "platform/schema/Schema.h"
#include "testsupport/ReporterDiProva.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using fx::db::ColumnKind;

QString serverPg()
{
    return qEnvironmentVariable("FIXORA_BENCH_PG", qEnvironmentVariable("FIXORA_TEST_PG"));
}

struct Banco {
    QTemporaryDir dir;
    QString cs;
    bool pg = false;
    std::unique_ptr<fx::db::Connection> conn;

    Banco(bool postgres, bool controlli) : pg(postgres)
    {
        static int numero = 0;
        if (pg) {
            const fx::db::ConnectionString s = fx::db::ConnectionString::parse(serverPg());
            cs = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=fixora_limiti_%3_%4;User ID=%5")
                     .arg(s.host)
                     .arg(s.port)
                     .arg(QCoreApplication::applicationPid())
                     .arg(++numero)
                     .arg(s.user);
        } else {
            cs = fx::db::ConnectionString::sqlite(dir.filePath(QStringLiteral("bench.db")));
        }
        fx::test::ReporterDiProva r;
        fx::schema::creaDatabase(cs, fx::schema::VersioneCorrente, r);
        if (!r.errori.empty()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.errori.join(u'\n')));
            std::abort();
        }
        conn = fx::db::Connection::open(cs);
        if (!controlli) {
            for (const fx::schema::Tabella& t : fx::schema::tabelle()) fx::db::dropChecks(*conn, t.nome);
            if (!fx::db::presentChecks(*conn).isEmpty())
                std::abort();
        }
    }
    ~Banco()
    {
        conn.reset();
        // The closed connection's session waits in the pool: dropDatabase gives it up first.
        if (pg)
            fx::db::PgConnection::dropDatabase(fx::db::ConnectionString::parse(cs));
    }
};

// The columns of TApparecchi a save writes, with a value of each one's kind that fits.
struct Colonne {
    QStringList nomi;
    fx::Params valori;
};

// The columns an import of cards from a file writes (besides NumeroScheda).
const QStringList ColonneImportate{QStringLiteral("DataIngresso"), QStringLiteral("DataRiparazione"),
    QStringLiteral("ID_StatoRip"), QStringLiteral("Cod_Marca"), QStringLiteral("RifDocRic"), QStringLiteral("Cod_Committente"),
    QStringLiteral("ID_Cliente"), QStringLiteral("Modello"), QStringLiteral("SerialNumber"), QStringLiteral("SerialNumber2"),
    QStringLiteral("DifettoSegnalato"), QStringLiteral("NoteInterne"), QStringLiteral("DataDocAcquisto"),
    QStringLiteral("AccessoriConsegnati"), QStringLiteral("RifDDTEntrataComm")};

// Every column of a card, or only the import's.
Colonne colonneScheda(bool soloImportate = false)
{
    Colonne c;
    for (const fx::db::ColumnDef& d : fx::schema::tabella(QStringLiteral("TApparecchi")).colonneAttuali()) {
        if (d.primaryKey || d.name == u"NumeroScheda" || (soloImportate && !ColonneImportate.contains(d.name)))
            continue;
        c.nomi << d.name;
        switch (d.kind) {
        case ColumnKind::Integer:
            c.valori.emplace_back(7);
            break;
        case ColumnKind::Single:
            c.valori.emplace_back(1.5);
            break;
        case ColumnKind::Money:
            c.valori.emplace_back(fx::Currency::fromUnits(49));
            break;
        case ColumnKind::Bit:
            c.valori.emplace_back(true);
            break;
        case ColumnKind::DateTime:
            c.valori.emplace_back(QDate(2026, 3, 10));
            break;
        case ColumnKind::Text:
            c.valori.emplace_back(QString(std::min(d.size > 0 ? d.size : 20, 20), u'a'));
            break;
        case ColumnKind::Memo:
            c.valori.emplace_back(QStringLiteral("Non si accende dopo la caduta"));
            break;
        case ColumnKind::AutoIncrement:
            c.valori.emplace_back(0);
            break;
        }
    }
    return c;
}

// The cards the case wrote are all there; otherwise the case fails.
void controllaSchede(benchmark::State& state, Banco& b, long long attese)
{
    const long long schede = b.conn->scalar(QStringLiteral("Select Count(*) From TApparecchi")).toInt();
    if (schede == attese)
        return;
    static std::string motivo;
    motivo = "schede scritte: " + std::to_string(schede) + " di " + std::to_string(attese);
    state.SkipWithError(motivo.c_str());
}

// The values of the n-th card written: the texts differ from card to card in no order, as an
// import's do, so that each index takes its entry somewhere inside, not always after the last.
fx::Params valoriDellaScheda(const Colonne& c, long long n)
{
    fx::Params v = c.valori;
    const quint64 mescolato = quint64(n) * 0x9E3779B97F4A7C15ull;
    for (fx::Value& x : v)
        if (x.type() == fx::Value::Type::Text) {
            const QString t = x.toString();
            x = (QString::number(mescolato >> 20, 36) + t).left(t.size());
        }
    v.emplace_back(n);
    return v;
}

void salva(benchmark::State& state, bool pg, bool controlli)
{
    Banco b(pg, controlli);
    const Colonne c = colonneScheda();
    const long long id = b.conn->insertGetId(QStringLiteral("Insert Into TApparecchi (NumeroScheda) Values (1)"));
    QStringList set;
    for (const QString& n : c.nomi) set << u'[' + n + QStringLiteral("] = ?");
    const QString sql
        = QStringLiteral("Update TApparecchi Set ") + set.join(QStringLiteral(", ")) + QStringLiteral(" Where ID = ?");
    fx::Params valori = c.valori;
    valori.emplace_back(id);
    int giro = 0;
    for (auto _ : state) {
        // A value changed each time, as a save changes what the operator typed.
        valori[0] = ++giro;
        long long cambiate = 0;
        b.conn->writeTransaction([&] { cambiate = b.conn->execute(sql, valori); });
        if (cambiate != 1) {
            state.SkipWithError("the save changed no card");
            break;
        }
    }
}

void inserisci(benchmark::State& state, bool pg, bool controlli)
{
    constexpr int Righe = 1000;
    Banco b(pg, controlli);
    const Colonne c = colonneScheda();
    QStringList nomi = c.nomi;
    nomi << QStringLiteral("NumeroScheda");
    const QString sql = QStringLiteral("Insert Into TApparecchi ([%1]) Values (%2)")
                            .arg(nomi.join(QStringLiteral("], [")), QStringList(nomi.size(), QStringLiteral("?")).join(u','));
    long long numero = 0;
    for (auto _ : state) {
        b.conn->writeTransaction([&] {
            for (int i = 0; i < Righe; ++i) b.conn->execute(sql, valoriDellaScheda(c, ++numero));
        });
    }
    controllaSchede(state, b, numero);
    state.SetItemsProcessed(state.iterations() * Righe);
}

// soloImportate: the rows as an import of cards from a file writes them, its columns alone.
void importa(benchmark::State& state, bool pg, bool controlli, bool soloImportate)
{
    constexpr int Righe = 5000;
    Banco b(pg, controlli);
    const Colonne c = colonneScheda(soloImportate);
    QStringList nomi = c.nomi;
    nomi << QStringLiteral("NumeroScheda");
    long long numero = 0;
    for (auto _ : state) {
        b.conn->writeTransaction([&] {
            fx::db::BatchInsert ins(*b.conn, QStringLiteral("TApparecchi"), nomi);
            for (int i = 0; i < Righe; ++i) ins.add(valoriDellaScheda(c, ++numero));
            ins.flush();
        });
    }
    controllaSchede(state, b, numero);
    state.SetItemsProcessed(state.iterations() * Righe);
}

} // namespace

BENCHMARK_CAPTURE(salva, SQLite_con_controlli, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(salva, SQLite_senza_controlli, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(salva, PostgreSQL_con_controlli, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(salva, PostgreSQL_senza_controlli, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(inserisci, SQLite_con_controlli, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(inserisci, SQLite_senza_controlli, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(inserisci, PostgreSQL_con_controlli, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(inserisci, PostgreSQL_senza_controlli, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importa, SQLite_con_controlli, false, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importa, SQLite_senza_controlli, false, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importa, PostgreSQL_con_controlli, true, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importa, PostgreSQL_senza_controlli, true, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importa, SQLite_colonne_importate_con_controlli, false, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importa, SQLite_colonne_importate_senza_controlli, false, false, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    fx::bench::inizializza(&argc, argv);
    const bool riuscito = fx::bench::esegui();
    benchmark::Shutdown();
    return riuscito ? 0 : 1;
}
