// Decodes one input as a TIFF file through the dispatch, then reads every
// pixel, so a decoder that claims success with a broken picture shows up.
#include <cstddef>
#include <cstdint>

#include "image/PixImage.h"

namespace {

// Larger inputs only repeat what small ones already reach.
constexpr size_t kMaxInput = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    PixImage image;
    image.SetFrame(static_cast<int32_t>(size % 2));
    if (!image.Decode(data, size, PixType::Tiff))
        return 0;
    uint32_t sum = 0;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            sum += image.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y)).rgbRed;
    return sum == 0xFFFFFFFF ? 1 : 0;
}
