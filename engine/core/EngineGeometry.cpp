/*
 * Does the rotation, bounds, hit-test and segment arithmetic for entities, and grows tracked
 * arrays. Rotations flip screen y to point upward, turn the offset from the centre, round it and
 * flip back. Sizes are halved as (size + 1) / 2 in 64 bits, so large values do not overflow.
 * BoundsOf may write a radius into the geometry it is given; the other geometry functions leave
 * their input alone.
 */
#include "engine/core/EngineGeometry.h"
#include "engine/core/EntityGeometry.h"

#include "engine/resource/ResourceManager.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr double kSegmentEpsilon = 1e-7;

// Values within the tolerance count as 0, so a point nearly on a line is treated as on it despite
// floating-point error.
int SignOf(double dValue)
{
    if (std::fabs(dValue) < kSegmentEpsilon)
        return 0;
    return dValue > 0 ? 1 : -1;
}

bool AreOpposite(int nSignA, int nSignB)
{
    return (nSignA == 1 && nSignB == -1) || (nSignA == -1 && nSignB == 1);
}

// An end point whose orientation value is 0 lies on the other segment when
// the dot product of the vectors to the other segment's ends is not positive.
bool LiesBetween(int nSign, double dDot)
{
    return nSign == 0 && (std::fabs(dDot) < kSegmentEpsilon || dDot <= 0);
}

}  // namespace

int32_t RoundHalfAway(double dValue)
{
    // 2.5 becomes 3.0 and gives 3; -2.5 becomes -3.0 and gives -3; -0.4 becomes -0.9 and truncates
    // to 0.
    return static_cast<int32_t>(dValue > 0 ? dValue + 0.5 : dValue - 0.5);
}

int32_t GetBoundingRadius(int32_t nWidth, int32_t nHeight)
{
    if (nWidth < 1 || nHeight < 1)
        return 0;
    double dHalfW = static_cast<double>((int64_t {nWidth} + 1) / 2);
    double dHalfH = static_cast<double>((int64_t {nHeight} + 1) / 2);
    // For 5 x 8 the halves are 3 and 4, the root is 5, and 5.5 truncates to 5.
    return static_cast<int32_t>(std::sqrt(dHalfW * dHalfW + dHalfH * dHalfH) + 0.5);
}

Rect BoundsOf(EntityGeometry &geometry)
{
    const int64_t x = geometry.nScreenX, y = geometry.nScreenY;
    if (geometry.dAngle != 0.0) {
        // A stored radius of 1 or more is used as it is, so code that changes the size must reset
        // it or the rotated bounds keep the old extent.
        if (geometry.nRadius < 1)
            geometry.nRadius = GetBoundingRadius(geometry.nWidth, geometry.nHeight);
        const int64_t r = geometry.nRadius;
        return ClampedRect(x - r, y - r, x + r, y + r);
    }
    // An odd size puts its extra unit on the left and top: width 5 at x = 10 runs from 7 to 12.
    const int64_t nLeft = x - (int64_t(geometry.nWidth) + 1) / 2;
    const int64_t nTop = y - (int64_t(geometry.nHeight) + 1) / 2;
    return ClampedRect(nLeft, nTop, nLeft + geometry.nWidth, nTop + geometry.nHeight);
}

EnginePoint RotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double dDegrees, int nDirection)
{
    if (dDegrees == 0.0)
        return {x, y};
    double dTheta = dDegrees * kEnginePi / 180.0;
    double dx = static_cast<double>(x) - cx;
    double dy = static_cast<double>(cy) - y;
    double dCos = std::cos(dTheta);
    double dSin = std::sin(dTheta);
    double u = 0;
    double v = 0;
    // Turning (10, 0) about the origin by 90 degrees gives u = 0 and v = 10 after rounding, so (0,
    // -10), above the centre; the other branch gives (0, 10).
    if (nDirection != 0) {
        u = dx * dCos - dy * dSin;
        v = dx * dSin + dy * dCos;
    } else {
        u = dx * dCos + dy * dSin;
        v = dy * dCos - dx * dSin;
    }
    return {cx + RoundHalfAway(u), cy - RoundHalfAway(v)};
}

EnginePointF RotatePointF(int32_t x, int32_t y, int32_t cx, int32_t cy, double dDegrees, int nDirection)
{
    EnginePoint point = RotatePoint(x, y, cx, cy, dDegrees, nDirection);
    return {static_cast<double>(point.x), static_cast<double>(point.y)};
}

int SegmentIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     EnginePointF *pCrossing)
{
    // c1 and c2 tell on which side of A the ends of B lie, c3 and c4 on which side of B the ends
    // of A lie. A proper crossing needs opposite signs in both pairs.
    double c1 = (y3 - y1) * (x2 - x1) - (y2 - y1) * (x3 - x1);
    double c2 = (y4 - y1) * (x2 - x1) - (x4 - x1) * (y2 - y1);
    double c3 = (y1 - y3) * (x4 - x3) - (y4 - y3) * (x1 - x3);
    double c4 = (y2 - y3) * (x4 - x3) - (x2 - x3) * (y4 - y3);
    int s1 = SignOf(c1);
    int s2 = SignOf(c2);
    int s3 = SignOf(c3);
    int s4 = SignOf(c4);
    if (AreOpposite(s1, s2) && AreOpposite(s3, s4)) {
        if (pCrossing != nullptr) {
            // Weights B's ends by their distance from A; opposite signs keep c2 - c1 from being 0.
            // For A (0,0)-(4,0) and B (1,-1)-(1,3), c1 = -4 and c2 = 12, giving (1, 0).
            pCrossing->x = (x3 * c2 - x4 * c1) / (c2 - c1);
            pCrossing->y = (y3 * c2 - y4 * c1) / (c2 - c1);
        }
        return kSegmentsCross;
    }
    // The order of these four tests is part of the result.
    if (LiesBetween(s1, (x2 - x3) * (x1 - x3) + (y2 - y3) * (y1 - y3)))
        return kSegmentsTouch;
    // Overlapping segments on one line have only zero signs, so one of these tests reports them as
    // touching and no crossing point is written.
    if (LiesBetween(s2, (x2 - x4) * (x1 - x4) + (y2 - y4) * (y1 - y4)))
        return kSegmentsTouch;
    if (LiesBetween(s3, (x4 - x1) * (x3 - x1) + (y4 - y1) * (y3 - y1)))
        return kSegmentsTouch;
    if (LiesBetween(s4, (x3 - x2) * (x4 - x2) + (y3 - y2) * (y4 - y2)))
        return kSegmentsTouch;
    return kSegmentsApart;
}

void *GrowEngineArray(ResourceManager &resources, void *pOld, uint32_t dwElementSize, uint32_t &nCount,
                      uint32_t dwExtra)
{
    if (dwElementSize == 0)
        return nullptr;
    uint64_t nNewCount = dwExtra != 0 ? uint64_t {nCount} + dwExtra : uint64_t {nCount} * 2;
    uint64_t nNewBytes = nNewCount * dwElementSize;  // both factors below 2^33 and 2^32: no wrap
    // Tracked blocks carry 32-bit sizes.
    if (nNewBytes > std::numeric_limits<uint32_t>::max())
        return nullptr;
    void *pNew = resources.NewMemRes(static_cast<uint32_t>(nNewBytes));
    if (pNew == nullptr)
        return nullptr;
    if (nCount != 0 && pOld != nullptr)
        std::memcpy(pNew, pOld, uint64_t {nCount} * dwElementSize);
    // Freed only after the copy. Pointers into the old block are invalid from here on, so the
    // caller must switch to the returned one.
    resources.FreeMemRes(pOld);
    nCount = static_cast<uint32_t>(nNewBytes / dwElementSize);
    return pNew;
}

bool IsPointInRotatedBox(const EntityGeometry &g, int32_t nX, int32_t nY)
{
    int64_t cx = g.nCenterX, cy = g.nCenterY;
    int64_t x = nX, y = nY;
    if (g.dAngle != 0.0) {
        double dTheta = g.dAngle * kEnginePi / 180.0;
        double dx = static_cast<double>(x - cx), dy = static_cast<double>(cy - y);
        // The same inverse turn as RotatePoint with direction 0, kept in 64 bits so that a distant
        // centre does not overflow.
        x = cx + RoundHalfAway(dx * std::cos(dTheta) + dy * std::sin(dTheta));
        y = cy - RoundHalfAway(dy * std::cos(dTheta) - dx * std::sin(dTheta));
    }
    int64_t nHalfW = (static_cast<int64_t>(g.nWidth) + 1) / 2, nHalfH = (static_cast<int64_t>(g.nHeight) + 1) / 2;
    // Both edges are excluded: width 5 at centre 10 accepts 8 to 12, width 4 accepts 9 to 11, and
    // width 0 accepts nothing.
    return cx - nHalfW < x && x < cx + nHalfW && cy - nHalfH < y && y < cy + nHalfH;
}

}  // namespace engine
