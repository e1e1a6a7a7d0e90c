// Tile records as entities of the pool: the strip and cell a record shows,
// binding and showing a record in its area, the wall, discard and current
// rows, the hand rebuild, clearing the table and the scene reset.
#include "mahjong/CMJGame.h"

#include "mahjong/rules/TileRules.h"

#include "engine/core/GameControl.h"
#include "engine/core/GameEntity.h"
#include "engine/core/ImageEntity.h"
#include "platform/GbkText.h"

#include <algorithm>

namespace {

using engine::kNoBackColor;
// Cells of the strips: wall sides, the two lies and the side views.
constexpr int32_t kWallSideCellWidth = 23, kWallSideCellHeight = 22, kWallSideStride = 22;
// Side cells overlap by one pixel and top cells leave one free between them: the strides are 22
// for a width of 23 and 17 for a width of 16. Column 3 is read from x 66 to 88 on a side strip and
// from x 51 to 66 on a top strip.
constexpr int32_t kWallTopCellWidth = 16, kWallTopCellHeight = 27, kWallTopStride = 17;
constexpr int32_t kLieCellWidth[4] = {33, 26, 33, 26};
constexpr int32_t kLieCellHeight[4] = {32, 36, 32, 36};
// Read only for seats other than the own one, whose shown hand GetTileCell answers with the large
// tile before it gets to these sizes.
constexpr int32_t kSideCellWidth[3] = {19, 26, 19};
constexpr int32_t kSideCellHeight[3] = {49, 37, 49};


}  // namespace

int32_t CMJGame::GetNormalLineY() const
{
    return GetSeatRect(kOwnSeat).nTop + 10 + GetLargeTileHeight() / 2;
}

// Ten pixels above the normal line, which cancels the 10 that line adds. With a seat top of 500
// and a tile height of 60 the normal line is at 540 and the raised one at 530, so a raised tile
// centred there just reaches the seat's top edge.
int32_t CMJGame::GetRaisedLineY() const
{
    return GetNormalLineY() - 10;
}

// Picks the image, the source x and the cell size; ShowTileRecord cuts at source y 0. Wall tiles
// go by their side, discards and flowers by the seat, and hand tiles that lie by their own
// direction. The size returned here also sets the entity's size and position, so it must match the
// strip it belongs to.
CMJGame::TileCell CMJGame::GetTileCell(int32_t nKind, int32_t nSeat, const MJTile &tile) const
{
    const int32_t nColumn = GetImageColumn(tile.nFace);
    const int32_t lw = GetLargeTileWidth(), lh = GetLargeTileHeight();
    const bool bBack = tile.nShow == kShowBackLying;
    const auto lie = [&](int32_t k) -> TileCell {
        const size_t i = static_cast<size_t>(k);
        // Backs have two images for four lies: 0 and 2 share one, 1 and 3 the other, just as their
        // cell sizes pair up. A back is a single cell, so the face column plays no part.
        if (bBack)
            return {m_imageIds[kImgBack0 + i % 2], 0, kLieCellWidth[i], kLieCellHeight[i]};
        return {m_imageIds[kImgMiddle0 + i], nColumn * kLieCellWidth[i], kLieCellWidth[i], kLieCellHeight[i]};
    };
    // Turns the direction by half a circle and keeps it in 0 to 3: direction 0 gives 2 and 3 gives
    // 1. The second step is for negative values, whose remainder is negative in C++: -3 gives -1,
    // then 3.
    const int32_t k = ((tile.nDirection + 2) % 4 + 4) % 4;
    switch (nKind) {
    case kRowWall: {
        const bool bSide = tile.nPlace == 0 || tile.nPlace == 2;
        const size_t nStrip = bSide ? 0 : 1;
        const uint32_t dwId = bBack ? m_imageIds[kImgSmallBack0 + nStrip] : m_imageIds[kImgSmall0 + nStrip];
        const int32_t nStride = bSide ? kWallSideStride : kWallTopStride;
        return {dwId, bBack ? 0 : nColumn * nStride, bSide ? kWallSideCellWidth : kWallTopCellWidth,
                bSide ? kWallSideCellHeight : kWallTopCellHeight};
    }
    case kRowDiscard:
    case kRowFlower:
        return lie(IsSeat(nSeat) ? nSeat : 0);
    case kRowCurrent:
        return {m_imageIds[tile.bBack != 0 ? kImgHu : kImgLarge], nColumn * lw, lw, lh};
    case kRowHandShown:
        if (nSeat == kOwnSeat)
            return {m_imageIds[kImgLarge], nColumn * lw, lw, lh};
        if (tile.nShow == kShowBackStanding && IsSeat(nSeat)) {
            const size_t s = static_cast<size_t>(nSeat);
            return {m_imageIds[kImgSide0 + s], 0, kSideCellWidth[s], kSideCellHeight[s]};
        }
        return lie(k);
    default:
        return lie(k);
    }
}

