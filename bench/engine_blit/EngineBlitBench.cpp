// Our BlitImage against pixman on the same work, a 512x512 picture onto a
// 1024x768 opaque back buffer: opaque copy (SRC), colour-keyed copy (OVER
// from a copy keyed to alpha 0 or 255), per-pixel alpha (OVER from a
// premultiplied copy made outside the timed loop), opacity (OVER with a
// constant mask) and a 256x256 picture scaled to 512x512 (OVER, nearest
// filter, scale transform). Prints our time over pixman's.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "engine/render/Blitter.h"
#include "engine/resource/ImageRecord.h"

namespace {

using namespace engine;

// Times seven drawing jobs twice, once through BlitImage and once through pixman, and prints the
// ratio of each pair. The pictures are computed by formula and kept in function-local statics;
// pixman gets premultiplied words made from the same picture, except in the plain copy, which
// takes them unchanged. RunOurs and RunPixman each draw into a back buffer of their own at the
// same place and size, so both times of a pair cover the same pixels. main can print the ratios
// only after the run, and asks for the results by benchmark function name.
constexpr int32_t kPlaneWidth = 1024;
constexpr int32_t kPlaneHeight = 768;
constexpr int32_t kPicture = 512;
constexpr int32_t kSmallPicture = 256;
constexpr int32_t kLeft = 200;
constexpr int32_t kTop = 100;

// Game art: a third empty, a third opaque, the rest soft edges.
uint32_t ArtPixel(int32_t x, int32_t y, bool bKeyedOnly)
{
    const uint32_t nColor = (uint32_t(x * 7 + y * 3) & 0xFF) | (uint32_t(x ^ y) & 0xFF) << 8 | (uint32_t(y) << 16 & 0xFF0000);
    // The zones are diagonal bands of 16x16 blocks. At x = 32, y = 0 the zone is (2 + 0) % 3 = 2
    // and the alpha is 32 * 5 = 160, a soft edge.
    const int32_t nZone = (x / 16 + y / 16) % 3;
    uint32_t nAlpha = nZone == 0 ? 0 : nZone == 1 ? 255 : uint32_t(x * 5 + y) & 0xFF;
    // Whatever is not fully empty turns opaque, so the alpha 160 above becomes 255 and keyed art
    // holds no value but 0 and 255.
    if (bKeyedOnly)
        nAlpha = nAlpha == 0 ? 0 : 255;
    return nColor | nAlpha << 24;
}

ImageRecord MakeArt(int32_t nSize, uint32_t dwFlags, bool bKeyedOnly)
{
    ImageRecord image;
    image.m_wWidth = uint16_t(nSize);
    image.m_wHeight = uint16_t(nSize);
    image.m_wFrameCount = 1;
    image.m_dwFlags = dwFlags;
    image.m_pixels.resize(size_t(nSize) * nSize * 4);
    for (int32_t y = 0; y < nSize; ++y)
        for (int32_t x = 0; x < nSize; ++x) {
            const uint32_t v = ArtPixel(x, y, bKeyedOnly);
            // The pixels are stored as bytes, so the word is copied in native byte order;
            // Premultiplied and OpaqueWords copy it back the same way.
            std::memcpy(&image.m_pixels[(size_t(y) * nSize + x) * 4], &v, 4);
        }
    return image;
}

// pixman's a8r8g8b8 is premultiplied.
std::vector<uint32_t> Premultiplied(const ImageRecord &image)
{
    std::vector<uint32_t> pixels(image.m_pixels.size() / 4);
    std::memcpy(pixels.data(), image.m_pixels.data(), image.m_pixels.size());
    for (uint32_t &v : pixels) {
        const uint32_t a = v >> 24;
        // Adding 127 before the division rounds to the nearest value: 255 at alpha 128 gives 32767
        // / 255 = 128. Alpha 0 clears the colour and alpha 255 leaves it as it was.
        auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        v = scale(v & 0xFF) | scale(v >> 8 & 0xFF) << 8 | scale(v >> 16 & 0xFF) << 16 | a << 24;
    }
    return pixels;
}

// Plane and Pixman give views of the one vector, not copies, so the buffer must outlive both. The
// caller has to unref the image that Pixman creates.
struct BackBuffer {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kPlaneWidth) * kPlaneHeight, 0xFF336699);
    PixelPlane Plane() { return PixelPlane{pixels.data(), kPlaneWidth, kPlaneHeight, 4, kColorKeyMagenta}; }
    pixman_image_t *Pixman()
    {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, kPlaneWidth, kPlaneHeight, pixels.data(), kPlaneWidth * 4);
    }
};

