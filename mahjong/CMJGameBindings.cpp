// The tile entity pool's bindings to tile records, the own tiles' controls
// and what their events do (hover, discard, chi and gang choices, the
// right-button drag), and the refresh of the rows by kind.
#include "mahjong/CMJGame.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/core/ImageEntity.h"
#include "platform/GbkText.h"

#include <cstdio>

namespace {

using engine::kNoBackColor;
// A dragged tile is drawn at this depth; OnTileDrop puts back the depth saved when the drag began.
constexpr int32_t kDragDepth = 2900;
// Only the first own hand records can be raised or laid out.
constexpr int32_t kOwnChoiceTiles = 14;
// Passed to RefreshRows in place of a row kind to ask for every row at once.
constexpr int32_t kAllRows = 100;

// SetTileControlEvents attaches these numbers to a control's events; 0 in their place means the
// event has no command.
enum TileCommand : int32_t {
    kCmdLookerEnter = 210011,
    kCmdLookerLeave = 210012,
    kCmdTileEnter = 210013,
    kCmdTileLeave = 210014,
    kCmdTileClickMode1 = 210015,
    kCmdTileGangChoice = 210016,
    kCmdTileChiChoice = 210017,
    kCmdTileDiscard = 210018,
    kCmdTileDragStart = 210019,
    kCmdTileDrag = 210020,
    kCmdTileDrop = 210021,
};

bool IsOwnConcealed(const MJTile &tile) { return tile.bUsed != 0 && tile.bInHand != 0; }

}  // namespace

// The search starts at 1 because 0 stands for "no binding" in a tile's nObject. The entry is not
// claimed here: it counts as free until its kind word is set, so a second call before that returns
// the same one.
int32_t CMJGame::FindFreeBinding()
{
    for (size_t i = 1; i < kBindingCount; ++i) {
        if (m_bindings[i].words[kBindKind] == 0)
            return static_cast<int32_t>(i);
    }
    WriteTableLog(platform::Gbk(u8"实体请求错误，已无空闲实体!"));
    return 0;
}

// The result is one more than the array index, so slot 0 comes back as 1 and 0 can mean failure.
// GetBindingControl takes the 1 off again.
int32_t CMJGame::FindFreeTileControl()
{
    for (size_t i = 0; i < kTileControlCount; ++i) {
        if (m_tileControls[i] != nullptr && m_tileControls[i]->GetEntityId() == 0)
            return static_cast<int32_t>(i + 1);
    }
    WriteTableLog(platform::Gbk(u8"控件请求错误，已无空闲实体!"));
    return 0;
}

// Goes from a pool entry back to its record by the kind, seat and index stored at binding time.
// Null comes back for a bad or free entry, and also when the stored words address no record.
MJTile *CMJGame::LookupBoundTile(int32_t nEntry)
{
    if (nEntry < 1 || nEntry >= static_cast<int32_t>(kBindingCount))
        return nullptr;
    const auto &words = m_bindings[static_cast<size_t>(nEntry)].words;
    if (words[kBindKind] == 0)
        return nullptr;
    return LookupTile(words[kBindKind], words[kBindSeat], words[kBindIndex]);
}

engine::GameControl *CMJGame::GetBindingControl(int32_t nEntry) const
{
    if (nEntry < 1 || nEntry >= static_cast<int32_t>(kBindingCount))
        return nullptr;
    const int32_t nControl = m_bindings[static_cast<size_t>(nEntry)].words[kBindControl];
    return nControl >= 1 ? GetTileControl(static_cast<size_t>(nControl - 1)) : nullptr;
}

