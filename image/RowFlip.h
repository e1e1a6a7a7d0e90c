#pragma once
// Turns a block of equal rows upside down in place, as bottom-up pixel and
// alpha planes need; no allocation, so it cannot fail.
#include <algorithm>
#include <cstddef>
#include <cstdint>

inline void FlipPlaneRows(uint8_t *pBase, size_t nRowBytes, size_t nRows)
{
    for (size_t i = 0; i < nRows / 2; ++i) {
        uint8_t *pLow = pBase + i * nRowBytes;
        std::swap_ranges(pLow, pLow + nRowBytes, pBase + (nRows - 1 - i) * nRowBytes);
    }
}
