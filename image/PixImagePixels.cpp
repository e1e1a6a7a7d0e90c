// Pixel access of PixImage. Row 0 is the bottom row; at 4 bits the even
// pixel is the high nibble, at 1 bit pixel x is bit 7 - (x mod 8), at 24
// bits a pixel is blue, green, red.
#include <algorithm>

#include "image/PixImage.h"

// The caller must have checked that the image exists and that x and y lie inside it. Bit counts
// without indices answer 0.
uint8_t PixImage::GetPixelIndexUnchecked(int32_t x, int32_t y) const
{
    const uint8_t *pRow = m_pBits + static_cast<size_t>(y) * m_info.dwRowBytes;
    switch (m_header.biBitCount) {
    case 8: return pRow[x];
    // Pixel 5 is in byte 2 and, being odd, in the low nibble.
    case 4: return static_cast<uint8_t>((x & 1) != 0 ? pRow[x >> 1] & 0x0F : pRow[x >> 1] >> 4);
    // Pixel 10 is in byte 1, shifted right by 5.
    case 1: return static_cast<uint8_t>((pRow[x >> 3] >> (7 - (x & 7))) & 1);
    default: return 0;
    }
}

// Outside the picture the transparent index is the answer when one is set, so reading past an edge
// can look transparent.
uint8_t PixImage::GetPixelIndex(int32_t x, int32_t y) const
{
    if (m_pDib == nullptr || m_header.biClrUsed == 0)
        return 0;
    if (!IsInside(x, y)) {
        if (m_info.nTransIndex >= 0)
            return static_cast<uint8_t>(m_info.nTransIndex);
        return m_pBits[0];
    }
    return GetPixelIndexUnchecked(x, y);
}

// Has the same preconditions as the unchecked read. Below 8 bits it rewrites only the pixel's own
// bits and keeps its neighbours in the byte; index bits beyond the depth are dropped, so 0x12 at 4
// bits stores 2.
void PixImage::SetPixelIndexUnchecked(int32_t x, int32_t y, uint8_t index)
{
    uint8_t *pRow = m_pBits + static_cast<size_t>(y) * m_info.dwRowBytes;
    switch (m_header.biBitCount) {
    case 8:
        pRow[x] = index;
        break;
    case 4: {
        uint8_t &byte = pRow[x >> 1];
        if ((x & 1) != 0)
            byte = static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F));
        else
            byte = static_cast<uint8_t>((byte & 0x0F) | ((index & 0x0F) << 4));
        break;
    }
    case 1: {
        // Pixel 10 gives mask 0x20 in byte 1.
        uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
        uint8_t &byte = pRow[x >> 3];
        byte = (index & 1) != 0 ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
        break;
    }
    default:
        break;
    }
}

void PixImage::SetPixelIndex(int32_t x, int32_t y, uint8_t index)
{
    if (m_pDib == nullptr || m_header.biClrUsed == 0 || !IsInside(x, y))
        return;
    SetPixelIndexUnchecked(x, y, index);
}

// Null for palette images, whose pixels have no three bytes of their own to point at. The
// coordinates are not checked.
uint8_t *PixImage::GetPixelPointerUnchecked(int32_t x, int32_t y) const
{
    if (m_header.biClrUsed != 0)
        return nullptr;
    return m_pBits + static_cast<size_t>(y) * m_info.dwRowBytes + static_cast<size_t>(x) * 3;
}

RGBQUAD PixImage::GetPixelColor(int32_t x, int32_t y, bool bWithAlpha) const
{
    if (m_pDib == nullptr || !IsInside(x, y)) {
        // At 24 bits nTransIndex serves only as a flag that a transparent colour is set; the
        // colour itself is in rgbTransColor.
        if (m_info.nTransIndex >= 0) {
            if (m_header.biBitCount < 24)
                return GetPaletteColor(static_cast<uint8_t>(m_info.nTransIndex));
            return m_info.rgbTransColor;
        }
        // Must come before the call below: without an image that call would land here again and
        // never end.
        if (m_pDib == nullptr)
            return m_info.rgbTransColor;
        return GetPixelColor(0, 0, true);
    }
    RGBQUAD color;
    if (m_header.biClrUsed != 0) {
        color = GetPaletteColor(GetPixelIndexUnchecked(x, y));
    } else {
        const uint8_t *pPixel = GetPixelPointerUnchecked(x, y);
        // Without an alpha plane, or when bWithAlpha is false, a 24-bit pixel carries the reserved
        // byte of the transparent colour.
        color = RGBQUAD{pPixel[0], pPixel[1], pPixel[2], m_info.rgbTransColor.rgbReserved};
    }
    if (bWithAlpha && m_pAlpha != nullptr)
        color.rgbReserved = AlphaGetUnchecked(x, y);
    return color;
}

// Palette images store the index of the nearest entry, so reading the pixel back may give a
// different colour. Writes outside the picture are dropped.
void PixImage::SetPixelColor(int32_t x, int32_t y, RGBQUAD color, bool bSetAlpha)
{
    if (m_pDib == nullptr || !IsInside(x, y))
        return;
    if (m_header.biClrUsed != 0) {
        SetPixelIndexUnchecked(x, y, GetNearestIndex(color));
    } else {
        uint8_t *pPixel = GetPixelPointerUnchecked(x, y);
        pPixel[0] = color.rgbBlue;
        pPixel[1] = color.rgbGreen;
        pPixel[2] = color.rgbRed;
    }
    if (bSetAlpha)
        AlphaSet(x, y, color.rgbReserved);
}