// Needs an entry that is in use and already has a control; otherwise it logs and changes nothing.
// The click command depends on the clock and the hand at this moment, so it has to be set again
// when they change.
void CMJGame::SetTileControlEvents(int32_t nEntry)
{
    if (nEntry < 1 || nEntry >= static_cast<int32_t>(kBindingCount) ||
        m_bindings[static_cast<size_t>(nEntry)].words[kBindKind] == 0) {
        WriteTableLog(platform::Gbk(u8"麻将牌控件设置错误，一个为空的麻将结构!"));
        return;
    }
    engine::GameControl *pControl = GetBindingControl(nEntry);
    if (pControl == nullptr) {
        WriteTableLog(platform::Gbk(u8"麻将牌控件设置错误，麻将控件未绑定!"));
        return;
    }
    // The control points into the binding array from here on; ReleaseBinding clears that pointer
    // when the entry is given up.
    pControl->SetOwnedData(&m_bindings[static_cast<size_t>(nEntry)]);
    if (IsOnlooker()) {
        // A pooled control may carry a player's events from an earlier use.
        for (uint32_t dwCode : {engine::kEventRightDown, engine::kEventRightUp, engine::kEventRightDrag,
                                engine::kEventClick})
            SetControlEvent(pControl, dwCode, 0);
        SetControlEvent(pControl, engine::kEventEnter, kCmdLookerEnter);
        SetControlEvent(pControl, engine::kEventLeave, kCmdLookerLeave);
        return;
    }
    SetControlEvent(pControl, engine::kEventEnter, kCmdTileEnter);
    SetControlEvent(pControl, engine::kEventLeave, kCmdTileLeave);
    SetControlEvent(pControl, engine::kEventRightDown, kCmdTileDragStart);
    SetControlEvent(pControl, engine::kEventRightUp, kCmdTileDrop);
    SetControlEvent(pControl, engine::kEventRightDrag, kCmdTileDrag);
    // Zero is passed on as well, so that a reused control loses the click command of its earlier
    // turn.
    int32_t nClick = 0;
    if (GetClock().nPointTo == kPointToOwnSeat) {
        switch (GetClockField()) {
        case kFieldChi: nClick = kCmdTileChiChoice; break;
        case kFieldPeng: nClick = kCmdTileClickMode1; break;
        case kFieldGang: nClick = kCmdTileGangChoice; break;
        // Outside a chi, peng or gang choice, a click discards only while a drawn tile is held.
        case kFieldNone: nClick = HasDrawnTile(kOwnSeat) != 0 ? kCmdTileDiscard : 0; break;
        default: break;
        }
    } else if (m_bDealShowing && HasDrawnTile(kOwnSeat) != 0) {
        // The banker's hand shows before its turn opens: the click is kept.
        nClick = kCmdTileDiscard;
    }
    SetControlEvent(pControl, engine::kEventClick, nClick);
}

// Chooses the commands of all bound tiles afresh. An onlooker's hover events do not depend on the
// turn, so they can stay as they are.
void CMJGame::ResetTileControlEvents()
{
    if (IsOnlooker())
        return;
    for (size_t i = 1; i < kBindingCount; ++i) {
        if (m_bindings[i].words[kBindKind] == 0)
            continue;
        const engine::GameControl *pControl = GetBindingControl(static_cast<int32_t>(i));
        if (pControl != nullptr && pControl->GetEntityId() != 0)
            SetTileControlEvents(static_cast<int32_t>(i));
    }
}

// Compares each entry in use with its tile record and frees those that no longer match. It binds
// nothing itself.
void CMJGame::CheckBindings()
{
    for (size_t i = 1; i < kBindingCount; ++i) {
        const auto &w = m_bindings[i].words;
        if (w[kBindKind] == 0)
            continue;
        MJTile *pTile = LookupBoundTile(static_cast<int32_t>(i));
        const int32_t nEntry = static_cast<int32_t>(i);
        if (pTile == nullptr) {
            // A kind that addresses no record cannot be bound; free the entry.
            MJTile none {};
            ReleaseBinding(&none, nEntry);
            continue;
        }
        const MJTile &t = *pTile;
        // A shown-hand entry is stale once its tile is melded or has left the hand. A hidden-hand
        // entry is stale in the opposite case, when its tile is unmelded and in the hand.
        const bool bGone = t.bUsed == 0 ||
                           (w[kBindKind] == kRowHandShown && (t.nMeldType != 0 || t.bInHand == 0)) ||
                           (w[kBindKind] == kRowHandHidden && t.nMeldType == 0 && t.bInHand == 1);
        // The words hold the record's look as it was when bound. Code that changes a tile and
        // moves its entity itself must update the matching word too, or the entry is released
        // here.
        const bool bChanged = t.nShow != w[kBindShow] || t.nDirection != w[kBindDirection] ||
                              t.nFace != w[kBindFace] || t.bDisabled != w[kBindDisabled] ||
                              t.nPlace != w[kBindSeat] || t.bRaised != w[kBindRaised];
        // When the record matches but names another entry, two entries lead to one tile; that is
        // only logged, and both stay in use.
        if (bGone || bChanged) {
            ReleaseBinding(pTile, nEntry);
        } else if (t.nObject != nEntry) {
            char line[128];
            std::snprintf(line, sizeof(line), "%s:mj->nObject:%d,i:%d\r\n",
                          platform::Gbk(u8"麻将实体绑定错误，一个重复的可用绑定").c_str(), t.nObject, nEntry);
            WriteTableLog(line);
        }
    }
}

