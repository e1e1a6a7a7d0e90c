#include "engine/render/SceneRenderer.h"

#include "engine/render/Blitter.h"
#include "engine/render/ChangedArea.h"
#include "engine/render/RectBands.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace engine {

namespace {

bool IsLayerIndex(int32_t nLayer) { return nLayer >= 0 && nLayer < kLayerCount; }

// The screen is opaque black where no background is drawn: the back buffer
// is drawn opaque throughout, so that it can be shown as it stands.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

void FillPixels(const PixelPlane &plane, const Rect &box, uint32_t dwPixel)
{
    const Rect r = IntersectRect(box, Rect{0, 0, plane.nWidth, plane.nHeight});
    for (int32_t y = r.nTop; y < r.nBottom; ++y)
        std::fill_n(plane.GetRow(y) + r.nLeft, r.nRight - r.nLeft, dwPixel);
}

bool ContainsRect(const Rect &outer, const Rect &inner)
{
    return inner.nLeft >= outer.nLeft && inner.nTop >= outer.nTop && inner.nRight <= outer.nRight &&
           inner.nBottom <= outer.nBottom;
}

int64_t AreaOfRect(const Rect &r)
{
    return r.IsEmpty() ? 0 : (int64_t{r.nRight} - r.nLeft) * (int64_t{r.nBottom} - r.nTop);
}

void CopyRect(const PixelPlane &dst, const PixelPlane &src, const Rect &box)
{
    const Rect r = IntersectRect(
        box, Rect{0, 0, std::min(dst.nWidth, src.nWidth), std::min(dst.nHeight, src.nHeight)});
    for (int32_t y = r.nTop; y < r.nBottom; ++y)
        std::memcpy(dst.GetRow(y) + r.nLeft, src.GetRow(y) + r.nLeft, static_cast<size_t>(r.nRight - r.nLeft) * 4);
}

}  // namespace

uint16_t PackRgb565(uint32_t dwPixel)
{
    return static_cast<uint16_t>((((dwPixel >> 16) & 0xF8) << 8) | (((dwPixel >> 8) & 0xFC) << 3) |
                                 ((dwPixel >> 3) & 0x1F));
}

uint32_t PackBgr24(uint32_t dwPixel) { return dwPixel & 0xFFFFFF; }

SceneRenderer::SceneRenderer(ResourceManager &resources) : m_resources(resources)
{
    for (auto &pLayer : m_layers)
        pLayer = std::make_unique<RenderLayer>(&resources);
}

SceneRenderer::~SceneRenderer() = default;

RenderLayer *SceneRenderer::GetLayer(int32_t nLayer)
{
    return IsLayerIndex(nLayer) ? m_layers[static_cast<size_t>(nLayer)].get() : nullptr;
}

// ---- entries ----

uint32_t SceneRenderer::AddEntity(int32_t nLayer, uint32_t dwEntityId, EntityGeometry *pGeometry, double dOpacity,
                                  uint32_t nVisible, const EntityTypeRecord *pTypeRecord)
{
    RenderLayer *pLayer = GetLayer(nLayer);
    return pLayer == nullptr ? 0 : pLayer->AddEntity(dwEntityId, pGeometry, dOpacity, nVisible, pTypeRecord);
}

void SceneRenderer::UpdateEntry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                                double dOpacity)
{
    if (RenderLayer *pLayer = GetLayer(nLayer))
        pLayer->UpdateEntry(dwHandle, dwDepthFloor, nVisible, dOpacity);
}

void SceneRenderer::UpdateEntryGeometry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor, uint32_t nVisible,
                                        double dOpacity, EntityGeometry *pGeometry)
{
    if (RenderLayer *pLayer = GetLayer(nLayer))
        pLayer->UpdateEntryGeometry(dwHandle, dwDepthFloor, nVisible, dOpacity, pGeometry);
}

void SceneRenderer::RemoveEntity(int32_t nLayer, uint32_t dwHandle)
{
    if (RenderLayer *pLayer = GetLayer(nLayer))
        pLayer->RemoveEntity(dwHandle);
}

uint32_t SceneRenderer::SetInteractive(int32_t nLayer, uint32_t dwHandle, uint32_t nFlag)
{
    RenderLayer *pLayer = GetLayer(nLayer);
    return pLayer == nullptr ? 0 : pLayer->SetInteractive(dwHandle, nFlag);
}

