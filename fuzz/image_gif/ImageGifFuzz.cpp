// Decodes one input as a GIF file through the image dispatch. Inputs of an
// even size are read as the engine reads an animation: once for the frame
// count, then keeping every frame up to the last.
#include "fuzz/common/ImageDecodeFuzz.h"

namespace {

// The engine reads an animation's file whole, whatever its size: what a
// GIF's frames cost by their count, not their pixels, shows only in
// inputs of many frames (a 1 MiB file holds 70,000 frames of one pixel).
constexpr size_t kMaxAnimationInput = 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxAnimationInput || size % 2 != 0)
        return fuzz::DecodeImageInput(data, size, PixType::Gif, 3);
    PixImage probe;
    probe.Decode(data, size, PixType::Gif);
    const int32_t nFrames = probe.GetNumFrames();
    return fuzz::DecodeImageFrames(data, size, PixType::Gif, nFrames > 0 ? nFrames - 1 : 0, true,
                                   fuzz::PictureCost::FourBytesAPixel, kMaxAnimationInput);
}
