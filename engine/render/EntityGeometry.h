#pragma once
// The 16-word geometry block inside every entity. The entity owns and writes
// it; the render layer writes the screen position and the in-view bits into
// it when it culls; the blitter and the hit tests read it. The layout is
// fixed (64 bytes, the angle first) because layers keep whole copies of it
// as pending dirty blocks and snapshots.
#include <cmath>
#include <cstdint>

#include "engine/render/Rect.h"

namespace engine {

enum GeometryFlags : uint32_t {
    kGeometryClip = 0x2,           // clip to rcClip besides the plane
    kGeometryPixelHit = 0x4,       // hit tests look at the picture's pixels
    kGeometryOnOpaque = 0x8,       // unrotated alpha blends only onto opaque pixels
    kGeometryFiltered = 0x20,      // rotated blits filter bilinearly
    kGeometryInvert = 0x800,       // invert the plane under the picture's shape
    kGeometryInView = 0x10000010,  // set by the layer while the entry is in view
};

struct EntityGeometry {
    double dAngle = 0.0;     // degrees, counter-clockwise on the screen; 0.0 unrotated
    int32_t nScreenX = 0;    // the centre on the screen, written by the layer
    int32_t nScreenY = 0;
    int32_t nReserved = 0;   // read by neither the layer nor the blitter
    int32_t nCenterX = 0;    // the centre in world coordinates
    int32_t nCenterY = 0;
    int32_t nDepth = 0;      // larger is drawn later; signed for drawing, unsigned for hits
    int32_t nWidth = 0;      // as shown
    int32_t nHeight = 0;
    int32_t nRadius = 0;     // BoundingRadius(nWidth, nHeight); below 1 means "recompute"
    uint32_t dwFlags = 0;    // GeometryFlags
    Rect rcClip;             // in the layer's screen coordinates
};
static_assert(sizeof(EntityGeometry) == 64, "the geometry block is 16 words");

// The radius of the circle around a w x h picture turning about its centre,
// with integer halves: (int)(sqrt(((w+1)/2)^2 + ((h+1)/2)^2) + 0.5), and 0
// for an empty size. Entities, layers and the blitter all use this value.
inline int32_t BoundingRadius(int32_t nWidth, int32_t nHeight)
{
    if (nWidth < 1 || nHeight < 1)
        return 0;
    const double dHalfW = static_cast<double>((static_cast<int64_t>(nWidth) + 1) / 2);
    const double dHalfH = static_cast<double>((static_cast<int64_t>(nHeight) + 1) / 2);
    return static_cast<int32_t>(std::sqrt(dHalfW * dHalfW + dHalfH * dHalfH) + 0.5);
}

}  // namespace engine
