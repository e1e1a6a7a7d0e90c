// Decodes one input as a TIFF file through the image dispatch. The decoder
// leaves the rows no strip held untouched, so an input may cost only what
// it decoded.
#include "fuzz/common/ImageDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::DecodeImageInput(data, size, PixType::Tiff, 2, fuzz::PictureCost::DecodedRows);
}
