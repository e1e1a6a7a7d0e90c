#pragma once
// Turns the engine's entities into pixels. The renderer owns a 32-bit BGRA
// back buffer and a background plane of the screen's size, the view and five
// RenderLayers:
//   layer 0  follows the view; never drawn, never hit (carries invalidations)
//   layer 1  world layer, drawn first, hit-tested last
//   layer 2  world layer
//   layer 3  screen layer (never scrolls)
//   layer 4  screen layer drawn on top, hit-tested first; holds the modal focus
//
// Frame cycle: the host calls Paint once per engine frame with its target
// plane. Paint follows the target's size and merges what the layers queued
// into dirty rectangles (cut to the screen; GetDirtyRects, what the invalid
// area outline shows). The work follows the cover instead: disjoint
// rectangles around what actually changed, joined only where that costs a
// few pixels (GetPresentRects). The background is restored and each entry
// drawn only inside the pieces of the cover it meets. Every pixel of the back
// buffer is drawn opaque (the background and the blitter's rules keep it
// so), so a target that is the back buffer itself (GetSharedTarget) is the
// picture as drawn and any other target takes a copy of the cover. Paint
// answers -1 when nothing was pending (the target is untouched, the host
// need not repaint) and 0 after a painted frame. The steps are also
// available apart: EnsureSurface, DrawFrame, PresentTo.
//
// Every frame redraws its whole cover and draws nothing outside it, so the
// back buffer stays equal to a full redraw of the scene; the target is the
// screen's truth. Sizes of 0 or less (or beyond kMaxScreenSide) never build
// surfaces: the old ones stay.
// UI thread only.
#include "engine/core/SceneRendererInterface.h"
#include "engine/core/PixelPlane.h"
#include "engine/core/Rect.h"
#include "engine/render/RenderLayer.h"
#include "platform/LargePages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ResourceManager;
struct BlitSource;
struct ImageRecord;
struct EmitterRecord;

// Far beyond any screen; bounds what a bogus device size could allocate.
constexpr int32_t kMaxScreenSide = 16384;
// SetBackground's and SetBackgroundMode's answer.
constexpr uint32_t kRendererDone = 999999;
// References to references draw at most this deep (a cycle would recurse
// forever).
constexpr int kMaxReferenceDepth = 8;
// Two changed rectangles share one piece of the cover when their bounding
// box wastes at most this many pixels: a blit's fixed cost per piece is
// worth about that much drawing.
constexpr int64_t kCoverSlack = 512;
// A cover over more than this share of the screen is drawn as the whole
// screen (the same pixels, in fewer and longer rows).
constexpr int64_t kWholeScreenShareNumerator = 3;
constexpr int64_t kWholeScreenShareDenominator = 5;

// Display conversions of a back-buffer pixel (blue in bits 0-7).
uint16_t PackRgb565(uint32_t dwPixel);
// Blue, green, red bytes of the pixel, in that order, in the low 24 bits.
uint32_t PackBgr24(uint32_t dwPixel);

class SceneRenderer : public ISceneRenderer {
public:
    explicit SceneRenderer(ResourceManager &resources);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer &) = delete;
    SceneRenderer &operator=(const SceneRenderer &) = delete;

    // IEntityRenderer.
    uint32_t AddEntity(int32_t nLayer, uint32_t dwEntityId, EntityGeometry *pGeometry, double dOpacity,
                       uint32_t nVisible, const EntityTypeRecord *pTypeRecord) override;
    void UpdateEntry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                     double dOpacity) override;
    void UpdateEntryGeometry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                             double dOpacity, EntityGeometry *pGeometry) override;
    void RemoveEntity(int32_t nLayer, uint32_t dwHandle) override;
    uint32_t SetInteractive(int32_t nLayer, uint32_t dwHandle, uint32_t nFlag) override;
    uint32_t GetEntityId(int32_t nLayer, uint32_t dwHandle) override;
    uint32_t HitTest(int32_t x, int32_t y) override;
    void SetFocus(uint32_t dwHandle) override;
    void ReleaseFocus(uint32_t dwHandle) override;
    uint32_t GetFocus() override;
    EnginePoint ScreenToWorld(int32_t nLayer, int32_t x, int32_t y) override;
    void RedrawLayerArea(int32_t nLayer, uint32_t dwHandle, const Rect &area) override;
    uint32_t GetPaintTime() const override { return m_dwEngineTime; }

    // Set-up: the world starts as large as the screen.
    void Init(int32_t nWidth, int32_t nHeight) override;
    // Rebuilds the surfaces when the size differs from the screen's; true
    // when it did. Impossible sizes change nothing.
    bool EnsureSurface(int32_t nWidth, int32_t nHeight);

    // The whole frame cycle (see the class comment).
    int32_t Paint(uint32_t dwEngineTime, const PixelPlane &target) override;
    // The back buffer, rebuilt at this size first; none for an impossible
    // size.
    const PixelPlane *GetSharedTarget(int32_t nWidth, int32_t nHeight) override;
    // Draws what is pending into the back buffer: -1 when nothing was
    // pending or there is no surface yet (pending blocks are kept then).
    int32_t DrawFrame(uint32_t dwEngineTime);
    // Copies the cover of the last frame into target, each piece cut to the
    // back buffer and the target; nothing when target is the back buffer
    // itself.
    void PresentTo(const PixelPlane &target) const;
    // Merged from the frame's changed rectangles on first use: only the
    // invalid-area outline and tests ask for them.
    const std::vector<Rect> &GetDirtyRects() const override;
    const std::vector<Rect> &GetPresentRects() const override { return m_cover; }
    const PixelPlane &GetBackBuffer() const { return m_backBuffer; }
    const PixelPlane &GetBackgroundPlane() const { return m_backgroundPlane; }
    uint32_t TakeScreenChanged() override;
    uint32_t GetScreenChanged() const { return m_bScreenChanged; }
    bool HasPending() const override;

    void SetFullScreenMode(uint32_t nFlag) override { m_bFullScreen = nFlag != 0 ? 1 : 0; }
    uint32_t GetFullScreenMode() const { return m_bFullScreen; }
    uint32_t SetBackgroundMode(uint32_t dwMode) override;
    // kRendererDone, or 0 (changing nothing) for an unknown image or a
    // source rectangle outside it.
    uint32_t SetBackground(uint32_t dwResourceId, int32_t sx, int32_t sy, int32_t nWidth, int32_t nHeight,
                           uint32_t dwFlags) override;
    void RedrawBackground() override;

    // View.
    void SetWorldSize(int32_t nWidth, int32_t nHeight);
    void SetViewCenter(int32_t x, int32_t y, uint32_t bRedraw) override;
    void ScrollBy(int32_t dx, int32_t dy) override;
    // Half width, half height, screen width, screen height, centre x, centre
    // y, world width, world height.
    const ViewBlock &GetViewInfo() const { return m_view; }
    // The same block as the words the facade hands to the game.
    void GetViewInfo(int32_t (&view)[kViewWords]) const override;
    EnginePoint WorldToScreen(int32_t nLayer, int32_t x, int32_t y);
    bool ClipToView(int32_t nLayer, Rect &rect);
    void MarkForRedraw(int32_t nLayer, uint32_t dwHandle);

    // Screen coordinates; queued in layer 0 and drawn at the next frame.
    void InvalidateRect(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom) override;
    void InvalidateAll() override;

    RenderLayer *GetLayer(int32_t nLayer);
    uint32_t GetEngineTime() const { return m_dwEngineTime; }

