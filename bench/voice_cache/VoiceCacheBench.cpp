// The table's voices through the sample library, on SDL's dummy driver:
// every voice file beside the program (four folders of some 55 each) loaded
// and played once, one after another as the table plays them, and the
// resident size that adds to the process once its sound is running; beside
// it the processor time a voice takes to convert again after the cache
// dropped it, and the conversions of forty hands at a table whose seats
// share the largest voice folder.
#include <benchmark/benchmark.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "bench/common/ResidentSize.h"
#include "platform/SampleLibrary.h"
#include "platform/WaveWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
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

// The voices of one folder that a table plays: the 34 tile voices of the
// tiles it discards, and its calls and endings.
std::vector<std::string> ListTableVoices(const std::filesystem::path &dir)
{
    std::vector<std::string> names;
    for (int nSuit = 0; nSuit < 4; ++nSuit)
        for (int nValue = 1; nValue <= (nSuit == 3 ? 7 : 9); ++nValue)
            names.push_back(std::to_string(10 * nSuit + nValue) + ".wav");
    for (const char *pszCall : {"peng0", "peng1", "gang0", "gang1", "gang2", "chi0", "chi1", "hua0", "hua1", "liuju",
                                "zimo", "hu1"})
        names.push_back(std::string(pszCall) + ".wav");
    std::vector<std::string> paths;
    for (const std::string &name : names)
        if (std::filesystem::exists(dir / name))
            paths.push_back((dir / name).string());
    return paths;
}

// The voice folder whose files are largest.
std::filesystem::path FindLargestVoiceFolder()
{
    std::filesystem::path largest;
    uintmax_t nLargest = 0;
    for (const char *pszFolder : {"00", "01", "10", "11"}) {
        const std::filesystem::path dir = std::filesystem::path(MJ_ASSET_DIR) / "sound" / pszFolder;
        uintmax_t nBytes = 0;
        for (const std::string &path : ListTableVoices(dir))
            nBytes += std::filesystem::file_size(path);
        if (nBytes > nLargest) {
            nLargest = nBytes;
            largest = dir;
        }
    }
    return largest;
}

// The files of a folder that were opened since the last call: a sample
// converted from its file opens it.
int CountOpens(int nFd)
{
    int nOpens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(nFd, buffer, sizeof(buffer))) > 0;)
        for (ssize_t nAt = 0; nAt < n; ++nOpens)
            nAt += ssize_t(sizeof(inotify_event) + reinterpret_cast<const inotify_event *>(buffer + nAt)->len);
    return nOpens;
}

// Forty hands of one table with the library's own budget: each hand plays 80
// tile voices, 10 calls and 12 of the program's effects in a fixed
// pseudo-random order. The counters are the voices converted in the first ten
// hands (the first loads) and in the thirty after them (the goal: none).
void BM_TableVoicesOverFortyHands(benchmark::State &state)
{
    const std::filesystem::path folder = FindLargestVoiceFolder();
    const std::vector<std::string> voices = ListTableVoices(folder);
    std::vector<std::vector<uint8_t>> effects;
    for (const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::path(MJ_ASSET_DIR) / "res" / "sound")) {
        std::ifstream in(entry.path(), std::ios::binary);
        effects.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (voices.size() < 34 || effects.empty()) {
        state.SkipWithError("no voice or effect files beside the program");
        return;
    }
    for (auto _ : state) {
        platform::SampleLibrary library;
        const int nFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (!library.Init() || nFd < 0 || inotify_add_watch(nFd, folder.c_str(), IN_OPEN) < 0) {
            state.SkipWithError("no sound output or no file watch");
            return;
        }
        library.Start();
        std::vector<uint32_t> tiles, calls, sounds;
        for (size_t i = 0; i < voices.size(); ++i)
            (i < 34 ? tiles : calls).push_back(library.LoadSampleFile(voices[i], 3));
        for (const std::vector<uint8_t> &bytes : effects)
            sounds.push_back(library.LoadSample(bytes, 3));
        std::mt19937 random(20261214);
        const auto play = [&](const std::vector<uint32_t> &handles) {
            library.PlaySample(handles[random() % handles.size()]);
            library.Stop();
        };
        int nFirstTen = 0, nLater = 0;
        for (int nHand = 1; nHand <= 40; ++nHand) {
            for (int n = 0; n < 100; ++n)
                play(n % 10 < 8 ? tiles : n % 10 == 8 ? calls : sounds);
            play(sounds);
            play(sounds);
            (nHand <= 10 ? nFirstTen : nLater) += CountOpens(nFd);
        }
        close(nFd);
        state.counters["voices"] = double(voices.size());
        state.counters["converted_hands_1_10"] = nFirstTen;
        state.counters["converted_hands_11_40"] = nLater;
        state.counters["held_kib"] = double(library.GetHeldBytes()) / 1024.0;
        state.counters["budget_kib"] = double(platform::kSampleCacheBytes) / 1024.0;
    }
}

BENCHMARK(BM_EveryVoicePlayedOnce)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VoiceConvertedAgain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableVoicesOverFortyHands)->Unit(benchmark::kMillisecond)->Iterations(1);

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
