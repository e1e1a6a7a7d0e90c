#pragma once
// The destination of every drawing in the engine: width x height 32-bit
// pixels, rows top to bottom without gaps, each pixel blue, green, red,
// alpha in memory (alpha 0 empty, 255 opaque). The plane does not own its
// pixels: the renderer's buffers, plane entities and tests each keep theirs.
#include <cstdint>

namespace engine {

// Magenta: the transparent colour of the renderer's buffers, and "no matte".
constexpr uint32_t kColorKeyMagenta = 0xFF00FF;

// A COLORREF (red in the low byte, the top byte ignored) as a pixel colour
// (blue in the low byte) with alpha 0.
constexpr uint32_t ColorRefToPixel(uint32_t dwColorRef)
{
    return (dwColorRef >> 16 & 0xFF) | (dwColorRef & 0xFF00) | (dwColorRef & 0xFF) << 16;
}

// The same, opaque.
constexpr uint32_t ColorRefToOpaquePixel(uint32_t dwColorRef)
{
    return 0xFF000000u | ColorRefToPixel(dwColorRef);
}

struct PixelPlane {
    uint32_t *pPixels = nullptr;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint32_t dwBytesPerPixel = 4;
    uint32_t dwColorKey = kColorKeyMagenta;

    uint32_t *GetRow(int32_t y) const { return pPixels + static_cast<int64_t>(y) * nWidth; }
    bool IsEmpty() const { return pPixels == nullptr || nWidth <= 0 || nHeight <= 0; }
};

}  // namespace engine
