// Image files as the engine loads them: the first byte picks the extension,
// the rest is the file, decoded by the codec layer and converted into the
// engine's image record. A success must leave a block readers can walk.
#include "engine/resource/ImageDecoding.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Larger inputs only repeat what small ones already reach.
constexpr size_t kMaxInputBytes = 64 * 1024;

constexpr std::array<std::string_view, 9> kExtensions = {".bmp", ".gif", ".jpg", ".png", ".ico",
                                                         ".tif", ".tga", ".wbmp", ".pcx"};

// The last picture decoded, at four bytes a pixel (fuzz/ReplayMain.cpp).
uint64_t g_nDeclaredBytes = 0;

}  // namespace

extern "C" uint64_t MjFuzzDeclaredBytes()
{
    return g_nDeclaredBytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > kMaxInputBytes)
        return 0;
    engine::ImageRecord image;
    std::string_view ext = kExtensions[data[0] % kExtensions.size()];
    const bool bDecoded = engine::DecodeImageMemory({data + 1, size - 1}, ext, image);
    g_nDeclaredBytes = uint64_t(image.m_wWidth) * image.m_wHeight * 4;
    if (!bDecoded)
        return 0;
    if (image.m_pixels.size() < engine::GetImageWalkBytes(image) || image.m_pixels.size() < image.m_dwPixelBytes)
        std::abort();
    if (image.m_wFrameCount > 1 && image.m_frameDelays.size() != image.m_wFrameCount)
        std::abort();
    return 0;
}