void RunOurs(benchmark::State &state, const ImageRecord &image, int32_t nDrawSize, double dOpacity)
{
    BackBuffer buffer;
    const PixelPlane plane = buffer.Plane();
    for (auto _ : state) {
        EntityGeometry g;
        g.nWidth = g.nHeight = nDrawSize;
        // The geometry takes the middle of the picture: 200 + 512 / 2 = 456 across and 100 + 256 =
        // 356 down, the middle of the rectangle that RunPixman gives by its corner.
        g.nScreenX = kLeft + nDrawSize / 2;
        g.nScreenY = kTop + nDrawSize / 2;
        BlitImage(plane, g, image, 0, 0, image.m_wWidth, image.m_wHeight, dOpacity, kNoMatte);
        benchmark::DoNotOptimize(buffer.pixels.data());
    }
    // Counts the bytes drawn, not those read: a 256x256 picture scaled to 512 still counts 512 *
    // 512 * 4 = 1048576 an iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * nDrawSize * nDrawSize * 4);
}

// The words are taken by value because pixman only borrows them: the parameter keeps them alive
// until the images are released at the end.
void RunPixman(benchmark::State &state, std::vector<uint32_t> source, int32_t nSourceSize, int32_t nDrawSize,
               pixman_op_t eOp, uint16_t nMaskAlpha)
{
    BackBuffer buffer;
    pixman_image_t *pDst = buffer.Pixman();
    pixman_image_t *pSrc =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, nSourceSize, nSourceSize, source.data(), nSourceSize * 4);
    pixman_image_t *pMask = nullptr;
    // 0xFFFF stands for full opacity and leaves the mask out, so the unmasked rows do not pay for
    // one. Only the mask's alpha counts, hence the zero colour.
    if (nMaskAlpha != 0xFFFF) {
        const pixman_color_t color{0, 0, 0, nMaskAlpha};
        pMask = pixman_image_create_solid_fill(&color);
    }
    if (nDrawSize != nSourceSize) {
        pixman_transform_t transform;
        // A pixman transform maps destination to source, so the factor is source over drawn size:
        // 256 / 512 = 0.5, or 0x8000 in 16.16 fixed point. The inverse would shrink the picture.
        const pixman_fixed_t nScale = pixman_double_to_fixed(double(nSourceSize) / nDrawSize);
        pixman_transform_init_scale(&transform, nScale, nScale);
        pixman_image_set_transform(pSrc, &transform);
        pixman_image_set_filter(pSrc, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    for (auto _ : state) {
        pixman_image_composite32(eOp, pSrc, pMask, pDst, 0, 0, 0, 0, kLeft, kTop, nDrawSize, nDrawSize);
        benchmark::DoNotOptimize(buffer.pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * nDrawSize * nDrawSize * 4);
    if (pMask != nullptr)
        pixman_image_unref(pMask);
    pixman_image_unref(pSrc);
    pixman_image_unref(pDst);
}

// This picture and the four below are built on first use and then shared. The call is an argument
// of RunOurs or part of the setup for RunPixman, so building stays outside the timed loop.
const ImageRecord &OpaqueArt()
{
    static const ImageRecord image = MakeArt(kPicture, 0, false);
    return image;
}
const ImageRecord &KeyedArt()
{
    static const ImageRecord image = MakeArt(kPicture, kImageKeyed, true);
    return image;
}
const ImageRecord &AlphaArt()
{
    static const ImageRecord image = MakeArt(kPicture, kImageAlpha, false);
    return image;
}
const ImageRecord &SmallAlphaArt()
{
    static const ImageRecord image = MakeArt(kSmallPicture, kImageAlpha, false);
    return image;
}
const ImageRecord &SmallKeyedArt()
{
    static const ImageRecord image = MakeArt(kSmallPicture, kImageKeyed, true);
    return image;
}

// SRC copies words without blending, so there is nothing to premultiply.
std::vector<uint32_t> OpaqueWords()
{
    std::vector<uint32_t> pixels(OpaqueArt().m_pixels.size() / 4);
    std::memcpy(pixels.data(), OpaqueArt().m_pixels.data(), OpaqueArt().m_pixels.size());
    return pixels;
}

void BM_OurOpaqueCopy(benchmark::State &s) { RunOurs(s, OpaqueArt(), kPicture, 1.0); }
void BM_PixmanSrc(benchmark::State &s) { RunPixman(s, OpaqueWords(), kPicture, kPicture, PIXMAN_OP_SRC, 0xFFFF); }
void BM_OurKeyedCopy(benchmark::State &s) { RunOurs(s, KeyedArt(), kPicture, 1.0); }
void BM_PixmanKeyedOver(benchmark::State &s)
{
    RunPixman(s, Premultiplied(KeyedArt()), kPicture, kPicture, PIXMAN_OP_OVER, 0xFFFF);
}
void BM_OurAlphaBlend(benchmark::State &s) { RunOurs(s, AlphaArt(), kPicture, 1.0); }
void BM_PixmanAlphaOver(benchmark::State &s)
{
    RunPixman(s, Premultiplied(AlphaArt()), kPicture, kPicture, PIXMAN_OP_OVER, 0xFFFF);
}
void BM_OurAlphaOpacity(benchmark::State &s) { RunOurs(s, AlphaArt(), kPicture, 0.5); }
void BM_PixmanAlphaOverMask(benchmark::State &s)
{
    // 0x8080 is 32896 of 65535, about 0.502 or 128 / 255, the mask's counterpart of the opacity
    // 0.5 in BM_OurAlphaOpacity.
    RunPixman(s, Premultiplied(AlphaArt()), kPicture, kPicture, PIXMAN_OP_OVER, 0x8080);
}
void BM_OurKeyedOpacity(benchmark::State &s) { RunOurs(s, KeyedArt(), kPicture, 0.5); }
void BM_PixmanKeyedOverMask(benchmark::State &s)
{
    RunPixman(s, Premultiplied(KeyedArt()), kPicture, kPicture, PIXMAN_OP_OVER, 0x8080);
}
void BM_OurScaledAlpha(benchmark::State &s) { RunOurs(s, SmallAlphaArt(), kPicture, 1.0); }
void BM_PixmanScaledAlphaOver(benchmark::State &s)
{
    RunPixman(s, Premultiplied(SmallAlphaArt()), kSmallPicture, kPicture, PIXMAN_OP_OVER, 0xFFFF);
}
void BM_OurScaledKeyed(benchmark::State &s) { RunOurs(s, SmallKeyedArt(), kPicture, 1.0); }
void BM_PixmanScaledKeyedOver(benchmark::State &s)
{
    RunPixman(s, Premultiplied(SmallKeyedArt()), kSmallPicture, kPicture, PIXMAN_OP_OVER, 0xFFFF);
}

// Without arguments a benchmark is reported under its bare function name, which main repeats as a
// string; rename both together.
BENCHMARK(BM_OurOpaqueCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanSrc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurKeyedCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanKeyedOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurAlphaBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanAlphaOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurAlphaOpacity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanAlphaOverMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurKeyedOpacity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanKeyedOverMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurScaledAlpha)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanScaledAlphaOver)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurScaledKeyed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanScaledKeyedOver)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    // The results exist only once RunSpecifiedBenchmarks has returned, so the ratios come after
    // it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("opaque copy 512x512 vs SRC", "BM_OurOpaqueCopy", "BM_PixmanSrc", 1.05);
    reporter.PrintRatio("keyed copy 512x512 vs OVER", "BM_OurKeyedCopy", "BM_PixmanKeyedOver", 1.05);
    reporter.PrintRatio("alpha blend 512x512 vs OVER", "BM_OurAlphaBlend", "BM_PixmanAlphaOver", 1.05);
    reporter.PrintRatio("alpha at opacity 0.5 vs OVER with mask", "BM_OurAlphaOpacity", "BM_PixmanAlphaOverMask", 1.05);
    reporter.PrintRatio("keyed at opacity 0.5 vs OVER with mask", "BM_OurKeyedOpacity", "BM_PixmanKeyedOverMask", 1.05);
    reporter.PrintRatio("alpha 256 scaled to 512 vs OVER nearest", "BM_OurScaledAlpha", "BM_PixmanScaledAlphaOver", 1.0);
    reporter.PrintRatio("keyed 256 scaled to 512 vs OVER nearest", "BM_OurScaledKeyed", "BM_PixmanScaledKeyedOver", 1.0);
    benchmark::Shutdown();
    return 0;
}
