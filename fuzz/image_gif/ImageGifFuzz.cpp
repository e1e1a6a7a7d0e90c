// Decodes one input as a GIF file through the image dispatch.
#include "fuzz/common/ImageDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::DecodeImageInput(data, size, PixType::Gif, 3);
}
