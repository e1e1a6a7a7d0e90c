// Decodes one input as a TIFF file through the image dispatch. The decoder
// leaves the rows no strip held untouched, so an input may cost only what
// it decoded.
#include "fuzz/common/ImageDecodeFuzz.h"
#include "image/TiffLibrary.h"

#include <dlfcn.h>

// libtiff's default handlers print every warning and error of every input
// on stderr: over a million lines in five minutes, which bury the fuzzer's
// own. The decoder silences them only while it probes a file's type, so the
// target silences the process-wide handlers of the library it will open.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    using SetHandler = TIFFErrorHandler (*)(TIFFErrorHandler);
    if (void *hLibrary = dlopen(kTiffLibraryName, RTLD_NOW)) {
        if (auto pSetWarning = reinterpret_cast<SetHandler>(dlsym(hLibrary, "TIFFSetWarningHandler")))
            pSetWarning(nullptr);
        if (auto pSetError = reinterpret_cast<SetHandler>(dlsym(hLibrary, "TIFFSetErrorHandler")))
            pSetError(nullptr);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::DecodeImageInput(data, size, PixType::Tiff, 2, fuzz::PictureCost::DecodedRows);
}
