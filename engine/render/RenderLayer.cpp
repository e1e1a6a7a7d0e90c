#include "engine/render/RenderLayer.h"

#include "engine/core/EntityTypeRecord.h"
#include "engine/core/PlaneEntity.h"
#include "engine/render/RectBands.h"
#include "engine/resource/ImageRecord.h"
#include "engine/resource/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

int32_t HalfOf(int32_t nSize) { return static_cast<int32_t>((int64_t{nSize} + 1) / 2); }

// The rectangle the draw list and the clip tests use: one pixel wider and
// taller than the entity's own size.
Rect EntityRectOf(const EntityGeometry &g)
{
    const int64_t nLeft = int64_t{g.nScreenX} - HalfOf(g.nWidth);
    const int64_t nTop = int64_t{g.nScreenY} - HalfOf(g.nHeight);
    return ClampedRect(nLeft, nTop, nLeft + g.nWidth + 1, nTop + g.nHeight + 1);
}

// A rotated entity never reaches past its bounding square (plus the
// rounding of its corners), so the exact test runs only inside it.
Rect ReachOf(const EntityGeometry &g)
{
    if (g.dAngle == 0.0)
        return EntityRectOf(g);
    const int64_t r = GetBoundingRadius(g.nWidth, g.nHeight) + 2;
    return ClampedRect(int64_t{g.nScreenX} - r, int64_t{g.nScreenY} - r, int64_t{g.nScreenX} + r + 1,
                       int64_t{g.nScreenY} + r + 1);
}

void SetInViewBits(EntityGeometry &g, bool bInView)
{
    if (bInView)
        g.dwFlags |= kGeometryInView;
    else
        g.dwFlags &= ~static_cast<uint32_t>(kGeometryInView);
}

int32_t EnsureRadius(EntityGeometry &g)
{
    if (g.nRadius < 1)
        g.nRadius = GetBoundingRadius(g.nWidth, g.nHeight);
    return g.nRadius;
}

// The world point a screen point of this view shows.
EnginePoint ToWorld(const ViewBlock &view, int32_t x, int32_t y)
{
    return {ClampTo32(int64_t{x} + view.nCenterX - view.nHalfWidth),
            ClampTo32(int64_t{y} + view.nCenterY - view.nHalfHeight)};
}

// The image pixel under a local point: the alpha byte of a true-colour
// pixel, the index against the key of a palette pixel. Points outside the
// frame, or rows the block does not hold, are no hit.
bool ImagePixelHits(const ImageRecord &image, uint32_t dwFrame, int32_t lx, int32_t ly)
{
    if (lx < 0 || ly < 0 || lx >= image.m_wWidth || ly >= image.m_wHeight)
        return false;
    const uint64_t nBytesPerPixel = image.GetBytesPerPixel();
    const uint64_t nRow = uint64_t{dwFrame & 0xFFFF} * image.m_wHeight + static_cast<uint64_t>(ly);
    const uint64_t nOffset = (nRow * image.m_wWidth + static_cast<uint64_t>(lx)) * nBytesPerPixel;
    if (nOffset + nBytesPerPixel > image.m_pixels.size())
        return false;
    const uint8_t *pPixel = image.m_pixels.data() + nOffset;
    if (nBytesPerPixel == 4)
        return pPixel[3] != 0;
    if (pPixel[0] == image.m_dwColorKey)
        return false;
    return nBytesPerPixel == 1 || pPixel[1] != 0;
}

}  // namespace

