// Decodes one input as a JPEG file (which runs the EXIF reader first), and
// runs the EXIF reader on the input as a bare block too.
#include "fuzz/common/ImageDecodeFuzz.h"
#include "image/PixExifReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > fuzz::kMaxImageInput)
        return 0;
    PixExifReader reader;
    reader.ProcessExif(std::span<const uint8_t>(data, size));
    return fuzz::DecodeImageInput(data, size, PixType::Jpeg, 1);
}
