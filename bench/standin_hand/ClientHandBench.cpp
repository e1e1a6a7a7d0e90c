// The client's CPU time per auto-played hand: the game object plays its own
// chair under auto-play against the stand-in's table on fake time, through
// the whole-hand harness of the game tests. The figure includes the table
// core and the scripted seats (the other program measures those alone).
// The same hands with the main window reported hidden draw nothing: that
// row is the logic, and the difference of the two is the drawing.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>

#include "bench/common/RatioReporter.h"
#include "engine/resource/EngineShell.h"
#include "mahjong/tests/game/MainGameTestSupport.h"
#include "mahjong/tests/game/StandinWholeHands.h"

namespace {

// The window is hidden: every frame runs its logic and skips the drawing.
class HiddenWindowShell : public AbortOnFatalShell {
public:
    bool IsMainWindowVisible() override { return false; }
};

void PlayHands(benchmark::State &state, bool bDraw)
{
    // Outlives the table, which leaves no shell behind when it goes.
    HiddenWindowShell hidden;
    StandinWholeHands table(StandinWholeHands::Desc(7));
    if (!table.IsStarted()) {
        state.SkipWithError("the table did not start");
        return;
    }
    if (!bDraw)
        engine::SetEngineShell(&hidden);
    for (auto _ : state) {
        if (!table.PlayHands(1, 600000)) {
            state.SkipWithError("a hand did not end");
            break;
        }
    }
    state.counters["mismatches"] = table.GetMismatches();
    state.SetItemsProcessed(state.iterations());
}

void BM_ClientAutoPlayedHand(benchmark::State &state) { PlayHands(state, true); }
void BM_ClientAutoPlayedHandLogic(benchmark::State &state) { PlayHands(state, false); }
BENCHMARK(BM_ClientAutoPlayedHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientAutoPlayedHandLogic)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dAll = reporter.GetTime("BM_ClientAutoPlayedHand");
    const double dLogic = reporter.GetTime("BM_ClientAutoPlayedHandLogic");
    if (dAll > 0 && dLogic > 0)
        std::printf("CPU per auto-played hand: %.1f ms, drawing %.1f ms (%.0f%%), logic %.1f ms\n", dAll,
                    dAll - dLogic, 100.0 * (dAll - dLogic) / dAll, dLogic);
    benchmark::Shutdown();
    return 0;
}
