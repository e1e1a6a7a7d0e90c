/*
 * Sizes the coverage box of one glyph and reads it, with everything outside the box counting as no
 * ink.
 */
#include "platform/GlyphSource.h"

namespace platform {

void GlyphCoverage::Reset(int32_t nNewWidth, int32_t nNewHeight)
{
    // A negative size becomes 0; cast to size_t below, it would ask for a huge buffer.
    nWidth = nNewWidth > 0 ? nNewWidth : 0;
    nHeight = nNewHeight > 0 ? nNewHeight : 0;
    coverage.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
}

uint8_t GlyphCoverage::GetAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= nWidth || y >= nHeight)
        return 0;
    return coverage[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)];
}

}  // namespace platform
