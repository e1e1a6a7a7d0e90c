// Decoding a 1024 x 768 24-bit BMP and a 1024 x 768 RGBA PNG from memory,
// ours beside stb_image (BMP) and libpng's simplified API (PNG) on the same
// bytes. Prints our time over the reference's.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include <benchmark/benchmark.h>

#include "bench/common/RatioReporter.h"
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "image/PixImage.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

using Bytes = std::vector<uint8_t>;

uint8_t Sample(uint32_t x, uint32_t y, uint32_t c)
{
    // Smooth gradients with some texture, as game art has.
    return static_cast<uint8_t>((x * (c + 1) + y * (3 - c) + ((x ^ y) & 15)) & 0xFF);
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
    Bytes pixels;
    for (auto _ : state) {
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

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BMP 1024x768x24 vs stb_image", "BM_OurBmp", "BM_StbBmp", 1.05);
    reporter.PrintRatio("PNG 1024x768 RGBA vs libpng simplified", "BM_OurPng", "BM_LibpngSimplifiedPng", 1.15);
    benchmark::Shutdown();
    return 0;
}