// Unlinks tile, entity and control, and makes the entry free for FindFreeBinding. A null pTile is
// accepted. The entity is only hidden and its pointer stays in the entry for the next use.
void CMJGame::ReleaseBinding(MJTile *pTile, int32_t nEntry)
{
    if (nEntry < 1 || nEntry >= static_cast<int32_t>(kBindingCount))
        return;
    EntityBinding &binding = m_bindings[static_cast<size_t>(nEntry)];
    if (pTile != nullptr)
        pTile->nObject = 0;
    binding.words[kBindKind] = 0;
    binding.words[kBindFace] = kFaceReleased;
    if (engine::GameEntity *pEntity = binding.pEntity) {
        // Transparency and back colour go back to their defaults so that the next tile shown by
        // this entity does not inherit them.
        pEntity->SetAlpha(1.0);
        engine::ImageEntity(*pEntity).SetBackColor(kNoBackColor);
        ShowEntity(pEntity, 0);
    }
    // The control is found through the entry's control word, so that word may be zeroed only after
    // this block.
    if (engine::GameControl *pControl = GetBindingControl(nEntry)) {
        UnbindControl(pControl->GetId());
        pControl->SetOwnedData(nullptr);
    }
    binding.words[kBindControl] = 0;
    // A drag cannot outlive the entry it moves. EndTileDrag does nothing if the drag is already
    // over.
    if (m_drag.nEntry == nEntry)
        EndTileDrag();
}

void CMJGame::ReleaseTileBinding(MJTile *pTile)
{
    if (pTile != nullptr && pTile->nObject != 0)
        ReleaseBinding(pTile, pTile->nObject);
}

void CMJGame::ReleaseAllBindings()
{
    for (size_t i = 1; i < kBindingCount; ++i) {
        if (m_bindings[i].words[kBindKind] != 0)
            ReleaseBinding(LookupBoundTile(static_cast<int32_t>(i)), static_cast<int32_t>(i));
    }
}

// Redraws the rows of one kind, or all of them for kAllRows, then refreshes the entities of the
// matching entries. Hands are rebuilt for the chairs in play, while discards, flowers and current
// tiles run over every seat.
void CMJGame::RefreshRows(int32_t nKind)
{
    // The full refresh leaves the cloth alone: the renderer keeps its scaled
    // picture current through every new size, view centre and background, so
    // scaling it again drew the same pixels at the cost of a decode and a
    // screen-sized scale, twice while the table starts.
    const bool bAll = nKind == kAllRows;
    if (bAll || nKind == kRowWall)
        ShowWall();
    if (bAll || nKind == kRowHandShown) {
        for (int32_t nChair = 0; nChair < GetChairCount(); ++nChair)
            RebuildHands(ChairToSeat(nChair));
    }
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        if (bAll || nKind == kRowDiscard)
            ShowDiscards(nSeat);
        if (bAll || nKind == kRowFlower)
            ShowFlowerRow(nSeat);
        if (bAll || nKind == kRowCurrent)
            ShowCurrentTile(nSeat);
    }
    if (bAll) {
        RefreshClock();
        for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat)
            ShowSeatText(nSeat);
    }
    // Only the entries of one set of tiles are refreshed, as they always were.
    const size_t nLast = std::min(static_cast<size_t>(std::max(GetTileFaceCount(), 0)), kBindingCount);
    for (size_t i = 0; i < nLast; ++i) {
        if ((bAll || m_bindings[i].words[kBindKind] == nKind) && m_bindings[i].pEntity != nullptr)
            m_bindings[i].pEntity->Refresh();
    }
}