bool RotatedMeetsRect(const EntityGeometry &g, const Rect &rect)
{
    const int32_t cx = g.nScreenX, cy = g.nScreenY;
    const int32_t hw = HalfOf(g.nWidth), hh = HalfOf(g.nHeight);
    const EnginePoint corners[4] = {
        RotatePoint(cx - hw, cy - hh, cx, cy, g.dAngle, 1), RotatePoint(cx + hw, cy - hh, cx, cy, g.dAngle, 1),
        RotatePoint(cx + hw, cy + hh, cx, cy, g.dAngle, 1), RotatePoint(cx - hw, cy + hh, cx, cy, g.dAngle, 1)};
    const EnginePoint edges[4] = {
        {rect.nLeft, rect.nTop}, {rect.nRight, rect.nTop}, {rect.nRight, rect.nBottom}, {rect.nLeft, rect.nBottom}};
    for (int i = 0; i < 4; ++i) {
        const EnginePoint &a = corners[i], &b = corners[(i + 1) % 4];
        for (int j = 0; j < 4; ++j) {
            const EnginePoint &c = edges[j], &d = edges[(j + 1) % 4];
            if (SegmentIntersect(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, nullptr) != kSegmentsApart)
                return true;
        }
    }
    if (PtInRect(rect, cx, cy))
        return true;
    const int32_t rx = ClampTo32((int64_t{rect.nLeft} + rect.nRight + 1) / 2);
    const int32_t ry = ClampTo32((int64_t{rect.nTop} + rect.nBottom + 1) / 2);
    const EnginePoint back = RotatePoint(rx, ry, cx, cy, g.dAngle, 0);
    return PtInRect(EntityRectOf(g), back.x, back.y);
}

// ---- view and culling ----

void RenderLayer::SetViewport(const ViewBlock &view)
{
    const bool bMoved = view.nCenterX != m_view.nCenterX || view.nCenterY != m_view.nCenterY;
    m_view = view;
    const double dHalfW = view.nHalfWidth, dHalfH = view.nHalfHeight;
    m_nViewRadius = static_cast<int32_t>(std::sqrt(dHalfW * dHalfW + dHalfH * dHalfH) + 0.5);
    Recull();
    if (bMoved)
        QueueWholeScreen();
}

void RenderLayer::SetCenter(const ViewBlock &view)
{
    const bool bMoved = view.nCenterX != m_view.nCenterX || view.nCenterY != m_view.nCenterY;
    m_view.nCenterX = view.nCenterX;
    m_view.nCenterY = view.nCenterY;
    Recull();
    if (bMoved)
        QueueWholeScreen();
}

// Entries that left the view in a scroll queue nothing of their own, so a
// moved view repaints everything; blocks queued before stay queued.
void RenderLayer::QueueWholeScreen()
{
    EntityGeometry block;
    block.nWidth = m_view.nScreenWidth;
    block.nHeight = m_view.nScreenHeight;
    block.nScreenX = m_view.nScreenWidth / 2;
    block.nScreenY = m_view.nScreenHeight / 2;
    // Odd sizes: the half-open rectangle around the centre starts one pixel
    // early; one more pixel keeps the right and bottom edges covered.
    block.nWidth += m_view.nScreenWidth % 2;
    block.nHeight += m_view.nScreenHeight % 2;
    QueueDirty(block);
}

bool RenderLayer::IsVisible(EntityGeometry &g) const
{
    g.nScreenX = ClampTo32(int64_t{m_view.nHalfWidth} + g.nCenterX - m_view.nCenterX);
    g.nScreenY = ClampTo32(int64_t{m_view.nHalfHeight} + g.nCenterY - m_view.nCenterY);
    const int64_t hw = HalfOf(g.nWidth), hh = HalfOf(g.nHeight);
    if (g.dAngle == 0.0) {
        if (g.nScreenX + hw < 0 || g.nScreenX - hw >= m_view.nScreenWidth || g.nScreenY + hh < 0 ||
            g.nScreenY - hh >= m_view.nScreenHeight)
            return false;
    } else {
        // 64-bit squares: scripts park entities far outside the world.
        const int64_t dx = int64_t{g.nCenterX} - m_view.nCenterX;
        const int64_t dy = int64_t{g.nCenterY} - m_view.nCenterY;
        const int64_t nReach = int64_t{m_nViewRadius} + EnsureRadius(g);
        if (dx * dx + dy * dy >= nReach * nReach)
            return false;
    }
    if ((g.dwFlags & kGeometryClip) == 0)
        return true;
    const Rect clip{g.rcClip[0], g.rcClip[1], g.rcClip[2], g.rcClip[3]};
    return MeetsRect(g, clip);
}

bool RenderLayer::MeetsRect(const EntityGeometry &g, const Rect &rect) const
{
    if (g.dAngle == 0.0)
        return !IntersectRect(EntityRectOf(g), rect).IsEmpty();
    return RotatedMeetsRect(g, rect);
}

