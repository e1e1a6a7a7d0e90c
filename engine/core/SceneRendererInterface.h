#pragma once
// What the facade's frame cycle needs of the scene renderer beyond the
// entity entries: set-up, one painted frame into the facade's back surface,
// the dirty rectangles of that frame, invalidation and the view. The scene
// renderer (engine/render) implements it; tests use a stand-in.
// UI thread only.
#include "engine/core/EntityRenderer.h"
#include "engine/core/PixelPlane.h"
#include "engine/core/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ResourceManager;

// The renderer's view block, in this order.
enum ViewWord : int {
    kViewHalfWidth = 0,
    kViewHalfHeight,
    kViewScreenWidth,
    kViewScreenHeight,
    kViewCenterX,
    kViewCenterY,
    kViewWorldWidth,
    kViewWorldHeight,
    kViewWords
};

// Background modes: a registered picture, or the fill colour.
enum BackgroundMode : uint32_t {
    kBackgroundImage = 2,
    kBackgroundFill = 4,
};

// Background flag: render the background once into the background plane and
// copy it at each frame.
constexpr uint32_t kBackgroundPrerender = 1;

class ISceneRenderer : public IEntityRenderer {
public:
    // Once, with the logical screen size (both above 0).
    virtual void Init(int32_t nWidth, int32_t nHeight) = 0;
    // Draws what is pending and copies the dirty rectangles into the target,
    // following the target's size. -1 when nothing was pending (the target
    // is untouched), 0 after a painted frame.
    virtual int32_t Paint(uint32_t dwEngineTime, const PixelPlane &target) = 0;
    // The renderer's own back buffer at this size, when Paint may be given
    // it as the target: the frame is then made opaque in place instead of
    // copied, and the facade keeps no second screen-sized surface. Valid
    // until the next call; none when the renderer needs a target of its own.
    virtual const PixelPlane *GetSharedTarget(int32_t /*nWidth*/, int32_t /*nHeight*/) { return nullptr; }
    // Whether the next Paint would draw. A renderer that cannot tell says
    // yes, so its host never stops asking for frames.
    virtual bool HasPending() const { return true; }
    // The dirty rectangles of the last painted frame, clipped to the screen.
    virtual const std::vector<Rect> &GetDirtyRects() const = 0;
    // What the last painted frame changed in the target, clipped to the
    // screen (the dirty rectangles unless the renderer keeps a tighter cover).
    virtual const std::vector<Rect> &GetPresentRects() const { return GetDirtyRects(); }
    // Set by every painted frame and every invalidation.
    virtual uint32_t TakeScreenChanged() = 0;
    virtual void SetFullScreenMode(uint32_t nFlag) = 0;
    virtual uint32_t SetBackgroundMode(uint32_t dwMode) = 0;
    // A picture behind everything (the renderer's own answers); a renderer
    // without pictures answers 0 and keeps its fill.
    virtual uint32_t SetBackground(uint32_t /*dwResourceId*/, int32_t /*sx*/, int32_t /*sy*/, int32_t /*nWidth*/,
                                   int32_t /*nHeight*/, uint32_t /*dwFlags*/)
    {
        return 0;
    }
    virtual void RedrawBackground() {}
    virtual void InvalidateRect(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) = 0;
    virtual void InvalidateAll() = 0;
    virtual void GetViewInfo(int32_t (&view)[kViewWords]) const = 0;
    virtual void SetViewCenter(int32_t x, int32_t y, uint32_t bRedraw) = 0;
    virtual void ScrollBy(int32_t dx, int32_t dy) = 0;
};

// The renderer every new facade gets; defined beside the scene renderer.
std::unique_ptr<ISceneRenderer> CreateSceneRenderer(ResourceManager &resources);

}  // namespace engine
