#pragma once
// A console reporter that keeps every repetition of each benchmark, so that a program can
// print the ratio of two medians (the layer against raw SQL, a report against the bare writer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace fx::bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.run_name.function_name].push_back(value(r));
    }
    // The median of a benchmark's repetitions, 0 when it did not run.
    double median(const std::string& name) const
    {
        const auto it = times_.find(name);
        if (it == times_.end() || it->second.empty())
            return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }

protected:
    // What one repetition counts: its time per iteration, unless a program says otherwise.
    virtual double value(const Run& r) const { return r.GetAdjustedRealTime(); }

private:
    std::map<std::string, std::vector<double>> times_;
};

} // namespace fx::bench
