#pragma once
// Plane geometry shared by entities, hit tests and the render layers, and the
// growth of arrays kept in the engine's tracked memory. Angles are degrees,
// positive turns counter-clockwise on the screen (screen y grows downward),
// and the engine turns them into radians with its own value of pi.
#include "engine/core/Rect.h"

#include <cstdint>

namespace engine {

class ResourceManager;
struct EntityGeometry;

// Stored positions and hit tests depend on this exact value.
constexpr double kEnginePi = 3.14159;

struct EnginePointF {
    double x = 0.0;
    double y = 0.0;
};

// Halves go away from zero: 0.5 more for a positive value, 0.5 less for 0 or
// a negative one, then truncation toward zero.
int32_t RoundHalfAway(double dValue);

// trunc(sqrt(((w + 1) / 2)^2 + ((h + 1) / 2)^2) + 0.5) with integer halves; 0
// when either side is below 1.
int32_t GetBoundingRadius(int32_t nWidth, int32_t nHeight);
// The rectangle a geometry covers: the square of its bounding radius (stored
// into the geometry when below 1) when rotated, else its own size around its
// centre; far-off entities (scripts park some at -100000) do not wrap.
Rect BoundsOf(EntityGeometry &geometry);

// Turns (x, y) about (cx, cy): counter-clockwise on the screen when nDirection
// is nonzero, the inverse turn (a pointer into an entity's unrotated frame)
// when it is 0.
EnginePoint RotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double dDegrees, int nDirection);
// The same rounded point as doubles.
EnginePointF RotatePointF(int32_t x, int32_t y, int32_t cx, int32_t cy, double dDegrees, int nDirection);

struct EntityGeometry;

// The hit test of entities under the pointer: the point turned back by the
// geometry's angle about its centre (with kEnginePi, halves rounded away
// from zero) lies strictly inside centre +- (size + 1) / 2 on both axes.
// The world centre is compared with the point as given: right for unscrolled
// views and the screen layers, which is where the engine asks.
bool IsPointInRotatedBox(const EntityGeometry &geometry, int32_t x, int32_t y);

enum SegmentRelation : int {
    kSegmentsApart = 0,
    kSegmentsCross = 1,
    kSegmentsTouch = 2,  // an end point of one lies on the other
};

// Segment A (x1, y1)-(x2, y2) against B (x3, y3)-(x4, y4). For a proper
// crossing the point is written to pCrossing when one is given.
int SegmentIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     EnginePointF *pCrossing);

// Grows a tracked block of nCount elements of dwElementSize bytes to
// nCount + dwExtra elements (twice nCount when dwExtra is 0), zero-filled,
// with the old elements copied and the old block freed. On failure (no
// memory, an element size of 0, a size beyond 32 bits) it returns none and
// leaves the old block and nCount as they were.
void *GrowEngineArray(ResourceManager &resources, void *pOld, uint32_t dwElementSize, uint32_t &nCount,
                      uint32_t dwExtra);

}  // namespace engine