void PixImage::SwapRedBlue(uint8_t *pRow, size_t nLength) const
{
    if (pRow == nullptr || m_header.biClrUsed != 0)
        return;
    // The width bound keeps the row's padding bytes out of the swap. The loop takes whole triples
    // only: a length of 7 swaps two pixels and leaves the seventh byte.
    size_t nBytes = std::min<size_t>({nLength, m_info.dwRowBytes, static_cast<size_t>(GetWidth()) * 3});
    for (size_t i = 0; i + 2 < nBytes; i += 3)
        std::swap(pRow[i], pRow[i + 2]);
}

namespace {

int CountMaskBits(uint32_t dwMask)
{
    return __builtin_popcount(dwMask & 0xFFFF);
}

// Masks from a file may be empty or wider than a byte, which would make
// the shift negative or too wide: shift the other way, then keep one byte.
uint8_t ShiftToByte(uint32_t dwValue, int nShiftRight)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, and three masks of 16 bits each
    // would ask for 40.
    if (nShiftRight >= 32 || nShiftRight <= -32)
        return 0;
    uint32_t dwShifted = nShiftRight >= 0 ? dwValue >> nShiftRight : dwValue << -nShiftRight;
    return static_cast<uint8_t>(dwShifted & 0xFF);
}

// Finds the byte that holds the mask's highest set bit: 0x00FF0000 gives 2. An empty mask gives 0,
// so the result stays within 0 to 3 and within a 4-byte pixel.
int MaskByteIndex(uint32_t dwMask)
{
    return ((dwMask >> 8) != 0 ? 1 : 0) + ((dwMask >> 16) != 0 ? 1 : 0) + ((dwMask >> 24) != 0 ? 1 : 0);
}

void Convert16BitRow(const uint8_t *pIn, uint8_t *pOut, size_t nWidth, const PixImage::BitfieldMasks &masks)
{
    const int r = CountMaskBits(masks.dwRed);
    const int g = CountMaskBits(masks.dwGreen);
    const int b = CountMaskBits(masks.dwBlue);
    for (size_t x = nWidth; x-- > 0;) {
        // Low byte first: 0x1F, 0xF8 gives 0xF81F. Both bytes are read before anything is stored,
        // because in place pixel 0 is written over its own source.
        const uint32_t w = pIn[2 * x] | (pIn[2 * x + 1] << 8);
        const uint8_t blue = ShiftToByte(w & masks.dwBlue, -(8 - r));
        const uint8_t green = ShiftToByte(w & masks.dwGreen, r + g - 8);
        // With 5-6-5 masks the shift is 5 + 6 + 5 - 8 = 8, which takes 0xF800 to 0xF8. The low
        // bits are not filled, so full red is 248.
        const uint8_t red = ShiftToByte(w & masks.dwRed, r + g + b - 8);
        pOut[3 * x] = blue;
        pOut[3 * x + 1] = green;
        pOut[3 * x + 2] = red;
    }
}

// Takes whole bytes, without masking or shifting. The source must not be the output row itself:
// writing pixel 3 to bytes 9 to 11 would destroy pixel 2, still unread at bytes 8 to 11.
void Convert32BitRow(const uint8_t *pIn, uint8_t *pOut, size_t nWidth, const PixImage::BitfieldMasks &masks)
{
    const int nRed = MaskByteIndex(masks.dwRed);
    const int nGreen = MaskByteIndex(masks.dwGreen);
    const int nBlue = MaskByteIndex(masks.dwBlue);
    for (size_t x = nWidth; x-- > 0;) {
        const uint8_t *pPixel = pIn + 4 * x;
        const uint8_t blue = pPixel[nBlue];
        const uint8_t green = pPixel[nGreen];
        const uint8_t red = pPixel[nRed];
        pOut[3 * x] = blue;
        pOut[3 * x + 1] = green;
        pOut[3 * x + 2] = red;
    }
}

}  // namespace

void PixImage::BitfieldsToRgb(const uint8_t *pSource, uint32_t dwRedMask, uint32_t dwGreenMask,
                              uint32_t dwBlueMask, uint8_t nBpp)
{
    BitfieldRowsToRgb(pSource, 0, GetHeight(), BitfieldMasks{dwRedMask, dwGreenMask, dwBlueMask}, nBpp);
}

// pSource starts at the data for dwFirstRow, not for row 0, so a picture can be converted in
// bands. Images that are not 24-bit are left alone, as are rows of a nBpp other than 16 or 32.
void PixImage::BitfieldRowsToRgb(const uint8_t *pSource, uint32_t dwFirstRow, uint32_t dwRows,
                                 const BitfieldMasks &masks, uint8_t nBpp)
{
    if (m_pDib == nullptr || pSource == nullptr || m_header.biBitCount != 24 || dwFirstRow >= GetHeight())
        return;
    // Clamping the count before adding keeps the sum from overflowing: from row 90 of 100, a
    // request for 20 rows ends at 100.
    const uint32_t dwEnd = dwFirstRow + std::min(dwRows, GetHeight() - dwFirstRow);
    const size_t nWidth = GetWidth();
    // Rows of 16-bit pixels are padded to 4 bytes, so 5 pixels take 12 bytes; 32-bit rows need no
    // padding.
    const size_t nSourceRow = nBpp == 16 ? (nWidth + 1) / 2 * 4 : nWidth * 4;
    // Backwards, last pixel first: the 16-bit rows may be the picture's own,
    // read in shorter than the rows they become.
    for (uint32_t y = dwEnd; y-- > dwFirstRow;) {
        const uint8_t *pIn = pSource + static_cast<size_t>(y - dwFirstRow) * nSourceRow;
        uint8_t *pOut = m_pBits + static_cast<size_t>(y) * m_info.dwRowBytes;
        if (nBpp == 16)
            Convert16BitRow(pIn, pOut, nWidth, masks);
        else if (nBpp == 32)
            Convert32BitRow(pIn, pOut, nWidth, masks);
    }
}
