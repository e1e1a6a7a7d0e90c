/*
 * Checks the engine's geometry helpers and its array growth. Points turn about a centre and come
 * back rounded, a width and height give a bounding radius, and two segments are sorted into
 * crossing, touching or apart. The growth tests use a resource manager of their own and ask it for
 * block sizes, where 0 means that the block has been freed.
 */
#include "engine/core/EngineGeometry.h"
#include "engine/resource/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace engine {
namespace {

// The y axis points down, so a counter-clockwise quarter turn takes (10, 0) to (0, -10), above the
// centre. Direction 0 turns the other way, as a negative angle does.
TEST(GeometryUtilTest, RotatePointTurnsWithTheEnginePiAndRoundsHalvesAwayFromZero)
{
    struct Case {
        const char *name;
        int32_t x, y, cx, cy;
        double dDegrees;
        int nDirection;
        EnginePoint expected;
    } cases[] = {
        {"quarter turn counter-clockwise", 10, 0, 0, 0, 90.0, 1, {0, -10}},
        {"quarter turn, inverse direction", 10, 0, 0, 0, 90.0, 0, {0, 10}},
        {"zero angle leaves the point", 5, 7, 100, 100, 0.0, 1, {5, 7}},
        {"about another centre", 20, 10, 10, 10, 90.0, 1, {10, 0}},
        {"45 degrees: 7.07 rounds to 7", 10, 0, 0, 0, 45.0, 1, {7, -7}},
        {"half turn: -2.99999 rounds to -3", 3, 0, 0, 0, 180.0, 1, {-3, 0}},
        {"negative angle turns clockwise", 10, 0, 0, 0, -90.0, 1, {0, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RotatePoint(c.x, c.y, c.cx, c.cy, c.dDegrees, c.nDirection), c.expected);
        // The floating-point form rounds as well: at 45 degrees it must return 7, not 7.07, which
        // is why plain equality is enough below.
        EnginePointF point = RotatePointF(c.x, c.y, c.cx, c.cy, c.dDegrees, c.nDirection);
        EXPECT_EQ(point.x, c.expected.x);
        EXPECT_EQ(point.y, c.expected.y);
    }
    // The inverse turn undoes the forward one.
    EnginePoint turned = RotatePoint(37, -12, 5, 9, 33.0, 1);
    // The first turn rounds to (20, -26), and turning that back gives about (36.6, -12.2), which
    // rounds to the start. The rounding error is small enough for this point; the check doesn't
    // prove it for others.
    EXPECT_EQ(RotatePoint(turned.x, turned.y, 5, 9, 33.0, 0), (EnginePoint {37, -12}));
}

TEST(GeometryUtilTest, RoundingAndBoundingRadius)
{
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
    EXPECT_EQ(RoundHalfAway(2.49), 2);
    EXPECT_EQ(RoundHalfAway(0.0), 0);

    struct Case {
        // The expected radii fit rounding each half side before taking the diagonal: 3 x 3 gives 2
        // and 2, then 2.83, so 3, whereas the plain half diagonal of 2.12 would give 2. A side of
        // zero or less gives 0.
        int32_t w, h, radius;
    } cases[] = {{20, 10, 11}, {3, 3, 3}, {1, 1, 1}, {0, 5, 0}, {5, -1, 0}, {2, 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        EXPECT_EQ(GetBoundingRadius(c.w, c.h), c.radius);
    }
}

TEST(GeometryUtilTest, SegmentIntersectClassifiesCrossingTouchingAndApart)
{
    struct Case {
        const char *name;
        // The two ends of A come first, then those of B, as x, y pairs. Meeting at an end point or
        // along a shared stretch counts as touching, not crossing.
        double s[8];
        int expected;
    } cases[] = {
        {"X-shaped crossing", {0, 0, 10, 10, 0, 10, 10, 0}, kSegmentsCross},
        {"shared end point", {0, 0, 10, 0, 10, 0, 10, 10}, kSegmentsTouch},
        {"T: B's end inside A", {0, 0, 10, 0, 5, 5, 5, 0}, kSegmentsTouch},
        {"T: A's end inside B", {5, 5, 5, 0, 0, 0, 10, 0}, kSegmentsTouch},
        {"collinear overlap", {0, 0, 10, 0, 5, 0, 15, 0}, kSegmentsTouch},
        {"parallel apart", {0, 0, 10, 0, 0, 5, 10, 5}, kSegmentsApart},
        {"collinear without overlap", {0, 0, 10, 0, 20, 0, 30, 0}, kSegmentsApart},
        {"would cross if longer", {0, 0, 4, 4, 0, 10, 10, 0}, kSegmentsApart},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double *s = c.s;
        EXPECT_EQ(SegmentIntersect(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], nullptr), c.expected);
    }
    EnginePointF crossing;
    ASSERT_EQ(SegmentIntersect(0, 0, 10, 10, 0, 10, 10, 0, &crossing), kSegmentsCross);
    EXPECT_DOUBLE_EQ(crossing.x, 5.0);
    EXPECT_DOUBLE_EQ(crossing.y, 5.0);
    // An uneven pair: the segments meet at (2, 0), which is the midpoint of neither, so an answer
    // that merely averages end points would fail here.
    ASSERT_EQ(SegmentIntersect(0, 0, 8, 0, 2, -2, 2, 6, &crossing), kSegmentsCross);
    EXPECT_DOUBLE_EQ(crossing.x, 2.0);
    EXPECT_DOUBLE_EQ(crossing.y, 0.0);
}

// An extra of 0 doubles the count, 4 to 8, and another value is added to it, 8 + 3 = 11. The count
// is updated through the reference, and a null block with count 0 works as a first allocation.
TEST(GeometryUtilTest, GrowEngineArrayDoublesOrAddsAndCopies)
{
    ResourceManager resources;
    uint32_t nCount = 4;
    auto *pOld = static_cast<uint64_t *>(resources.NewMemRes(4 * 8));
    for (uint64_t i = 0; i < 4; ++i)
        pOld[i] = 0x1111111111111111ull * (i + 1);

    auto *pDoubled = static_cast<uint64_t *>(GrowEngineArray(resources, pOld, 8, nCount, 0));
    ASSERT_NE(pDoubled, nullptr);
    EXPECT_EQ(nCount, 8u);
    EXPECT_EQ(resources.GetMemResSize(pDoubled), 64u);
    EXPECT_EQ(resources.GetMemResSize(pOld), 0u) << "the old block is freed";
    EXPECT_EQ(pDoubled[3], 0x4444444444444444ull);
    EXPECT_EQ(pDoubled[4], 0u) << "the new part is zero-filled";

    void *pGrown = GrowEngineArray(resources, pDoubled, 8, nCount, 3);
    ASSERT_NE(pGrown, nullptr);
    EXPECT_EQ(nCount, 11u);
    EXPECT_EQ(resources.GetMemResSize(pGrown), 88u);

    uint32_t nEmpty = 0;
    void *pFirst = GrowEngineArray(resources, nullptr, 4, nEmpty, 5);
    EXPECT_NE(pFirst, nullptr);
    EXPECT_EQ(nEmpty, 5u);
}

// On failure the caller gets null but still owns a valid old block with its count, so the result
// must be tested before the old pointer is replaced. Doubling 0x80000000 would wrap to 0 in 32
// bits.
TEST(GeometryUtilTest, GrowEngineArrayFailureKeepsTheOldBlockAndCount)
{
    ResourceManager resources;
    void *pOld = resources.NewMemRes(16);
    struct Case {
        const char *name;
        uint32_t dwElementSize, nCount, dwExtra;
    } cases[] = {
        {"element size 0", 0, 4, 0},
        {"doubling beyond 32 bits", 4, 0x80000000u, 0},
        {"count + extra beyond 32 bits of bytes", 2, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t nCount = c.nCount;
        EXPECT_EQ(GrowEngineArray(resources, pOld, c.dwElementSize, nCount, c.dwExtra), nullptr);
        EXPECT_EQ(nCount, c.nCount);
        EXPECT_EQ(resources.GetMemResSize(pOld), 16u);
    }
}

}  // namespace
}  // namespace engine
