// The alpha plane of PixImage: width x height bytes, bottom row first,
// 255 opaque.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/PixImage.h"
#include "image/RowFlip.h"
#include "platform/PrefaultPages.h"

bool PixImage::AlphaCreate()
{
    if (m_pAlpha != nullptr)
        return true;
    // A ghost owns nothing, so it cannot hold a plane of its own.
    if (m_pDib == nullptr || m_pGhost != nullptr)
        return false;
    size_t nPlane = static_cast<size_t>(GetWidth()) * GetHeight();
    m_pAlpha = static_cast<uint8_t *>(std::malloc(nPlane));
    if (m_pAlpha == nullptr)
        return false;
    // Written whole right away: made present in one call, not a trap a page.
    platform::PrefaultForWrite(m_pAlpha, nPlane);
    std::memset(m_pAlpha, 255, nPlane);
    return true;
}

void PixImage::AlphaDelete()
{
    if (m_pGhost != nullptr)
        return;
    std::free(m_pAlpha);
    m_pAlpha = nullptr;
}

void PixImage::AlphaInvert()
{
    if (m_pAlpha == nullptr)
        return;
    size_t nPlane = static_cast<size_t>(GetWidth()) * GetHeight();
    for (size_t i = 0; i < nPlane; ++i)
        m_pAlpha[i] = static_cast<uint8_t>(~m_pAlpha[i]);
}

bool PixImage::AlphaCopy(const PixImage &source)
{
    if (!source.IsValid() || !source.IsIndexed() || !source.IsGrayScale())
        return false;
    if (source.GetWidth() != GetWidth() || source.GetHeight() != GetHeight())
        return false;
    if (!AlphaCreate())
        return false;
    // Indices go through GetPixelIndexUnchecked: a 1- or 4-bit grey source
    // has rows shorter than width bytes.
    const int32_t nWidth = m_header.biWidth;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        uint8_t *pOut = m_pAlpha + static_cast<size_t>(y) * nWidth;
        for (int32_t x = 0; x < nWidth; ++x)
            pOut[x] = source.GetPixelIndexUnchecked(x, y);
    }
    return true;
}

void PixImage::AlphaSet(int32_t x, int32_t y, uint8_t level)
{
    if (m_pAlpha != nullptr && IsInside(x, y))
        m_pAlpha[static_cast<size_t>(x) + static_cast<size_t>(y) * GetWidth()] = level;
}

uint8_t PixImage::AlphaGet(int32_t x, int32_t y) const
{
    if (m_pAlpha == nullptr || !IsInside(x, y))
        return 0;
    return AlphaGetUnchecked(x, y);
}

uint8_t PixImage::AlphaGetUnchecked(int32_t x, int32_t y) const
{
    return m_pAlpha[static_cast<size_t>(x) + static_cast<size_t>(y) * GetWidth()];
}

bool PixImage::AlphaFlip()
{
    if (m_pAlpha == nullptr)
        return false;
    FlipPlaneRows(m_pAlpha, GetWidth(), GetHeight());
    return true;
}

bool PixImage::AlphaMirror()
{
    if (m_pAlpha == nullptr || m_pGhost != nullptr)
        return false;
    const size_t nWidth = GetWidth();
    const size_t nPlane = nWidth * GetHeight();
    for (size_t nRow = 0; nRow < nPlane; nRow += nWidth)
        std::reverse(m_pAlpha + nRow, m_pAlpha + nRow + nWidth);
    return true;
}