uint32_t SceneRenderer::GetEntityId(int32_t nLayer, uint32_t dwHandle)
{
    RenderLayer *pLayer = GetLayer(nLayer);
    return pLayer == nullptr ? 0 : pLayer->GetEntityId(dwHandle);
}

uint32_t SceneRenderer::HitTest(int32_t x, int32_t y)
{
    for (int32_t nLayer = kFocusLayer; nLayer >= 1; --nLayer) {
        if (const uint32_t dwId = m_layers[static_cast<size_t>(nLayer)]->HitTest(x, y))
            return dwId;
    }
    return 0;
}

void SceneRenderer::SetFocus(uint32_t dwHandle) { m_layers[kFocusLayer]->SetFocus(dwHandle); }

void SceneRenderer::ReleaseFocus(uint32_t dwHandle) { m_layers[kFocusLayer]->ReleaseFocus(dwHandle); }

uint32_t SceneRenderer::GetFocus() { return m_layers[kFocusLayer]->GetFocus(); }

EnginePoint SceneRenderer::ScreenToWorld(int32_t nLayer, int32_t x, int32_t y)
{
    RenderLayer *pLayer = GetLayer(nLayer);
    return pLayer == nullptr ? EnginePoint{x, y} : pLayer->ScreenToWorld(x, y);
}

EnginePoint SceneRenderer::WorldToScreen(int32_t nLayer, int32_t x, int32_t y)
{
    RenderLayer *pLayer = GetLayer(nLayer);
    return pLayer == nullptr ? EnginePoint{x, y} : pLayer->WorldToScreen(x, y);
}

bool SceneRenderer::ClipToView(int32_t nLayer, Rect &rect)
{
    RenderLayer *pLayer = GetLayer(nLayer);
    return pLayer != nullptr && pLayer->ClipToView(rect);
}

void SceneRenderer::MarkForRedraw(int32_t nLayer, uint32_t dwHandle)
{
    if (RenderLayer *pLayer = GetLayer(nLayer))
        pLayer->MarkForRedraw(dwHandle);
}

void SceneRenderer::RedrawLayerArea(int32_t nLayer, uint32_t dwHandle, const Rect &area)
{
    Rect rect = area;
    if (!ClipToView(nLayer, rect))
        return;
    InvalidateRect(rect.nLeft, rect.nTop, rect.nRight, rect.nBottom);
    MarkForRedraw(nLayer, dwHandle);
}

// ---- set-up and view ----

void SceneRenderer::Init(int32_t nWidth, int32_t nHeight)
{
    m_background = {};
    m_bBackgroundPresent = 0;
    m_dwBackgroundFlags = 0;
    SetWorldSize(nWidth, nHeight);
    Resize(nWidth, nHeight);
    // One past the middle; the clamp brings the centre back.
    SetViewCenter(nWidth / 2 + 1, nHeight / 2 + 1, 1);
}

bool SceneRenderer::EnsureSurface(int32_t nWidth, int32_t nHeight)
{
    if (nWidth == m_view.nScreenWidth && nHeight == m_view.nScreenHeight && !m_backBuffer.IsEmpty())
        return false;
    return Resize(nWidth, nHeight);
}

bool SceneRenderer::Resize(int32_t nWidth, int32_t nHeight)
{
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxScreenSide || nHeight > kMaxScreenSide)
        return false;
    // Zeroed as they come: the first frame and the background overwrite
    // them, so they are not filled here. Without memory the old screen stays.
    const size_t nPixels = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    platform::LargePages pixels;
    if (!pixels.Reset(2 * nPixels * sizeof(uint32_t)))
        return false;
    m_screenPixels = std::move(pixels);
    m_view.nScreenWidth = nWidth;
    m_view.nScreenHeight = nHeight;
    m_view.nHalfWidth = nWidth / 2;
    m_view.nHalfHeight = nHeight / 2;
    ClampView();
    SetupLayerViews();
    uint32_t *pPixels = static_cast<uint32_t *>(m_screenPixels.Data());
    m_backBuffer = PixelPlane{pPixels, nWidth, nHeight};
    m_backgroundPlane = PixelPlane{pPixels + nPixels, nWidth, nHeight};
    if ((m_dwBackgroundFlags & kBackgroundPrerender) != 0)
        RenderBackground(m_backgroundPlane, ScreenRect());
    // New buffers hold nothing of the old screen.
    InvalidateAll();
    return true;
}

