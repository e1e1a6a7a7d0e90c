#pragma once
// The blitter's three loop skeletons (unrotated, rotated nearest, rotated
// bilinear), each a template over a fetcher and a rule from
// BlitPixelRules.h. A SourceView either walks the source rectangle as it
// stands or samples it through the nearest-neighbour index tables of a scaled
// size, which gives the pixels of a scaled copy without making one.
//
// Callers guarantee: the clip lies inside the destination plane, the source
// rectangle (or every table entry) lies inside the source block, and the
// drawn size is at most kMaxScaledDimension each way.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/render/BlitPixelRules.h"
#include "engine/render/BlitRows.h"
#include "engine/core/EngineGeometry.h"
#include "engine/core/PixelPlane.h"
#include "engine/core/Rect.h"

namespace engine::blit {

struct SourceView {
    const uint8_t *pOrigin = nullptr;   // the rectangle's top-left pixel
    size_t nStride = 0;                 // bytes per source row
    int32_t nWidth = 0;                 // the size drawn (the scaled size when scaled)
    int32_t nHeight = 0;
    const int32_t *pColumns = nullptr;  // scaled: source column of each drawn column
    const int32_t *pRows = nullptr;     // scaled: source row of each drawn row

    const uint8_t *RowAt(int32_t nRow) const
    {
        return pOrigin + static_cast<size_t>(pRows != nullptr ? pRows[nRow] : nRow) * nStride;
    }
    int32_t ColumnAt(int32_t nColumn) const { return pColumns != nullptr ? pColumns[nColumn] : nColumn; }
    template <uint32_t kBytes>
    const uint8_t *PixelAt(int32_t nColumn, int32_t nRow) const
    {
        return RowAt(nRow) + static_cast<size_t>(ColumnAt(nColumn)) * kBytes;
    }
};

// One axis of the unrotated clip: if x < l, the part left of l goes; if
// x + w >= r, w = r - x. False when nothing is left.
inline bool ClipSpan(int32_t &x, int32_t &w, int32_t &nSkip, int32_t l, int32_t r)
{
    if (x < l) {
        w -= l - x;
        nSkip += l - x;
        x = l;
    }
    if (static_cast<int64_t>(x) + w >= r)
        w = r - x;
    return w >= 1;
}

// A row of scaled source pixels (at most kMaxScaledDimension), reused.
uint32_t *GatherBuffer(int32_t nCount);

template <typename Fetch, typename Rule>
void RunUnrotated(const PixelPlane &dst, int32_t x, int32_t y, const Rect &clip, const SourceView &src,
                  const Fetch &fetch, const Rule &rule)
{
    int32_t w = src.nWidth, h = src.nHeight, sx = 0, sy = 0;
    if (!ClipSpan(x, w, sx, clip.nLeft, clip.nRight) || !ClipSpan(y, h, sy, clip.nTop, clip.nBottom))
        return;
    constexpr uint32_t kBytes = Fetch::kBytes;
    for (int32_t j = 0; j < h; ++j) {
        uint32_t *pDst = dst.GetRow(y + j) + x;
        const uint8_t *pRow = src.RowAt(sy + j);
        if (src.pColumns == nullptr) {
            const uint8_t *p = pRow + static_cast<size_t>(sx) * kBytes;
            if constexpr (std::is_same_v<Fetch, Fetch32> && requires { rule.Row(pDst, p, w); }) {
                rule.Row(pDst, p, w);
            } else {
                for (int32_t i = 0; i < w; ++i, p += kBytes) {
                    uint32_t s;
                    if (fetch(p, s))
                        rule(pDst + i, s);
                }
            }
        } else if constexpr (std::is_same_v<Fetch, Fetch32> && requires { rule.Row(pDst, pRow, w); }) {
            // Gather the scaled row, then run the row kernel over it. An
            // enlarged picture draws each source row two or more times in a
            // row: those rows gather once.
            uint32_t *pGathered = GatherBuffer(w);
            const bool bRepeat = j > 0 && src.pRows != nullptr && src.pRows[sy + j] == src.pRows[sy + j - 1];
            if (!bRepeat)
                GatherScaledRow(pGathered, pRow, src.pColumns + sx, w);
            rule.Row(pDst, reinterpret_cast<const uint8_t *>(pGathered), w);
        } else {
            const int32_t *pColumn = src.pColumns + sx;
            for (int32_t i = 0; i < w; ++i) {
                uint32_t s;
                if (fetch(pRow + static_cast<size_t>(pColumn[i]) * kBytes, s))
                    rule(pDst + i, s);
            }
        }
    }
}

// The whole-row kernels, for 32-bit sources read as they stand.
struct RowCopy : RuleCopy {
    void Row(uint32_t *d, const uint8_t *s, int32_t n) const { CopyMaskedRow(d, s, n); }
};
struct RowFade : RuleFade<false> {
    void Row(uint32_t *d, const uint8_t *s, int32_t n) const { FadeRow(d, s, n, a); }
};
struct RowAlpha : RuleAlpha<false> {
    void Row(uint32_t *d, const uint8_t *s, int32_t n) const { AlphaRow(d, s, n); }
};
// The opaque row copy: every pixel's colour, opaque, without a test.
struct RowOpaque {
    void operator()(uint32_t *d, uint32_t s) const { *d = s | 0xFF000000u; }
    void Row(uint32_t *d, const uint8_t *s, int32_t n) const { CopyOpaqueRow(d, s, n); }
};
struct RowAlphaFaded : RuleAlpha<true> {
    void Row(uint32_t *d, const uint8_t *s, int32_t n) const { AlphaFadedRow(d, s, n, a); }
};

// The square a rotated picture of w x h can cover: half sizes (w+1)/2 and
// (h+1)/2, R = trunc(sqrt(hw^2 + hh^2) + 0.5), side 2R.
struct RotationSquare {
    int32_t nHalfW, nHalfH, nRadius;
    // Offsets [i0, i1) x [j0, j1) of the square that lie inside the clip.
    int32_t i0, i1, j0, j1;

