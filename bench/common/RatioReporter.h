#pragma once
// A console reporter that remembers each benchmark's time per iteration, so
// a program can print "ours / reference" ratios against its goals after the
// run, with both sides measured in the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints the ratio of two recorded times; nothing when either is missing.
    void PrintRatio(const char *szLabel, const std::string &ours, const std::string &reference, double dGoal)
    {
        if (m_times.count(ours) == 0 || m_times.count(reference) == 0 || m_times[reference] <= 0)
            return;
        const double dRatio = m_times[ours] / m_times[reference];
        std::printf("%s: ours / reference = %.3f (goal <= %.2f)\n", szLabel, dRatio, dGoal);
    }

    double GetTime(const std::string &name) const
    {
        auto it = m_times.find(name);
        return it == m_times.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace bench
