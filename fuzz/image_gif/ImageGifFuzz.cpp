// Decodes one input as a GIF file through the image dispatch. Inputs of an
// even size are read as the engine reads an animation: once for the frame
// count, then keeping every frame up to the last.
#include "fuzz/common/ImageDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > fuzz::kMaxImageInput || size % 2 != 0)
        return fuzz::DecodeImageInput(data, size, PixType::Gif, 3);
    PixImage probe;
    probe.Decode(data, size, PixType::Gif);
    const int32_t nFrames = probe.GetNumFrames();
    return fuzz::DecodeImageFrames(data, size, PixType::Gif, nFrames > 0 ? nFrames - 1 : 0, true);
}
