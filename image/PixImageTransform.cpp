// Whole-image transforms of PixImage. Each keeps the palette, the type and
// the info block; rotations and the mirror keep the frame list. Flip and
// mirror work in place a row at a time; a rotation, whose result has another
// shape, fills a new picture a block at a time through row pointers.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "image/PixImage.h"
#include "image/RowFlip.h"

namespace {

// Rotations walk the destination in square blocks so that both planes
// stay in cache.
constexpr int32_t kRotateBlock = 64;

constexpr std::array<uint8_t, 256> MakeBitReversals()
{
    std::array<uint8_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t nReversed = 0;
        for (uint32_t nBit = 0; nBit < 8; ++nBit)
            nReversed |= ((i >> nBit) & 1u) << (7 - nBit);
        table[i] = static_cast<uint8_t>(nReversed);
    }
    return table;
}
constexpr std::array<uint8_t, 256> kBitReversals = MakeBitReversals();

// The pixels of a row of 1 or 4 bits are reversed byte-wise (the byte order,
// then the pixels within each byte); the padding bits at the row's end then
// lead it, so the row is shifted left by their count.
void MirrorPackedRow(uint8_t *pRow, uint32_t nWidth, uint32_t nBpp)
{
    const uint64_t nBits = static_cast<uint64_t>(nWidth) * nBpp;
    const size_t nBytes = static_cast<size_t>((nBits + 7) / 8);
    const uint32_t nPad = static_cast<uint32_t>(nBytes * 8 - nBits);
    std::reverse(pRow, pRow + nBytes);
    for (size_t i = 0; i < nBytes; ++i)
        pRow[i] = nBpp == 1 ? kBitReversals[pRow[i]] : static_cast<uint8_t>((pRow[i] << 4) | (pRow[i] >> 4));
    if (nPad == 0)
        return;
    for (size_t i = 0; i + 1 < nBytes; ++i)
        pRow[i] = static_cast<uint8_t>((pRow[i] << nPad) | (pRow[i + 1] >> (8 - nPad)));
    pRow[nBytes - 1] = static_cast<uint8_t>(pRow[nBytes - 1] << nPad);
}

void MirrorRow(uint8_t *pRow, uint32_t nWidth, uint32_t nBpp)
{
    switch (nBpp) {
    case 8:
        std::reverse(pRow, pRow + nWidth);
        break;
    case 24:
        for (size_t i = 0, j = nWidth - 1; i < j; ++i, --j)
            std::swap_ranges(pRow + 3 * i, pRow + 3 * i + 3, pRow + 3 * j);
        break;
    default:
        MirrorPackedRow(pRow, nWidth, nBpp);
        break;
    }
}

