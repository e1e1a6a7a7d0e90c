// The sprite decoder over arbitrary bytes: it must stay inside the file and
// the pixel block, and a success must leave a block readers can walk.
#include "engine/resource/PpsDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The game's sprites are a few hundred KiB at most; larger inputs only slow
// the search down.
constexpr size_t kMaxInputBytes = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    engine::ImageRecord image;
    std::string paletteName;
    engine::PpsStatus eStatus = engine::PpsStatus::Ok;
    uint32_t dwResult = engine::DecodePps({data, size}, image, paletteName, &eStatus);
    if (eStatus != engine::PpsStatus::Ok) {
        if (dwResult != 0 || !image.m_pixels.empty())
            std::abort();
        return 0;
    }
    if (image.m_pixels.size() < engine::GetImageWalkBytes(image) || image.m_pixels.size() < image.m_dwPixelBytes)
        std::abort();
    if ((image.m_dwFlags & engine::kImageOwnPalette) != 0 && image.m_ownPalette.size() != 256 * 3)
        std::abort();
    return 0;
}