void RenderLayer::Recull()
{
    for (RenderEntry *pEntry : m_depthList)
        pEntry->nForcedRedraw = 0;
    m_depthList.clear();
    m_grid.Reset(m_view.nScreenWidth, m_view.nScreenHeight);
    m_nOrderFrom = 0;
    m_nForced = 0;
    for (auto &[dwHandle, entry] : m_entries) {
        EntityGeometry &g = *entry.pGeometry;
        const bool bInView = IsVisible(g);
        entry.nInView = bInView ? 1 : 0;
        SetInViewBits(g, bInView);
        if (!bInView)
            continue;
        entry.snapshot = g;
        if (entry.nVisible != 0)
            InsertSorted(entry);
        QueueDirty(g);
    }
}

EnginePoint RenderLayer::ScreenToWorld(int32_t x, int32_t y) const { return ToWorld(m_view, x, y); }

EnginePoint RenderLayer::WorldToScreen(int32_t x, int32_t y) const
{
    return {ClampTo32(int64_t{x} - m_view.nCenterX + m_view.nHalfWidth),
            ClampTo32(int64_t{y} - m_view.nCenterY + m_view.nHalfHeight)};
}

bool RenderLayer::ClipToView(Rect &rect) const
{
    const int64_t cx = m_view.nCenterX, cy = m_view.nCenterY, hw = m_view.nHalfWidth, hh = m_view.nHalfHeight;
    if (rect.nRight < cx - hw || rect.nLeft > cx + hw || rect.nTop > cy + hh || rect.nBottom < cy - hh)
        return false;
    const EnginePoint topLeft = WorldToScreen(rect.nLeft, rect.nTop);
    const EnginePoint bottomRight = WorldToScreen(rect.nRight, rect.nBottom);
    rect = Rect{std::max(topLeft.x, 0), std::max(topLeft.y, 0), std::min(bottomRight.x, m_view.nScreenWidth),
                std::min(bottomRight.y, m_view.nScreenHeight)};
    return true;
}

// ---- entries ----

uint32_t RenderLayer::AddEntity(uint32_t dwEntityId, EntityGeometry *pGeometry, double dOpacity, uint32_t nVisible,
                                const EntityTypeRecord *pTypeRecord)
{
    if (pGeometry == nullptr)
        return 0;
    const uint32_t dwHandle = m_dwNextHandle++;
    const bool bInView = IsVisible(*pGeometry);
    SetInViewBits(*pGeometry, bInView);
    RenderEntry &entry = m_entries[dwHandle];
    entry = RenderEntry{dwHandle, dwEntityId, *pGeometry, pGeometry, nVisible, bInView ? 1u : 0u, 0, dOpacity,
                        pTypeRecord, 0, 0, GridSpan{}};
    if (bInView && nVisible != 0) {
        InsertSorted(entry);
        QueueDirty(*pGeometry);
    }
    return dwHandle;
}

uint32_t RenderLayer::ResolveVisible(uint32_t nVisible, uint32_t nCurrent) const
{
    if (nVisible == 1 || nVisible == 0)
        return nVisible;
    return nCurrent;
}

void RenderLayer::UpdateEntryGeometry(uint32_t dwHandle, uint32_t dwFloor, uint32_t nVisible, double dOpacity,
                                      EntityGeometry *pGeometry)
{
    (void)dwFloor;
    auto it = m_entries.find(dwHandle);
    if (it == m_entries.end() || pGeometry == nullptr)
        return;
    RenderEntry &entry = it->second;
    const bool bInView = IsVisible(*pGeometry);
    const uint32_t nNewVisible = ResolveVisible(nVisible, entry.nVisible);
    const bool bWasShown = entry.nInView != 0 && entry.nVisible != 0;
    if (bWasShown)
        QueueDirty(entry.snapshot);
    if (bInView && nNewVisible != 0)
        QueueDirty(*pGeometry);
    if (bWasShown)
        RemoveSorted(dwHandle);
    entry.nVisible = nNewVisible;
    entry.nInView = bInView ? 1 : 0;
    SetInViewBits(*pGeometry, bInView);
    entry.pGeometry = pGeometry;
    entry.snapshot = *pGeometry;
    entry.dOpacity = dOpacity;
    if (bInView && nNewVisible != 0)
        InsertSorted(entry);
    RefreshFocusThreshold(dwHandle, nVisible);
}

