#pragma once
// A rectangle in plane or screen coordinates with the Windows conventions the
// engine's drawing and dirty rectangles were designed around: right and
// bottom are exclusive, a rectangle is empty when right <= left or
// bottom <= top, and an intersection that is empty comes back as all zeros.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {

struct Rect {
    int32_t nLeft = 0;
    int32_t nTop = 0;
    int32_t nRight = 0;
    int32_t nBottom = 0;

    bool IsEmpty() const { return nRight <= nLeft || nBottom <= nTop; }
    bool operator==(const Rect &) const = default;
};

struct EnginePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const EnginePoint &) const = default;
};

// The w x h rectangle centred on the point: w / 2 columns left of it and
// h / 2 rows above it, the rest from it on (an odd size's extra pixel lies
// right of or below the point).
inline Rect RectAround(EnginePoint at, int32_t w, int32_t h)
{
    const int32_t nLeft = at.x - w / 2, nTop = at.y - h / 2;
    return Rect{nLeft, nTop, nLeft + w, nTop + h};
}

// The nWidth x nHeight rectangle whose top left corner is (nLeft, nTop).
inline Rect MakeRect(int32_t nLeft, int32_t nTop, int32_t nWidth, int32_t nHeight)
{
    return Rect{nLeft, nTop, nLeft + nWidth, nTop + nHeight};
}

inline Rect IntersectRect(const Rect &a, const Rect &b)
{
    const Rect r{std::max(a.nLeft, b.nLeft), std::max(a.nTop, b.nTop), std::min(a.nRight, b.nRight),
                 std::min(a.nBottom, b.nBottom)};
    return r.IsEmpty() ? Rect{} : r;
}

// An empty operand is ignored; two empty ones give all zeros.
inline Rect UnionRect(const Rect &a, const Rect &b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? Rect{} : b;
    if (b.IsEmpty())
        return a;
    return Rect{std::min(a.nLeft, b.nLeft), std::min(a.nTop, b.nTop), std::max(a.nRight, b.nRight),
                std::max(a.nBottom, b.nBottom)};
}

// Left and top inclusive, right and bottom exclusive.
inline bool PtInRect(const Rect &r, int32_t x, int32_t y)
{
    return x >= r.nLeft && x < r.nRight && y >= r.nTop && y < r.nBottom;
}

// Positions and sizes are summed in 64 bits and held to the 32-bit range, so
// far-away sums cannot wrap.
inline int32_t ClampTo32(int64_t n)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

inline Rect ClampedRect(int64_t nLeft, int64_t nTop, int64_t nRight, int64_t nBottom)
{
    return Rect{ClampTo32(nLeft), ClampTo32(nTop), ClampTo32(nRight), ClampTo32(nBottom)};
}

}  // namespace engine
