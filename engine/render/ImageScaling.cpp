/*
 * Resamples 32-bit and palette pixels by index lookup, without blending. Both scalers first check
 * the source size, then have one table built per axis, which also vets the new size; the copy
 * loops walk the row table outside and the column table inside, so the output is written strictly
 * in order. Refused input gives an empty vector before any pixel is read.
 */
#include "engine/render/ImageScaling.h"

#include <algorithm>

#include "engine/resource/ImageRecord.h"

namespace engine {

namespace {

bool IsScalableSize(int32_t nWidth, int32_t nHeight)
{
    return nWidth >= 1 && nHeight >= 1 && nWidth <= kMaxScaledDimension && nHeight <= kMaxScaledDimension;
}

}  // namespace

// Enlarging 2 to 3 gives a step of 682, so the products 0, 682 and 1364 shift down to the indices
// 0, 0, 1 and the first source pixel is repeated.
bool BuildScaleTable(int32_t nSource, int32_t nTarget, std::vector<int32_t> &table)
{
    // Cleared ahead of the size check, so a reused table does not keep old indices after a
    // refusal.
    table.clear();
    if (nSource < 1 || nTarget < 1 || nSource > kMaxScaledDimension || nTarget > kMaxScaledDimension)
        return false;
    // i * step < nSource * 1024, so the 64-bit product is only for clarity.
    const int64_t nStep = static_cast<int64_t>(nSource) * 1024 / nTarget;
    table.resize(static_cast<size_t>(nTarget));
    for (int32_t i = 0; i < nTarget; ++i)
        table[static_cast<size_t>(i)] = static_cast<int32_t>(std::min<int64_t>((i * nStep) >> 10, nSource - 1));
    return true;
}

std::vector<uint32_t> ScaleImage32(std::span<const uint32_t> pixels, int32_t nWidth, int32_t nHeight,
                                   int32_t nNewWidth, int32_t nNewHeight)
{
    std::vector<int32_t> columns, rows;
    if (!IsScalableSize(nWidth, nHeight) || !BuildScaleTable(nWidth, nNewWidth, columns) ||
        !BuildScaleTable(nHeight, nNewHeight, rows))
        return {};
    // Multiplied in 64 bits because 65535 x 65535 does not fit int32_t. Surplus pixels are
    // accepted and ignored.
    if (pixels.size() < static_cast<uint64_t>(nWidth) * static_cast<uint64_t>(nHeight))
        return {};
    std::vector<uint32_t> scaled(static_cast<size_t>(nNewWidth) * static_cast<size_t>(nNewHeight));
    uint32_t *pOut = scaled.data();
    for (int32_t r : rows) {
        const uint32_t *pRow = pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(nWidth);
        for (int32_t c : columns)
            *pOut++ = pRow[c];
    }
    return scaled;
}

std::vector<uint8_t> ScaleIndexed(std::span<const uint8_t> pixels, int32_t nRowLength, int32_t nX, int32_t nY,
                                  int32_t nWidth, int32_t nHeight, int32_t nNewWidth, int32_t nNewHeight,
                                  uint32_t dwImageFlags)
{
    std::vector<int32_t> columns, rows;
    if (!IsScalableSize(nWidth, nHeight) || !BuildScaleTable(nWidth, nNewWidth, columns) ||
        !BuildScaleTable(nHeight, nNewHeight, rows))
        return {};
    const uint64_t nBytes = (dwImageFlags & kImageAlpha) != 0 ? 2 : 1;
    if (nX < 0 || nY < 0 || nRowLength < 1 || static_cast<int64_t>(nX) + nWidth > nRowLength)
        return {};
    // Whole rows are required down to the rectangle's bottom, even when the rectangle ends short
    // of the last row's end.
    const uint64_t nNeeded = (static_cast<uint64_t>(nY) + static_cast<uint64_t>(nHeight)) *
                             static_cast<uint64_t>(nRowLength) * nBytes;
    if (pixels.size() < nNeeded)
        return {};
    std::vector<uint8_t> scaled(static_cast<size_t>(nNewWidth) * static_cast<size_t>(nNewHeight) * 2);
    uint8_t *pOut = scaled.data();
    for (int32_t r : rows) {
        // The offset is counted in pixels and then turned into bytes: nX 3, nY 2, r 1, rows of 10
        // and two bytes each give (3 * 10 + 3) * 2 = 66.
        const uint8_t *pRow = pixels.data() +
                              ((static_cast<size_t>(nY) + static_cast<size_t>(r)) * static_cast<size_t>(nRowLength) +
                               static_cast<size_t>(nX)) * nBytes;
        for (int32_t c : columns) {
            const uint8_t *pPixel = pRow + static_cast<size_t>(c) * nBytes;
            for (uint64_t b = 0; b < nBytes; ++b)
                *pOut++ = pPixel[b];
        }
    }
    return scaled;
}

}  // namespace engine