// Changes only the height of the tile. The entry is used as an index unchecked, so the caller must
// pass a valid one.
void CMJGame::MoveTileToLine(int32_t nEntry, int32_t nLineY)
{
    engine::GameEntity *pEntity = m_bindings[static_cast<size_t>(nEntry)].pEntity;
    if (pEntity != nullptr)
        MoveEntity(pEntity, pEntity->GetX(), nLineY);
}

void CMJGame::OnTileDiscardClick(MJTile &tile, int32_t nEntry)
{
    if (IsOnlooker())
        return;
    // Any click by a player resets the count, even one on a disabled tile.
    m_nTimeOuts = 0;
    if (tile.bDisabled != 0)
        return;
    // While the deal is still showing, only the face is remembered and no move is made.
    if (m_bDealShowing) {
        m_nKeptDiscardFace = tile.nFace;
        return;
    }
    const int32_t nPos = m_bindings[static_cast<size_t>(nEntry)].words[kBindIndex];
    // A flower cannot be discarded: clicking it replaces it instead.
    if (IsFlowerTile(tile.nFace))
        ReplaceOwnFlower(nPos);
    else
        DiscardOwnTile(nPos);
}

namespace {

// The faces of the raised own concealed tiles, in hand order.
int32_t CollectRaisedFaces(CMJGameBase &game, std::array<int32_t, 14> &faces)
{
    // The loop bound equals the array's size, so the count cannot run past the end.
    int32_t n = 0;
    for (int32_t i = 0; i < kOwnChoiceTiles; ++i) {
        const MJTile &t = *game.GetHandTile(CMJGameBase::kOwnSeat, i);
        if (IsOwnConcealed(t) && t.bRaised != 0)
            faces[static_cast<size_t>(n++)] = t.nFace;
    }
    return n;
}

}  // namespace

// Each click raises or lowers the tile. As soon as two are raised the chi is carried out, with no
// further confirmation.
void CMJGame::OnTileChiChoice(MJTile &tile, int32_t nEntry)
{
    if (IsOnlooker() || tile.bDisabled != 0)
        return;
    tile.bRaised = tile.bRaised != 0 ? 0 : 1;
    MoveTileToLine(nEntry, tile.bRaised != 0 ? GetRaisedLineY() : GetNormalLineY());
    // Keeps the binding in step with the record; otherwise CheckBindings would see a change and
    // release the tile just moved.
    m_bindings[static_cast<size_t>(nEntry)].words[kBindRaised] = tile.bRaised;
    std::array<int32_t, 14> faces {};
    if (CollectRaisedFaces(*this, faces) == 2)
        ExecuteChi();
}

// Raises or lowers the tile like the chi choice, but a single raised tile is enough, as its face
// determines the whole gang.
void CMJGame::OnTileGangChoice(MJTile &tile, int32_t nEntry)
{
    if (IsOnlooker() || tile.bDisabled != 0)
        return;
    tile.bRaised = tile.bRaised != 0 ? 0 : 1;
    MoveTileToLine(nEntry, tile.bRaised != 0 ? GetRaisedLineY() : GetNormalLineY());
    m_bindings[static_cast<size_t>(nEntry)].words[kBindRaised] = tile.bRaised;
    std::array<int32_t, 14> faces {};
    // Lowering the only raised tile leaves a count of 0 and ends here, as does raising a second
    // one.
    if (CollectRaisedFaces(*this, faces) != 1)
        return;
    std::array<int32_t, 3> copies {-1, -1, -1};
    GetOtherTileCopies(faces[0], copies);
    // The first copy found in the hand decides. With face 49 raised, the copies tried are 40, 58
    // and 67: if 40 is held unmelded the gang is concealed, and if it lies in a peng the raised
    // tile is added to that peng. The remaining copies are not looked at.
    for (int32_t nCopy : copies) {
        const int32_t nPos = FindTileInHand(kOwnSeat, nCopy);
        const MJTile *pFound = nPos >= 0 ? GetHandTile(kOwnSeat, nPos) : nullptr;
        if (pFound == nullptr)
            continue;
        if (pFound->nMeldType == kMeldTypeNone)
            ExecuteConcealedGang(faces[0]);
        else if (pFound->nMeldType == kMeldTypePeng)
            ExecuteAddedGang(faces[0]);
        return;
    }
}