    RotationSquare(int32_t w, int32_t h, int32_t nCornerX, int32_t nCornerY, const Rect &clip)
        : nHalfW((w + 1) / 2), nHalfH((h + 1) / 2)
    {
        nRadius = static_cast<int32_t>(std::sqrt(double(nHalfW) * nHalfW + double(nHalfH) * nHalfH) + 0.5);
        const int64_t nSide = 2 * static_cast<int64_t>(nRadius);
        i0 = static_cast<int32_t>(std::max<int64_t>(0, int64_t(clip.nLeft) - nCornerX));
        i1 = static_cast<int32_t>(std::min<int64_t>(nSide, int64_t(clip.nRight) - nCornerX));
        j0 = static_cast<int32_t>(std::max<int64_t>(0, int64_t(clip.nTop) - nCornerY));
        j1 = static_cast<int32_t>(std::min<int64_t>(nSide, int64_t(clip.nBottom) - nCornerY));
    }
    bool IsEmpty() const { return i0 >= i1 || j0 >= j1; }
};

// Drops the offsets at either end of [nFirst, nEnd) for which inside is
// false; inside must be monotone over the span (true on one run).
template <typename Inside>
void NarrowSpan(int32_t &nFirst, int32_t &nEnd, const Inside &inside)
{
    while (nFirst < nEnd && !inside(nFirst))
        ++nFirst;
    while (nEnd > nFirst && !inside(nEnd - 1))
        --nEnd;
}

// Nearest-neighbour rotation with c = trunc(cos t * 1024), s = trunc(sin t
// * 1024): offset (i, j) of the square, u = i - R, v = j - R, reads column
// hw + ((u c - v s) >> 10) and row hh - ((-v c - u s) >> 10). Both terms
// step by c and s along a row, so no multiply is left in the inner loop.
// Where c or s is 0 (a quarter or half turn), the column depends on one of
// i and j and the row on the other, so the offsets that read inside the
// picture form a rectangle: only it is walked (a long plate turned upright
// fills a quarter of its square).
template <typename Fetch, typename Rule>
void RunRotated(const PixelPlane &dst, int32_t nCornerX, int32_t nCornerY, const Rect &clip, const SourceView &src,
                double dAngle, const Fetch &fetch, const Rule &rule)
{
    const int32_t w = src.nWidth, h = src.nHeight;
    if (!std::isfinite(dAngle))
        return;
    RotationSquare square(w, h, nCornerX, nCornerY, clip);
    if (square.nRadius == 0 || square.IsEmpty())
        return;
    const double t = dAngle * kEnginePi / 180;
    const int32_t c = static_cast<int32_t>(std::cos(t) * 1024);
    const int32_t s = static_cast<int32_t>(std::sin(t) * 1024);
    const int32_t R = square.nRadius;
    if (c == 0 || s == 0) {
        auto column = [&](int32_t i, int32_t j) { return square.nHalfW + (((i - R) * c - (j - R) * s) >> 10); };
        auto row = [&](int32_t i, int32_t j) { return square.nHalfH - ((-(j - R) * c - (i - R) * s) >> 10); };
        auto insideColumn = [&](int32_t nColumn) { return nColumn >= 0 && nColumn < w; };
        auto insideRow = [&](int32_t nRow) { return nRow >= 0 && nRow < h; };
        const int32_t iAny = square.i0, jAny = square.j0;
        if (c == 0) {
            NarrowSpan(square.i0, square.i1, [&](int32_t i) { return insideRow(row(i, jAny)); });
            NarrowSpan(square.j0, square.j1, [&](int32_t j) { return insideColumn(column(iAny, j)); });
        } else {
            NarrowSpan(square.i0, square.i1, [&](int32_t i) { return insideColumn(column(i, jAny)); });
            NarrowSpan(square.j0, square.j1, [&](int32_t j) { return insideRow(row(iAny, j)); });
        }
        if (square.IsEmpty())
            return;
    }
    for (int32_t j = square.j0; j < square.j1; ++j) {
        const int32_t v = j - R;
        const int32_t u0 = square.i0 - R;
        int32_t nColumnTerm = u0 * c - v * s;
        int32_t nRowTerm = -v * c - u0 * s;
        uint32_t *pDst = dst.GetRow(nCornerY + j) + (nCornerX + square.i0);
        for (int32_t i = square.i0; i < square.i1; ++i, ++pDst, nColumnTerm += c, nRowTerm -= s) {
            const int32_t nColumn = square.nHalfW + (nColumnTerm >> 10);
            const int32_t nRow = square.nHalfH - (nRowTerm >> 10);
            if (nColumn < 0 || nColumn >= w || nRow < 0 || nRow >= h)
                continue;
            uint32_t dwPixel;
            if (fetch(src.PixelAt<Fetch::kBytes>(nColumn, nRow), dwPixel))
                rule(pDst, dwPixel);
        }
    }
}

// Samples of the filtered members: BGRA words, palette colours expanded
// without the colour key.
struct Sample32 {
    static constexpr uint32_t kBytes = 4;
    uint32_t operator()(const uint8_t *p) const
    {
        uint32_t dwPixel;
        std::memcpy(&dwPixel, p, 4);
        return dwPixel;
    }
};
struct SampleIndexed {
    static constexpr uint32_t kBytes = 1;
    const uint8_t *pPalette;
    uint32_t operator()(const uint8_t *p) const { return PaletteColor(pPalette, p[0]) | 0xFF000000u; }
};
struct SampleIndexedAlpha {
    static constexpr uint32_t kBytes = 2;
    const uint8_t *pPalette;
    uint32_t operator()(const uint8_t *p) const
    {
        return PaletteColor(pPalette, p[0]) | static_cast<uint32_t>(p[1]) << 24;
    }
};

// Four samples weighted two channels at a time: blue and red, then green and
// alpha. The weights add up to 256, so no channel carries into the next.
inline uint32_t FilterSamples(uint32_t s00, uint32_t s10, uint32_t s01, uint32_t s11, uint32_t p, uint32_t q)
{
    const uint32_t w11 = (p * q) >> 8;
    const uint32_t w10 = p - w11;
    const uint32_t w01 = q - w11;
    const uint32_t w00 = 256 - p - q + w11;
    const uint32_t rb = (((s00 & 0xFF00FF) * w00 + (s10 & 0xFF00FF) * w10 + (s01 & 0xFF00FF) * w01 +
                          (s11 & 0xFF00FF) * w11) >> 8) & 0xFF00FF;
    const uint32_t ga = (((s00 >> 8) & 0xFF00FF) * w00 + ((s10 >> 8) & 0xFF00FF) * w10 +
                         ((s01 >> 8) & 0xFF00FF) * w01 + ((s11 >> 8) & 0xFF00FF) * w11) & 0xFF00FF00;
    return rb | ga;
}

// Bilinear rotation in 16.16 fixed point: fx = u c - v s + (w + 1) * 32768,
// fy = u s + v c + (h + 1) * 32768 with c, s scaled by 65536. Sums are 64-bit
// so large pictures cannot overflow; where 32 bits suffice the values agree.
template <typename Sample>
void RunFiltered(const PixelPlane &dst, int32_t nCornerX, int32_t nCornerY, const Rect &clip, const SourceView &src,
                 double dAngle, uint32_t a, const Sample &sample)
{
    const int32_t w = src.nWidth, h = src.nHeight;
    if (!std::isfinite(dAngle))
        return;
    const RotationSquare square(w, h, nCornerX, nCornerY, clip);
    if (square.nRadius == 0 || square.IsEmpty())
        return;
    const double t = dAngle * kEnginePi / 180;
    const int64_t c = static_cast<int32_t>(std::cos(t) * 65536);
    const int64_t s = static_cast<int32_t>(std::sin(t) * 65536);
    const int64_t R = square.nRadius;
    constexpr uint32_t kBytes = Sample::kBytes;
    for (int32_t j = square.j0; j < square.j1; ++j) {
        const int64_t v = j - R;
        const int64_t u0 = square.i0 - R;
        int64_t fx = u0 * c - v * s + (int64_t(w) + 1) * 32768;
        int64_t fy = u0 * s + v * c + (int64_t(h) + 1) * 32768;
        uint32_t *pDst = dst.GetRow(nCornerY + j) + (nCornerX + square.i0);
        for (int32_t i = square.i0; i < square.i1; ++i, ++pDst, fx += c, fy += s) {
            const int64_t nColumn = fx >> 16;
            const int64_t nRow = fy >> 16;
            if (nColumn < 0 || nColumn >= w || nRow < 0 || nRow >= h)
                continue;
            const int32_t col = static_cast<int32_t>(nColumn), row = static_cast<int32_t>(nRow);
            uint32_t dwTexel;
            if (col > 0 && col < w - 1 && row > 0 && row < h - 1) {
                const uint8_t *pRow0 = src.RowAt(row);
                const uint8_t *pRow1 = src.RowAt(row + 1);
                const size_t c0 = static_cast<size_t>(src.ColumnAt(col)) * kBytes;
                const size_t c1 = static_cast<size_t>(src.ColumnAt(col + 1)) * kBytes;
                dwTexel = FilterSamples(sample(pRow0 + c0), sample(pRow0 + c1), sample(pRow1 + c0), sample(pRow1 + c1),
                                        static_cast<uint32_t>(fx >> 8) & 255, static_cast<uint32_t>(fy >> 8) & 255);
            } else {
                dwTexel = sample(src.PixelAt<kBytes>(col, row));
            }
            BlendTexel(pDst, dwTexel, a);
        }
    }
}

}  // namespace engine::blit