void RenderLayer::UpdateEntry(uint32_t dwHandle, uint32_t dwFloor, uint32_t nVisible, double dOpacity)
{
    (void)dwFloor;
    auto it = m_entries.find(dwHandle);
    if (it == m_entries.end())
        return;
    RenderEntry &entry = it->second;
    const uint32_t nNewVisible = ResolveVisible(nVisible, entry.nVisible);
    if (entry.nInView != 0 && (nVisible == 1 || entry.nVisible != 0))
        QueueDirty(entry.snapshot);
    if (entry.nVisible != 0 && entry.nInView != 0)
        RemoveSorted(dwHandle);
    entry.nVisible = nNewVisible;
    entry.dOpacity = dOpacity;
    if (entry.nInView != 0 && nNewVisible != 0)
        InsertSorted(entry);
    RefreshFocusThreshold(dwHandle, nVisible);
}

// The entities pass a depth floor of 0, and 0 - 1 as an unsigned threshold
// would shut out every entry of the layer; the focused entry's own depth
// keeps the modal rule that SetFocus set up.
void RenderLayer::RefreshFocusThreshold(uint32_t dwHandle, uint32_t nVisible)
{
    if (dwHandle != m_dwFocus || m_dwFocus == 0)
        return;
    m_dwHitThreshold = static_cast<uint32_t>(m_entries.at(dwHandle).pGeometry->nDepth) - 1;
    if (nVisible == 0)
        ReleaseFocus(dwHandle);
}

void RenderLayer::RemoveEntity(uint32_t dwHandle)
{
    auto it = m_entries.find(dwHandle);
    if (it == m_entries.end())
        return;
    RenderEntry &entry = it->second;
    if (entry.nInView != 0 && entry.nVisible != 0) {
        QueueDirty(*entry.pGeometry);
        RemoveSorted(dwHandle);
    }
    m_entries.erase(it);
    m_interactive.erase(dwHandle);
    ReleaseFocus(dwHandle);
}

const RenderEntry *RenderLayer::FindEntry(uint32_t dwHandle) const
{
    auto it = m_entries.find(dwHandle);
    return it == m_entries.end() ? nullptr : &it->second;
}

uint32_t RenderLayer::GetEntityId(uint32_t dwHandle) const
{
    const RenderEntry *pEntry = FindEntry(dwHandle);
    return pEntry == nullptr ? 0 : pEntry->dwEntityId;
}

uint32_t RenderLayer::SetInteractive(uint32_t dwHandle, uint32_t nFlag)
{
    if (nFlag == 0) {
        m_interactive.erase(dwHandle);
        if (dwHandle == m_dwFocus) {
            m_dwFocus = 0;
            m_dwHitThreshold = 0;
        }
        return 1;
    }
    const RenderEntry *pEntry = FindEntry(dwHandle);
    if (pEntry == nullptr)
        return 0;
    m_interactive.emplace(dwHandle, pEntry->dwEntityId);
    return 1;
}

void RenderLayer::MarkForRedraw(uint32_t dwHandle)
{
    if (m_entries.count(dwHandle) == 0)
        return;
    auto it = std::find_if(m_depthList.begin(), m_depthList.end(),
                           [dwHandle](const RenderEntry *p) { return p->dwHandle == dwHandle; });
    if (it == m_depthList.end())
        return;
    (*it)->nForcedRedraw = 1;
    ++m_nForced;
}

// Compares the live depths of the listed entries, not their snapshots: an
// entity whose depth changed without a refresh keeps its place but still
// steers later insertions.
void RenderLayer::InsertSorted(RenderEntry &entry)
{
    if (entry.pTypeRecord == nullptr || !(entry.dOpacity > 0.0))
        return;
    const int32_t nDepth = entry.pGeometry->nDepth;
    auto it = std::find_if(m_depthList.begin(), m_depthList.end(), [&](const RenderEntry *p) {
        const int32_t nOther = p->pGeometry->nDepth;
        return nOther > nDepth || (nOther == nDepth && p->dwEntityId > entry.dwEntityId);
    });
    m_nOrderFrom = std::min(m_nOrderFrom, static_cast<size_t>(it - m_depthList.begin()));
    m_depthList.insert(it, &entry);
    m_grid.Add(entry, ReachOf(*entry.pGeometry));
}