void SceneRenderer::SetupLayerViews()
{
    for (size_t i = 0; i < kFirstScreenLayer; ++i)
        m_layers[i]->SetViewport(m_view);
    ViewBlock screen = m_view;
    screen.nCenterX = m_view.nScreenWidth / 2;
    screen.nCenterY = m_view.nScreenHeight / 2;
    screen.nWorldWidth = m_view.nScreenWidth;
    screen.nWorldHeight = m_view.nScreenHeight;
    for (size_t i = kFirstScreenLayer; i < kLayerCount; ++i) {
        m_layers[i]->SetViewport(screen);
        m_layers[i]->SetBounds(ScreenRect());
    }
}

// A world smaller than the view ends with the centre at the half size.
void SceneRenderer::ClampView()
{
    if (int64_t{m_view.nCenterX} + m_view.nHalfWidth > m_view.nWorldWidth)
        m_view.nCenterX = m_view.nWorldWidth - m_view.nHalfWidth;
    if (int64_t{m_view.nCenterX} - m_view.nHalfWidth < 0)
        m_view.nCenterX = m_view.nHalfWidth;
    if (int64_t{m_view.nCenterY} + m_view.nHalfHeight > m_view.nWorldHeight)
        m_view.nCenterY = m_view.nWorldHeight - m_view.nHalfHeight;
    if (int64_t{m_view.nCenterY} - m_view.nHalfHeight < 0)
        m_view.nCenterY = m_view.nHalfHeight;
}

void SceneRenderer::SetWorldSize(int32_t nWidth, int32_t nHeight)
{
    m_view.nWorldWidth = nWidth;
    m_view.nWorldHeight = nHeight;
    ClampView();
    for (size_t i = 0; i < kFirstScreenLayer; ++i)
        m_layers[i]->SetBounds(Rect{0, 0, nWidth, nHeight});
}

void SceneRenderer::UpdateLayerCenters()
{
    for (size_t i = 0; i < kFirstScreenLayer; ++i)
        m_layers[i]->SetCenter(m_view);
}

void SceneRenderer::SetViewCenter(int32_t x, int32_t y, uint32_t bRedraw)
{
    m_view.nCenterX = x;
    m_view.nCenterY = y;
    ClampView();
    if ((m_dwBackgroundFlags & kBackgroundPrerender) != 0 && bRedraw != 0)
        RenderBackground(m_backgroundPlane, ScreenRect());
    UpdateLayerCenters();
}

void SceneRenderer::ScrollBy(int32_t dx, int32_t dy)
{
    m_view.nCenterX = ClampTo32(int64_t{m_view.nCenterX} + dx);
    m_view.nCenterY = ClampTo32(int64_t{m_view.nCenterY} + dy);
    ClampView();
    if ((m_dwBackgroundFlags & kBackgroundPrerender) != 0)
        RenderBackground(m_backgroundPlane, ScreenRect());
    UpdateLayerCenters();
}

// ---- background ----

uint32_t SceneRenderer::SetBackgroundMode(uint32_t dwMode)
{
    m_dwBackgroundMode = dwMode;
    return kRendererDone;
}

uint32_t SceneRenderer::SetBackground(uint32_t dwResourceId, int32_t sx, int32_t sy, int32_t nWidth,
                                      int32_t nHeight, uint32_t dwFlags)
{
    const ImageRecord *pImage = m_resources.GetImage(dwResourceId);
    if (pImage == nullptr)
        return 0;
    const int64_t nClippedH = std::min<int64_t>(nHeight, int64_t{pImage->m_wHeight} - sy);
    const int64_t nClippedW = std::min<int64_t>(nWidth, int64_t{pImage->m_wWidth} - sx);
    if (nClippedH < 0 || nClippedW < 0)
        return 0;
    m_view.nCenterX = m_view.nHalfWidth;
    m_view.nCenterY = m_view.nHalfHeight;
    SetWorldSize(m_view.nScreenWidth, m_view.nScreenHeight);
    m_background = {dwResourceId, sx, sy, static_cast<int32_t>(nClippedW), static_cast<int32_t>(nClippedH)};
    m_dwBackgroundMode = kBackgroundImage;
    m_bBackgroundPresent = 1;
    m_dwBackgroundFlags = dwFlags;
    if ((dwFlags & kBackgroundPrerender) != 0)
        RenderBackground(m_backgroundPlane, ScreenRect());
    InvalidateRect(0, 0, m_view.nScreenWidth, m_view.nScreenHeight);
    return kRendererDone;
}

