/*
 * Keeps entries per layer in handle order and turns them into hit tests and whole-frame box
 * paintings. Adding, updating, removing or invalidating sets m_bPending; Paint waits for that flag
 * and a non-empty target, then clears it, redraws everything and raises the flag that
 * TakeScreenChanged reads and resets. Entries only borrow their geometry and type record, which
 * are read at hit-test or paint time, so both must outlive the entry. Moving a geometry without an
 * update call schedules no frame.
 */
#include "engine/testing/StandInRenderer.h"

#include "engine/core/EntityGeometry.h"
#include "engine/core/EntityTypeRecord.h"

#include <algorithm>

namespace engine {

namespace {

bool IsLayer(int32_t nLayer)
{
    return nLayer >= 0 && nLayer < kLayerCount;
}

}  // namespace

// Answers null for a bad layer or an unknown handle, which is how the callers turn stale handles
// into no-ops. The pointer holds until its entry is erased, because std::map does not move its
// nodes.
StandInRenderer::Entry *StandInRenderer::FindEntry(int32_t nLayer, uint32_t dwHandle)
{
    if (!IsLayer(nLayer))
        return nullptr;
    auto it = m_layers[nLayer].find(dwHandle);
    return it != m_layers[nLayer].end() ? &it->second : nullptr;
}

uint32_t StandInRenderer::AddEntity(int32_t nLayer, uint32_t dwEntityId, EntityGeometry *pGeometry, double dOpacity,
                                    uint32_t nVisible, const EntityTypeRecord *pTypeRecord)
{
    if (!IsLayer(nLayer))
        return 0;
    // Each layer counts its own handles from 1, so 0 stays free as the failure answer. A handle
    // means something only together with its layer.
    uint32_t dwHandle = ++m_nextHandle[nLayer];
    m_layers[nLayer][dwHandle] = Entry {dwEntityId, pGeometry, pTypeRecord, dOpacity, nVisible, false};
    m_bPending = true;
    return dwHandle;
}

void StandInRenderer::UpdateEntry(int32_t nLayer, uint32_t dwHandle, uint32_t, uint32_t nVisible, double dOpacity)
{
    if (Entry *pEntry = FindEntry(nLayer, dwHandle)) {
        pEntry->nVisible = nVisible;
        pEntry->dOpacity = dOpacity;
        m_bPending = true;
    }
}

void StandInRenderer::UpdateEntryGeometry(int32_t nLayer, uint32_t dwHandle, uint32_t dwDepthFloor,
                                          uint32_t nVisible, double dOpacity, EntityGeometry *pGeometry)
{
    if (Entry *pEntry = FindEntry(nLayer, dwHandle)) {
        // The pointer is stored here; UpdateEntry finds the same entry again, sets the rest and
        // asks for the frame.
        pEntry->pGeometry = pGeometry;
        UpdateEntry(nLayer, dwHandle, dwDepthFloor, nVisible, dOpacity);
    }
}

void StandInRenderer::RemoveEntity(int32_t nLayer, uint32_t dwHandle)
{
    if (IsLayer(nLayer) && m_layers[nLayer].erase(dwHandle) != 0)
        m_bPending = true;
}

uint32_t StandInRenderer::SetInteractive(int32_t nLayer, uint32_t dwHandle, uint32_t nFlag)
{
    Entry *pEntry = FindEntry(nLayer, dwHandle);
    // With no such entry, switching off counts as done (1) and switching on as failed (0).
    if (pEntry == nullptr)
        return nFlag != 0 ? 0 : 1;
    pEntry->bInteractive = nFlag != 0;
    return 1;
}

uint32_t StandInRenderer::GetEntityId(int32_t nLayer, uint32_t dwHandle)
{
    Entry *pEntry = FindEntry(nLayer, dwHandle);
    return pEntry != nullptr ? pEntry->dwEntityId : 0;
}

uint32_t StandInRenderer::HitTest(int32_t x, int32_t y)
{
    for (int32_t nLayer = kLayerCount - 1; nLayer >= 1; --nLayer) {
        const Entry *pBest = nullptr;
        for (const auto &[dwHandle, entry] : m_layers[nLayer]) {
            // Opacity is not looked at: a shown entry at opacity 0 can still be hit, although
            // Paint leaves it out.
            if (!entry.bInteractive || entry.nVisible == 0 || entry.pGeometry == nullptr)
                continue;
            const EntityGeometry &g = *entry.pGeometry;
            // Odd sizes round towards the left and top: width 5 at centre 10 starts at 10 - 3 = 7
            // and covers 7 to 11, the right edge being exclusive. FillBox must round the same way,
            // or hits would miss the painted box.
            int32_t nLeft = g.nCenterX - (g.nWidth + 1) / 2, nTop = g.nCenterY - (g.nHeight + 1) / 2;
            if (x < nLeft || y < nTop || x >= nLeft + g.nWidth || y >= nTop + g.nHeight)
                continue;
            // On equal depth the higher handle wins, the entry Paint draws last and so on top.
            if (pBest == nullptr || g.nDepth >= pBest->pGeometry->nDepth)
                pBest = &entry;
        }
        if (pBest != nullptr)
            return pBest->dwEntityId;
    }
    return 0;
}

void StandInRenderer::SetFocus(uint32_t dwHandle)
{
    m_focus.push_back(dwHandle);
}

void StandInRenderer::ReleaseFocus(uint32_t dwHandle)
{
    // Drops every occurrence, wherever it stands, so the focus falls back to the latest holder
    // still listed.
    m_focus.erase(std::remove(m_focus.begin(), m_focus.end(), dwHandle), m_focus.end());
}

uint32_t StandInRenderer::GetFocus()
{
    // Focus handles belong to kFocusLayer. If the entry has been removed but not released, the
    // answer is 0.
    return m_focus.empty() ? 0 : GetEntityId(kFocusLayer, m_focus.back());
}

EnginePoint StandInRenderer::ScreenToWorld(int32_t, int32_t x, int32_t y)
{
    return {x, y};
}

void StandInRenderer::Init(int32_t nWidth, int32_t nHeight)
{
    m_view[kViewHalfWidth] = nWidth / 2;
    m_view[kViewHalfHeight] = nHeight / 2;
    m_view[kViewScreenWidth] = nWidth;
    m_view[kViewScreenHeight] = nHeight;
    m_view[kViewCenterX] = nWidth / 2;
    m_view[kViewCenterY] = nHeight / 2;
    m_view[kViewWorldWidth] = nWidth;
    m_view[kViewWorldHeight] = nHeight;
    InvalidateAll();
}

uint32_t StandInRenderer::ColorOf(const Entry &entry)
{
    const EntityTypeRecord *pRecord = entry.pTypeRecord;
    if (pRecord != nullptr && pRecord->dwType == kEntityImage) {
        uint32_t dwBack = static_cast<const ImageTypeRecord *>(pRecord)->image.dwBackColor;
        // A back colour of 0 counts as none here and gets the colour made from the id.
        if (dwBack != kNoBackColor && dwBack != 0)
            return ColorRefToOpaquePixel(dwBack);
    }
    // A stable, bright colour per entity.
    uint32_t h = entry.dwEntityId * 2654435761u;
    // The OR keeps each channel at 64 or more. Id 1 gives h = 0x9E3779B1, the middle part 0x9E3779
    // and the pixel 0xFFDE7779.
    return 0xFF000000u | ((h >> 8) & 0xFFFFFF) | 0x404040;
}

void StandInRenderer::FillBox(const PixelPlane &target, const EntityGeometry &g, uint32_t dwPixel) const
{
    // Widened before the subtraction, so a centre near the int32 limits does not wrap.
    int64_t nLeft = static_cast<int64_t>(g.nCenterX) - (g.nWidth + 1) / 2;
    int64_t nTop = static_cast<int64_t>(g.nCenterY) - (g.nHeight + 1) / 2;
    int64_t x0 = std::max<int64_t>(nLeft, 0), y0 = std::max<int64_t>(nTop, 0);
    int64_t x1 = std::min<int64_t>(nLeft + std::max(g.nWidth, 0), target.nWidth);
    int64_t y1 = std::min<int64_t>(nTop + std::max(g.nHeight, 0), target.nHeight);
    for (int64_t y = y0; y < y1; ++y)
        std::fill(target.GetRow(static_cast<int32_t>(y)) + x0, target.GetRow(static_cast<int32_t>(y)) + x1, dwPixel);
}

int32_t StandInRenderer::Paint(uint32_t, const PixelPlane &target)
{
    // An empty target leaves m_bPending set, so the frame is still due when a usable target
    // arrives.
    if (!m_bPending || target.IsEmpty())
        return -1;
    m_bPending = false;
    ++m_nPaints;
    // The screen follows the size of the facade's surface.
    if (target.nWidth != m_view[kViewScreenWidth] || target.nHeight != m_view[kViewScreenHeight]) {
        m_view[kViewScreenWidth] = target.nWidth;
        m_view[kViewScreenHeight] = target.nHeight;
        m_view[kViewHalfWidth] = target.nWidth / 2;
        m_view[kViewHalfHeight] = target.nHeight / 2;
    }
    // Fills the surface as one run, which relies on rows lying back to back without padding.
    std::fill(target.pPixels, target.pPixels + static_cast<int64_t>(target.nWidth) * target.nHeight,
              ColorRefToOpaquePixel(m_dwFillColor));
    for (int32_t nLayer = 1; nLayer < kLayerCount; ++nLayer) {
        std::vector<const Entry *> order;
        for (const auto &[dwHandle, entry] : m_layers[nLayer]) {
            // Opacity is only a threshold: a box at 0.1 is painted as solid as one at 1.0.
            if (entry.nVisible != 0 && entry.pGeometry != nullptr && entry.dOpacity > 0.0)
                order.push_back(&entry);
        }
        // The sort must be stable, so that equal depths stay in handle order and agree with
        // HitTest.
        std::stable_sort(order.begin(), order.end(),
                         [](const Entry *a, const Entry *b) { return a->pGeometry->nDepth < b->pGeometry->nDepth; });
        for (const Entry *pEntry : order)
            FillBox(target, *pEntry->pGeometry, ColorOf(*pEntry));
    }
    m_dirty.assign(1, Rect {0, 0, target.nWidth, target.nHeight});
    m_bScreenChanged = 1;
    return 0;
}

uint32_t StandInRenderer::TakeScreenChanged()
{
    uint32_t bChanged = m_bScreenChanged;
    m_bScreenChanged = 0;
    return bChanged;
}

uint32_t StandInRenderer::SetBackgroundMode(uint32_t dwMode)
{
    m_dwBackgroundMode = dwMode;
    return 999999;
}

// The rectangle is ignored because Paint redraws the whole frame anyway. The screen counts as
// changed at once, before that Paint.
void StandInRenderer::InvalidateRect(int32_t, int32_t, int32_t, int32_t)
{
    m_bPending = true;
    m_bScreenChanged = 1;
}

void StandInRenderer::InvalidateAll()
{
    InvalidateRect(0, 0, m_view[kViewScreenWidth], m_view[kViewScreenHeight]);
}

void StandInRenderer::GetViewInfo(int32_t (&view)[kViewWords]) const
{
    std::copy(std::begin(m_view), std::end(m_view), view);
}

// A frame is scheduled whatever the redraw argument says. The centre is only reported by
// GetViewInfo; painting and hit tests do not use it.
void StandInRenderer::SetViewCenter(int32_t x, int32_t y, uint32_t)
{
    m_view[kViewCenterX] = x;
    m_view[kViewCenterY] = y;
    InvalidateAll();
}

void StandInRenderer::ScrollBy(int32_t dx, int32_t dy)
{
    SetViewCenter(m_view[kViewCenterX] + dx, m_view[kViewCenterY] + dy, 1);
}

}  // namespace engine