// Binds a free pool entry to the record and puts its picture on the table. False means nothing was
// bound: the record is empty, already has an entity, or the pool has no usable entry. Since bound
// records are refused, the row methods can be called again and add only what is not yet shown.
bool CMJGame::ShowTileRecord(MJTile &tile, int32_t nKind, int32_t nSeat, int32_t nPos, const engine::Rect &area)
{
    // A face below zero names no tile: the record is treated as empty, so no
    // cell left of the strip is ever read.
    if (tile.bUsed == 0 || tile.nObject != 0 || tile.nFace < 0)
        return false;
    // Entry 0 is never handed out here, because an nObject of 0 means that the record has no
    // entity. All checks come before the first write, so a failure leaves record and binding as
    // they were.
    const int32_t nBinding = FindFreeBinding();
    if (nBinding <= 0 || static_cast<size_t>(nBinding) >= kBindingCount)
        return false;
    EntityBinding &binding = m_bindings[static_cast<size_t>(nBinding)];
    engine::GameEntity *pEntity = binding.pEntity;
    if (pEntity == nullptr)
        return false;
    tile.nObject = nBinding;
    // Clears what the entry's last user left, such as a control number or the raised flag, which
    // are set below only for some kinds.
    binding.words = {};
    binding.words[kBindKind] = nKind;
    // Kind, place and position are the key with which UnbindAllTiles finds this record again
    // through LookupTile.
    binding.words[kBindSeat] = tile.nPlace;
    binding.words[kBindIndex] = nPos;
    binding.words[kBindShow] = tile.nShow;
    binding.words[kBindDirection] = tile.nDirection;
    binding.words[kBindFace] = tile.nFace;
    binding.words[kBindDisabled] = tile.bDisabled;
    if (nKind == kRowHandShown || nKind == kRowHandHidden)
        binding.words[kBindRaised] = tile.bRaised;
    pEntity->SetDepth(tile.nDepth);
    const bool bOwnStanding = nKind == kRowHandShown && nSeat == kOwnSeat;
    if (bOwnStanding) {
        // Control numbers start at 1, so 0 in the binding means none and the array is read at
        // nControl - 1. When no control is free the tile is still shown, only without one.
        const int32_t nControl = FindFreeTileControl();
        if (nControl > 0 && static_cast<size_t>(nControl) <= kTileControlCount) {
            BindControl(m_tileControls[static_cast<size_t>(nControl) - 1], pEntity, 0);
            binding.words[kBindControl] = nControl;
            SetTileControlEvents(nBinding);
        }
    }
    const TileCell cell = GetTileCell(nKind, nSeat, tile);
    engine::ImageEntity(*pEntity).Create(cell.dwImageId, cell.nSourceX, 0, cell.nWidth, cell.nHeight, 0, kNoBackColor);
    // Set for every tile, not just disabled ones, because the entity may still carry the dimmed
    // alpha of an earlier record.
    pEntity->SetAlpha(bOwnStanding && tile.bDisabled != 0 ? kDisabledTileAlpha : 1.0);
    pEntity->SetSize(cell.nWidth, cell.nHeight);
    // The target is the cell's centre, one pixel further right and down: area left 100, nX 20 and
    // width 33 give 100 + 20 + 16 + 1 = 137.
    MoveEntity(pEntity, area.nLeft + tile.nX + cell.nWidth / 2 + 1, area.nTop + tile.nY + cell.nHeight / 2 + 1);
    ShowEntity(pEntity, 1);
    pEntity->Refresh();
    return true;
}

