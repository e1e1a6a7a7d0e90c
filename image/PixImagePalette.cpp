// Palette and nearest-colour operations of PixImage.
#include <algorithm>
#include <cstring>

#include "image/PixImage.h"

namespace {

// A search that finds nothing closer answers index 0.
constexpr int32_t kNearestStartDistance = 200000;

}  // namespace

// The colour table sits directly behind the BITMAPINFOHEADER in the m_pDib block. A biClrUsed of 0
// marks an image without a palette, and the null returned then is what the other palette methods
// test. Writing through the pointer leaves the cached nearest colour in place, whereas the palette
// setters below drop it.
RGBQUAD *PixImage::GetPalette() const
{
    if (m_pDib == nullptr || m_header.biClrUsed == 0)
        return nullptr;
    return reinterpret_cast<RGBQUAD *>(m_pDib + sizeof(BITMAPINFOHEADER));
}

RGBQUAD PixImage::GetPaletteColor(uint8_t index) const
{
    RGBQUAD *pPalette = GetPalette();
    // An index past the table reads as an all-zero colour rather than running into the pixel data.
    if (pPalette == nullptr || index >= m_header.biClrUsed)
        return RGBQUAD{};
    return pPalette[index];
}

void PixImage::SetPaletteColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha)
{
    RGBQUAD *pPalette = GetPalette();
    if (pPalette == nullptr || index >= m_header.biClrUsed)
        return;
    pPalette[index] = RGBQUAD{b, g, r, alpha};
    m_info.bLastNearestValid = false;
}

// Copies whole entries, rgbReserved included, which the two overloads below leave as it was.
// Entries beyond nColors keep their colours, and surplus ones are ignored.
void PixImage::SetPalette(const RGBQUAD *pPalette, uint32_t nColors)
{
    RGBQUAD *pTarget = GetPalette();
    if (pPalette == nullptr || pTarget == nullptr)
        return;
    uint32_t nEntries = std::min(nColors, m_header.biClrUsed);
    std::memcpy(pTarget, pPalette, static_cast<size_t>(nEntries) * sizeof(RGBQUAD));
    m_info.bLastNearestValid = false;
}

void PixImage::SetPalette(uint32_t nColors, const uint8_t *pRed, const uint8_t *pGreen, const uint8_t *pBlue)
{
    RGBQUAD *pTarget = GetPalette();
    if (pRed == nullptr || pTarget == nullptr)
        return;
    // Blue falls back to green after green has fallen back to red, so passing the red array alone
    // gives a grey palette.
    if (pGreen == nullptr)
        pGreen = pRed;
    if (pBlue == nullptr)
        pBlue = pGreen;
    uint32_t nEntries = std::min(nColors, m_header.biClrUsed);
    for (uint32_t i = 0; i < nEntries; ++i) {
        pTarget[i].rgbRed = pRed[i];
        pTarget[i].rgbGreen = pGreen[i];
        pTarget[i].rgbBlue = pBlue[i];
    }
    m_info.bLastNearestValid = false;
}

void PixImage::SetPalette(const uint8_t *pRgbTriples, uint32_t nColors)
{
    RGBQUAD *pTarget = GetPalette();
    if (pRgbTriples == nullptr || pTarget == nullptr)
        return;
    uint32_t nEntries = std::min(nColors, m_header.biClrUsed);
    for (uint32_t i = 0; i < nEntries; ++i) {
        pTarget[i].rgbRed = pRgbTriples[3 * i];
        pTarget[i].rgbGreen = pRgbTriples[3 * i + 1];
        pTarget[i].rgbBlue = pRgbTriples[3 * i + 2];
    }
    m_info.bLastNearestValid = false;
}

void PixImage::SetGrayPalette()
{
    RGBQUAD *pTarget = GetPalette();
    if (pTarget == nullptr || m_header.biClrUsed < 2)
        return;
    // Needs at least two entries, or this would divide by zero. 16 entries give steps of 17 (0, 17
    // ... 255), 256 give steps of 1.
    uint32_t nStep = 255 / (m_header.biClrUsed - 1);
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        uint8_t level = static_cast<uint8_t>(i * nStep);
        pTarget[i].rgbBlue = level;
        pTarget[i].rgbGreen = level;
        pTarget[i].rgbRed = level;
    }
    m_info.bLastNearestValid = false;
}

// True only when each entry's level equals its own index, so that an index can stand for its grey.
// The 16-entry ramp of SetGrayPalette fails at entry 1, which holds 17.
bool PixImage::IsGrayScale() const
{
    RGBQUAD *pPalette = GetPalette();
    if (pPalette == nullptr)
        return false;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        if (pPalette[i].rgbBlue != i || pPalette[i].rgbGreen != i || pPalette[i].rgbRed != i)
            return false;
    }
    return true;
}

void PixImage::SetClrImportant(uint32_t nColors)
{
    // A stored 0 sets no limit: GetNearestIndex then searches the whole palette.
    if (nColors == 0 || nColors > 256) {
        m_header.biClrImportant = 0;
    } else {
        switch (m_header.biBitCount) {
        case 1: m_header.biClrImportant = std::min(nColors, 2u); break;
        case 4: m_header.biClrImportant = std::min(nColors, 16u); break;
        case 8: m_header.biClrImportant = nColors; break;
        default: return;
        }
    }
    // The header exists twice, as a member and at the start of the DIB block, so both must change
    // together.
    if (m_pDib != nullptr)
        reinterpret_cast<BITMAPINFOHEADER *>(m_pDib)->biClrImportant = m_header.biClrImportant;
}

// Squared distance over blue, green and red; the reserved byte adds nothing. The last answer is
// kept, so runs of one colour cost a single search.
uint8_t PixImage::GetNearestIndex(RGBQUAD color)
{
    RGBQUAD *pPalette = GetPalette();
    if (pPalette == nullptr)
        return 0;
    if (m_info.bLastNearestValid && m_info.rgbLastNearest == color)
        return m_info.nLastNearestIndex;
    m_info.rgbLastNearest = color;
    m_info.bLastNearestValid = true;
    // Colours important survives a re-Create at a smaller bit count, so it
    // may name more entries than the palette now has.
    uint32_t nSearch = m_header.biClrImportant != 0 ? m_header.biClrImportant : m_header.biClrUsed;
    nSearch = std::min(nSearch, m_header.biClrUsed);
    // The largest possible distance is 3 * 255 * 255 = 195075, below this start, so the first
    // entry always replaces it.
    int32_t nBest = kNearestStartDistance;
    uint8_t nFound = 0;
    for (uint32_t i = 0; i < nSearch; ++i) {
        int32_t db = pPalette[i].rgbBlue - color.rgbBlue;
        int32_t dg = pPalette[i].rgbGreen - color.rgbGreen;
        int32_t dr = pPalette[i].rgbRed - color.rgbRed;
        int32_t nDistance = db * db + dg * dg + dr * dr;
        if (nDistance == 0) {
            nFound = static_cast<uint8_t>(i);
            break;
        }
        // The strict comparison lets the lowest index win among equally near entries.
        if (nDistance < nBest) {
            nBest = nDistance;
            nFound = static_cast<uint8_t>(i);
        }
    }
    m_info.nLastNearestIndex = nFound;
    return nFound;
}
