#pragma once
// One of the scene renderer's five layers. It keeps an entry per attached
// entity, pointing at the entity's live EntityGeometry (the entity owns it and
// must stay alive until RemoveEntity), and answers which entries are in view
// (writing their screen position and in-view bits back into the geometry), in
// which order they are drawn, which screen areas changed since the last frame
// and which interactive entry lies under a point. Layer 4 also keeps the
// modal focus. UI thread only.
//
// An entry's geometry changes only through UpdateEntryGeometry: the layer
// files the entry's screen reach in its grid when the entry is added or
// updated, and a dirty frame offers a piece only the entries filed near it.
// Geometry written into the entity's block without that call is drawn at its
// new place only where the old reach's cells are redrawn. Entities keep this:
// each change they make marks them dirty, and their Refresh then passes the
// geometry here.
#include "engine/core/EngineGeometry.h"
#include "engine/core/EntityGeometry.h"
#include "engine/core/Rect.h"
#include "engine/render/EntryGrid.h"

#include <bit>
#include <cstdint>
#include <map>
#include <vector>

namespace engine {

class ResourceManager;
struct EntityTypeRecord;

// The view a layer sees, in the renderer's order of words.
struct ViewBlock {
    int32_t nHalfWidth = 0;
    int32_t nHalfHeight = 0;
    int32_t nScreenWidth = 0;
    int32_t nScreenHeight = 0;
    int32_t nCenterX = 0;
    int32_t nCenterY = 0;
    int32_t nWorldWidth = 0;
    int32_t nWorldHeight = 0;

    bool operator==(const ViewBlock &) const = default;
};

struct RenderEntry {
    uint32_t dwHandle = 0;
    uint32_t dwEntityId = 0;
    EntityGeometry snapshot;  // the geometry at the last geometry update
    EntityGeometry *pGeometry = nullptr;
    uint32_t nVisible = 0;
    uint32_t nInView = 0;
    uint32_t nForcedRedraw = 0;
    double dOpacity = 0.0;
    const EntityTypeRecord *pTypeRecord = nullptr;
    // The layer's own: the place in the depth list (kept up to date only
    // when a frame needs it), where the grid filed the entry, and the last
    // frame that took it from the grid.
    uint32_t nOrder = 0;
    uint32_t nGridStamp = 0;
    GridSpan gridSpan;
};

// An entry to draw in this frame: the box around the pieces of the frame's
// cover it meets, and those pieces (nPieceCount of the layer's piece list
// from nFirstPiece). Drawing is limited to the pieces, each drawn once; an
// item without pieces (a forced redraw, a full-screen frame) draws once
// inside its box.
struct DrawItem {
    RenderEntry entry;
    Rect box;
    uint32_t nFirstPiece = 0;
    uint32_t nPieceCount = 0;
};

class RenderLayer {
public:
    // resources: for the pixel-exact hit test (may be null: no pixel hits).
    explicit RenderLayer(ResourceManager *pResources = nullptr) : m_pResources(pResources) {}
    RenderLayer(const RenderLayer &) = delete;
    RenderLayer &operator=(const RenderLayer &) = delete;

    // Viewport and centre; re-culls every entry.
    void SetViewport(const ViewBlock &view);
    // The centre only; re-culls every entry.
    void SetCenter(const ViewBlock &view);
    void SetBounds(const Rect &bounds) { m_bounds = bounds; }

    uint32_t AddEntity(uint32_t dwEntityId, EntityGeometry *pGeometry, double dOpacity, uint32_t nVisible,
                       const EntityTypeRecord *pTypeRecord);
    void UpdateEntryGeometry(uint32_t dwHandle, uint32_t dwFloor, uint32_t nVisible, double dOpacity,
                             EntityGeometry *pGeometry);
    void UpdateEntry(uint32_t dwHandle, uint32_t dwFloor, uint32_t nVisible, double dOpacity);
    void RemoveEntity(uint32_t dwHandle);
    uint32_t SetInteractive(uint32_t dwHandle, uint32_t nFlag);
    const RenderEntry *FindEntry(uint32_t dwHandle) const;
    uint32_t GetEntityId(uint32_t dwHandle) const;

