#pragma once
// The decoded image every drawing operation of the engine reads. Frames are
// stacked top to bottom in one pixel block: true colour as blue, green, red,
// alpha; palette images as one index byte, or index and alpha with
// kImageAlpha. Every byte of the block is set (zero where the source gave
// none), and it is never shorter than what a reader walks (width x height x
// frames x bytes per pixel), even when the source declared fewer pixel bytes.
#include <cstdint>
#include <vector>

namespace engine {

enum ImageFlags : uint32_t {
    kImageKeyed = 1,          // some pixels are transparent by the colour key
    kImageNamedPalette = 2,   // palette shared from the registry, not owned
    kImageOwnPalette = 4,     // palette owned by the image
    kImageAlpha = 8,          // the pixels carry alpha
    kImageFrameDelays = 16,   // frame delays apply (test HasFrameDelays for the list)
    kImageHotspot = 32,       // ".pps" sprites only
};

// The image records carry 16-bit sizes.
constexpr uint32_t kMaxImageDimension = 65535;
// The largest picture the game draws is a full 1024x768 screen in 32-bit
// pixels (3 MiB); animation strips of twenty such frames stay below this.
constexpr uint64_t kMaxImagePixelBytes = 64ull * 1024 * 1024;
// Keys of palette images that match no index.
constexpr uint32_t kMagentaKey = 0xFF00FF;
constexpr uint32_t kNoMagentaEntryKey = 0xFF00FE;
constexpr uint32_t kSharedPaletteNoKey = 256;

struct ImageRecord {
    ImageRecord() = default;
    ImageRecord(const ImageRecord &) = delete;
    ImageRecord &operator=(const ImageRecord &) = delete;
    // A move keeps the vectors' buffers, so m_pPalette stays valid.
    ImageRecord(ImageRecord &&) = default;
    ImageRecord &operator=(ImageRecord &&) = default;

    bool IsPaletteImage() const { return (m_dwFlags & (kImageNamedPalette | kImageOwnPalette)) != 0; }
    uint32_t GetBytesPerPixel() const
    {
        if (!IsPaletteImage())
            return 4;
        return (m_dwFlags & kImageAlpha) != 0 ? 2 : 1;
    }
    bool HasFrameDelays() const { return !m_frameDelays.empty(); }

    uint32_t m_dwResourceId = 0;
    uint16_t m_wWidth = 0;
    uint16_t m_wHeight = 0;
    std::vector<uint8_t> m_pixels;
    uint32_t m_dwPixelBytes = 0;  // as the source declared it; m_pixels may be longer
    uint32_t m_dwColorKey = 0;    // COLORREF for true colour, an index for palette images
    uint16_t m_wFrameCount = 0;
    uint32_t m_dwFlags = 0;
    // Entries of three bytes, red, green, blue, padded to 256 entries: the
    // own palette's data, or the colours of a registry palette.
    const uint8_t *m_pPalette = nullptr;
    uint16_t m_wPaletteCount = 0;
    std::vector<uint32_t> m_frameDelays;  // milliseconds; empty when there is no list
    uint16_t m_wHotspotX = 0;
    uint16_t m_wHotspotY = 0;
    std::vector<uint8_t> m_ownPalette;
};

// Bytes a reader walks over: width x height x max(1, frames) x bytes per pixel.
uint64_t GetImageWalkBytes(const ImageRecord &image);

// Makes the pixels of the colour (COLORREF) transparent: true-colour pixels
// by colour, palette images by the nearest palette index; every other
// pixel without alpha becomes opaque. Keying twice with one colour changes
// nothing more.
void KeyImage(ImageRecord &image, uint32_t dwColorKey);

// Frees everything the image owns (a shared palette stays with the registry)
// and zeroes every field.
void FreeImage(ImageRecord &image);

}  // namespace engine
