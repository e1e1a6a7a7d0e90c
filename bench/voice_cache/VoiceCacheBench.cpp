// The table's voices through the sample library, on SDL's dummy driver:
// every voice file beside the program (four folders of some 55 each) loaded
// and played once, one after another as the table plays them, and the
// resident size that adds to the process once its sound is running; beside
// it the processor time a voice takes to convert again after the cache
// dropped it.
#include <benchmark/benchmark.h>

#include "bench/common/ResidentSize.h"
#include "platform/SampleLibrary.h"
#include "platform/WaveWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the voices added, for the summary line; negative until measured.
double g_dAddedKib = -1;
// The goal: all of them add at most this much to the program.
constexpr double kVoicesGoalKib = 16.0 * 1024.0;

// Every voice file of the four voice folders, in a fixed order.
std::vector<std::filesystem::path> ListVoiceFiles()
{
    std::vector<std::filesystem::path> files;
    for (const char *pszFolder : {"00", "01", "10", "11"}) {
        const std::filesystem::path dir = std::filesystem::path(MJ_ASSET_DIR) / "sound" / pszFolder;
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(dir, error))
            if (entry.path().extension() == ".wav")
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void BM_EveryVoicePlayedOnce(benchmark::State &state)
{
    const std::vector<std::filesystem::path> files = ListVoiceFiles();
    if (files.empty()) {
        state.SkipWithError("no voice files beside the program");
        return;
    }
    for (auto _ : state) {
        platform::SampleLibrary library;
        if (!library.Init()) {
            state.SkipWithError("no sound output");
            return;
        }
        library.Start();
        // The sound running as at the table: libraries, device and its
        // thread, one effect converted and played.
        library.PlaySample(library.LoadSample(platform::MakeWave(120), 3));
        library.Stop();
        const double dReady = bench::ResidentKib();
        double dFileKib = 0;
        for (const std::filesystem::path &path : files) {
            library.PlaySample(library.LoadSampleFile(path.string(), 3));
            library.Stop();
            dFileKib += double(std::filesystem::file_size(path)) / 1024.0;
        }
        const double dAfter = bench::ResidentKib();
        state.counters["voices"] = double(files.size());
        state.counters["files_kib"] = dFileKib;
        state.counters["ready_kib"] = dReady;
        state.counters["added_kib"] = dAfter - dReady;
        g_dAddedKib = dAfter - dReady;
        state.counters["held_kib"] = double(library.GetHeldBytes()) / 1024.0;
    }
}

// A voice converted from its file and played, as after the cache dropped it.
void BM_VoiceConvertedAgain(benchmark::State &state)
{
    const std::vector<std::filesystem::path> files = ListVoiceFiles();
    if (files.empty()) {
        state.SkipWithError("no voice files beside the program");
        return;
    }
    // Holds nothing but the voice just played.
    platform::SampleLibrary library(0);
    if (!library.Init()) {
        state.SkipWithError("no sound output");
        return;
    }
    std::vector<uint32_t> handles;
    for (const std::filesystem::path &path : files)
        handles.push_back(library.LoadSampleFile(path.string(), 3));
    size_t nNext = 0;
    for (auto _ : state) {
        library.PlaySample(handles[nNext]);
        library.Stop();
        nNext = (nNext + 1) % handles.size();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_EveryVoicePlayedOnce)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VoiceConvertedAgain)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    // The dummy driver mixes in real time as a sound card would, silently.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_dAddedKib >= 0)
        std::printf("every voice played once: %.1f MiB resident added (goal: at most %.0f MiB)\n",
                    g_dAddedKib / 1024.0, kVoicesGoalKib / 1024.0);
    benchmark::Shutdown();
    return 0;
}