void SceneRenderer::RedrawBackground()
{
    if ((m_dwBackgroundFlags & kBackgroundPrerender) != 0)
        RenderBackground(m_backgroundPlane, ScreenRect());
}

// The image is looked up by id every time: a released resource draws
// nothing instead of leaving a dangling pixel pointer behind. Every pixel of
// box ends opaque: what the background leaves uncovered (a keyed or
// transparent picture, a released one, the pixel an odd-sized screen's
// background rectangle starts early) is opaque black, so that a piece
// restored alone equals the same piece of a whole restore.
void SceneRenderer::RenderBackground(const PixelPlane &plane, const Rect &box)
{
    if (plane.IsEmpty())
        return;
    const Rect area = BackgroundArea();
    if (m_dwBackgroundMode == kBackgroundFill) {
        if (!ContainsRect(area, box))
            FillPixels(plane, box, kOpaqueBlack);
        FillPixels(plane, IntersectRect(area, box), ColorRefToOpaquePixel(m_dwFillColor));
        return;
    }
    const ImageRecord *pImage = m_dwBackgroundMode == kBackgroundImage && m_bBackgroundPresent != 0
                                    ? m_resources.GetImage(m_background.dwResourceId)
                                    : nullptr;
    if (pImage == nullptr) {
        FillPixels(plane, box, kOpaqueBlack);
        return;
    }
    EntityGeometry geometry;
    geometry.nScreenX = geometry.nCenterX = m_view.nHalfWidth;
    geometry.nScreenY = geometry.nCenterY = m_view.nHalfHeight;
    geometry.nWidth = m_view.nScreenWidth;
    geometry.nHeight = m_view.nScreenHeight;
    if (!CoversOpaquely(geometry, *pImage) || !ContainsRect(area, box))
        FillPixels(plane, box, kOpaqueBlack);
    BlitImageClipped(plane, box, geometry, *pImage, m_background.nSourceX, m_background.nSourceY,
                     m_background.nWidth, m_background.nHeight, 1.0, kNoMatte);
}

// Whether the background picture writes every pixel of its area: an opaque
// copy of a rectangle that lies inside the picture.
bool SceneRenderer::CoversOpaquely(const EntityGeometry &geometry, const ImageRecord &image) const
{
    const BackgroundRecord &b = m_background;
    return ChooseBlitMember(geometry, image, 1.0) == BlitMember::Opaque && b.nSourceX >= 0 && b.nSourceY >= 0 &&
           b.nWidth >= 1 && b.nHeight >= 1 && int64_t{b.nSourceX} + b.nWidth <= image.m_wWidth &&
           int64_t{b.nSourceY} + b.nHeight <= image.m_wHeight && GetImageWalkBytes(image) <= image.m_pixels.size();
}

// The screen-sized rectangle around the half-size point, as a zero-angle
// geometry's bounds: on an odd-sized screen it starts one pixel left and up.
Rect SceneRenderer::BackgroundArea() const
{
    const int32_t nLeft = m_view.nHalfWidth - (m_view.nScreenWidth + 1) / 2;
    const int32_t nTop = m_view.nHalfHeight - (m_view.nScreenHeight + 1) / 2;
    return Rect{nLeft, nTop, nLeft + m_view.nScreenWidth, nTop + m_view.nScreenHeight};
}

// The cover's pieces are disjoint: a background that blends is restored
// once per pixel, as a full redraw does.
void SceneRenderer::DrawBackground()
{
    const bool bPrerendered = (m_dwBackgroundFlags & kBackgroundPrerender) != 0;
    for (const Rect &d : m_cover) {
        if (bPrerendered)
            CopyRect(m_backBuffer, m_backgroundPlane, d);
        else
            RenderBackground(m_backBuffer, d);
    }
}

// ---- frame ----

bool SceneRenderer::HasPending() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](const auto &p) { return p->HasPending(); });
}

