/*
 * Draws an image onto a 32-bit pixel plane in plain, unoptimised steps, as a yardstick for the
 * engine's own blitter. BlitImage is the entry: it cuts the source rectangle, makes a scaled copy
 * when the sizes differ, works out clip and corner, and asks Choose for the member. One of three
 * walkers then visits the pixels. Unrotated and Rotated pass source pixels through Read and Apply,
 * while Filtered samples through Texel and does its own blend. The walkers rely on the checks that
 * BlitImage makes first.
 */
#pragma once
// A literal, slow blitter written straight from the rules, kept as the
// oracle for the fast one: a scaled copy per draw, the whole rotation square
// walked with a multiply per pixel, one rule per member spelled out per
// pixel. Only the mended behaviours (negative source origins draw nothing,
// opacity bytes saturate at 255, opaque and keyed copies store alpha 255, a
// filtered blend over an opaque pixel leaves it opaque) differ from the
// letter of the rules.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/Blitter.h"
#include "engine/core/EngineGeometry.h"
#include "engine/core/EntityGeometry.h"
#include "engine/core/PixelPlane.h"
#include "engine/resource/ImageRecord.h"

namespace engine::reference {

// A view that owns nothing: pixels and palette must outlive it. nX and nY are an origin inside the
// buffer, nRowLength counts pixels rather than bytes, and palette entries are three bytes, red
// first.
struct Source {
    const uint8_t *pPixels;
    int32_t nRowLength;
    int32_t nBytes;  // 4, 1 or 2
    int32_t nX, nY, nWidth, nHeight;
    uint32_t dwKey;
    const uint8_t *pPalette;
    const uint8_t *At(int32_t i, int32_t j) const
    {
        return pPixels + ((int64_t(nY) + j) * nRowLength + nX + i) * nBytes;
    }
};

struct Pixel {
    uint32_t b, g, r, a;
};

inline Pixel Unpack(uint32_t v) { return {v & 255, v >> 8 & 255, v >> 16 & 255, v >> 24}; }
inline uint32_t Pack(Pixel p) { return p.b | p.g << 8 | p.r << 16 | p.a << 24; }

// Blue, green, red and alpha of a source pixel, and whether the key hides it.
inline bool Read(const Source &src, const uint8_t *p, Pixel &out)
{
    if (src.nBytes == 4) {
        out = {p[0], p[1], p[2], p[3]};
        return true;
    }
    // The key is compared with the index byte, so a key of 256 or more hides nothing. Four-byte
    // pixels never look at it.
    if (p[0] == src.dwKey)
        return false;
    const uint8_t *e = src.pPalette + p[0] * 3;
    out = {e[2], e[1], e[0], src.nBytes == 2 ? uint32_t(p[1]) : 255u};
    return true;
}

struct Mode {
    BlitMember eMember;
    double dOpacity;
    uint32_t dwMatte;
};

inline uint32_t ByteOf(double dOpacity)
{
    // Truncates rather than rounds: 0.5 gives 127, and 1.2 gives 306, cut to 255.
    int64_t n = static_cast<int64_t>(dOpacity * 255);
    return static_cast<uint32_t>(std::min<int64_t>(n, 255));
}

// Rewrites one destination word by the rule of mode.eMember. An early return leaves the word
// untouched; otherwise d is packed back at the end. Filtered members must not come here, as the
// last branch would treat them as alpha copies.
inline void Apply(const Mode &mode, const Pixel &c, uint32_t &word)
{
    Pixel d = Unpack(word);
    const bool bFull = mode.dOpacity >= 1;
    const uint32_t a = ByteOf(mode.dOpacity), ia = 255 - a;
    const bool bMatte = mode.dwMatte != 0xFF00FF;
    // The matte keeps red in its low byte, the reverse of a plane word, so the shifts are swapped.
    // Its top byte is the alpha threshold t.
    const Pixel m{mode.dwMatte >> 16 & 255, mode.dwMatte >> 8 & 255, mode.dwMatte & 255, 0};
    const uint32_t t = mode.dwMatte >> 24;
    const uint32_t A = c.a;
    // toward may be d itself, which works because each channel is read only for its own result
    // before being overwritten. The weights add up to 255 but the shift divides by 256, so 255
    // mixed with 255 gives 254.
    auto mix = [&](const Pixel &toward, uint32_t k) {
        d.b = (c.b * k + toward.b * (255 - k)) >> 8;
        d.g = (c.g * k + toward.g * (255 - k)) >> 8;
        d.r = (c.r * k + toward.r * (255 - k)) >> 8;
    };
    const BlitMember e = mode.eMember;
    if (e == BlitMember::InvertShape || e == BlitMember::InvertIndexedShape) {
        if (A != 0)
            d = {255 - d.b, 255 - d.g, 255 - d.r, 255};
    } else if (e == BlitMember::Opaque) {
        d = c;
        d.a = 255;
    } else if (e == BlitMember::Masked || e == BlitMember::MaskedRotated || e == BlitMember::Indexed ||
               e == BlitMember::IndexedRotated) {
        if (A == 0)
            return;
        if (bFull) {
            d = c;
            d.a = 255;
        } else {
            (void)ia;
            // With a matte the old destination colour drops out: the source fades towards the
            // matte, not towards what lies beneath.
            mix(bMatte ? m : d, a);
            d.a = 255;
        }
    } else if (e == BlitMember::AlphaOnOpaque || e == BlitMember::IndexedAlphaOnOpaque) {
        const bool bIndexed = e == BlitMember::IndexedAlphaOnOpaque;
        const bool bPass = !bMatte ? A != 0 : (bIndexed ? A >= t : A > t);
        if (!bPass || d.a != 255)
            return;
        // Full opacity bypasses the scaling, which would lose a step: 128 * 255 >> 8 is 127, not
        // 128.
        const uint32_t k = bFull ? A : (A * a) >> 8;
        mix(bMatte ? m : d, k);
    } else {  // Alpha, AlphaRotated, IndexedAlpha, IndexedAlphaRotated
        const uint32_t k = bFull ? A : (A * a) >> 8;
        if (bMatte) {
            // The rotated alpha members ignore the threshold and skip only alpha 0.
            bool bPass = A != 0;
            if (e == BlitMember::Alpha)
                bPass = A > t;
            else if (e == BlitMember::IndexedAlpha)
                bPass = A >= t;
            if (!bPass)
                return;
            mix(m, k);
            d.a = 255;
        } else {
            if (A == 0)
                return;
            if (d.a != 0) {
                mix(d, k);
                d.a = std::max(d.a, k);
            } else {
                d = {c.b, c.g, c.r, k};
            }
        }
    }
    word = Pack(d);
}

// The invert members count as rotated, so they go through the rotation square even at angle 0.
inline bool IsRotatedMember(BlitMember e)
{
    switch (e) {
    case BlitMember::MaskedRotated:
    case BlitMember::AlphaRotated:
    case BlitMember::IndexedRotated:
    case BlitMember::IndexedAlphaRotated:
    case BlitMember::InvertShape:
    case BlitMember::InvertIndexedShape: return true;
    default: return false;
    }
}

inline bool IsFilteredMember(BlitMember e)
{
    return e == BlitMember::Filtered || e == BlitMember::IndexedFiltered || e == BlitMember::IndexedAlphaFiltered;
}

// Rounds towards minus infinity: -8 shifted by 10 gives -1, where integer division would give 0.
inline int32_t FloorShift(int64_t v, int n) { return static_cast<int32_t>(std::floor(double(v) / double(1ll << n))); }

inline void Unrotated(const PixelPlane &P, int32_t x, int32_t y, const Rect &clip, Source src, const Mode &mode)
{
    int32_t w = src.nWidth, h = src.nHeight;
    // Whatever is cut off on the left or top must also move the source origin. With x = -3, w = 10
    // and a clip starting at 0, source columns 3 to 9 are drawn from x = 0.
    if (x < clip.nLeft) {
        w -= clip.nLeft - x;
        src.nX += clip.nLeft - x;
        x = clip.nLeft;
    }
    if (x + w >= clip.nRight)
        w = clip.nRight - x;
    if (y < clip.nTop) {
        h -= clip.nTop - y;
        src.nY += clip.nTop - y;
        y = clip.nTop;
    }
    if (y + h >= clip.nBottom)
        h = clip.nBottom - y;
    if (w < 1 || h < 1)
        return;
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            Pixel c;
            if (Read(src, src.At(i, j), c))
                Apply(mode, c, P.pPixels[(y + j) * P.nWidth + x + i]);
        }
}

