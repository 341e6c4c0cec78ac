#pragma once
// The run of every benchmark program: Google Benchmark's flags after the program's defaults
// and the quick mode's, and an exit code that fails when a case reported an error
// (SkipWithError), which Google Benchmark's own main does not.
//
// The quick mode (FIXORA_BENCH_RAPIDO=1, set by ctest): every case once, one iteration and one
// repetition, at its own data size; a case with a fixed count of iterations keeps it. With
// FIXORA_TEST_SQLITE_ONLY=1 the PostgreSQL cases (their names say "PostgreSQL") are left out,
// as the tests leave theirs; otherwise a missing server is an error of those cases.
#include "testsupport/ReporterDiProva.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fx::bench {

inline bool rapido()
{
    return qEnvironmentVariableIntValue("FIXORA_BENCH_RAPIDO") == 1;
}

// A case's minimum time, none in the quick mode (Google Benchmark refuses 0 here).
inline double tempoMinimo(double secondi)
{
    return rapido() ? 1e-9 : secondi;
}

// Errors a bench met outside a case's SkipWithError (a schema reporter's): each counts
// against the exit code.
inline std::atomic<int>& erroriFuoriDaiCasi()
{
    static std::atomic<int> n = 0;
    return n;
}

inline void segnalaErrore(const QString& testo)
{
    std::fprintf(stderr, "ERRORE: %s\n", qPrintable(testo));
    ++erroriFuoriDaiCasi();
}

// The schema's reporter for benches: keeps the errors as the tests' does, and counts each
// against the run, so that a creation or an upgrade that fails never passes for a measure.
class ReporterDelBanco : public test::ReporterDiProva {
public:
    void errore(const QString& titolo, const QString& testo) override
    {
        ReporterDiProva::errore(titolo, testo);
        segnalaErrore(titolo + QStringLiteral(": ") + testo);
    }
};

// Passes every report on to the reporter shown, keeping the cases that failed.
class Esiti : public benchmark::BenchmarkReporter {
public:
    explicit Esiti(benchmark::BenchmarkReporter& mostrato) : mostrato_(mostrato) { }
    bool ReportContext(const Context& c) override { return mostrato_.ReportContext(c); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // The same error may come in two reports of one case.
            const std::string fallito = r.benchmark_name() + ": " + r.error_message;
            if (r.error_occurred && (falliti_.empty() || falliti_.back() != fallito))
                falliti_.push_back(fallito);
        }
        mostrato_.ReportRuns(runs);
    }
    void Finalize() override { mostrato_.Finalize(); }
    const std::vector<std::string>& falliti() const { return falliti_; }

private:
    benchmark::BenchmarkReporter& mostrato_;
    std::vector<std::string> falliti_;
};

// benchmark::Initialize on the command line, with in front the program's defaults (each left
// out when the command line gives that flag) and the quick mode's flags: the later wins.
inline void inizializza(int* argc, char** argv, const std::vector<std::string>& predefiniti = {})
{
    static std::vector<std::string> testi;
    const auto dato = [&](const std::string& flag) {
        const std::string nome = flag.substr(0, flag.find('='));
        for (int i = 1; i < *argc; ++i)
            if (std::string(argv[i]).rfind(nome, 0) == 0)
                return true;
        return false;
    };
    for (const std::string& p : predefiniti)
        if (!dato(p))
            testi.push_back(p);
    if (rapido()) {
        testi.insert(
            testi.end(), {"--benchmark_min_time=0", "--benchmark_repetitions=1", "--benchmark_enable_random_interleaving=false"});
        if (qEnvironmentVariableIntValue("FIXORA_TEST_SQLITE_ONLY") == 1 && !dato("--benchmark_filter"))
            testi.emplace_back("--benchmark_filter=-PostgreSQL");
    }
    // The report's folder (the test run's results) may not be there yet.
    for (int i = 1; i < *argc; ++i)
        if (const std::string a = argv[i]; a.rfind("--benchmark_out=", 0) == 0)
            QDir().mkpath(QFileInfo(QString::fromStdString(a.substr(16))).path());
    static std::vector<char*> argomenti;
    argomenti.push_back(argv[0]);
    for (std::string& t : testi) argomenti.push_back(t.data());
    argomenti.insert(argomenti.end(), argv + 1, argv + *argc);
    int n = int(argomenti.size());
    benchmark::Initialize(&n, argomenti.data());
    // A mistyped flag would otherwise run every case at length.
    if (benchmark::ReportUnrecognizedArguments(n, argomenti.data()))
        std::exit(1);
}

// Runs the cases the flags pick, shown by `mostrato` (by default the console's, or what
// --benchmark_format asks); false, each failure named on stderr, when a case reported an error
// or the bench counted one outside the cases.
inline bool esegui(benchmark::BenchmarkReporter* mostrato = nullptr)
{
    // The default reporter is the library's own, kept by it.
    if (!mostrato)
        mostrato = benchmark::CreateDefaultDisplayReporter();
    Esiti esiti(*mostrato);
    benchmark::RunSpecifiedBenchmarks(&esiti);
    for (const std::string& f : esiti.falliti()) std::fprintf(stderr, "ERRORE: %s\n", f.c_str());
    std::fflush(stdout);
    return esiti.falliti().empty() && erroriFuoriDaiCasi() == 0;
}

// The main of a program with nothing of its own to print: the run and its exit code.
inline int principale(int argc, char** argv)
{
    inizializza(&argc, argv);
    const bool riuscito = esegui();
    benchmark::Shutdown();
    return riuscito ? 0 : 1;
}

} // namespace fx::bench
