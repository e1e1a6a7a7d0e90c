// Decodes one input as a JPEG 2000 file or code stream through the image dispatch.
#include "fuzz/common/ImageDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::DecodeImageInput(data, size, PixType::Jp2, 4);
}