// Maps each pixel of the destination square back into the source, so a turned image has no holes.
// R comes from the half sizes, rounded up: 4x2 gives sqrt(4 + 1) + 0.5 = 2.7, cut to 2.
inline void Rotated(const PixelPlane &P, int32_t X, int32_t Y, const Rect &clip, const Source &src, double dAngle,
                    const Mode &mode)
{
    const double t = dAngle * 3.14159 / 180;
    const int32_t c = static_cast<int32_t>(std::cos(t) * 1024), s = static_cast<int32_t>(std::sin(t) * 1024);
    const int32_t w = src.nWidth, h = src.nHeight, hw = (w + 1) / 2, hh = (h + 1) / 2;
    const int32_t R = static_cast<int32_t>(std::sqrt(double(hw * hw + hh * hh)) + 0.5), D = 2 * R;
    for (int32_t j = 0; j < D; ++j)
        for (int32_t i = 0; i < D; ++i) {
            const int32_t u = i - R, v = j - R;
            // The column rounds down, but the row subtracts a floored negative and so rounds up: u
            // = 1, v = 0 and s = 8 give hh + 1, not hh. Changing the signs would shift pixels by a
            // line.
            const int32_t col = hw + FloorShift(int64_t(u) * c - int64_t(v) * s, 10);
            const int32_t row = hh - FloorShift(-int64_t(v) * c - int64_t(u) * s, 10);
            const int32_t dx = X + i, dy = Y + j;
            if (col < 0 || col >= w || row < 0 || row >= h || dx < clip.nLeft || dx >= clip.nRight ||
                dy < clip.nTop || dy >= clip.nBottom)
                continue;
            Pixel px;
            if (Read(src, src.At(col, row), px))
                Apply(mode, px, P.pPixels[dy * P.nWidth + dx]);
        }
}

