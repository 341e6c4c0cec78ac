#pragma once
// A busy machine for the tests that must hold there: for as long as it lives, CPU-bound loops
// on twice as many threads as the processors the run gives the test (processoriDellaProva).
#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <sched.h>
#include <thread>
#include <vector>

namespace fx::test {

// The processors a test has: those the process may run on (its affinity, as taskset sets it),
// and no more than the jobs the run starts at once, which test.sh gives as FIXORA_TEST_JOBS
// (FIXORA_JOBS in a run by hand): loops for every processor of the machine in each of the
// run's programs at once would make the machine busier than a shop's, and the run slower.
inline unsigned processoriDellaProva()
{
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t insieme;
    CPU_ZERO(&insieme);
    if (sched_getaffinity(0, sizeof insieme, &insieme) == 0)
        n = std::max(1, CPU_COUNT(&insieme));
    for (const char* nome : {"FIXORA_TEST_JOBS", "FIXORA_JOBS"}) {
        bool ok = false;
        const int lavori = qEnvironmentVariableIntValue(nome, &ok);
        if (ok && lavori > 0)
            return std::min(n, unsigned(lavori));
    }
    return n;
}

class CaricoCpu {
public:
    CaricoCpu()
    {
        const unsigned n = 2 * processoriDellaProva();
        for (unsigned i = 0; i < n; ++i)
            loops_.emplace_back([this] {
                unsigned long long x = 0;
                while (!fine_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
                sink_.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~CaricoCpu()
    {
        fine_ = true;
        for (std::thread& t : loops_) t.join();
    }
    CaricoCpu(const CaricoCpu&) = delete;
    CaricoCpu& operator=(const CaricoCpu&) = delete;

private:
    std::atomic<bool> fine_ = false;
    std::atomic<unsigned long long> sink_ = 0;
    std::vector<std::thread> loops_;
};

} // namespace fx::test