private:
    struct BackgroundRecord {
        uint32_t dwResourceId = 0;
        int32_t nSourceX = 0;
        int32_t nSourceY = 0;
        int32_t nWidth = 0;
        int32_t nHeight = 0;
    };

    bool Resize(int32_t nWidth, int32_t nHeight);
    void SetupLayerViews();
    void ClampView();
    void UpdateLayerCenters();
    void CollectDirty();
    bool ChangedAreaPasses(int64_t nLimit);
    const std::vector<Rect> &GetQueuedRects() const;
    void RenderBackground(const PixelPlane &plane, const Rect &box);
    bool CoversOpaquely(const EntityGeometry &geometry, const ImageRecord &image) const;
    Rect BackgroundArea() const;
    void DrawBackground();
    void DrawLayer(RenderLayer &layer);
    void DrawScreenEntries(RenderLayer &layer);
    Rect ScreenRect() const { return Rect{0, 0, m_view.nScreenWidth, m_view.nScreenHeight}; }

    // One branch per entity kind that draws; box limits the drawing.
    void DrawEntry(const RenderEntry &entry, const EntityTypeRecord *pTypeRecord, const Rect &box, int nDepth);
    void DrawImageEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box);
    void DrawPlaneEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box);
    void DrawReferenceEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box,
                            int nDepth);
    void DrawAnimationEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box);
    void DrawPointsEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord, const Rect &box);
    void DrawParticlesEntry(const RenderEntry &entry, const EntityTypeRecord &typeRecord);
    void DrawParticlesIn(const EmitterRecord &emitter, const BlitSource &source, bool bAlpha, const Rect &clip);

    ResourceManager &m_resources;
    uint32_t m_bScreenChanged = 0;
    uint32_t m_bFullScreen = 0;
    // The back buffer's pixels, then the background plane's, in one block.
    platform::LargePages m_screenPixels;
    PixelPlane m_backBuffer;
    uint32_t m_dwBackgroundMode = kBackgroundFill;
    PixelPlane m_backgroundPlane;
    BackgroundRecord m_background;
    uint32_t m_bBackgroundPresent = 0;
    uint32_t m_dwBackgroundFlags = 0;
    uint32_t m_dwFillColor = 0;  // COLORREF
    ViewBlock m_view;
    std::array<std::unique_ptr<RenderLayer>, kLayerCount> m_layers;
    mutable std::vector<Rect> m_dirty;
    mutable bool m_bDirtyMerged = true;
    // The blocks the layers queued for this frame, layer by layer; their
    // rectangles are made from them only when asked for.
    mutable std::array<std::vector<EntityGeometry>, kLayerCount> m_taken;
    mutable std::vector<Rect> m_queued;  // each taken block's own rectangle, layer by layer
    mutable bool m_bQueuedMade = true;
    bool m_bWholeScreen = false;  // this frame's cover is the single screen piece
    std::vector<Rect> m_changed;  // the same, cut to the screen
    std::vector<Rect> m_cover;    // disjoint pieces over m_changed: restores, draws and copies
    // False after an entry's first piece: a player advances and particles
    // (which ignore the pieces) draw once per entry and frame.
    bool m_bFirstPiece = true;
    uint32_t m_dwEngineTime = 0;
};

}  // namespace engine