// Packs one source pixel into a word laid out like the plane's. The colour key is not consulted,
// so filtered indexed images draw key pixels like the rest.
inline uint32_t Texel(const Source &src, int32_t col, int32_t row)
{
    const uint8_t *p = src.At(col, row);
    if (src.nBytes == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    const uint8_t *e = src.pPalette + p[0] * 3;
    return e[2] | e[1] << 8 | e[0] << 16 | (src.nBytes == 2 ? uint32_t(p[1]) : 255u) << 24;
}

inline void Filtered(const PixelPlane &P, int32_t X, int32_t Y, const Rect &clip, const Source &src, double dAngle,
                     double dOpacity)
{
    const double t = dAngle * 3.14159 / 180;
    const int64_t c = static_cast<int32_t>(std::cos(t) * 65536), s = static_cast<int32_t>(std::sin(t) * 65536);
    const int32_t w = src.nWidth, h = src.nHeight, hw = (w + 1) / 2, hh = (h + 1) / 2;
    const int32_t R = static_cast<int32_t>(std::sqrt(double(hw * hw + hh * hh)) + 0.5), D = 2 * R;
    const uint32_t a = ByteOf(dOpacity);
    for (int32_t j = 0; j < D; ++j)
        for (int32_t i = 0; i < D; ++i) {
            const int64_t u = i - R, v = j - R;
            // Positions carry 16 fraction bits. The added term is half of w + 1, so an even width
            // keeps its half pixel: 4 gives 2.5, where hw is 2.
            const int64_t fx = u * c - v * s + (w + 1) * int64_t(32768);
            const int64_t fy = u * s + v * c + (h + 1) * int64_t(32768);
            const int32_t col = FloorShift(fx, 16), row = FloorShift(fy, 16);
            const int32_t dx = X + i, dy = Y + j;
            if (col < 0 || col >= w || row < 0 || row >= h || dx < clip.nLeft || dx >= clip.nRight ||
                dy < clip.nTop || dy >= clip.nBottom)
                continue;
            uint32_t S;
            // Pixels of the outer ring take their single texel; only inner ones are interpolated.
            // The right and bottom limits also keep col + 1 and row + 1 inside the source.
            if (col > 0 && col < w - 1 && row > 0 && row < h - 1) {
                const uint32_t p = uint32_t(fx >> 8) & 255, q = uint32_t(fy >> 8) & 255;
                // The four weights add up to 256: p = q = 128 gives 64 each.
                const uint32_t w11 = p * q >> 8, w10 = p - w11, w01 = q - w11, w00 = 256 - p - q + w11;
                const uint32_t s00 = Texel(src, col, row), s10 = Texel(src, col + 1, row);
                const uint32_t s01 = Texel(src, col, row + 1), s11 = Texel(src, col + 1, row + 1);
                // Two channels are summed in one word, 16 bits apart. The largest sum, 255 * 256 =
                // 65280, fits in 16 bits, so nothing carries into the neighbour.
                const uint32_t rb = (((s00 & 0xFF00FF) * w00 + (s10 & 0xFF00FF) * w10 + (s01 & 0xFF00FF) * w01 +
                                      (s11 & 0xFF00FF) * w11) >> 8) & 0xFF00FF;
                const uint32_t ga = (((s00 >> 8) & 0xFF00FF) * w00 + ((s10 >> 8) & 0xFF00FF) * w10 +
                                     ((s01 >> 8) & 0xFF00FF) * w01 + ((s11 >> 8) & 0xFF00FF) * w11) & 0xFF00FF00;
                S = rb | ga;
            } else {
                S = Texel(src, col, row);
            }
            uint32_t &word = P.pPixels[dy * P.nWidth + dx];
            Pixel d = Unpack(word);
            const Pixel sp = Unpack(S);
            // Unlike in Apply, the opacity byte is applied at full opacity too, so an opaque texel
            // gets k = 254.
            const uint32_t k = (sp.a * a) >> 8;
            if (d.a != 0) {
                d.b = (d.b * (255 - k) + sp.b * k) >> 8;
                d.g = (d.g * (255 - k) + sp.g * k) >> 8;
                d.r = (d.r * (255 - k) + sp.r * k) >> 8;
                // A partly covered pixel takes the larger of the two weights, whatever its old
                // alpha was: k = 64 gives 191.
                d.a = d.a == 255 ? 255 : std::max(k, 255 - k);
            } else {
                d = {sp.b, sp.g, sp.r, k};
            }
            word = Pack(d);
        }
}

inline BlitMember Choose(const EntityGeometry &g, const ImageRecord &I, double dOpacity)
{
    const uint32_t f = I.m_dwFlags, gf = g.dwFlags;
    // An angle of 0.5 is a turn for bExact but truncates to 0 for bWhole. Images with alpha go by
    // the first, the others by the second.
    const bool bPalette = (f & 6) != 0, bExact = g.dAngle != 0.0, bWhole = int64_t(g.dAngle) != 0;
    const bool bFilter = (gf & 32) != 0, bOnOpaque = (gf & 8) != 0;
    if ((gf & 0x800) && (f & 1))
        return bPalette ? BlitMember::InvertIndexedShape : BlitMember::InvertShape;
    if (!bPalette && !(f & 8)) {
        if (bWhole)
            return bFilter ? BlitMember::Filtered : BlitMember::MaskedRotated;
        return !(f & 1) && dOpacity >= 1 ? BlitMember::Opaque : BlitMember::Masked;
    }
    if (!bPalette)
        return bExact ? (bFilter ? BlitMember::Filtered : BlitMember::AlphaRotated)
                      : (bOnOpaque ? BlitMember::AlphaOnOpaque : BlitMember::Alpha);
    if (!(f & 8))
        return bWhole ? (bFilter ? BlitMember::IndexedFiltered : BlitMember::IndexedRotated) : BlitMember::Indexed;
    return bExact ? (bFilter ? BlitMember::IndexedAlphaFiltered : BlitMember::IndexedAlphaRotated)
                  : (bOnOpaque ? BlitMember::IndexedAlphaOnOpaque : BlitMember::IndexedAlpha);
}

inline void BlitImage(const PixelPlane &P, EntityGeometry &g, const ImageRecord &I, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, double dOpacity, uint32_t dwMatte)
{
    const int32_t nSourceHeight = I.m_wFrameCount > 1 ? I.m_wHeight * I.m_wFrameCount : I.m_wHeight;
    if (sx < 0 || sy < 0)
        return;
    sh = std::min(sh, nSourceHeight - sy);
    sw = std::min(sw, I.m_wWidth - sx);
    // The opacity test is written as a negation so that NaN returns as well.
    if (sh < 1 || sw < 1 || !(dOpacity > 0))
        return;
    const bool bPalette = (I.m_dwFlags & 6) != 0;
    if (bPalette && I.m_pPalette == nullptr)
        return;
    const int32_t nBytes = bPalette ? ((I.m_dwFlags & 8) ? 2 : 1) : 4;
    Source src{I.m_pixels.data(), I.m_wWidth, nBytes, sx, sy, sw, sh, I.m_dwColorKey, I.m_pPalette};
    std::vector<uint8_t> scaled;
    if (g.nWidth != sw || g.nHeight != sh) {
        if (g.nWidth < 1 || g.nHeight < 1)
            return;
        // Steps carry 10 fraction bits: taking 10 columns to 3 gives a step of 3413, which picks
        // columns 0, 3 and 6.
        const int32_t stepX = sw * 1024 / g.nWidth, stepY = sh * 1024 / g.nHeight;
        scaled.resize(size_t(g.nWidth) * g.nHeight * nBytes);
        for (int32_t r = 0; r < g.nHeight; ++r)
            for (int32_t c = 0; c < g.nWidth; ++c) {
                const int32_t row = std::min((r * stepY) >> 10, sh - 1), col = std::min((c * stepX) >> 10, sw - 1);
                std::memcpy(&scaled[(size_t(r) * g.nWidth + c) * nBytes], src.At(col, row), nBytes);
            }
        src = Source{scaled.data(), g.nWidth, nBytes, 0, 0, g.nWidth, g.nHeight, I.m_dwColorKey, I.m_pPalette};
    }
    Rect clip{0, 0, P.nWidth, P.nHeight};
    if (g.dwFlags & 2) {
        // rcClip is shifted by centre minus screen position: centre 110, screen 10 and a left edge
        // of -100 give plane column 0. Intersecting with the plane keeps the walkers' writes
        // inside it.
        const int32_t dx = g.nCenterX - g.nScreenX, dy = g.nCenterY - g.nScreenY;
        clip = IntersectRect(Rect{g.rcClip[0] + dx, g.rcClip[1] + dy, g.rcClip[2] + dx, g.rcClip[3] + dy},
                             clip);
    }
    const BlitMember e = Choose(g, I, dOpacity);
    const bool bInvert = e == BlitMember::InvertShape || e == BlitMember::InvertIndexedShape;
    int32_t X, Y;
    // A fraction of a degree takes the second branch even when Choose picked an unrotated member,
    // so that image is drawn from the corner of the rotation square.
    if (g.dAngle == 0.0 && !bInvert) {
        X = g.nScreenX - (g.nWidth + 1) / 2;
        Y = g.nScreenY - (g.nHeight + 1) / 2;
    } else {
        // A stored radius of 1 or more is kept whatever the size is now; a smaller one is computed
        // and written back to the caller's geometry.
        if (g.nRadius < 1)
            g.nRadius = GetBoundingRadius(g.nWidth, g.nHeight);
        X = g.nScreenX - g.nRadius;
        Y = g.nScreenY - g.nRadius;
    }
    const Mode mode{e, dOpacity, dwMatte};
    // Filtered is given no mode, so a matte has no effect on filtered draws.
    if (IsFilteredMember(e))
        Filtered(P, X, Y, clip, src, g.dAngle, dOpacity);
    else if (IsRotatedMember(e))
        Rotated(P, X, Y, clip, src, g.dAngle, mode);
    else
        Unrotated(P, X, Y, clip, src, mode);
}

}  // namespace engine::reference
