#pragma once
// One of the facade's off-screen surfaces: a 32-bit BGRA plane that owns its
// pixels, or shows a plane another object owns (ShowPlane). A surface keeps
// its pixels when asked for a size it cannot have (a side of 0 or less, or
// more than kMaxSurfaceSide), so a collapsed pane never builds an empty
// surface. UI thread only.
#include "engine/core/SceneRendererInterface.h"
#include "engine/core/PixelPlane.h"

#include <cstdint>
#include <vector>

namespace engine {

// Far beyond any screen; bounds the allocation a bogus size could ask for.
constexpr int32_t kMaxSurfaceSide = 16384;

class FrameSurface {
public:
    // False, keeping the surface, for an impossible size. New pixels are
    // opaque black.
    bool Resize(int32_t nWidth, int32_t nHeight);
    static bool IsPossibleSize(int32_t nWidth, int32_t nHeight);
    // Frees its own pixels and shows the plane's; its owner keeps it alive
    // and unmoved until the next Resize, ShowPlane or Free. Only read through
    // GetPlane then.
    void ShowPlane(const PixelPlane &plane);
    void Free();

    PixelPlane &GetPlane() { return m_plane; }
    const PixelPlane &GetPlane() const { return m_plane; }
    bool IsEmpty() const { return m_plane.IsEmpty(); }
    int32_t GetWidth() const { return m_plane.nWidth; }
    int32_t GetHeight() const { return m_plane.nHeight; }

    // The overlapping part of a plane at 0,0.
    void CopyFrom(const PixelPlane &source);
    // The whole source scaled to this surface, bilinear (the halftone stretch).
    void StretchFrom(const PixelPlane &source);
    // A one-pixel closed outline just inside the rectangle, clipped.
    void DrawOutline(const Rect &rect, uint32_t dwPixel);

private:
    std::vector<uint32_t> m_pixels;
    PixelPlane m_plane;
};

}  // namespace engine