// Releases every entry: first its control, then the record's link to it, then the picture. The
// kind is cleared only after the lookup, which needs it.
void CMJGame::UnbindAllTiles()
{
    for (size_t i = 0; i < kBindingCount; ++i) {
        EntityBinding &binding = m_bindings[i];
        std::array<int32_t, 10> &w = binding.words;
        const int32_t nControl = w[kBindControl];
        if (nControl > 0 && static_cast<size_t>(nControl) <= kTileControlCount) {
            engine::GameControl *pControl = m_tileControls[static_cast<size_t>(nControl) - 1];
            if (pControl != nullptr) {
                UnbindControl(pControl->GetId());
                pControl->SetOwnedData(nullptr);
            }
            w[kBindControl] = 0;
            w[kBindFace] = kFaceReleased;
        }
        // The record keeps no index into a freed entry, so the next layout
        // binds it again.
        if (w[kBindKind] != 0) {
            MJTile *pTile = LookupTile(w[kBindKind], w[kBindSeat], w[kBindIndex]);
            // The record is released only if it still points at this entry; one that has since
            // been bound to another entry keeps its link.
            if (pTile != nullptr && pTile->nObject == static_cast<int32_t>(i))
                pTile->nObject = 0;
        }
        w[kBindKind] = 0;
        if (binding.pEntity != nullptr)
            ShowEntity(binding.pEntity, 0);
    }
}

// Moves on to a new sequence number, so the chain's current number is no longer the one its
// earlier steps were started with. After INT32_MAX it goes on at 1, as adding one would overflow.
void CMJGame::CancelDealChain()
{
    // 0 stays the number of steps from outside the chain.
    m_nDealSequence = m_nDealSequence == INT32_MAX ? 1 : m_nDealSequence + 1;
    m_bDealShowing = false;
    m_nKeptDiscardFace = kNoKeptFace;
}

// The order matters. The own hand is copied before InitHandRows resets it, and the entities are
// released while the rows still hold the records they were bound to.
void CMJGame::ResetScene()
{
    // What the own hand held, for a restore whose own faces are refused.
    m_ownHandBeforeReset = *GetHandRow(kOwnSeat);
    CancelDealChain();
    StopTransientEntities();
    // The pictures kept off the last hand's win effects go back.
    const bool bWinEffects = std::any_of(m_winEffects.begin(), m_winEffects.end(),
                                         [](const engine::Rect &r) { return !r.IsEmpty(); });
    // Emptied before PlaceTableItems runs, so the new layout no longer has the old effects to
    // avoid; the flag above remembers that there were some.
    m_winEffects = {};
    if (bWinEffects)
        PlaceTableItems();
    UnbindAllTiles();
    InitWallRows();
    SetWallUsed(1);
    InitHandRows();
    InitDiscardRows();
    ClearCurrentTiles();
    InitFlowerRows();
    ResetClock();
    ClearPendingOperation();
}

// The base clears first, then each seat's record gets its fixed values back. nPlace must equal the
// seat, because ShowCurrentTile takes the area from it and the binding stores it as part of the
// key.
int32_t CMJGame::ClearCurrentTiles()
{
    CMJGameBase::ClearCurrentTiles();
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        MJTile &tile = *GetCurrentTile(nSeat);
        tile.nPlace = nSeat;
        tile.nShow = kShowFace;
        tile.nDepth = kCurrentTileDepth;
    }
    return 0;
}

// The discard lies the way the seat's current tile was shown. Call it before ClearCurrentTiles,
// which sets that value back to kShowFace.
MJTile *CMJGame::AddDiscard(int32_t nSeat, int32_t nFace)
{
    MJTile *pTile = CMJGameBase::AddDiscard(nSeat, nFace);
    if (pTile != nullptr)
        pTile->nShow = GetCurrentTile(nSeat)->nShow;
    return pTile;
}

// Position 0 is filled only when the seat has a drawn tile; otherwise the list starts at 1. A
// kFaceNone empties the position without moving on, so the next face takes it: 5, none, 7 without
// a drawn tile puts 5 at position 1 and 7 at position 2. Positions past the end of the list are
// not touched.
void CMJGame::SetHandFromList(int32_t nSeat, ConstFaceList faces)
{
    // Lists of the server may hold 32 faces; the row ends at its last
    // position, and the rest of the list is dropped.
    int32_t nPos = HasDrawnTile(nSeat) != 0 ? 0 : 1;
    for (int32_t nFace : faces) {
        MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile == nullptr || nPos >= GetRowLimit18())
            return;
        if (nFace == kFaceNone) {
            pTile->bUsed = 0;
            continue;
        }
        pTile->nFace = SanitizeFace(nFace);
        pTile->bUsed = 1;
        ++nPos;
    }
}

