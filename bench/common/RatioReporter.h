#pragma once
// A console reporter that remembers each benchmark's per-run rows, so a
// program can print "ours / reference" ratios against its goals after the
// run, with both sides measured in the same process. Aggregate rows (mean,
// median, stddev of --benchmark_repetitions) are shown but never read: a
// summary takes the median of the runs themselves, so it means the same
// with one repetition or many.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Single-threaded programs read CPU time: on a busy machine the wall
    // clock also counts the time other processes held the core. Programs
    // whose work spans threads (or waits on sockets) read real time.
    enum class Clock { Real, Cpu };
    explicit RatioReporter(Clock eClock = Clock::Real) : m_eClock(eClock) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            Sample &sample = m_samples[run.run_name.str()];
            sample.times.push_back(m_eClock == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime());
            for (const auto &[name, counter] : run.counters)
                sample.counters[name].push_back(counter.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints the ratio of two recorded times and the goal it is held to;
    // says so when either side is missing.
    void PrintRatio(const char *szLabel, const std::string &ours, const std::string &reference, double dGoal) const
    {
        const double dOurs = GetTime(ours), dReference = GetTime(reference);
        if (dOurs <= 0 || dReference <= 0) {
            std::printf("%s: not measured (goal <= %.2f)\n", szLabel, dGoal);
            return;
        }
        const double dRatio = dOurs / dReference;
        std::printf("%s: ours / reference = %.3f (goal <= %.2f)%s\n", szLabel, dRatio, dGoal,
                    dRatio <= dGoal ? "" : "  MISSED");
    }

    // The same for a user counter the two benchmarks both set (a time
    // measured somewhere else than this process, for instance).
    void PrintCounterRatio(const char *szLabel, const std::string &ours, const std::string &reference,
                           const std::string &counter, double dGoal) const
    {
        const double dOurs = GetCounter(ours, counter), dReference = GetCounter(reference, counter);
        if (dOurs <= 0 || dReference <= 0) {
            std::printf("%s: not measured (goal <= %.2f)\n", szLabel, dGoal);
            return;
        }
        const double dRatio = dOurs / dReference;
        std::printf("%s: ours / reference = %.3f (goal <= %.2f)%s\n", szLabel, dRatio, dGoal,
                    dRatio <= dGoal ? "" : "  MISSED");
    }

    // Median per-iteration time of the runs of a benchmark, in its unit; 0
    // when it did not run.
    double GetTime(const std::string &name) const
    {
        auto it = m_samples.find(name);
        return it == m_samples.end() ? 0.0 : Median(it->second.times);
    }

    // Median of a user counter over the runs (as the benchmark set it); 0
    // when absent.
    double GetCounter(const std::string &name, const std::string &counter) const
    {
        auto it = m_samples.find(name);
        if (it == m_samples.end())
            return 0.0;
        auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? 0.0 : Median(c->second);
    }

private:
    struct Sample {
        std::vector<double> times;
        std::map<std::string, std::vector<double>> counters;
    };

    static double Median(std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    Clock m_eClock;
    std::map<std::string, Sample> m_samples;
};

}  // namespace bench
