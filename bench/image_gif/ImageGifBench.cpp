// Decoding animated 512 x 512 GIFs of 256 colours, keeping every composed
// frame: ours beside giflib's DGifSlurp followed by composing each frame
// (disposal and transparency) and keeping a copy of it. Three inputs made
// here: an animation of moving patches over a full first frame, ten full
// frames of a dithered picture (smooth shapes with noise in the indices, as
// a converted photograph has), and ten 640 x 480 frames of such a picture
// as common encoders write a converted video: no global table, each frame
// with a 256-colour table of its own. Prints our time over the
// reference's against the goal, twice: decoding again and again in this
// process with a warm heap, and decoding once in a fresh process (a child
// started for each measurement, which meets every page of its pictures for
// the first time, as a program loading its art does).
//
// In this process the heap is kept warm for both sides: left to itself,
// the allocator gives a decode's freed megabytes back to the system or not
// depending on what the benchmark before it left on the heap, so the side
// that runs second decoded into warm pages and the first into fresh ones
// every time (a factor of six on the animation, from the order alone).
#include <benchmark/benchmark.h>

#include "bench/common/RatioReporter.h"
#include <gif_lib.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "image/PixImage.h"
#include "image/testing/GifFixtures.h"

namespace {

using fixtures::Bytes;

constexpr uint16_t kSize = 512;
constexpr int kFrames = 12;
constexpr int kFullFrames = 10;
constexpr uint16_t kVideoWidth = 640;
constexpr uint16_t kVideoHeight = 480;

// A full first frame, then moving 256 x 256 patches with a transparent
// index, alternating disposals 1 and 2 as animations do.
const Bytes &AnimatedGif()
{
    static const Bytes file = [] {
        std::vector<fixtures::GifFrame> frames;
        for (int f = 0; f < kFrames; ++f) {
            fixtures::GifFrame frame;
            const uint16_t nSide = f == 0 ? kSize : 256;
            frame.nWidth = nSide;
            frame.nHeight = nSide;
            frame.nLeft = f == 0 ? 0 : static_cast<uint16_t>((f * 37) % (kSize - nSide));
            frame.nTop = f == 0 ? 0 : static_cast<uint16_t>((f * 53) % (kSize - nSide));
            frame.bControl = true;
            frame.nDisposal = static_cast<uint8_t>(f % 2 == 0 ? 1 : 2);
            frame.bTransparent = true;
            frame.nTransIndex = 255;
            frame.nDelay = 5;
            for (uint32_t y = 0; y < nSide; ++y)
                for (uint32_t x = 0; x < nSide; ++x)
                    frame.indices.push_back(static_cast<uint8_t>(((x + f * 3) / 4 + y / 8 + ((x ^ y) & 3)) & 0xFF));
            frames.push_back(std::move(frame));
        }
        return fixtures::MakeGif(kSize, kSize, fixtures::MakeGifTable(256), frames);
    }();
    return file;
}

// Frame f of a dithered picture that drifts a little each frame.
fixtures::GifFrame DitheredFrame(uint16_t nWidth, uint16_t nHeight, int f, uint32_t &nNoise)
{
    fixtures::GifFrame frame;
    frame.nWidth = nWidth;
    frame.nHeight = nHeight;
    frame.bControl = true;
    frame.nDisposal = 1;
    frame.nDelay = 5;
    for (uint32_t y = 0; y < nHeight; ++y)
        for (uint32_t x = 0; x < nWidth; ++x) {
            nNoise = nNoise * 1103515245u + 12345u;
            const double v =
                128 + 70 * std::sin((x + 3 * f) / 40.0) * std::cos(y / 55.0) + 40 * std::sin((x * y) / 9000.0);
            const int nIndex = int(v) + int(nNoise >> 29) - 4;
            frame.indices.push_back(static_cast<uint8_t>(std::clamp(nIndex, 0, 255)));
        }
    return frame;
}

// Ten full frames of a dithered picture that drifts a little each frame.
const Bytes &FullFramesGif()
{
    static const Bytes file = [] {
        std::vector<fixtures::GifFrame> frames;
        uint32_t nNoise = 12345;
        for (int f = 0; f < kFullFrames; ++f)
            frames.push_back(DitheredFrame(kSize, kSize, f, nNoise));
        return fixtures::MakeGif(kSize, kSize, fixtures::MakeGifTable(256), frames);
    }();
    return file;
}

// The same picture at 640 x 480, each frame with a table of its own (the
// colours a quantiser picked for that frame: here a ramp turned a little
// further each frame) and no global table.
const Bytes &FrameTablesGif()
{
    static const Bytes file = [] {
        std::vector<fixtures::GifFrame> frames;
        uint32_t nNoise = 54321;
        for (int f = 0; f < kFullFrames; ++f) {
            fixtures::GifFrame frame = DitheredFrame(kVideoWidth, kVideoHeight, f, nNoise);
            for (uint32_t i = 0; i < 256; ++i) {
                frame.localTable.push_back(static_cast<uint8_t>(i));
                frame.localTable.push_back(static_cast<uint8_t>((i * 3 + 17 * f) & 0xFF));
                frame.localTable.push_back(static_cast<uint8_t>(255 - ((i + 29 * f) & 0xFF)));
            }
            frames.push_back(std::move(frame));
        }
        return fixtures::MakeGif(kVideoWidth, kVideoHeight, {}, frames);
    }();
    return file;
}

constexpr int kInputs = 3;
const Bytes &Input(int64_t nWhich)
{
    return nWhich == 0 ? AnimatedGif() : nWhich == 1 ? FullFramesGif() : FrameTablesGif();
}
int FramesOf(int64_t nWhich) { return nWhich == 0 ? kFrames : kFullFrames; }

bool DecodeOurs(const Bytes &file, int nFrames)
{
    PixImage image;
    image.SetFrame(nFrames - 1);
    image.SetRetrieveAllFrames(true);
    const bool bOk = image.Decode(file.data(), file.size(), PixType::Gif);
    benchmark::DoNotOptimize(image.GetBits(0));
    return bOk && image.GetFrameListSize() == static_cast<size_t>(nFrames);
}

void BM_OurGif(benchmark::State &state)
{
    const Bytes &file = Input(state.range(0));
    const int nFrames = FramesOf(state.range(0));
    for (auto _ : state) {
        if (!DecodeOurs(file, nFrames))
            state.SkipWithError("decode failed");
    }
}

struct MemoryReader {
    const Bytes *pFile;
    size_t nPos;
};

int ReadFromMemory(GifFileType *gif, GifByteType *pOut, int nBytes)
{
    MemoryReader *r = static_cast<MemoryReader *>(gif->UserData);
    const size_t n = std::min<size_t>(static_cast<size_t>(nBytes), r->pFile->size() - r->nPos);
    std::memcpy(pOut, r->pFile->data() + r->nPos, n);
    r->nPos += n;
    return static_cast<int>(n);
}

bool DecodeGiflib(const Bytes &file)
{
    MemoryReader reader{&file, 0};
    int nError = 0;
    GifFileType *gif = DGifOpen(&reader, ReadFromMemory, &nError);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK)
        return false;
    const size_t nCanvas = static_cast<size_t>(gif->SWidth) * gif->SHeight;
    std::vector<uint8_t> canvas(nCanvas, 0);
    std::vector<std::vector<uint8_t>> kept;
    int nPreviousDisposal = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &saved = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        if (nPreviousDisposal == DISPOSE_BACKGROUND)
            std::fill(canvas.begin(), canvas.end(), 255);
        const GifImageDesc &d = saved.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            const uint8_t *pIn = saved.RasterBits + static_cast<size_t>(y) * d.Width;
            uint8_t *pOut = canvas.data() + static_cast<size_t>(d.Top + y) * gif->SWidth + d.Left;
            for (int x = 0; x < d.Width; ++x) {
                if (pIn[x] != gcb.TransparentColor)
                    pOut[x] = pIn[x];
            }
        }
        kept.push_back(canvas);
        nPreviousDisposal = gcb.DisposalMode;
    }
    benchmark::DoNotOptimize(kept.back().data());
    DGifCloseFile(gif, &nError);
    return true;
}

