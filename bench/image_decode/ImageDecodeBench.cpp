// Decoding a 1024 x 768 24-bit BMP and a 1024 x 768 RGBA PNG from memory,
// ours beside stb_image (BMP) and libpng's simplified API (PNG) on the same
// bytes. Both pictures are made here and look like a photograph: smooth
// shapes under sensor noise, with a soft-edged alpha, so the PNG compresses
// about as a real one does (a few to one) and inflate costs what it would.
// Prints our time over the reference's against the goals.
//
// Then a picture of each format at the pixel budget (BudgetPictures.h),
// each row held to the layer's bound: a picture it accepts decodes within
// 100 ms on one core. Pictures a format's own bound refuses (scans of a
// progressive JPEG, samples of a PNG or an LZMA page, JPEG 2000's smaller
// budgets of pixels and sample bytes) show as refused, beside a row at
// that bound.
//
// Then a GIF of frames of one pixel at 64 KiB and at 1 MiB through the
// engine's animation path, with the ratio of the two times: what a GIF's
// frames cost by their count.
//
// Then the door rows (BM_Door_): hostile picture bodies through the image
// layer at 64 KiB and at the 4 MiB a download admits, which scripts/bench
// holds to 100 ms and to growing at most with their size.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <benchmark/benchmark.h>

#include "bench/common/RatioReporter.h"
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/image_decode/BudgetPictures.h"
#include "image/testing/PngChunkFixtures.h"
#include "image/testing/TiffTagFixtures.h"
#include "engine/resource/ImageDecoding.h"
#include "engine/resource/ImageRecord.h"
#include "image/PixImage.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

using Bytes = std::vector<uint8_t>;

// Noise from a small integer hash: the same picture in every run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t c)
{
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

uint8_t Sample(uint32_t x, uint32_t y, uint32_t c)
{
    if (c == 3) {  // opaque in the middle, fading out towards the corners
        const double dx = (double(x) - kWidth / 2.0) / kWidth, dy = (double(y) - kHeight / 2.0) / kHeight;
        const double d = std::sqrt(dx * dx + dy * dy);
        return static_cast<uint8_t>(std::clamp((0.62 - d) * 1200.0, 0.0, 255.0));
    }
    const double fx = double(x) / kWidth, fy = double(y) / kHeight;
    const double v = 128 + 60 * std::sin(6.0 * fx + 2.0 * c) * std::cos(4.0 * fy - c) + 40 * std::sin(23.0 * fx * fy + c);
    const int nNoise = int(Hash(x, y, c) % 3) - 1;
    return static_cast<uint8_t>(std::clamp(int(v) + nNoise, 0, 255));
}

Bytes MakeBmp()
{
    const uint32_t nRowBytes = (kWidth * 3 + 3) & ~3u;
    const uint32_t nPixels = nRowBytes * kHeight;
    Bytes file(54 + nPixels, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, kWidth);
    put32(22, kHeight);
    file[26] = 1;
    file[28] = 24;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                file[54 + y * nRowBytes + x * 3 + c] = Sample(x, y, c);
    return file;
}

Bytes MakePng()
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(kWidth * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t c = 0; c < 4; ++c)
                pixels[(y * kWidth + x) * 4 + c] = Sample(x, y, c);
    png_alloc_size_t nSize = 0;
    png_image_write_to_memory(&image, nullptr, &nSize, 0, pixels.data(), 0, nullptr);
    Bytes file(nSize);
    png_image_write_to_memory(&image, file.data(), &nSize, 0, pixels.data(), 0, nullptr);
    file.resize(nSize);
    return file;
}

const Bytes &BmpFile()
{
    static const Bytes file = MakeBmp();
    return file;
}

const Bytes &PngFile()
{
    static const Bytes file = MakePng();
    return file;
}

void BM_OurBmp(benchmark::State &state)
{
    const Bytes &file = BmpFile();
    for (auto _ : state) {
        PixImage image(file.data(), file.size(), PixType::Bmp);
        benchmark::DoNotOptimize(image.GetBits());
        if (!image.IsValid())
            state.SkipWithError("decode failed");
    }
}

void BM_StbBmp(benchmark::State &state)
{
    const Bytes &file = BmpFile();
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        stbi_uc *pPixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 0);
        benchmark::DoNotOptimize(pPixels);
        if (pPixels == nullptr)
            state.SkipWithError("decode failed");
        stbi_image_free(pPixels);
    }
}