void CMJGame::ShowCurrentTile(int32_t nSeat)
{
    MJTile *pTile = GetCurrentTile(nSeat);
    if (pTile == nullptr)
        return;
    CheckBindings();
    ShowTileRecord(*pTile, kRowCurrent, nSeat, nSeat, GetCurrentTileRect(pTile->nPlace));
}

bool CMJGame::IsCurrentTileShown(int32_t nSeat)
{
    const MJTile *pTile = GetCurrentTile(nSeat);
    return pTile != nullptr && pTile->bUsed != 0;
}

void CMJGame::ShowWall()
{
    CheckBindings();
    // The rule's tile count may be smaller than the wall array, and the array bounds it from
    // above. Tiles whose place is no seat lie on no side and are passed over.
    const int32_t nCount = std::min(GetTileFaceCount(), kWallTiles);
    for (int32_t i = 0; i < nCount; ++i) {
        MJTile &tile = *GetWallTile(i);
        if (IsSeat(tile.nPlace))
            ShowTileRecord(tile, kRowWall, tile.nPlace, i, GetWallSideRect(tile.nPlace));
    }
}

void CMJGame::ShowDiscards(int32_t nSeat)
{
    if (!IsSeat(nSeat))
        return;
    CheckBindings();
    const engine::Rect area = GetDiscardArea(nSeat);
    for (int32_t p = 0; p < kDiscardRowTiles; ++p)
        ShowTileRecord(*GetDiscardTile(nSeat, p), kRowDiscard, nSeat, p, area);
}

// Adds the missing pictures of a seat's hand and leaves bound ones alone, so a full redraw needs
// the entries released first.
void CMJGame::RebuildHands(int32_t nSeat)
{
    if (!IsSeat(nSeat))
        return;
    CheckBindings();
    const engine::Rect area = GetSeatRect(nSeat);
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos) {
        MJTile &tile = *GetHandTile(nSeat, nPos);
        if (tile.bUsed == 0 || tile.nObject != 0)
            continue;
        const int32_t nKind = tile.bInHand != 0 ? kRowHandShown : kRowHandHidden;
        const bool bValid = tile.nShow == kShowFace || tile.nShow == kShowBackStanding;
        // Another seat's tile in hand may only show its face or a standing back. Any other value
        // ends the rebuild at that position, with the tiles before it already shown.
        if (nKind == kRowHandShown && nSeat != kOwnSeat && !bValid) {
            Log(platform::Gbk(nSeat == 1 ? u8"错误的游戏数据，1号位手上的麻将nFace不能为0"
                                         : u8"错误的游戏数据，0号位手上的麻将nFace不能为0"));
            return;
        }
        ShowTileRecord(tile, nKind, nSeat, nPos, area);
    }
    if (nSeat == kOwnSeat)
        ResetTileControlEvents();
}

// Adds to the counts without clearing them, so the caller sets the starting values. Returns how
// many tiles were counted, which is less than the hand holds when a face has no index from 1 to
// 63.
int32_t CMJGame::CountOwnHand(std::span<int32_t, 64> counts) const
{
    int32_t nAdded = 0;
    for (int32_t nPos = 0; nPos < 14; ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bInHand == 0 || tile.bUsed == 0)
            continue;
        // A hidden or unknown face has no tile index: it is not counted.
        const int32_t nIndex = TileRules::IndexOf(tile.nFace, 0);
        if (nIndex <= 0 || nIndex >= 64)
            continue;
        ++counts[static_cast<size_t>(nIndex)];
        ++nAdded;
    }
    return nAdded;
}

// Appends the own hand to out from nStart, leaving out the first tile with nFace but not its
// duplicates. The result is the new end of the list, not the number added: hand 5, 5, 7 with nFace
// 5 and nStart 2 writes 5 and 7 to slots 2 and 3 and returns 4.
int32_t CMJGame::GetHandFacesExcept(FaceList out, int32_t nStart, int32_t nFace) const
{
    bool bSkipped = false;
    int32_t n = std::max(nStart, 0);
    for (int32_t nPos = 0; nPos < 14 && n < kFaceListSize; ++nPos) {
        const MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        if (tile.bInHand == 0 || tile.bUsed == 0)
            continue;
        if (!bSkipped && tile.nFace == nFace) {
            bSkipped = true;
            continue;
        }
        out[static_cast<size_t>(n++)] = tile.nFace;
    }
    return n;
}
