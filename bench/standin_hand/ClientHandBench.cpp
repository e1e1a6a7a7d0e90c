// The client's CPU time per auto-played hand: the game object plays its own
// chair under auto-play against the stand-in's table on fake time, through
// the whole-hand harness of the game tests. The figure includes the table
// core and the scripted seats (the other program measures those alone).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "mahjong/tests/game/StandinWholeHands.h"

namespace {

void BM_ClientAutoPlayedHand(benchmark::State &state)
{
    StandinWholeHands table(StandinWholeHands::Desc(7));
    if (!table.IsStarted()) {
        state.SkipWithError("the table did not start");
        return;
    }
    for (auto _ : state) {
        if (!table.PlayHands(1, 600000)) {
            state.SkipWithError("a hand did not end");
            return;
        }
    }
    state.counters["mismatches"] = table.GetMismatches();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientAutoPlayedHand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
