// Decodes one input through the dispatch as type Tga, then reads every
// pixel (and every kept frame), so a decoder that claims success with a
// broken picture shows up.
#include <cstddef>
#include <cstdint>

#include "image/PixImage.h"

namespace {

// Larger inputs only repeat what small ones already reach.
constexpr size_t kMaxInput = 64 * 1024;

uint32_t SumPixels(const PixImage &image)
{
    uint32_t sum = 0;
    for (uint32_t y = 0; y < image.GetHeight(); ++y)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            sum += image.GetPixelColor(static_cast<int32_t>(x), static_cast<int32_t>(y)).rgbRed;
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    PixImage image;
    image.SetFrame(static_cast<int32_t>(size % 3));
    image.SetRetrieveAllFrames(size % 2 == 0);
    if (!image.Decode(data, size, PixType::Tga))
        return 0;
    uint32_t sum = SumPixels(image);
    for (size_t i = 0; i < image.GetFrameListSize(); ++i) {
        const PixImage *pFrame = image.GetFrame(static_cast<int32_t>(i));
        if (pFrame == nullptr)
            __builtin_trap();  // the frame list never has holes
        sum += SumPixels(*pFrame);
    }
    return sum == 0xFFFFFFFF ? 1 : 0;
}