uint8_t ReadPackedIndex(const uint8_t *pRow, uint32_t x, uint32_t nBpp)
{
    switch (nBpp) {
    case 8: return pRow[x];
    case 4: return static_cast<uint8_t>((x & 1) != 0 ? pRow[x >> 1] & 0x0F : pRow[x >> 1] >> 4);
    default: return static_cast<uint8_t>((pRow[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

void OrPackedIndex(uint8_t *pRow, uint32_t x, uint32_t nBpp, uint8_t index)
{
    switch (nBpp) {
    case 8: pRow[x] = index; break;
    case 4: pRow[x >> 1] |= static_cast<uint8_t>((x & 1) != 0 ? index : index << 4); break;
    default: pRow[x >> 3] |= static_cast<uint8_t>(index << (7 - (x & 7))); break;
    }
}

}  // namespace

bool PixImage::Flip(bool, bool bFlipAlpha)
{
    return FlipRowRange(GetHeight(), bFlipAlpha);
}

// Rows between the dwHeldRows at either end are as Create left them: two
// such rows need no swap, so a picture whose file held a few rows is
// flipped at their cost.
bool PixImage::FlipRowRange(uint32_t dwHeldRows, bool bFlipAlpha)
{
    if (m_pDib == nullptr)
        return false;
    FlipPlaneRows(m_pBits, m_info.dwRowBytes, GetHeight(), dwHeldRows);
    if (bFlipAlpha && m_pAlpha != nullptr)
        FlipPlaneRows(m_pAlpha, GetWidth(), GetHeight(), dwHeldRows);
    return true;
}

bool PixImage::Mirror(bool, bool bMirrorAlpha)
{
    return MirrorRowRange(0, GetHeight(), bMirrorAlpha);
}

bool PixImage::MirrorRowRange(uint32_t dwFirstRow, uint32_t dwEndRow, bool bMirrorAlpha)
{
    // A ghost's rows belong to its source, which must not change under it.
    if (m_pDib == nullptr || m_pGhost != nullptr)
        return false;
    const uint32_t nWidth = GetWidth();
    const uint16_t nBpp = m_header.biBitCount;
    dwEndRow = std::min(dwEndRow, GetHeight());
    for (uint32_t y = dwFirstRow; y < dwEndRow; ++y)
        MirrorRow(GetBits(y), nWidth, nBpp);
    if (bMirrorAlpha && m_pAlpha != nullptr) {
        for (uint32_t y = dwFirstRow; y < dwEndRow; ++y)
            std::reverse(m_pAlpha + static_cast<size_t>(y) * nWidth, m_pAlpha + static_cast<size_t>(y + 1) * nWidth);
    }
    return true;
}

bool PixImage::RotateInto(PixImage &target, bool bLeft, uint32_t dwFirstRow, uint32_t dwEndRow) const
{
    target.m_info = m_info;
    target.m_header = m_header;
    if (target.Create(GetHeight(), GetWidth(), GetBpp(), GetType()) == nullptr)
        return false;
    target.SetPalette(GetPalette(), 256);
    if (m_pAlpha != nullptr && !target.AlphaCreate())
        return false;
    // Source rows [first, end) become these destination columns; the rest
    // of the destination stays as Create and AlphaCreate made it.
    const int32_t nOutWidth = target.m_header.biWidth;
    const int32_t nOutHeight = target.m_header.biHeight;
    const int32_t nEnd = static_cast<int32_t>(std::min(dwEndRow, GetHeight()));
    const int32_t nFirst = std::min(static_cast<int32_t>(dwFirstRow), nEnd);
    const int32_t xBegin = bLeft ? nOutWidth - nEnd : nFirst;
    const int32_t xEnd = bLeft ? nOutWidth - nFirst : nEnd;
    for (int32_t yBlock = 0; yBlock < nOutHeight; yBlock += kRotateBlock) {
        for (int32_t xBlock = xBegin; xBlock < xEnd; xBlock += kRotateBlock) {
            const RotateBlock block{xBlock, yBlock, std::min(xBlock + kRotateBlock, xEnd),
                                    std::min(yBlock + kRotateBlock, nOutHeight)};
            RotateBlockInto(target, block, bLeft);
        }
    }
    return true;
}

// Left: dest(x, y) = src(y, W' - 1 - x); right: dest(x, y) = src(H' - 1 - y, x).
// The destination starts cleared, so packed pixels are ORed in.
void PixImage::RotateBlockInto(PixImage &target, const RotateBlock &block, bool bLeft) const
{
    const uint32_t nBpp = m_header.biBitCount;
    const size_t nInRowBytes = m_info.dwRowBytes;
    const size_t nOutWidth = static_cast<size_t>(target.m_header.biWidth);
    const int32_t nOutHeight = target.m_header.biHeight;
    for (int32_t y = block.yBegin; y < block.yEnd; ++y) {
        uint8_t *pOut = target.m_pBits + static_cast<size_t>(y) * target.m_info.dwRowBytes;
        const uint32_t xIn = static_cast<uint32_t>(bLeft ? y : nOutHeight - 1 - y);
        for (int32_t x = block.xBegin; x < block.xEnd; ++x) {
            const size_t yIn = static_cast<size_t>(bLeft ? static_cast<int32_t>(nOutWidth) - 1 - x : x);
            const uint8_t *pIn = m_pBits + yIn * nInRowBytes;
            const uint32_t xOut = static_cast<uint32_t>(x);
            if (nBpp == 24)
                std::memcpy(pOut + 3 * static_cast<size_t>(xOut), pIn + 3 * static_cast<size_t>(xIn), 3);
            else
                OrPackedIndex(pOut, xOut, nBpp, ReadPackedIndex(pIn, xIn, nBpp));
            if (m_pAlpha != nullptr)
                target.m_pAlpha[xOut + static_cast<size_t>(y) * nOutWidth] = m_pAlpha[xIn + yIn * GetWidth()];
        }
    }
}

bool PixImage::RotateLeft(PixImage *pDestination)
{
    return RotateRowRange(true, 0, GetHeight(), pDestination);
}

bool PixImage::RotateRight(PixImage *pDestination)
{
    return RotateRowRange(false, 0, GetHeight(), pDestination);
}

bool PixImage::RotateRowRange(bool bLeft, uint32_t dwFirstRow, uint32_t dwEndRow, PixImage *pDestination)
{
    if (m_pDib == nullptr)
        return false;
    PixImage rotated;
    if (!RotateInto(rotated, bLeft, dwFirstRow, dwEndRow))
        return false;
    PixImage *pTarget = pDestination != nullptr ? pDestination : this;
    return pTarget->Transfer(rotated, false);
}

bool PixImage::Negative()
{
    if (m_pDib == nullptr)
        return false;
    if (m_header.biBitCount > 8) {
        for (uint32_t i = 0; i < m_header.biSizeImage; ++i)
            m_pBits[i] = static_cast<uint8_t>(~m_pBits[i]);
        m_info.rgbTransColor.rgbBlue = static_cast<uint8_t>(~m_info.rgbTransColor.rgbBlue);
        m_info.rgbTransColor.rgbGreen = static_cast<uint8_t>(~m_info.rgbTransColor.rgbGreen);
        m_info.rgbTransColor.rgbRed = static_cast<uint8_t>(~m_info.rgbTransColor.rgbRed);
        return true;
    }
    if (IsGrayScale()) {
        // An identity grey ramp: complementing the bytes complements each
        // index within its bit count.
        for (uint32_t i = 0; i < m_header.biSizeImage; ++i)
            m_pBits[i] = static_cast<uint8_t>(~m_pBits[i]);
        return true;
    }
    RGBQUAD *pPalette = GetPalette();
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        pPalette[i].rgbBlue = static_cast<uint8_t>(~pPalette[i].rgbBlue);
        pPalette[i].rgbGreen = static_cast<uint8_t>(~pPalette[i].rgbGreen);
        pPalette[i].rgbRed = static_cast<uint8_t>(~pPalette[i].rgbRed);
    }
    m_info.bLastNearestValid = false;
    return true;
}
