// Whole-image transforms of PixImage. Each keeps the palette, the type and
// the info block; rotations and the mirror keep the frame list.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "image/PixImage.h"
#include "image/RowFlip.h"

namespace {

// Rotations walk the destination in square blocks so that both planes
// stay in cache.
constexpr int32_t kRotateBlock = 64;

}  // namespace

bool PixImage::Flip(bool, bool bFlipAlpha)
{
    if (m_pDib == nullptr)
        return false;
    FlipPlaneRows(m_pBits, m_info.dwRowBytes, GetHeight());
    if (bFlipAlpha)
        AlphaFlip();
    return true;
}

bool PixImage::MirrorRowsInto(PixImage &target) const
{
    const int32_t nWidth = m_header.biWidth;
    for (int32_t y = 0; y < m_header.biHeight; ++y) {
        const uint8_t *pIn = GetBits(static_cast<uint32_t>(y));
        uint8_t *pOut = target.GetBits(static_cast<uint32_t>(y));
        switch (m_header.biBitCount) {
        case 8:
            std::reverse_copy(pIn, pIn + nWidth, pOut);
            break;
        case 24:
            for (int32_t x = 0; x < nWidth; ++x)
                std::memcpy(pOut + 3 * static_cast<size_t>(nWidth - 1 - x), pIn + 3 * static_cast<size_t>(x), 3);
            break;
        default:
            for (int32_t x = 0; x < nWidth; ++x)
                target.SetPixelIndexUnchecked(nWidth - 1 - x, y, GetPixelIndexUnchecked(x, y));
            break;
        }
    }
    return true;
}

bool PixImage::Mirror(bool, bool bMirrorAlpha)
{
    // A ghost's rows belong to its source; replacing them would free them.
    if (m_pDib == nullptr || m_pGhost != nullptr)
        return false;
    PixImage mirrored(*this, false, true);
    if (!mirrored.IsValid())
        return false;
    MirrorRowsInto(mirrored);
    if (bMirrorAlpha)
        mirrored.AlphaMirror();
    return Transfer(mirrored, false);
}

bool PixImage::RotateInto(PixImage &target, bool bLeft) const
{
    target.m_info = m_info;
    target.m_header = m_header;
    if (target.Create(GetHeight(), GetWidth(), GetBpp(), GetType()) == nullptr)
        return false;
    target.SetPalette(GetPalette(), 256);
    if (m_pAlpha != nullptr && !target.AlphaCreate())
        return false;
    const int32_t nOutWidth = target.m_header.biWidth;
    const int32_t nOutHeight = target.m_header.biHeight;
    const uint16_t nBpp = m_header.biBitCount;
    for (int32_t yBlock = 0; yBlock < nOutHeight; yBlock += kRotateBlock) {
        for (int32_t xBlock = 0; xBlock < nOutWidth; xBlock += kRotateBlock) {
            const int32_t yEnd = std::min(yBlock + kRotateBlock, nOutHeight);
            const int32_t xEnd = std::min(xBlock + kRotateBlock, nOutWidth);
            for (int32_t x = xBlock; x < xEnd; ++x) {
                for (int32_t y = yBlock; y < yEnd; ++y) {
                    // Left: dest(x, y) = src(y, W' - 1 - x); right:
                    // dest(x, y) = src(H' - 1 - y, x).
                    const int32_t xIn = bLeft ? y : nOutHeight - 1 - y;
                    const int32_t yIn = bLeft ? nOutWidth - 1 - x : x;
                    if (nBpp == 24)
                        std::memcpy(target.GetPixelPointerUnchecked(x, y), GetPixelPointerUnchecked(xIn, yIn), 3);
                    else
                        target.SetPixelIndexUnchecked(x, y, GetPixelIndexUnchecked(xIn, yIn));
                    if (m_pAlpha != nullptr)
                        target.m_pAlpha[static_cast<size_t>(x) + static_cast<size_t>(y) * nOutWidth] =
                            AlphaGetUnchecked(xIn, yIn);
                }
            }
        }
    }
    return true;
}

bool PixImage::RotateLeft(PixImage *pDestination)
{
    if (m_pDib == nullptr)
        return false;
    PixImage rotated;
    if (!RotateInto(rotated, true))
        return false;
    PixImage *pTarget = pDestination != nullptr ? pDestination : this;
    return pTarget->Transfer(rotated, false);
}

bool PixImage::RotateRight(PixImage *pDestination)
{
    if (m_pDib == nullptr)
        return false;
    PixImage rotated;
    if (!RotateInto(rotated, false))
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