void SceneRenderer::InvalidateRect(int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom)
{
    const int64_t nWidth = int64_t{nRight} - nLeft;
    const int64_t nHeight = int64_t{nBottom} - nTop;
    EntityGeometry block;
    block.nScreenX = ClampTo32(nLeft + nWidth / 2);
    block.nScreenY = ClampTo32(nTop + nHeight / 2);
    block.nWidth = ClampTo32(nWidth);
    block.nHeight = ClampTo32(nHeight);
    block.nRadius = GetBoundingRadius(block.nWidth, block.nHeight);
    m_layers[0]->QueueDirty(block);
    m_bScreenChanged = 1;
}

// An odd side is widened by one: the rectangle is kept as centre and size,
// and rebuilding it from those starts half a pixel early.
void SceneRenderer::InvalidateAll()
{
    InvalidateRect(0, 0, m_backBuffer.nWidth + m_backBuffer.nWidth % 2,
                   m_backBuffer.nHeight + m_backBuffer.nHeight % 2);
}

uint32_t SceneRenderer::TakeScreenChanged()
{
    const uint32_t bChanged = m_bScreenChanged;
    m_bScreenChanged = 0;
    return bChanged;
}

// A whole-screen frame pays this for several hundred blocks; most of them
// are counted eight at a time.
bool SceneRenderer::ChangedAreaPasses(int64_t nLimit)
{
    return CountChangedArea(m_taken, m_layers, m_view.nScreenWidth, m_view.nScreenHeight,
                            nLimit / kWholeScreenShareDenominator);
}

const std::vector<Rect> &SceneRenderer::GetQueuedRects() const
{
    if (m_bQueuedMade)
        return m_queued;
    m_queued.clear();
    for (size_t i = 0; i < kLayerCount; ++i) {
        for (EntityGeometry &block : m_taken[i])
            m_queued.push_back(m_layers[i]->DirtyRectOf(block));
    }
    m_bQueuedMade = true;
    return m_queued;
}

// Rectangles of entities partly off the screen, of rotated squares and of
// any invalidation may reach past the buffer; every copy and restore relies
// on them being cut to it here.
void SceneRenderer::CollectDirty()
{
    m_dirty.clear();
    m_queued.clear();
    m_changed.clear();
    for (auto &blocks : m_taken)
        blocks.clear();
    m_bDirtyMerged = true;
    m_bQueuedMade = true;
    m_bWholeScreen = true;
    const Rect screen = ScreenRect();
    m_cover.assign(1, screen);
    if (m_bFullScreen != 0) {
        m_dirty.push_back(screen);
        return;
    }
    for (size_t i = 0; i < kLayerCount; ++i)
        m_layers[i]->TakePending(m_taken[i]);
    m_bDirtyMerged = false;
    m_bQueuedMade = false;
    // Past a share of the screen, many small pieces cost more than one whole
    // one: each piece pays a blit per entry it meets, and short rows copy
    // slower than long ones. A frame that changed that much is known before
    // its rectangles are made, and then neither they nor a cover are.
    const int64_t nLimit = int64_t{screen.nRight} * screen.nBottom * kWholeScreenShareNumerator;
    if (ChangedAreaPasses(nLimit))
        return;
    for (const Rect &r : GetQueuedRects()) {
        const Rect d = IntersectRect(r, screen);
        if (!d.IsEmpty())
            m_changed.push_back(d);
    }
    m_cover = BuildDisjointCover(m_changed, kCoverSlack);
    int64_t nArea = 0;
    for (const Rect &d : m_cover)
        nArea += AreaOfRect(d);
    if (nArea * kWholeScreenShareDenominator > nLimit)
        m_cover.assign(1, screen);
    else
        m_bWholeScreen = false;
}

// The layers merge their blocks one after another into one list; merging
// the queued rectangles in the same order gives the same list.
const std::vector<Rect> &SceneRenderer::GetDirtyRects() const
{
    if (m_bDirtyMerged)
        return m_dirty;
    m_dirty.clear();
    for (const Rect &r : GetQueuedRects())
        MergeIntoDirtyList(r, m_dirty);
    const Rect screen = ScreenRect();
    for (Rect &d : m_dirty)
        d = IntersectRect(d, screen);
    std::erase_if(m_dirty, [](const Rect &d) { return d.IsEmpty(); });
    m_bDirtyMerged = true;
    return m_dirty;
}

