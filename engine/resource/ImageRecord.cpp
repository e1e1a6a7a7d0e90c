#include "engine/resource/ImageRecord.h"

#include "engine/resource/PaletteRecord.h"

#include <algorithm>

namespace engine {

namespace {

// Key pixels become transparent; every other pixel that had no alpha becomes
// opaque, so a picture without an alpha channel still shows.
void KeyTrueColorPixels(ImageRecord &image, uint32_t dwColorKey)
{
    const uint8_t r = dwColorKey & 0xFF, g = (dwColorKey >> 8) & 0xFF, b = (dwColorKey >> 16) & 0xFF;
    const uint64_t nBytes = std::min<uint64_t>(GetImageWalkBytes(image), image.m_pixels.size());
    for (uint64_t i = 0; i + 4 <= nBytes; i += 4) {
        uint8_t *p = &image.m_pixels[i];
        if (p[0] == b && p[1] == g && p[2] == r)
            p[3] = 0;
        else if (p[3] == 0)
            p[3] = 255;
    }
}

// Two-byte pixels (index, alpha): the key index becomes transparent.
void KeyIndexAlphaPixels(ImageRecord &image, uint32_t dwKeyIndex)
{
    const uint64_t nBytes = std::min<uint64_t>(GetImageWalkBytes(image), image.m_pixels.size());
    for (uint64_t i = 0; i + 2 <= nBytes; i += 2) {
        uint8_t *p = &image.m_pixels[i];
        if (p[0] == dwKeyIndex)
            p[1] = 0;
        else if (p[1] == 0)
            p[1] = 255;
    }
}

}  // namespace


uint64_t GetImageWalkBytes(const ImageRecord &image)
{
    uint64_t nFrames = std::max<uint64_t>(1, image.m_wFrameCount);
    return uint64_t {image.m_wWidth} * image.m_wHeight * nFrames * image.GetBytesPerPixel();
}

void FreeImage(ImageRecord &image)
{
    image = ImageRecord();
}

void KeyImage(ImageRecord &image, uint32_t dwColorKey)
{
    image.m_dwFlags |= kImageKeyed;
    if (!image.IsPaletteImage()) {
        image.m_dwFlags |= kImageAlpha;
        image.m_dwColorKey = dwColorKey;
        KeyTrueColorPixels(image, dwColorKey);
        return;
    }
    // Palettes are padded to 256 entries; the count says which are real.
    PaletteRecord palette;
    if (image.m_pPalette != nullptr)
        palette.Set({image.m_pPalette, PaletteRecord::kMaxColors * 3}, image.m_wPaletteCount, "");
    image.m_dwColorKey = palette.NearestIndex(dwColorKey);
    if ((image.m_dwFlags & kImageAlpha) != 0)
        KeyIndexAlphaPixels(image, image.m_dwColorKey);
}

}  // namespace engine
