/*
 * Moves a rectangle by the smallest sum of sideways and vertical shift that brings it inside the
 * bounds and clear of the obstacles, with a gap kept to both. Candidate shifts are gathered for
 * each axis on its own, then every pairing cheaper than the best so far is tested. When no pairing
 * passes, the rectangle is only pushed inside the bounds and may still cover an obstacle.
 */
#include "mahjong/TablePlacement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace TablePlacement {

namespace {

bool Overlaps(const engine::Rect &a, const engine::Rect &b, int32_t nGap)
{
    if (b.IsEmpty())
        return false;
    // The comparisons are strict, so a picture exactly nGap away counts as clear. The candidate
    // shifts end at just that distance and would all be refused otherwise.
    return a.nLeft < b.nRight + nGap && b.nLeft - nGap < a.nRight && a.nTop < b.nBottom + nGap &&
           b.nTop - nGap < a.nBottom;
}

// The offsets worth trying along one axis: none, and each that puts an edge
// of the picture just past an edge of the bounds or of an obstacle. The move
// that is just enough always ends against one of them.
std::vector<int64_t> Offsets(int64_t nLow, int64_t nHigh, int64_t nBoundLow, int64_t nBoundHigh,
                             std::span<const engine::Rect> obstacles, bool bVertical, int32_t nGap)
{
    std::vector<int64_t> offsets = {0, nBoundLow + nGap - nLow, nBoundHigh - nGap - nHigh};
    for (const engine::Rect &r : obstacles) {
        if (r.IsEmpty())
            continue;
        const int64_t nObstacleLow = bVertical ? r.nTop : r.nLeft;
        const int64_t nObstacleHigh = bVertical ? r.nBottom : r.nRight;
        // A picture from 10 to 30, an obstacle from 20 to 50 and a gap of 5 give 45, which puts
        // the left edge at 55, and -15, which puts the right edge at 15.
        offsets.push_back(nObstacleHigh + nGap - nLow);
        offsets.push_back(nObstacleLow - nGap - nHigh);
    }
    return offsets;
}

engine::Rect Shifted(const engine::Rect &r, int64_t dx, int64_t dy)
{
    return engine::ClampedRect(r.nLeft + dx, r.nTop + dy, r.nRight + dx, r.nBottom + dy);
}

bool Inside(const engine::Rect &r, const engine::Rect &bounds, int32_t nGap)
{
    return r.nLeft >= int64_t {bounds.nLeft} + nGap && r.nRight <= int64_t {bounds.nRight} - nGap &&
           r.nTop >= int64_t {bounds.nTop} + nGap && r.nBottom <= int64_t {bounds.nBottom} - nGap;
}

}  // namespace

engine::Rect PlaceClear(const engine::Rect &wanted, const engine::Rect &bounds,
                        std::span<const engine::Rect> obstacles, int32_t nGap)
{
    const int64_t nWidth = int64_t {wanted.nRight} - wanted.nLeft;
    const int64_t nHeight = int64_t {wanted.nBottom} - wanted.nTop;
    // A picture that cannot fit with a gap on both sides stays where it was wanted. Past this
    // check the lower limit of each clamp below cannot exceed its upper one, which std::clamp
    // requires.
    if (wanted.IsEmpty() || nWidth + 2 * int64_t {nGap} > int64_t {bounds.nRight} - bounds.nLeft ||
        nHeight + 2 * int64_t {nGap} > int64_t {bounds.nBottom} - bounds.nTop)
        return wanted;
    const std::vector<int64_t> xs = Offsets(wanted.nLeft, wanted.nRight, bounds.nLeft, bounds.nRight, obstacles,
                                            false, nGap);
    const std::vector<int64_t> ys = Offsets(wanted.nTop, wanted.nBottom, bounds.nTop, bounds.nBottom, obstacles,
                                            true, nGap);
    bool bFound = false;
    int64_t nBest = 0;
    engine::Rect best;
    // Offsets are tried in a fixed order, so equal moves always pick the
    // same place.
    for (int64_t dy : ys) {
        for (int64_t dx : xs) {
            const int64_t nCost = std::llabs(dx) + std::llabs(dy);
            // An equal cost does not replace the earlier find. As dy starts at 0, a purely
            // sideways move wins over a vertical one of the same length.
            if (bFound && nCost >= nBest)
                continue;
            const engine::Rect r = Shifted(wanted, dx, dy);
            if (!Inside(r, bounds, nGap))
                continue;
            const bool bClear = std::none_of(obstacles.begin(), obstacles.end(),
                                             [&](const engine::Rect &o) { return Overlaps(r, o, nGap); });
            if (!bClear)
                continue;
            bFound = true;
            nBest = nCost;
            best = r;
        }
    }
    if (bFound)
        return best;
    // Zero stays zero when the axis already fits. With bounds 0 to 100, a gap of 5 and a picture
    // from 90 to 110, the limits are -85 and -15, so it moves by -15 to 75 to 95.
    const int64_t dx = std::clamp<int64_t>(0, bounds.nLeft + int64_t {nGap} - wanted.nLeft,
                                           bounds.nRight - int64_t {nGap} - wanted.nRight);
    const int64_t dy = std::clamp<int64_t>(0, bounds.nTop + int64_t {nGap} - wanted.nTop,
                                           bounds.nBottom - int64_t {nGap} - wanted.nBottom);
    return Shifted(wanted, dx, dy);
}

}  // namespace TablePlacement
