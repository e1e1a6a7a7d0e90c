#pragma once
// A rectangle in plane or screen coordinates with the Windows conventions the
// engine's drawing and dirty rectangles were designed around: right and
// bottom are exclusive, a rectangle is empty when right <= left or
// bottom <= top, and an intersection that is empty comes back as all zeros.
#include <algorithm>
#include <cstdint>

namespace engine {

struct Rect {
    int32_t nLeft = 0;
    int32_t nTop = 0;
    int32_t nRight = 0;
    int32_t nBottom = 0;

    bool IsEmpty() const { return nRight <= nLeft || nBottom <= nTop; }
    bool operator==(const Rect &) const = default;
};

inline Rect IntersectRect(const Rect &a, const Rect &b)
{
    const Rect r{std::max(a.nLeft, b.nLeft), std::max(a.nTop, b.nTop), std::min(a.nRight, b.nRight),
                 std::min(a.nBottom, b.nBottom)};
    return r.IsEmpty() ? Rect{} : r;
}

}  // namespace engine