void BM_OurPng(benchmark::State &state)
{
    const Bytes &file = PngFile();
    for (auto _ : state) {
        PixImage image(file.data(), file.size(), PixType::Png);
        benchmark::DoNotOptimize(image.GetBits());
        if (!image.IsValid())
            state.SkipWithError("decode failed");
    }
}

void BM_LibpngSimplifiedPng(benchmark::State &state)
{
    const Bytes &file = PngFile();
    for (auto _ : state) {
        // A fresh picture per decode, as ours makes: a buffer kept across
        // iterations would spare the reference the first touch of its pages.
        Bytes pixels;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
            state.SkipWithError("begin failed");
            break;
        }
        image.format = PNG_FORMAT_BGRA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(BM_OurBmp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StbBmp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurPng)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibpngSimplifiedPng)->Unit(benchmark::kMicrosecond);

// The bound every accepted picture is held to, in milliseconds.
constexpr double kDecodeBoundMs = 100;

struct BudgetRow {
    const char *szName;
    uint32_t dwType;
    Bytes (*pfnMake)();
};

const BudgetRow kBudgetRows[] = {
    {"BMP 24-bit", PixType::Bmp, bench::MakeBudgetBmp},
    {"TGA 24-bit", PixType::Tga, bench::MakeBudgetTga},
    {"WBMP", PixType::Wbmp, bench::MakeBudgetWbmp},
    {"GIF 8-bit", PixType::Gif, bench::MakeBudgetGif},
    {"JPEG baseline", PixType::Jpeg, [] { return bench::MakeBudgetJpeg(1); }},
    {"JPEG progressive 100 scans", PixType::Jpeg, [] { return bench::MakeBudgetJpeg(100); }},
    {"JPEG progressive 31 scans", PixType::Jpeg, [] { return bench::MakeBudgetJpeg(31); }},
    {"PNG RGBA 8-bit", PixType::Png, [] { return bench::MakeBudgetPng(8, false); }},
    {"PNG RGBA 16-bit", PixType::Png, [] { return bench::MakeBudgetPng(16, false); }},
    {"PNG RGBA 16-bit interlaced", PixType::Png, [] { return bench::MakeBudgetPng(16, true); }},
    {"PNG RGBA 16-bit interlaced 2048 x 512", PixType::Png, [] { return bench::MakeBudgetPng(16, true, 512); }},
    {"TIFF RGB 16-bit ZSTD", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({3, 16, PHOTOMETRIC_RGB, COMPRESSION_ZSTD, ORIENTATION_TOPLEFT}); }},
    {"TIFF RGB 16-bit LZMA", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({3, 16, PHOTOMETRIC_RGB, COMPRESSION_LZMA, ORIENTATION_TOPLEFT}); }},
    {"TIFF CMYK 8-bit deflate", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({4, 8, PHOTOMETRIC_SEPARATED, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_TOPLEFT}); }},
    {"TIFF RGB 8-bit LZMA", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZMA, ORIENTATION_TOPLEFT}); }},
    {"TIFF RGB 8-bit LZMA 2048 x 682", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZMA, ORIENTATION_TOPLEFT, 682}); }},
    {"TIFF CMYK 16-bit deflate", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({4, 16, PHOTOMETRIC_SEPARATED, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_TOPLEFT}); }},
    {"TIFF RGB 8-bit quarter turn", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, ORIENTATION_LEFTBOT}); }},
    {"TIFF grey 8-bit quarter turn", PixType::Tiff,
     [] { return bench::MakeBudgetTiff({1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, ORIENTATION_RIGHTBOT}); }},
    {"JPEG 2000 RGB 20:1", PixType::Jp2, [] { return bench::MakeBudgetJpeg2000(20); }},
    {"JPEG 2000 RGB lossless", PixType::Jp2, [] { return bench::MakeBudgetJpeg2000(0); }},
    {"JPEG 2000 RGB lossless 2048 x 53", PixType::Jp2, [] { return bench::MakeBudgetJpeg2000(0, 53); }},
    {"JPEG 2000 RGB 20:1 2048 x 53", PixType::Jp2, [] { return bench::MakeBudgetJpeg2000(20, 53); }},
    // Noise coded losslessly: past the samples' budget, then at it.
    {"JPEG 2000 noise 512 x 512 4 x 16-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(512, 4, 16); }},
    {"JPEG 2000 noise 418 x 418 3 x 8-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(418, 3, 8); }},
    {"JPEG 2000 noise 512 x 512 1 x 8-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(512, 1, 8); }},
    {"JPEG 2000 noise 404 x 404 1 x 16-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(404, 1, 16); }},
    {"JPEG 2000 noise 330 x 330 3 x 8-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(330, 3, 8); }},
    {"JPEG 2000 noise 286 x 286 4 x 8-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(286, 4, 8); }},
    {"JPEG 2000 noise 286 x 286 2 x 16-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(286, 2, 16); }},
    {"JPEG 2000 noise 202 x 202 4 x 16-bit", PixType::Jp2, [] { return bench::MakeNoiseJpeg2000(202, 4, 16); }},
};

void RegisterBudgetRows()
{
    for (const BudgetRow &row : kBudgetRows) {
        benchmark::RegisterBenchmark((std::string("BM_Budget/") + row.szName).c_str(),
                                     [&row](benchmark::State &state) {
                                         static std::map<const BudgetRow *, Bytes> s_files;
                                         Bytes &file = s_files[&row];
                                         if (file.empty())
                                             file = row.pfnMake();
                                         for (auto _ : state) {
                                             PixImage image(file.data(), file.size(), row.dwType);
                                             benchmark::DoNotOptimize(image.GetBits());
                                             if (!image.IsValid())
                                                 state.SkipWithError(image.GetLastError());
                                         }
                                         state.counters["file_kib"] = double(file.size()) / 1024;
                                     })
            ->Unit(benchmark::kMillisecond);
    }
}

void PrintBudgetRows(const bench::RatioReporter &reporter)
{
    std::printf("Pictures of 2048 x 1024 (unless named) against the %.0f ms bound (CPU time, median):\n", kDecodeBoundMs);
    for (const BudgetRow &row : kBudgetRows) {
        const double dMs = reporter.GetTime(std::string("BM_Budget/") + row.szName);
        if (dMs <= 0)
            std::printf("  %-38s refused (or not run)\n", row.szName);
        else
            std::printf("  %-38s %7.1f ms%s\n", row.szName, dMs, dMs <= kDecodeBoundMs ? "" : "  PAST THE BOUND");
    }
}

// An animation of frames of one pixel on a screen of one pixel, filling
// nBytes: what a GIF's frames cost by their count, not their pixels.
Bytes MakeOnePixelFramesGif(size_t nBytes)
{
    Bytes file = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const uint8_t frame[] = {0x21, 0xF9, 4, 0x04, 1, 0, 0, 0,          // graphic control: disposal 1
                             ',', 0, 0, 0, 0, 1, 0, 1, 0, 0,           // descriptor: 1 x 1 at 0, 0
                             2, 2, 0x4C, 0x01, 0};                     // code size 2: clear, 1, end
    while (file.size() + sizeof(frame) + 1 <= nBytes)
        file.insert(file.end(), std::begin(frame), std::end(frame));
    file.push_back(';');
    return file;
}

const size_t kAnimationKib[] = {64, 1024};

// Through the engine's own path for an animation: the frame count, then
// every frame kept and converted into the engine's picture.
void RegisterAnimationRows()
{
    for (const size_t nKib : kAnimationKib) {
        benchmark::RegisterBenchmark(("BM_EngineGifAnimation/" + std::to_string(nKib) + "KiB").c_str(),
                                     [nKib](benchmark::State &state) {
                                         const Bytes file = MakeOnePixelFramesGif(nKib * 1024);
                                         for (auto _ : state) {
                                             engine::ImageRecord image;
                                             if (!engine::DecodeImageMemory(file, ".gif", image, "bench"))
                                                 state.SkipWithError("not decoded");
                                             benchmark::DoNotOptimize(image.m_wFrameCount);
                                         }
                                         state.counters["file_kib"] = double(file.size()) / 1024;
                                     })
            ->Unit(benchmark::kMillisecond);
    }
}

void PrintAnimationRows(const bench::RatioReporter &reporter)
{
    const double dSmall = reporter.GetTime("BM_EngineGifAnimation/64KiB");
    const double dLarge = reporter.GetTime("BM_EngineGifAnimation/1024KiB");
    if (dSmall > 0 && dLarge > 0)
        std::printf("GIF of 1 x 1 frames through the engine: 64 KiB %.1f ms, 1 MiB %.1f ms (bound %.0f ms)%s, "
                    "1 MiB / 64 KiB %.2f (linear: 16)\n",
                    dSmall, dLarge, kDecodeBoundMs, dLarge <= kDecodeBoundMs ? "" : "  PAST THE BOUND", dLarge / dSmall);
}

// Doors: a picture body as a server sends it, decoded through the image
// layer (the memory form of PixImage::Decode) at 64 KiB and at the 4 MiB a
// picture download admits. Each file is made once, outside the timing.
template <Bytes (*pfnMake)(size_t)>
void DecodeDoorFile(benchmark::State &state, uint32_t dwType, bool bMustDecode)
{
    static std::map<size_t, Bytes> s_files;
    const size_t nBytes = static_cast<size_t>(state.range(0));
    Bytes &file = s_files[nBytes];
    if (file.empty())
        file = pfnMake(nBytes);
    for (auto _ : state) {
        PixImage image(file.data(), file.size(), dwType);
        benchmark::DoNotOptimize(image.GetBits());
        if (bMustDecode && !image.IsValid())
            state.SkipWithError(image.GetLastError());
    }
    state.counters["file_kib"] = double(file.size()) / 1024;
}

// One pixel behind compressed text chunks, each inflating to 7.9 MB.
Bytes MakeTextChunksDoorPng(size_t nBytes)
{
    return fixtures::MakePngOfTextChunks("zTXt", nBytes, 77);
}

// One pixel whose compressed stream goes on for the rest of the file,
// inflating about a thousand times.
Bytes MakeTrailingStreamDoorPng(size_t nBytes)
{
    fixtures::PngSpec spec;
    spec.nWidth = spec.nHeight = 1;
    spec.nColorType = PNG_COLOR_TYPE_GRAY;
    spec.rows = {{77}};
    const Bytes plain = fixtures::MakePng(spec);
    return fixtures::WithTrailingStream(plain, nBytes - plain.size() - 64);
}

// One directory of as many unknown tags as fit, up to the 4,096 tags
// libtiff itself takes at most; the rest of the file padding.
Bytes MakeTagsDoorTiff(size_t nBytes)
{
    constexpr uint32_t kMostLibtiffTags = 4096;
    const uint32_t nFit = static_cast<uint32_t>((nBytes - 256) / 12);
    const uint32_t nExtra = std::min(nFit, kMostLibtiffTags) - fixtures::kTiffPageTags;
    Bytes file = fixtures::MakeTiffOfTags({.extraTags = {nExtra}});
    file.resize(std::max(file.size(), nBytes), 0);
    return file;
}

// Four components of 16-bit noise coded losslessly, about two bytes a
// sample: as many pixels as the file's bytes hold, up to the 512 x 512
// pixels the format admits (2.2 MB).
Bytes MakeNoiseDoorJpeg2000(size_t nBytes)
{
    const uint32_t nSide = std::min(512u, static_cast<uint32_t>(std::sqrt(double(nBytes) / 8)));
    return bench::MakeNoiseJpeg2000(nSide, 4, 16);
}

void BM_Door_PngTextChunks(benchmark::State &state)
{
    DecodeDoorFile<MakeTextChunksDoorPng>(state, PixType::Png, true);
}

void BM_Door_PngTrailingStream(benchmark::State &state)
{
    DecodeDoorFile<MakeTrailingStreamDoorPng>(state, PixType::Png, true);
}

// Refused from the directory's count.
void BM_Door_TiffTags(benchmark::State &state)
{
    DecodeDoorFile<MakeTagsDoorTiff>(state, PixType::Tiff, false);
}

// The larger form, 512 x 512, is past the sample budget and refused from its
// header.
void BM_Door_Jpeg2000Noise16Bit(benchmark::State &state)
{
    DecodeDoorFile<MakeNoiseDoorJpeg2000>(state, PixType::Jp2, false);
}

BENCHMARK(BM_Door_PngTextChunks)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Door_PngTrailingStream)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Door_TiffTags)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Door_Jpeg2000Noise16Bit)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterBudgetRows();
    RegisterAnimationRows();
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintBudgetRows(reporter);
    PrintAnimationRows(reporter);
    std::printf("PNG file: %zu bytes, %.1f:1\n", PngFile().size(), double(kWidth) * kHeight * 4 / PngFile().size());
    reporter.PrintRatio("BMP 1024x768x24 vs stb_image", "BM_OurBmp", "BM_StbBmp", 1.05);
    reporter.PrintRatio("PNG 1024x768 RGBA vs libpng simplified", "BM_OurPng", "BM_LibpngSimplifiedPng", 1.05);
    benchmark::Shutdown();
    return 0;
}
