#pragma once
// Turns a block of equal rows upside down in place, as bottom-up pixel and
// alpha planes need. Rows swap through a fixed stack block, so it needs no
// allocation and cannot fail. With nPairs, only row i and row nRows - 1 - i
// for i below it swap: the rows between are known to be alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline void FlipPlaneRows(uint8_t *pBase, size_t nRowBytes, size_t nRows, size_t nPairs = SIZE_MAX)
{
    uint8_t block[4096];
    for (size_t i = 0; i < nRows / 2 && i < nPairs; ++i) {
        uint8_t *pLow = pBase + i * nRowBytes;
        uint8_t *pHigh = pBase + (nRows - 1 - i) * nRowBytes;
        for (size_t n = 0; n < nRowBytes; n += sizeof block) {
            const size_t nPart = std::min(sizeof block, nRowBytes - n);
            std::memcpy(block, pLow + n, nPart);
            std::memcpy(pLow + n, pHigh + n, nPart);
            std::memcpy(pHigh + n, block, nPart);
        }
    }
}