// A single disabled tile among the concealed ones is enough for IsDragAllowed to refuse dragging
// for the whole hand.
bool CMJGame::HasDisabledTile() const
{
    for (int32_t i = 0; i < kOwnChoiceTiles; ++i) {
        const MJTile &t = *GetHandTile(kOwnSeat, i);
        if (IsOwnConcealed(t) && t.bDisabled != 0)
            return true;
    }
    return false;
}

// Puts the unmelded tiles' entities back where their records say, undoing a drag. Melded and
// unbound tiles are passed over.
void CMJGame::RestoreHandTilePlaces()
{
    const engine::Rect area = GetSeatRect(kOwnSeat);
    const int32_t w = m_metrics[kMetricLargeWidth], h = m_metrics[kMetricLargeHeight];
    for (int32_t i = 0; i < GetRowLimit18(); ++i) {
        const MJTile &t = *GetHandTile(kOwnSeat, i);
        if (!IsOwnConcealed(t) || t.nMeldType != kMeldTypeNone || t.nObject < 1 ||
            t.nObject >= static_cast<int32_t>(kBindingCount))
            continue;
        // Records hold the top left corner relative to the seat area, while entities are placed by
        // their centre. With the area at 100, nX 50 and a width of 40, the entity goes to 100 + 50
        // + 20 = 170.
        if (engine::GameEntity *pEntity = m_bindings[static_cast<size_t>(t.nObject)].pEntity)
            MoveEntity(pEntity, area.nLeft + t.nX + w / 2, area.nTop + t.nY + h / 2);
    }
}

// Asked again at the start, at each movement and at the drop, because the clock's field or a
// tile's state may change during a drag. Both the record and the binding's copy must say the tile
// is enabled.
bool CMJGame::IsDragAllowed(const MJTile &tile, int32_t nEntry) const
{
    return !IsOnlooker() && GetClockField() == kFieldNone && tile.bDisabled == 0 &&
           m_bindings[static_cast<size_t>(nEntry)].words[kBindDisabled] == 0 && !HasDisabledTile();
}

// Only closes the drag's state and can be called repeatedly. Moving tiles back to their places is
// left to the caller.
void CMJGame::EndTileDrag()
{
    if (m_drag.bActive == 0)
        return;
    m_drag.bActive = 0;
    m_drag.bDropped = 1;
    GetOwnHandPointer().nSpare = 0;
}

void CMJGame::OnTileDragStart(MJTile &tile, int32_t nEntry)
{
    if (!IsDragAllowed(tile, nEntry) || m_drag.bActive != 0)
        return;
    engine::GameEntity *pEntity = m_bindings[static_cast<size_t>(nEntry)].pEntity;
    if (pEntity == nullptr)
        return;
    const engine::EnginePoint mouse = GetMousePos();
    // The old drag is wiped first, then the tile's place, face and depth are saved before the
    // entity is altered, since OnTileDrop needs them as they were.
    m_drag = {};
    m_drag.nEntry = nEntry;
    m_drag.nStartX = tile.nX;
    m_drag.nStartY = tile.nY;
    m_drag.nFace = tile.nFace;
    m_drag.bHighlight = tile.bHighlight;
    // The distance from pointer to entity is kept so that the tile does not jump under the
    // pointer. Grabbed at 210 with the entity at 200, the offset is 10; with the pointer at 250
    // the entity moves to 240.
    m_drag.nOffsetX = mouse.x - pEntity->GetX();
    m_drag.nOffsetY = mouse.y - pEntity->GetY();
    m_drag.nDepth = pEntity->GetDepth();
    pEntity->SetDepth(kDragDepth);
    pEntity->Refresh();
    m_drag.bActive = 1;
    GetOwnHandPointer().nSpare = nEntry;
}