void RenderLayer::RemoveSorted(uint32_t dwHandle)
{
    auto it = std::find_if(m_depthList.begin(), m_depthList.end(),
                           [dwHandle](const RenderEntry *p) { return p->dwHandle == dwHandle; });
    if (it == m_depthList.end())
        return;
    // The listed copy carried the forced redraw; a new copy starts without.
    (*it)->nForcedRedraw = 0;
    m_grid.Remove(**it);
    m_nOrderFrom = std::min(m_nOrderFrom, static_cast<size_t>(it - m_depthList.begin()));
    m_depthList.erase(it);
}

// ---- dirty rectangles ----

Rect RenderLayer::TurnedOrClippedDirtyRectOf(EntityGeometry &block) const
{
    Rect rect;
    const int64_t x = block.nScreenX, y = block.nScreenY;
    if (block.dAngle != 0.0) {
        const int64_t r = EnsureRadius(block);
        rect = ClampedRect(x - r, y - r, x + r, y + r);
    } else {
        const int64_t nLeft = x - HalfOf(block.nWidth), nTop = y - HalfOf(block.nHeight);
        rect = ClampedRect(nLeft, nTop, nLeft + block.nWidth, nTop + block.nHeight);
    }
    if ((block.dwFlags & kGeometryClip) == 0)
        return rect;
    const int64_t ox = m_bounds.nLeft, oy = m_bounds.nTop;
    const Rect clip = ClampedRect(block.rcClip[0] - ox, block.rcClip[1] - oy, block.rcClip[2] - ox,
                                  block.rcClip[3] - oy);
    return IntersectRect(rect, clip);
}

void RenderLayer::TrimPending()
{
    if (m_pending.size() > 1)
        m_pending.resize(1);
}

void RenderLayer::MergeDirty(std::vector<Rect> &dirty, std::vector<Rect> &changed)
{
    const size_t nFirst = changed.size();
    TakeChanged(changed);
    for (size_t i = nFirst; i < changed.size(); ++i)
        MergeIntoDirtyList(changed[i], dirty);
}

void RenderLayer::TakeChanged(std::vector<Rect> &changed)
{
    for (EntityGeometry &block : m_pending)
        changed.push_back(DirtyRectOf(block));
    m_pending.clear();
}

void RenderLayer::BuildDrawList(const std::vector<Rect> &cover)
{
    if (m_nForced == 0 && CollectNearby(cover))
        return;
    m_nForced = 0;
    for (RenderEntry *pEntry : m_depthList)
        AddIfMeets(*pEntry, cover);
}

// The entries near the pieces, tested in depth-list order: a few are sorted
// by their places, many are found by a walk of the list that tests only
// those the grid gave (cheaper than sorting most of the list).
bool RenderLayer::CollectNearby(const std::vector<Rect> &cover)
{
    m_nearby.clear();
    if (++m_nStamp == 0) {
        for (auto &[dwHandle, entry] : m_entries)
            entry.nGridStamp = 0;
        m_nStamp = 1;
    }
    if (!m_grid.Collect(cover, m_nStamp, m_nearby))
        return false;
    // Sorting k nearby entries costs about k log2 k comparisons, each
    // reaching through two pointers; the walk tests the stamp of every one
    // of the n listed entries, in a row. At the hundreds to few thousands of
    // entries a table lists, log2 k lies between 4 and 9, so the sort stops
    // paying once the nearby ones are about an eighth of the list: sorted
    // while fewer than one in kMostNearbyToSortOneIn.
    constexpr size_t kMostNearbyToSortOneIn = 8;
    if (m_nearby.size() * kMostNearbyToSortOneIn < m_depthList.size()) {
        RenumberDepthList();
        std::sort(m_nearby.begin(), m_nearby.end(),
                  [](const RenderEntry *a, const RenderEntry *b) { return a->nOrder < b->nOrder; });
        for (RenderEntry *pEntry : m_nearby)
            AddIfMeets(*pEntry, cover);
        return true;
    }
    for (RenderEntry *pEntry : m_depthList) {
        if (pEntry->nGridStamp == m_nStamp)
            AddIfMeets(*pEntry, cover);
    }
    return true;
}

