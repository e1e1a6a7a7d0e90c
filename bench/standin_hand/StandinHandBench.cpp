// CPU time per auto-played hand of the stand-in's table core and the
// scripted client driver alone; ClientHandBench.cpp measures the client's
// game object playing its chair.
#include <benchmark/benchmark.h>

#include "platform/TickClock.h"
#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/testing/CStandinClientDriver.h"

namespace {

void BM_AutoPlayedHand(benchmark::State &state)
{
    platform::ManualClock clock;
    StandinTableDesc desc = MakeDefaultTableDesc();
    desc.dwThinkMs = 0;
    desc.dwDealMs = 0;
    CStandinGame game(desc, clock);
    CStandinClientDriver client(game, 1, desc.nClientChair);
    CStandinClientDriver *drivers[] = {&client};
    client.Enter();
    client.Ready();
    for (auto _ : state) {
        const int32_t nTarget = client.GetHandsEnded() + 1;
        for (int nSteps = 0; nSteps < 100000 && client.GetHandsEnded() < nTarget; ++nSteps) {
            if (!client.Step()) {
                clock.Advance(1000);
                game.Tick();
            }
            CStandinClientDriver::Deliver(game, drivers);
        }
        client.ClearPushes();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AutoPlayedHand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