    EnginePoint ScreenToWorld(int32_t x, int32_t y) const;
    EnginePoint WorldToScreen(int32_t x, int32_t y) const;
    // A world rectangle to screen coordinates, cut to the screen; false when
    // it lies outside the view.
    bool ClipToView(Rect &rect) const;
    void MarkForRedraw(uint32_t dwHandle);

    void QueueDirty(const EntityGeometry &block) { m_pending.push_back(block); }
    bool HasPending() const { return !m_pending.empty(); }
    size_t GetPendingCount() const { return m_pending.size(); }
    // Keeps only the first pending block: every frame is drawn whole anyway,
    // and the list still says that something is pending.
    void TrimPending();
    // Merges every pending block into dirty (MergeIntoDirtyList), appends
    // each block's own rectangle to changed, and empties the pending list.
    void MergeDirty(std::vector<Rect> &dirty, std::vector<Rect> &changed);
    // Appends each pending block's own rectangle to changed, in the order
    // queued, and empties the pending list.
    void TakeChanged(std::vector<Rect> &changed);
    // Hands the pending blocks over as they are (blocks must be empty; it
    // gets them, the layer keeps the emptied list's room).
    void TakePending(std::vector<EntityGeometry> &blocks) { blocks.swap(m_pending); }
    // Appends the depth-list entries that meet a piece of cover, each with
    // the pieces it meets, in depth-list order, and the forced ones. The
    // cover is disjoint and in band order, as SplitIntoDisjointRects gives
    // it. Only the entries the grid filed near the pieces are tested, unless
    // some entry is forced or a piece lies off the screen.
    void BuildDrawList(const std::vector<Rect> &cover);
    // A frame that redraws the whole screen (nWidth x nHeight at the origin)
    // walks the depth list and draws the entries that meet it, as
    // BuildDrawList of that single piece finds them (an entry off the
    // screen is neither drawn nor advanced), each once inside it without a
    // piece list, and the forced ones. This answers for one entry whether it
    // is drawn and inside which box (the screen, or none for a forced entry
    // off it), and takes the forced redraw. Inline: such a frame asks for
    // every entry.
    enum class ScreenDraw { kSkip, kInScreen, kInNoBox };
    static ScreenDraw TakeScreenDraw(RenderEntry &entry, int64_t nWidth, int64_t nHeight)
    {
        const EntityGeometry &g = *entry.pGeometry;
        // The angle's bits but the sign: zero for 0.0 and -0.0 alone.
        const bool bTurned = (std::bit_cast<uint64_t>(g.dAngle) << 1) != 0;
        const bool bMeets = bTurned ? TurnedMeetsScreen(g, nWidth, nHeight) : MeetsScreen(g, nWidth, nHeight);
        const bool bForced = entry.nForcedRedraw != 0;
        entry.nForcedRedraw = 0;
        if (bMeets)
            return ScreenDraw::kInScreen;
        return bForced ? ScreenDraw::kInNoBox : ScreenDraw::kSkip;
    }
    // The whole depth list, each with box.
    void BuildFullDrawList(const Rect &box);
    const std::vector<DrawItem> &GetDrawList() const { return m_drawList; }
    const Rect *GetDrawPieces(const DrawItem &item) const { return m_drawPieces.data() + item.nFirstPiece; }
    void ClearDrawList()
    {
        m_drawList.clear();
        m_drawPieces.clear();
    }

    uint32_t HitTest(int32_t x, int32_t y) const;
    void SetFocus(uint32_t dwHandle);
    void ReleaseFocus(uint32_t dwHandle);
    uint32_t GetFocus() const;

    const ViewBlock &GetView() const { return m_view; }
    // The entries in drawing order.
    const std::vector<RenderEntry *> &GetDepthList() const { return m_depthList; }
    size_t GetEntryCount() const { return m_entries.size(); }