void RenderLayer::RenumberDepthList()
{
    for (size_t i = m_nOrderFrom; i < m_depthList.size(); ++i)
        m_depthList[i]->nOrder = static_cast<uint32_t>(i);
    m_nOrderFrom = m_depthList.size();
}

void RenderLayer::AddIfMeets(RenderEntry &entry, const std::vector<Rect> &cover)
{
    const EntityGeometry &g = *entry.pGeometry;
    const Rect reach = ReachOf(g);
    // The item (a copy of the entry) is made only for entries drawn: most
    // of a dirty frame's entries meet no piece.
    const uint32_t nFirstPiece = static_cast<uint32_t>(m_drawPieces.size());
    Rect box;
    // The pieces' bottoms never decrease: skip those above the reach, stop
    // at the first below it.
    auto it = reach.IsEmpty() ? cover.end()
                              : std::partition_point(cover.begin(), cover.end(),
                                                     [&](const Rect &d) { return d.nBottom <= reach.nTop; });
    for (; it != cover.end() && it->nTop < reach.nBottom; ++it) {
        const Rect &d = *it;
        if (d.nLeft >= reach.nRight || reach.nLeft >= d.nRight)
            continue;
        if (g.dAngle == 0.0 || RotatedMeetsRect(g, d)) {
            box = UnionRect(box, d);
            m_drawPieces.push_back(d);
        }
    }
    const uint32_t nPieceCount = static_cast<uint32_t>(m_drawPieces.size()) - nFirstPiece;
    const bool bForced = entry.nForcedRedraw != 0;
    entry.nForcedRedraw = 0;
    if (bForced || nPieceCount != 0)
        m_drawList.push_back(DrawItem{entry, box, nFirstPiece, nPieceCount});
}

bool RenderLayer::TurnedMeetsScreen(const EntityGeometry &g, int64_t nWidth, int64_t nHeight)
{
    const Rect screen{0, 0, static_cast<int32_t>(nWidth), static_cast<int32_t>(nHeight)};
    return !IntersectRect(ReachOf(g), screen).IsEmpty() && RotatedMeetsRect(g, screen);
}

void RenderLayer::BuildFullDrawList(const Rect &box)
{
    ClearDrawList();
    m_nForced = 0;
    for (RenderEntry *pEntry : m_depthList) {
        pEntry->nForcedRedraw = 0;
        m_drawList.push_back({*pEntry, box, 0, 0});
    }
}

// ---- hit test and focus ----

uint32_t RenderLayer::HitTest(int32_t x, int32_t y) const
{
    const EnginePoint world = ToWorld(m_view, x, y);
    uint32_t dwBest = 0;
    uint32_t dwThreshold = m_dwHitThreshold;
    for (const auto &[dwHandle, dwEntityId] : m_interactive) {
        const RenderEntry *pEntry = FindEntry(dwHandle);
        if (pEntry == nullptr || pEntry->nVisible == 0 || pEntry->nInView == 0)
            continue;
        const EntityGeometry &g = *pEntry->pGeometry;
        const EnginePoint p =
            g.dAngle != 0.0 ? RotatePoint(world.x, world.y, g.nCenterX, g.nCenterY, g.dAngle, 0) : world;
        const int64_t hw = HalfOf(g.nWidth), hh = HalfOf(g.nHeight);
        if (!(p.x > g.nCenterX - hw && p.x < g.nCenterX + hw && p.y > g.nCenterY - hh && p.y < g.nCenterY + hh))
            continue;
        const uint32_t dwDepth = static_cast<uint32_t>(g.nDepth);
        if (dwDepth <= dwThreshold)
            continue;
        if ((g.dwFlags & kGeometryPixelHit) != 0 && !HitPixel(world.x, world.y, *pEntry))
            continue;
        dwBest = dwEntityId;
        dwThreshold = dwDepth;
    }
    return dwBest;
}

