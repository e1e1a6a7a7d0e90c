// Decodes one input as a TIFF file through the image dispatch, and judges
// what the decode cost. The decoder leaves the rows no strip held
// untouched, so an input may cost only what it decoded.
#include <ctime>

#include "fuzz/common/ImageDecodeFuzz.h"
#include "image/TiffLibrary.h"
#include "image/testing/AllocationMeter.h"

#include <dlfcn.h>

namespace {

// No input of at most 64 KiB may hold more than this at once, its picture
// included: a picture of the pixel budget takes 16 MiB, and libtiff's
// strip buffer and a codec's window come on top. Counted in builds with
// AddressSanitizer, where the replay of the corpus checks it too.
constexpr uint64_t kMostHeldBytes = 64u << 20;

#ifdef MJ_FUZZ_JUDGE_TIME
// An input may take 100 ms in an optimised build. The fuzzing build runs
// the layer's per-pixel code some 25 times slower under its sanitizers and
// coverage counters (a Lab page of the pixel budget: 45 ms optimised, 1.1 s
// here), and a loaded machine makes page faults slower still: thirty times
// the bound, in processor time of this thread, is a finding whatever the
// load, and a decode that escapes its bounds takes far longer.
constexpr double kMostThreadSeconds = 3.0;

double GetThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
#endif

}  // namespace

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
#ifdef MJ_FUZZ_JUDGE_TIME
    const double fStart = GetThreadSeconds();
#endif
    fixtures::AllocationMeter meter;
    const int nResult = fuzz::DecodeImageInput(data, size, PixType::Tiff, 2, fuzz::PictureCost::DecodedRows);
    if (meter.IsAvailable() && meter.GetPeakBytes() > kMostHeldBytes)
        __builtin_trap();
#ifdef MJ_FUZZ_JUDGE_TIME
    if (GetThreadSeconds() - fStart > kMostThreadSeconds)
        __builtin_trap();
#endif
    return nResult;
}
