// The ".quad" palette reader over arbitrary bytes: reads stay inside the
// input, the count never passes 256, and the name is terminated.
#include "engine/resource/PaletteRecord.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A palette file is 34 + 768 bytes at most; a little slack for junk after it.
constexpr size_t kMaxInputBytes = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    engine::PaletteRecord palette;
    bool bLoaded = palette.Load({data, size});
    if (bLoaded != (size >= engine::PaletteRecord::kQuadColorsOffset))
        std::abort();
    if (palette.GetCount() > engine::PaletteRecord::kMaxColors || palette.GetName().size() > 31)
        std::abort();
    uint32_t dwColor = size >= 3 ? data[0] | data[1] << 8 | data[2] << 16 : 0;
    if (palette.GetCount() > 0 && palette.NearestIndex(dwColor) >= palette.GetCount())
        std::abort();
    return 0;
}