int32_t SceneRenderer::DrawFrame(uint32_t dwEngineTime)
{
    m_dwEngineTime = dwEngineTime;
    if (!HasPending() || m_backBuffer.IsEmpty())
        return -1;
    CollectDirty();
    DrawBackground();
    for (size_t i = 1; i < kLayerCount; ++i) {
        if (m_bFullScreen == 0 && m_bWholeScreen)
            DrawScreenEntries(*m_layers[i]);
        else
            DrawLayer(*m_layers[i]);
    }
    // Full-screen frames do not consume the pending lists. One block each
    // keeps every frame painted (animations that advance on draw go on)
    // without the lists growing with every update.
    if (m_bFullScreen != 0) {
        for (auto &pLayer : m_layers)
            pLayer->TrimPending();
    }
    m_bScreenChanged = 1;
    return 0;
}

void SceneRenderer::DrawLayer(RenderLayer &layer)
{
    if (m_bFullScreen != 0)
        layer.BuildFullDrawList(ScreenRect());
    else
        layer.BuildDrawList(m_cover);
    for (const DrawItem &item : layer.GetDrawList()) {
        m_bFirstPiece = true;
        if (item.nPieceCount == 0) {
            DrawEntry(item.entry, item.entry.pTypeRecord, item.box, 0);
            continue;
        }
        const Rect *pPieces = layer.GetDrawPieces(item);
        for (uint32_t i = 0; i < item.nPieceCount; ++i) {
            DrawEntry(item.entry, item.entry.pTypeRecord, pPieces[i], 0);
            m_bFirstPiece = false;
        }
    }
    m_bFirstPiece = true;
    layer.ClearDrawList();
}

// A frame drawn whole walks the depth list itself: drawing changes no
// layer, so the entries need no copies in a draw list.
void SceneRenderer::DrawScreenEntries(RenderLayer &layer)
{
    const Rect screen = ScreenRect();
    const Rect none;
    const int64_t nWidth = screen.nRight, nHeight = screen.nBottom;
    for (RenderEntry *pEntry : layer.GetDepthList()) {
        const RenderLayer::ScreenDraw eDraw = RenderLayer::TakeScreenDraw(*pEntry, nWidth, nHeight);
        if (eDraw != RenderLayer::ScreenDraw::kSkip)
            DrawEntry(*pEntry, pEntry->pTypeRecord, eDraw == RenderLayer::ScreenDraw::kInScreen ? screen : none, 0);
    }
}

// The back buffer is opaque as drawn: the shared target is already the
// picture, another one takes a plain copy.
void SceneRenderer::PresentTo(const PixelPlane &target) const
{
    if (target.IsEmpty() || m_backBuffer.IsEmpty() || target.pPixels == m_backBuffer.pPixels)
        return;
    for (const Rect &d : m_cover)
        CopyRect(target, m_backBuffer, d);
}

const PixelPlane *SceneRenderer::GetSharedTarget(int32_t nWidth, int32_t nHeight)
{
    EnsureSurface(nWidth, nHeight);
    if (m_backBuffer.IsEmpty() || m_backBuffer.nWidth != nWidth || m_backBuffer.nHeight != nHeight)
        return nullptr;
    return &m_backBuffer;
}

int32_t SceneRenderer::Paint(uint32_t dwEngineTime, const PixelPlane &target)
{
    EnsureSurface(target.nWidth, target.nHeight);
    const int32_t nResult = DrawFrame(dwEngineTime);
    if (nResult == 0)
        PresentTo(target);
    return nResult;
}

void SceneRenderer::GetViewInfo(int32_t (&view)[kViewWords]) const
{
    view[kViewHalfWidth] = m_view.nHalfWidth;
    view[kViewHalfHeight] = m_view.nHalfHeight;
    view[kViewScreenWidth] = m_view.nScreenWidth;
    view[kViewScreenHeight] = m_view.nScreenHeight;
    view[kViewCenterX] = m_view.nCenterX;
    view[kViewCenterY] = m_view.nCenterY;
    view[kViewWorldWidth] = m_view.nWorldWidth;
    view[kViewWorldHeight] = m_view.nWorldHeight;
}

std::unique_ptr<ISceneRenderer> CreateSceneRenderer(ResourceManager &resources)
{
    return std::make_unique<SceneRenderer>(resources);
}

}  // namespace engine
