#pragma once
// The blitter's per-pixel pieces, inlined into its loops. A fetcher reads one
// source pixel (and says whether the colour key hides it); a rule writes it
// onto a destination pixel. Which fetcher and rule a blit uses is decided
// once per call, so the loops carry no format or mode tests.
//
// Blends are integer: (c * k + d * (255 - k)) >> 8, so a full blend of 255
// gives 254. Pixels are words 0xAARRGGBB (bytes blue, green, red, alpha).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/PixelPlane.h"

namespace engine::blit {

inline uint32_t AlphaOf(uint32_t dwPixel) { return dwPixel >> 24; }

// Each of blue, green and red: (c * k + d * (255 - k)) >> 8; alpha byte 0.
inline uint32_t MixColor(uint32_t c, uint32_t d, uint32_t k)
{
    const uint32_t ik = 255 - k;
    const uint32_t b = ((c & 0xFF) * k + (d & 0xFF) * ik) >> 8;
    const uint32_t g = (((c >> 8) & 0xFF) * k + ((d >> 8) & 0xFF) * ik) >> 8;
    const uint32_t r = (((c >> 16) & 0xFF) * k + ((d >> 16) & 0xFF) * ik) >> 8;
    return b | g << 8 | r << 16;
}

inline uint32_t PaletteColor(const uint8_t *pPalette, uint32_t nIndex)
{
    const uint8_t *pEntry = pPalette + nIndex * 3;  // red, green, blue
    return pEntry[2] | static_cast<uint32_t>(pEntry[1]) << 8 | static_cast<uint32_t>(pEntry[0]) << 16;
}

// ---- fetchers ----

struct Fetch32 {
    static constexpr uint32_t kBytes = 4;
    bool operator()(const uint8_t *p, uint32_t &dwPixel) const
    {
        std::memcpy(&dwPixel, p, 4);
        return true;
    }
};

// One index byte; every non-key pixel is opaque.
struct FetchIndexed {
    static constexpr uint32_t kBytes = 1;
    const uint8_t *pPalette;
    uint32_t dwKey;
    bool operator()(const uint8_t *p, uint32_t &dwPixel) const
    {
        if (p[0] == dwKey)
            return false;
        dwPixel = PaletteColor(pPalette, p[0]) | 0xFF000000u;
        return true;
    }
};

// Index and alpha bytes.
struct FetchIndexedAlpha {
    static constexpr uint32_t kBytes = 2;
    const uint8_t *pPalette;
    uint32_t dwKey;
    bool operator()(const uint8_t *p, uint32_t &dwPixel) const
    {
        if (p[0] == dwKey)
            return false;
        dwPixel = PaletteColor(pPalette, p[0]) | static_cast<uint32_t>(p[1]) << 24;
        return true;
    }
};

// ---- rules ----

// Where a matte's threshold t lets a pixel of alpha A through.
enum class MatteTest { Greater, AtLeast, NonZero };

template <MatteTest kTest>
inline bool PassesMatte(uint32_t A, uint32_t t)
{
    if constexpr (kTest == MatteTest::Greater)
        return A > t;
    else if constexpr (kTest == MatteTest::AtLeast)
        return A >= t;
    else
        return A != 0;
}

// Masked source at full opacity: the pixel's colour, opaque. A source
// without alpha says nothing by its alpha byte but "hidden" or "shown", and
// the screen is drawn opaque so that it needs no pass of its own.
struct RuleCopy {
    void operator()(uint32_t *d, uint32_t s) const
    {
        if (AlphaOf(s) != 0)
            *d = s | 0xFF000000u;
    }
};

// Masked source below full opacity, toward the destination or a matte.
template <bool kMatte>
struct RuleFade {
    uint32_t a;
    uint32_t dwMatte;  // pixel order
    void operator()(uint32_t *d, uint32_t s) const
    {
        if (AlphaOf(s) != 0)
            *d = MixColor(s, kMatte ? dwMatte : *d, a) | 0xFF000000u;
    }
};

template <bool kFaded>
inline uint32_t WeightOf(uint32_t A, uint32_t a)
{
    return kFaded ? (A * a) >> 8 : A;
}

// Per-pixel alpha: an empty destination takes the colour and k as alpha,
// any other keeps the larger alpha.
template <bool kFaded>
struct RuleAlpha {
    uint32_t a;
    void operator()(uint32_t *d, uint32_t s) const
    {
        const uint32_t A = AlphaOf(s);
        if (A == 0)
            return;
        const uint32_t k = WeightOf<kFaded>(A, a);
        const uint32_t D = AlphaOf(*d);
        if (D != 0)
            *d = MixColor(s, *d, k) | std::max(D, k) << 24;
        else
            *d = (s & 0xFFFFFF) | k << 24;
    }
};

template <bool kFaded, MatteTest kTest>
struct RuleAlphaMatte {
    uint32_t a;
    uint32_t dwMatte;
    uint32_t t;
    void operator()(uint32_t *d, uint32_t s) const
    {
        const uint32_t A = AlphaOf(s);
        if (PassesMatte<kTest>(A, t))
            *d = MixColor(s, dwMatte, WeightOf<kFaded>(A, a)) | 0xFF000000u;
    }
};

// Only onto opaque destination pixels, whose alpha stays.
template <bool kFaded>
struct RuleAlphaOnOpaque {
    uint32_t a;
    void operator()(uint32_t *d, uint32_t s) const
    {
        const uint32_t A = AlphaOf(s);
        if (A != 0 && AlphaOf(*d) == 255)
            *d = MixColor(s, *d, WeightOf<kFaded>(A, a)) | 0xFF000000u;
    }
};

template <bool kFaded, MatteTest kTest>
struct RuleAlphaOnOpaqueMatte {
    uint32_t a;
    uint32_t dwMatte;
    uint32_t t;
    void operator()(uint32_t *d, uint32_t s) const
    {
        const uint32_t A = AlphaOf(s);
        if (PassesMatte<kTest>(A, t) && AlphaOf(*d) == 255)
            *d = MixColor(s, dwMatte, WeightOf<kFaded>(A, a)) | 0xFF000000u;
    }
};

struct RuleInvert {
    void operator()(uint32_t *d, uint32_t s) const
    {
        if (AlphaOf(s) != 0)
            *d = (~*d & 0xFFFFFFu) | 0xFF000000u;
    }
};

// The filtered members' blend: k = (A * a) >> 8 and, over a non-empty
// destination, alpha max(k, 255 - k) whatever the destination had, except
// that an opaque destination stays opaque (a blend over an opaque pixel
// cannot let anything behind it show through).
inline void BlendTexel(uint32_t *d, uint32_t s, uint32_t a)
{
    const uint32_t k = (AlphaOf(s) * a) >> 8;
    const uint32_t D = AlphaOf(*d);
    if (D == 255)
        *d = MixColor(s, *d, k) | 0xFF000000u;
    else if (D != 0)
        *d = MixColor(s, *d, k) | std::max(k, 255 - k) << 24;
    else
        *d = (s & 0xFFFFFF) | k << 24;
}

}  // namespace engine::blit