namespace {

// A plane hits where its canvas pixel carries any alpha; a point past the
// canvas (an entity shown larger than it) does not.
bool PlanePixelHits(const EntityTypeRecord &typeRecord, int32_t lx, int32_t ly)
{
    const auto *pPlane = dynamic_cast<const PlaneTypeRecord *>(&typeRecord);
    if (pPlane == nullptr || lx >= pPlane->canvas.m_wWidth || ly >= pPlane->canvas.m_wHeight)
        return false;
    size_t nIndex = (size_t(ly) * pPlane->canvas.m_wWidth + size_t(lx)) * 4 + 3;
    return nIndex < pPlane->canvas.m_pixels.size() && pPlane->canvas.m_pixels[nIndex] != 0;
}

}  // namespace

// Samples the frame as stored, ignoring the entity's source rectangle and
// scaling: the game's pixel-exact entities show whole frames unscaled.
bool RenderLayer::HitPixel(int32_t wx, int32_t wy, const RenderEntry &entry) const
{
    const EntityGeometry &g = *entry.pGeometry;
    const EnginePoint p = g.dAngle != 0.0 ? RotatePoint(wx, wy, g.nCenterX, g.nCenterY, g.dAngle, 0)
                                          : EnginePoint{wx, wy};
    const int64_t lx = int64_t{p.x} + HalfOf(g.nWidth) - g.nCenterX;
    const int64_t ly = int64_t{p.y} + HalfOf(g.nHeight) - g.nCenterY;
    if (lx < 0 || ly < 0 || lx > UINT16_MAX || ly > UINT16_MAX)
        return false;
    if (entry.pTypeRecord != nullptr && entry.pTypeRecord->dwType == kEntityPlane)
        return PlanePixelHits(*entry.pTypeRecord, static_cast<int32_t>(lx), static_cast<int32_t>(ly));
    if (entry.pTypeRecord == nullptr || entry.pTypeRecord->dwType != kEntityImage || m_pResources == nullptr)
        return false;
    const auto *pImageType = dynamic_cast<const ImageTypeRecord *>(entry.pTypeRecord);
    if (pImageType == nullptr || pImageType->image.dwResourceId == 0)
        return false;
    const ImageRecord *pImage = m_pResources->GetImage(pImageType->image.dwResourceId);
    if (pImage == nullptr)
        return false;
    return ImagePixelHits(*pImage, pImageType->image.dwFrame, static_cast<int32_t>(lx), static_cast<int32_t>(ly));
}

void RenderLayer::SetFocus(uint32_t dwHandle)
{
    if (dwHandle == 0) {
        m_dwFocus = 0;
        m_dwHitThreshold = 0;
        m_focusStack.clear();
        return;
    }
    const RenderEntry *pEntry = FindEntry(dwHandle);
    if (dwHandle == m_dwFocus || pEntry == nullptr)
        return;
    ReleaseFocus(dwHandle);
    m_focusStack.push_back(dwHandle);
    m_dwFocus = dwHandle;
    m_dwHitThreshold = static_cast<uint32_t>(pEntry->pGeometry->nDepth) - 1;
}

void RenderLayer::ReleaseFocus(uint32_t dwHandle)
{
    auto it = std::find(m_focusStack.begin(), m_focusStack.end(), dwHandle);
    if (it == m_focusStack.end())
        return;
    const bool bWasTop = it + 1 == m_focusStack.end();
    m_focusStack.erase(it);
    if (!bWasTop)
        return;
    const RenderEntry *pTop = m_focusStack.empty() ? nullptr : FindEntry(m_focusStack.back());
    if (pTop == nullptr) {
        m_dwFocus = 0;
        m_dwHitThreshold = 0;
        return;
    }
    m_dwFocus = pTop->dwHandle;
    m_dwHitThreshold = static_cast<uint32_t>(pTop->pGeometry->nDepth) - 1;
}

uint32_t RenderLayer::GetFocus() const { return m_dwFocus == 0 ? 0 : GetEntityId(m_dwFocus); }

}  // namespace engine
