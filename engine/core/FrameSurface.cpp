/*
 * Keeps one 32-bit picture that callers paint into and read through a plane descriptor. The
 * descriptor points either into the surface's own vector, after Resize, or at another object's
 * pixels, after ShowPlane, and the drawing methods write through it without knowing which. Vector
 * and descriptor must therefore change together. Copying, stretching and outlining do nothing on
 * an empty surface.
 */
#include "engine/core/FrameSurface.h"

#include <algorithm>
#include <cstring>

namespace engine {

bool FrameSurface::IsPossibleSize(int32_t nWidth, int32_t nHeight)
{
    return nWidth > 0 && nHeight > 0 && nWidth <= kMaxSurfaceSide && nHeight <= kMaxSurfaceSide;
}

bool FrameSurface::Resize(int32_t nWidth, int32_t nHeight)
{
    if (!IsPossibleSize(nWidth, nHeight))
        return false;
    // The vector may move its storage here, so the descriptor is set again afterwards; the old
    // picture is lost even when the size stays the same.
    m_pixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0xFF000000u);
    m_plane.pPixels = m_pixels.data();
    m_plane.nWidth = nWidth;
    m_plane.nHeight = nHeight;
    return true;
}

void FrameSurface::ShowPlane(const PixelPlane &plane)
{
    Free();
    m_plane = plane;
}

void FrameSurface::Free()
{
    m_pixels.clear();
    // clear alone keeps the capacity; this asks for the memory back.
    m_pixels.shrink_to_fit();
    m_plane = PixelPlane {};
}

void FrameSurface::CopyFrom(const PixelPlane &source)
{
    if (IsEmpty() || source.IsEmpty())
        return;
    int32_t nWidth = std::min(source.nWidth, m_plane.nWidth);
    int32_t nHeight = std::min(source.nHeight, m_plane.nHeight);
    for (int32_t y = 0; y < nHeight; ++y)
        std::memcpy(m_plane.GetRow(y), source.GetRow(y), static_cast<size_t>(nWidth) * 4);
}

namespace {

uint32_t Mix(uint32_t a, uint32_t b, uint32_t nWeightB)
{
    // Per channel, weights in 1/256.
    uint32_t result = 0;
    for (int nShift = 0; nShift < 32; nShift += 8) {
        uint32_t ca = (a >> nShift) & 0xFF, cb = (b >> nShift) & 0xFF;
        // Weight 64 mixes 100 and 200 to (100 * 192 + 200 * 64) >> 8 = 125; weight 0 gives a
        // unchanged.
        result |= ((ca * (256 - nWeightB) + cb * nWeightB) >> 8) << nShift;
    }
    return result;
}

}  // namespace

void FrameSurface::StretchFrom(const PixelPlane &source)
{
    if (IsEmpty() || source.IsEmpty())
        return;
    int32_t nDw = m_plane.nWidth, nDh = m_plane.nHeight;
    for (int32_t y = 0; y < nDh; ++y) {
        // Sample centres, in 1/256 of a source pixel.
        int64_t sy = ((2 * static_cast<int64_t>(y) + 1) * source.nHeight * 128) / nDh - 128;
        sy = std::clamp<int64_t>(sy, 0, (static_cast<int64_t>(source.nHeight) - 1) * 256);
        int32_t y0 = static_cast<int32_t>(sy >> 8), y1 = std::min(y0 + 1, source.nHeight - 1);
        uint32_t fy = static_cast<uint32_t>(sy & 0xFF);
        const uint32_t *pRow0 = source.GetRow(y0), *pRow1 = source.GetRow(y1);
        uint32_t *pOut = m_plane.GetRow(y);
        for (int32_t x = 0; x < nDw; ++x) {
            int64_t sx = ((2 * static_cast<int64_t>(x) + 1) * source.nWidth * 128) / nDw - 128;
            // Stretching 2 pixels over 4 gives -64, 64, 192 and 320, clamped to 0, 64, 192 and
            // 256, so the edges repeat the border pixel instead of reading outside the row.
            sx = std::clamp<int64_t>(sx, 0, (static_cast<int64_t>(source.nWidth) - 1) * 256);
            int32_t x0 = static_cast<int32_t>(sx >> 8), x1 = std::min(x0 + 1, source.nWidth - 1);
            uint32_t fx = static_cast<uint32_t>(sx & 0xFF);
            pOut[x] = Mix(Mix(pRow0[x0], pRow0[x1], fx), Mix(pRow1[x0], pRow1[x1], fx), fy);
        }
    }
}

void FrameSurface::DrawOutline(const Rect &rect, uint32_t dwPixel)
{
    if (IsEmpty() || rect.IsEmpty())
        return;
    int32_t nRight = rect.nRight - 1, nBottom = rect.nBottom - 1;
    int32_t x0 = std::max(rect.nLeft, 0), x1 = std::min(nRight, m_plane.nWidth - 1);
    int32_t y0 = std::max(rect.nTop, 0), y1 = std::min(nBottom, m_plane.nHeight - 1);
    if (x0 > x1 || y0 > y1)
        return;
    for (int32_t x = x0; x <= x1; ++x) {
        // A side outside the surface is left out, not moved to its edge. One test per side is
        // enough: the range check above has already excluded a top below the surface and a bottom
        // above it.
        if (rect.nTop >= 0)
            m_plane.GetRow(rect.nTop)[x] = dwPixel;
        if (nBottom < m_plane.nHeight)
            m_plane.GetRow(nBottom)[x] = dwPixel;
    }
    for (int32_t y = y0; y <= y1; ++y) {
        if (rect.nLeft >= 0)
            m_plane.GetRow(y)[rect.nLeft] = dwPixel;
        if (nRight < m_plane.nWidth)
            m_plane.GetRow(y)[nRight] = dwPixel;
    }
}

}  // namespace engine
