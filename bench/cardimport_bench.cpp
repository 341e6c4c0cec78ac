// Importing 100,000 CSV lines as job cards through the import (splitting, column map,
// lookups, customers created from the insert's key, duplicate check, one transaction)
// against the same inserts issued raw through the database layer in one transaction.
// Prints the ratio of the two.
#include "card_import/Importazione.h"
#include "main/frame/schema/Schema.h"
#include "platform/db/Connection.h"
#include "main/frame/schema/Creazione.h"
#include "testsupport/ReporterDiProva.h"

#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

constexpr int Righe = 100000;
constexpr int Clienti = 5000;
const QDate Oggi(2026, 3, 10);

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
        conn->execute(QStringLiteral("Insert Into TCommittenti (Codice, Committente) Values (7, 'Acme')"));
        conn->execute(QStringLiteral("Insert Into TMarche (Codice, Marca) Values (3, 'Nokia')"));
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

double importa(Banco& b)
{
    const auto inizio = std::chrono::steady_clock::now();
    const auto esito = fx::cardimport::importaPratiche(*b.conn, file(), Mappatura, Oggi, [](const QString&) {});
    if (esito.inserite != Righe)
        std::abort();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

double grezzo(Banco& b)
{
    const auto inizio = std::chrono::steady_clock::now();
    b.conn->beginWriteTrans();
    QHash<int, long long> clienti;
    const QString cliInsert = QStringLiteral("Insert Into TClienti (NomeCognome) values (?)");
    const QString insert = QStringLiteral(
        "Insert Into TApparecchi (NumeroScheda, DataIngresso, DataRiparazione, ID_StatoRip, Cod_Marca, RifDocRic, "
        "Cod_Committente, "
        "ID_Cliente, Modello, SerialNumber, SerialNumber2, DifettoSegnalato, NoteInterne, DataDocAcquisto, AccessoriConsegnati, "
        "RifDDTEntrataComm) VALUES (?, ?, Null, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate acquisto(2020, 3, 15);
    for (int i = 0; i < Righe; ++i) {
        auto it = clienti.find(i % Clienti);
        if (it == clienti.end())
            it = clienti.insert(i % Clienti, b.conn->insertGetId(cliInsert, {cliente(i)}));
        b.conn->execute(insert,
            {i + 1, Oggi, 0, 3, QStringLiteral("R%1").arg(i), 7, *it, QStringLiteral("Galaxy S3"),
                QStringLiteral("3569380356%1").arg(i, 5, 10, QChar(u'0')), QString(), QStringLiteral("Non si accende"), QString(),
                acquisto, QString(), QString()});
    }
    b.conn->commitTrans();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

// Both in one run, each on a fresh database, so the ratio compares like with like.
void BM_Rapporto(benchmark::State& state)
{
    file();
    for (auto _ : state) {
        Banco a;
        Banco b;
        const double importazione = importa(a);
        const double istruzioni = grezzo(b);
        state.counters["importazione_s"] = importazione;
        state.counters["grezzo_s"] = istruzioni;
        state.counters["rapporto"] = importazione / istruzioni;
        std::printf("importazione di %d righe: %.2f s; istruzioni grezze: %.2f s; rapporto %.2f\n", Righe, importazione,
            istruzioni, importazione / istruzioni);
    }
}
BENCHMARK(BM_Rapporto)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
