#pragma once
// The main of a benchmark program on Qt widgets: the benchmarks run inside a
// QApplication on the offscreen platform, each row recorded by a
// RatioReporter on the given clock, and summarise prints the program's
// figures from those rows once every benchmark has run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#include <functional>

#include "bench/common/RatioReporter.h"

namespace bench {

inline int RunQtBenchmarks(int argc, char **argv, RatioReporter::Clock eClock,
                           const std::function<void(const RatioReporter &)> &summarise)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(eClock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    summarise(reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