// The tile follows the pointer sideways only and keeps its height. Leaving the own area counts as
// letting go, so the drop is handled at once.
void CMJGame::OnTileDrag(MJTile &tile, int32_t nEntry)
{
    if (!IsDragAllowed(tile, nEntry) || m_drag.bActive == 0)
        return;
    if (nEntry != m_drag.nEntry) {
        // The pointer ran onto another tile: the drag is lost.
        RestoreHandTilePlaces();
        EndTileDrag();
        return;
    }
    engine::GameEntity *pEntity = m_bindings[static_cast<size_t>(nEntry)].pEntity;
    if (pEntity == nullptr)
        return;
    const engine::EnginePoint mouse = GetMousePos();
    const engine::Rect area = GetSeatRect(kOwnSeat);
    // The right and bottom edges lie outside the area.
    if (mouse.x >= area.nLeft && mouse.x < area.nRight && mouse.y >= area.nTop && mouse.y < area.nBottom) {
        MoveEntity(pEntity, mouse.x - m_drag.nOffsetX, pEntity->GetY());
        return;
    }
    OnTileDrop(tile, nEntry);
}

// Finds the place the tile was let go over, hands the move to DropDraggedTile and rebuilds the own
// hand in either case. A drop on its own place or on none puts the tiles back.
void CMJGame::OnTileDrop(MJTile &tile, int32_t nEntry)
{
    if (!IsDragAllowed(tile, nEntry) || m_drag.bActive == 0)
        return;
    // Source and entity come from the saved entry, because the button may be released over a
    // different tile than the one dragged.
    const int32_t nSource = m_bindings[static_cast<size_t>(m_drag.nEntry)].words[kBindIndex];
    engine::GameEntity *pEntity = m_bindings[static_cast<size_t>(m_drag.nEntry)].pEntity;
    int32_t nTarget = -1;
    if (pEntity != nullptr) {
        pEntity->SetDepth(m_drag.nDepth);
        // The place under the tile's left edge, in the own area's frame.
        const engine::Rect area = GetSeatRect(kOwnSeat);
        const int32_t w = m_metrics[kMetricLargeWidth];
        // This is the left edge inside the area; the test below adds half the width again, so the
        // tile's middle decides. With a width of 40, the area at 100 and the entity at 205, x is
        // 85 and the middle 105, which hits a tile whose nX is 80, as it covers 80 to 119.
        const int32_t x = pEntity->GetX() - w / 2 - area.nLeft;
        for (int32_t i = 0; i < GetRowLimit18() && nTarget < 0; ++i) {
            const MJTile &t = *GetHandTile(kOwnSeat, i);
            if (IsOwnConcealed(t) && t.nMeldType == kMeldTypeNone && x + w / 2 >= t.nX && x + w / 2 < t.nX + w)
                nTarget = i;
        }
    }
    // The saved drag is copied here before DropDraggedTile is called, and bDragging is set only
    // around that step. It is cleared again before the rebuild, which therefore runs with no drag
    // in progress.
    OwnHandPointer &pointer = GetOwnHandPointer();
    pointer.nDragSource = nSource;
    pointer.nSourceX = m_drag.nStartX;
    pointer.nSourceY = m_drag.nStartY;
    pointer.nDraggedFace = m_drag.nFace;
    pointer.nDraggedHighlight = m_drag.bHighlight;
    pointer.bDragging = 1;
    // Closed before the tiles are rearranged, so that releasing the dragged entry's binding
    // meanwhile finds no active drag to end.
    EndTileDrag();
    if (nTarget >= 0 && nTarget != nSource)
        DropDraggedTile(nTarget);
    else
        RestoreHandTilePlaces();
    pointer.bDragging = 0;
    pointer.nDragSource = -1;
    RebuildHands(kOwnSeat);
}
