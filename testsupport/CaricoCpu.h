#pragma once
// A busy machine for the tests that must hold there: for as long as it lives, CPU-bound loops
// on twice as many threads as the machine has processors, beside the test's own work.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace fx::test {

class CaricoCpu {
public:
    CaricoCpu()
    {
        const unsigned n = 2 * std::max(1u, std::thread::hardware_concurrency());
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
