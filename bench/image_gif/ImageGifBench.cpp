// Decoding animated 512 x 512 GIFs of 256 colours, keeping every composed
// frame: ours beside giflib's DGifSlurp followed by composing each frame
// (disposal and transparency) and keeping a copy of it. Two inputs made
// here: an animation of moving patches over a full first frame, and ten
// full frames of a dithered picture (smooth shapes with noise in the
// indices, as a converted photograph has). Prints our time over the
// reference's against the goal.
#include <benchmark/benchmark.h>

#include "bench/common/RatioReporter.h"
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "image/PixImage.h"
#include "image/tests/GifFixtures.h"

namespace {

using fixtures::Bytes;

constexpr uint16_t kSize = 512;
constexpr int kFrames = 12;
constexpr int kFullFrames = 10;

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

// Ten full frames of a dithered picture that drifts a little each frame.
const Bytes &FullFramesGif()
{
    static const Bytes file = [] {
        std::vector<fixtures::GifFrame> frames;
        uint32_t nNoise = 12345;
        for (int f = 0; f < kFullFrames; ++f) {
            fixtures::GifFrame frame;
            frame.nWidth = kSize;
            frame.nHeight = kSize;
            frame.bControl = true;
            frame.nDisposal = 1;
            frame.nDelay = 5;
            for (uint32_t y = 0; y < kSize; ++y)
                for (uint32_t x = 0; x < kSize; ++x) {
                    nNoise = nNoise * 1103515245u + 12345u;
                    const double v = 128 + 70 * std::sin((x + 3 * f) / 40.0) * std::cos(y / 55.0) +
                                     40 * std::sin((x * y) / 9000.0);
                    const int nIndex = int(v) + int(nNoise >> 29) - 4;
                    frame.indices.push_back(static_cast<uint8_t>(std::clamp(nIndex, 0, 255)));
                }
            frames.push_back(std::move(frame));
        }
        return fixtures::MakeGif(kSize, kSize, fixtures::MakeGifTable(256), frames);
    }();
    return file;
}

const Bytes &Input(int64_t nWhich) { return nWhich == 0 ? AnimatedGif() : FullFramesGif(); }
int FramesOf(int64_t nWhich) { return nWhich == 0 ? kFrames : kFullFrames; }

void BM_OurGif(benchmark::State &state)
{
    const Bytes &file = Input(state.range(0));
    const int kFrames = FramesOf(state.range(0));
    for (auto _ : state) {
        PixImage image;
        image.SetFrame(kFrames - 1);
        image.SetRetrieveAllFrames(true);
        bool bOk = image.Decode(file.data(), file.size(), PixType::Gif);
        if (!bOk || image.GetFrameListSize() != kFrames)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.GetBits(0));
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

void BM_GiflibSlurpAndCompose(benchmark::State &state)
{
    const Bytes &file = Input(state.range(0));
    for (auto _ : state) {
        MemoryReader reader{&file, 0};
        int nError = 0;
        GifFileType *gif = DGifOpen(&reader, ReadFromMemory, &nError);
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib failed");
            break;
        }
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
    }
}

// Argument 0: the animation of patches; 1: ten full frames.
BENCHMARK(BM_OurGif)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibSlurpAndCompose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("inputs: animation %zu bytes, ten full frames %zu bytes\n", AnimatedGif().size(), FullFramesGif().size());
    reporter.PrintRatio("GIF 512x512x256 animation, 12 frames, all kept, vs giflib slurp + compose", "BM_OurGif/0",
                        "BM_GiflibSlurpAndCompose/0", 1.0);
    reporter.PrintRatio("GIF 512x512x256 ten full frames, all kept, vs giflib slurp + compose", "BM_OurGif/1",
                        "BM_GiflibSlurpAndCompose/1", 1.0);
    benchmark::Shutdown();
    return 0;
}