    // The dirty rectangle of a queued block (a rotated block's radius is
    // computed and stored into it when below 1). Unturned, unclipped blocks,
    // nearly all of them, are worked out here: a frame asks for hundreds.
    Rect DirtyRectOf(EntityGeometry &block) const
    {
        if (block.dAngle != 0.0 || (block.dwFlags & kGeometryClip) != 0)
            return TurnedOrClippedDirtyRectOf(block);
        const int64_t nLeft = int64_t{block.nScreenX} - (int64_t{block.nWidth} + 1) / 2;
        const int64_t nTop = int64_t{block.nScreenY} - (int64_t{block.nHeight} + 1) / 2;
        return ClampedRect(nLeft, nTop, nLeft + block.nWidth, nTop + block.nHeight);
    }

private:
    // An unturned entry's rectangle as the draw list sees it (one pixel
    // wider and taller than its size) meets a screen of nWidth x nHeight at
    // the origin. The sides are not held to 32 bits: the screen lies inside
    // that range, so the comparisons come out the same. A negative size
    // meets nothing, so for the others the half may be rounded down, and
    // nLeft < nWidth with nLeft + size + 1 > 0 is one unsigned comparison.
    static bool MeetsScreen(const EntityGeometry &g, int64_t nWidth, int64_t nHeight)
    {
        if ((g.nWidth | g.nHeight) < 0)
            return false;
        const int64_t nLeft = int64_t{g.nScreenX} - ((int64_t{g.nWidth} + 1) >> 1);
        const int64_t nTop = int64_t{g.nScreenY} - ((int64_t{g.nHeight} + 1) >> 1);
        auto spans = [](int64_t nStart, int64_t nSize, int64_t nEnd) {
            return static_cast<uint64_t>(nStart + nSize) < static_cast<uint64_t>(nEnd + nSize);
        };
        return spans(nLeft, g.nWidth, nWidth) && spans(nTop, g.nHeight, nHeight);
    }
    static bool TurnedMeetsScreen(const EntityGeometry &g, int64_t nWidth, int64_t nHeight);
    Rect TurnedOrClippedDirtyRectOf(EntityGeometry &block) const;
    bool IsVisible(EntityGeometry &geometry) const;
    bool MeetsRect(const EntityGeometry &geometry, const Rect &rect) const;
    void Recull();
    void QueueWholeScreen();
    void InsertSorted(RenderEntry &entry);
    void RemoveSorted(uint32_t dwHandle);
    uint32_t ResolveVisible(uint32_t nVisible, uint32_t nCurrent) const;
    void RefreshFocusThreshold(uint32_t dwHandle, uint32_t nVisible);
    bool HitPixel(int32_t wx, int32_t wy, const RenderEntry &entry) const;
    void AddIfMeets(RenderEntry &entry, const std::vector<Rect> &cover);
    bool CollectNearby(const std::vector<Rect> &cover);
    void RenumberDepthList();

    ResourceManager *m_pResources;
    std::vector<DrawItem> m_drawList;
    std::vector<Rect> m_drawPieces;
    ViewBlock m_view;
    int32_t m_nViewRadius = 0;
    Rect m_bounds;
    uint32_t m_dwNextHandle = 1;
    uint32_t m_dwFocus = 0;
    uint32_t m_dwHitThreshold = 0;
    std::map<uint32_t, RenderEntry> m_entries;
    // Pointers into m_entries (map nodes do not move); depth ascending, then
    // entity id.
    std::vector<RenderEntry *> m_depthList;
    // Every entry of the depth list, filed by where it reaches on the screen.
    EntryGrid m_grid;
    std::vector<RenderEntry *> m_nearby;  // a frame's entries taken from the grid
    uint32_t m_nStamp = 0;
    // Depth-list entries from here on may carry a stale nOrder.
    size_t m_nOrderFrom = 0;
    // Marked for a forced redraw since the last frame that tested every
    // entry (it may count an entry whose mark a whole-screen frame took).
    uint32_t m_nForced = 0;
    std::vector<EntityGeometry> m_pending;
    std::map<uint32_t, uint32_t> m_interactive;
    std::vector<uint32_t> m_focusStack;
};

// The rectangle test for a rotated entity: true when its turned outline
// meets rect's edges, rect holds its centre, or it holds rect's centre.
bool RotatedMeetsRect(const EntityGeometry &geometry, const Rect &rect);

}  // namespace engine