void BM_GiflibSlurpAndCompose(benchmark::State &state)
{
    const Bytes &file = Input(state.range(0));
    for (auto _ : state) {
        if (!DecodeGiflib(file)) {
            state.SkipWithError("giflib failed");
            break;
        }
    }
}

// The fresh-process rows: this program started again with these arguments
// reads the file, then decodes it once and prints the CPU time of that
// decode (user and system, so the page faults count) and its page faults.
constexpr const char *kChildFlag = "--decode-once";

int DecodeOnceAndReport(const char *szSide, const char *szPath, int nFrames)
{
    std::ifstream in(szPath, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rusage before{}, after{};
    timespec start{}, end{};
    getrusage(RUSAGE_SELF, &before);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    const bool bOk = std::strcmp(szSide, "ours") == 0 ? DecodeOurs(file, nFrames) : DecodeGiflib(file);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    getrusage(RUSAGE_SELF, &after);
    const double dSeconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
    std::printf("%.9f %ld\n", dSeconds, after.ru_minflt - before.ru_minflt);
    return bOk ? 0 : 1;
}

// The folder the fresh-process inputs are written to, made on first use and
// removed when the program ends.
std::string &InputFolder()
{
    static std::string dir;
    return dir;
}

const std::string &InputPath(int64_t nWhich)
{
    static const std::array<std::string, kInputs> paths = [] {
        char szDir[] = "/tmp/image_gif_bench.XXXXXX";
        InputFolder() = mkdtemp(szDir) != nullptr ? szDir : "";
        const std::string dir = InputFolder().empty() ? "/tmp" : InputFolder();
        constexpr const char *kNames[kInputs] = {"/animation.gif", "/full-frames.gif", "/frame-tables.gif"};
        std::array<std::string, kInputs> out;
        for (int i = 0; i < kInputs; ++i) {
            out[i] = dir + kNames[i];
            std::ofstream(out[i], std::ios::binary).write(reinterpret_cast<const char *>(Input(i).data()),
                                                          static_cast<std::streamsize>(Input(i).size()));
        }
        return out;
    }();
    return paths[nWhich];
}

// Runs one child; false when it could not be started or failed.
bool RunChild(const char *szSide, int64_t nWhich, double &dSeconds, double &dFaults)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string frames = std::to_string(FramesOf(nWhich));
    const std::string &path = InputPath(nWhich);
    char *argv[] = {const_cast<char *>("/proc/self/exe"), const_cast<char *>(kChildFlag), const_cast<char *>(szSide),
                    const_cast<char *>(path.c_str()), const_cast<char *>(frames.c_str()), nullptr};
    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buffer[128] = {};
    ssize_t nRead = nSpawn == 0 ? read(fds[0], buffer, sizeof(buffer) - 1) : -1;
    close(fds[0]);
    int nStatus = 0;
    if (nSpawn != 0 || waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0)
        return false;
    return nRead > 0 && std::sscanf(buffer, "%lf %lf", &dSeconds, &dFaults) == 2;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Counters: the median decode time of the children (ms) and their page faults.
void FreshProcess(benchmark::State &state, const char *szSide)
{
    std::vector<double> times, faults;
    for (auto _ : state) {
        double dSeconds = 0, dFaults = 0;
        if (!RunChild(szSide, state.range(0), dSeconds, dFaults)) {
            state.SkipWithError("child failed");
            break;
        }
        times.push_back(dSeconds * 1e3);
        faults.push_back(dFaults);
    }
    state.counters["decode_ms"] = Median(times);
    state.counters["faults"] = Median(faults);
}

void BM_OurGifFreshProcess(benchmark::State &state) { FreshProcess(state, "ours"); }
void BM_GiflibFreshProcess(benchmark::State &state) { FreshProcess(state, "giflib"); }

// Argument 0: the animation of patches; 1: ten full frames; 2: ten frames
// with tables of their own.
BENCHMARK(BM_OurGif)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurpAndCompose)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// Each iteration starts a child; the two sides alternate per input so that
// a change in the machine's load falls on both.
BENCHMARK(BM_OurGifFreshProcess)->Arg(0)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibFreshProcess)->Arg(0)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurGifFreshProcess)->Arg(1)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibFreshProcess)->Arg(1)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurGifFreshProcess)->Arg(2)->Iterations(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibFreshProcess)->Arg(2)->Iterations(21)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0)
        return DecodeOnceAndReport(argv[2], argv[3], std::atoi(argv[4]));
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("inputs: animation %zu bytes, ten full frames %zu bytes, ten frames with their own tables %zu bytes\n",
                AnimatedGif().size(), FullFramesGif().size(), FrameTablesGif().size());
    reporter.PrintRatio("GIF 512x512x256 animation, 12 frames, all kept, vs giflib slurp + compose", "BM_OurGif/0",
                        "BM_GiflibSlurpAndCompose/0", 1.0);
    reporter.PrintRatio("GIF 512x512x256 ten full frames, all kept, vs giflib slurp + compose", "BM_OurGif/1",
                        "BM_GiflibSlurpAndCompose/1", 1.0);
    reporter.PrintCounterRatio("GIF animation, one decode in a fresh process, vs giflib the same way",
                               "BM_OurGifFreshProcess/0/iterations:21", "BM_GiflibFreshProcess/0/iterations:21",
                               "decode_ms", 1.0);
    reporter.PrintCounterRatio("GIF ten full frames, one decode in a fresh process, vs giflib the same way",
                               "BM_OurGifFreshProcess/1/iterations:21", "BM_GiflibFreshProcess/1/iterations:21",
                               "decode_ms", 1.0);
    reporter.PrintRatio("GIF 640x480 ten frames, a table per frame and none global, all kept, vs giflib slurp + compose",
                        "BM_OurGif/2", "BM_GiflibSlurpAndCompose/2", 1.0);
    reporter.PrintCounterRatio("GIF ten frames with their own tables, one decode in a fresh process, vs giflib the same way",
                               "BM_OurGifFreshProcess/2/iterations:21", "BM_GiflibFreshProcess/2/iterations:21",
                               "decode_ms", 1.0);
    if (!InputFolder().empty())
        std::filesystem::remove_all(InputFolder());
    benchmark::Shutdown();
    return 0;
}
