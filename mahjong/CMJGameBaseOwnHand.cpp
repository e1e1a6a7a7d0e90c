// The own hand: sorting, selection, the flower rule, the chi and gang
// choices and the classic view's mouse handling with drag-reorder.
#include "mahjong/CMJGameBase.h"

#include "mahjong/IMainTableView.h"
#include "mahjong/rules/CGameRule.h"

#include <algorithm>
#include <utility>

namespace {

// The drop test looks at the dragged tile's right edge on this line.
constexpr int32_t kDropProbeY = 10;
// The probe line at 10 lies inside this height, so the vertical part of the test holds and the
// horizontal part alone decides.
constexpr int32_t kDropProbeHeight = 80;
// Clock fields 6 to 10 belong to the view control, which receives them renumbered as 0 to 4.
constexpr int32_t kFirstViewControlField = 6;
constexpr int32_t kLastViewControlField = 10;

// Left and top edges belong to the rectangle, right and bottom do not, so tiles that touch share
// no pixel and an empty rectangle contains nothing.
bool Contains(const engine::Rect &rect, int32_t x, int32_t y)
{
    return x >= rect.nLeft && x < rect.nRight && y >= rect.nTop && y < rect.nBottom;
}

// Meld tiles are in use too, but SetMeldRecord clears their bInHand; both flags are needed to tell
// a hand tile from an open one.
bool IsConcealed(const MJTile &tile)
{
    return tile.bUsed != 0 && tile.bInHand != 0;
}

}  // namespace

// Sorts the faces of positions nFirst to nLast, both included, by falling key. Faces alone move;
// coordinates and marks stay with the position. Keys 12, 30, wild, 30 become 30, 30, 12, wild. A
// range outside the row changes nothing.
void CMJGameBase::SortTiles(std::span<MJTile> row, int32_t nFirst, int32_t nLast)
{
    if (nFirst < 0 || nLast < nFirst || static_cast<size_t>(nLast) >= row.size())
        return;
    // Each face keeps its own entry, so any number of faces may share a key
    // (an onlooker's hand of hidden faces all has one key). A stable sort
    // keeps faces of one key in the order met, and wild tiles get keys
    // -1, -2, ... so that they follow every other tile in the order met.
    std::vector<std::pair<int32_t, int32_t>> keyed;
    int32_t nWildKey = 0;
    for (int32_t i = nFirst; i <= nLast; ++i) {
        const int32_t nFace = row[static_cast<size_t>(i)].nFace;
        const int32_t nKey = IsActiveWildTile(nFace) ? --nWildKey : GetSortKey(nFace);
        keyed.emplace_back(nKey, nFace);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        row[static_cast<size_t>(nFirst) + i].nFace = keyed[i].second;
}

// Lowers the whole row first, so at most one tile is up afterwards. Choosing chi tiles needs two
// at once and goes through ToggleChoice instead.
void CMJGameBase::RaiseTile(int32_t nSeat, int32_t nPos)
{
    for (int32_t i = 0; i < GetHandSize(); ++i) {
        if (MJTile *pTile = GetHandTile(nSeat, i))
            pTile->bRaised = 0;
    }
    if (MJTile *pTile = GetHandTile(nSeat, nPos))
        pTile->bRaised = 1;
}

// Packs the faces from index 0 and leaves later entries untouched. The caller's list needs room
// for a whole hand.
int32_t CMJGameBase::GetRaisedFaces(FaceList faces) const
{
    int32_t nCount = 0;
    for (int32_t i = 0; i < GetHandSize(); ++i) {
        const MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (IsConcealed(tile) && tile.bRaised != 0)
            faces[static_cast<size_t>(nCount++)] = tile.nFace;
    }
    return nCount;
}

// Works in two passes because whether a tile is blocked depends on the whole hand: the first
// enables the concealed tiles and counts flowers, the second blocks the rest if there was one. A
// result of 0 leaves the concealed tiles free to choose.
int32_t CMJGameBase::MarkFlowersFirst()
{
    int32_t nFlowers = 0;
    for (int32_t i = 0; i < GetHandSize(); ++i) {
        MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (!IsConcealed(tile))
            continue;
        tile.bDisabled = 0;
        if (IsFlowerTile(tile.nFace))
            ++nFlowers;
    }
    if (nFlowers == 0)
        return 0;
    // Flowers wait for replacement: only they may be chosen now.
    for (int32_t i = 0; i < GetHandSize(); ++i) {
        MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (!IsConcealed(tile))
            continue;
        tile.bDisabled = IsFlowerTile(tile.nFace) ? 0 : 1;
        tile.bRaised = 0;
    }
    HideOperateBar();
    return nFlowers;
}

// Blocks each concealed tile whose face is not in the record, which keeps the mouse from hitting
// it. An empty record blocks the whole concealed hand.
void CMJGameBase::EnableChoices(const OperateRecord &record)
{
    // The stored count is held to both the list limit and the array's real size before it is used
    // as an end pointer.
    const auto listEnd = std::min<size_t>(static_cast<size_t>(std::clamp(record.nCount, 0, kFaceListSize)),
                                          std::size(record.nFaces));
    for (int32_t i = 0; i < GetHandSize(); ++i) {
        MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (!IsConcealed(tile))
            continue;
        const bool bListed = std::find(record.nFaces, record.nFaces + listEnd, tile.nFace) != record.nFaces + listEnd;
        tile.bDisabled = bListed ? 0 : 1;
    }
}

void CMJGameBase::EnableChiChoices()
{
    EnableChoices(m_operate[kOperateChi]);
}

void CMJGameBase::EnableGangChoices()
{
    EnableChoices(m_operate[kOperateGang]);
}

void CMJGameBase::ClearHighlights()
{
    for (int32_t i = 0; i < GetHandSize(); ++i)
        GetHandTile(kOwnSeat, i)->bHighlight = 0;
    // The drag keeps its own copy of the mark and writes it back on the drop; without this line a
    // dropped tile would bring the old highlight back.
    m_pointer.nDraggedHighlight = 0;
}

int32_t CMJGameBase::HitTestOwnHand(int32_t x, int32_t y) const
{
    const engine::Rect area = GetSeatRect(kOwnSeat);
    if (!Contains(area, x, y))
        return -1;
    return OwnTileAt(x - area.nLeft, y - area.nTop);
}

// Takes coordinates relative to the hand area. Disabled tiles are passed over, so they cannot be
// lifted, dragged or played by the mouse.
int32_t CMJGameBase::OwnTileAt(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < GetRowLimit18(); ++i) {
        const MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (!IsConcealed(tile) || tile.bDisabled != 0)
            continue;
        if (Contains({tile.nX, tile.nY, tile.nX + kOwnTileWidth, tile.nY + kOwnTileHeight}, x, y))
            return i;
    }
    return -1;
}

// Unlike OwnTileAt it accepts disabled tiles and the full height of the area, since a tile may be
// dropped beside any concealed one.
int32_t CMJGameBase::DropPositionAt(int32_t x, int32_t y) const
{
    const engine::Rect area = GetSeatRect(kOwnSeat);
    const int32_t nHeight = area.nBottom - area.nTop;
    for (int32_t i = 0; i < GetRowLimit18(); ++i) {
        const MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (IsConcealed(tile) && Contains({tile.nX, 0, tile.nX + kOwnTileWidth, nHeight}, x, y))
            return i;
    }
    return -1;
}

// Moves the dragged tile to nTarget by shifting the tiles between. Positions are fixed places on
// the table, so contents travel and coordinates stay. A target equal to the source, or still -1
// after the end test, puts the tile back where it was.
void CMJGameBase::DropDraggedTile(int32_t nTarget)
{
    const int32_t nSource = m_pointer.nDragSource;
    MJTile *pSource = GetHandTile(kOwnSeat, nSource);
    if (pSource == nullptr || nSource >= GetRowLimit18()) {
        m_pointer.bDragging = 0;
        m_pointer.nDragSource = -1;
        return;
    }
    const int32_t nLast = GetLastHandTile(kOwnSeat);
    // The row runs from right to left, so its last tile is the leftmost. A dragged tile whose
    // right edge is left of that tile's right edge goes behind it. If the last tile is itself
    // dragged, its edge is compared with itself, the test fails and it returns to its place.
    if (nTarget == -1 && nLast >= 0) {
        const int32_t nLastRight = GetHandTile(kOwnSeat, nLast)->nX + kOwnTileWidth;
        const engine::Rect probe {0, 0, nLastRight, kDropProbeHeight};
        if (Contains(probe, pSource->nX + kOwnTileWidth, kDropProbeY))
            nTarget = nLast + 1;
    }
    // Position 0 belongs to the drawn tile. While that place is empty, a drop on it goes to
    // position 1.
    if (nTarget == 0 && (GetHandTile(kOwnSeat, 0)->bInHand == 0 || HasDrawnTile(kOwnSeat) == 0))
        nTarget = 1;
    pSource->bRaised = 0;
    pSource->bDragged = 0;
    // Has to follow the end test above, which still needs the dragged coordinate.
    pSource->nX = m_pointer.nSourceX;

    HandRow &row = *GetHandRow(kOwnSeat);
    const auto copyTile = [&row](int32_t nTo, int32_t nFrom) {
        row[static_cast<size_t>(nTo)].nFace = row[static_cast<size_t>(nFrom)].nFace;
        row[static_cast<size_t>(nTo)].bDisabled = row[static_cast<size_t>(nFrom)].bDisabled;
        row[static_cast<size_t>(nTo)].bHighlight = row[static_cast<size_t>(nFrom)].bHighlight;
    };
    int32_t nPlace = -1;
    // Source 3 and target 7 move tiles 4, 5, 6 down to 3, 4, 5 and place the dragged one at 6. The
    // target may be one past the row, because the tile lands one below it.
    if (nTarget > nSource && nTarget <= GetRowLimit18()) {
        for (int32_t i = nSource + 1; i < nTarget; ++i)
            copyTile(i - 1, i);
        nPlace = nTarget - 1;
    } else if (nTarget >= 0 && nTarget < nSource) {
        for (int32_t i = nSource - 1; i >= nTarget; --i)
            copyTile(i + 1, i);
        nPlace = nTarget;
    }
    if (nPlace >= 0) {
        MJTile &placed = row[static_cast<size_t>(nPlace)];
        // The shift has overwritten the source, so the face and mark come from the copy taken when
        // the button went down. The tile is enabled because a disabled one could not have been
        // picked up.
        placed.nFace = m_pointer.nDraggedFace;
        placed.bHighlight = m_pointer.nDraggedHighlight;
        placed.bDisabled = 0;
    }
    RedrawOwnHand();
    PlayTileLiftSound();
    m_pointer.bDragging = 0;
    m_pointer.nDragSource = -1;
}

// Ends a running drag as if the right button had been released at the present cursor position.
void CMJGameBase::FinishDrag()
{
    if (m_pointer.bDragging == 0)
        return;
    IMainTableView *pView = GetMainTableView();
    if (pView == nullptr)
        return;
    const engine::EnginePoint cursor = pView->GetCursorPos();
    OnTableRButtonUp(0, cursor.x, cursor.y);
}

// Chooses a target for a pointer that has left the hand area. Beyond the last tile on the left it
// is the end of the row, above or below the area the tile at that x, and to the right position 0.
int32_t CMJGameBase::PickOutsideDropTarget(int32_t x) const
{
    const engine::Rect area = GetSeatRect(kOwnSeat);
    const int32_t nLast = GetLastHandTile(kOwnSeat);
    if (nLast >= 0 && x <= area.nLeft + GetHandTile(kOwnSeat, nLast)->nX)
        return nLast + 1;
    if (x >= area.nLeft && x < area.nRight)
        return DropPositionAt(x - m_pointer.nGrabOffset - area.nLeft - 1, 0);
    return 0;
}

void CMJGameBase::LowerRaisedTile()
{
    const int32_t nRaised = GetRaisedTile(kOwnSeat);
    if (nRaised < 0)
        return;
    GetHandTile(kOwnSeat, nRaised)->bRaised = 0;
    RedrawOwnHand();
    PlayTileLiftSound();
}

// Without the right button it lifts the tile under the pointer; with the button held and a source
// noted it drags that tile. It returns 1 while the pointer is on a selectable tile or drags one,
// otherwise 0.
int32_t CMJGameBase::OnTableMouseMove(uint32_t dwFlags, int32_t x, int32_t y)
{
    if (IsOnlooker() || GetClockField() != kFieldNone)
        return 0;
    // Set again below only while the drag goes on inside the hand, so the other handlers can read
    // it as a drag in progress.
    m_pointer.bDragging = 0;
    const engine::Rect area = GetSeatRect(kOwnSeat);
    const bool bDragHeld = (dwFlags & kMouseRButton) != 0 && m_pointer.nDragSource >= 0;
    if (!Contains(area, x, y)) {
        // Leaving the hand with a tile in tow drops it where the pointer left.
        if (bDragHeld)
            DropDraggedTile(PickOutsideDropTarget(x));
        else
            LowerRaisedTile();
        return 0;
    }
    if (bDragHeld) {
        MJTile *pDragged = GetHandTile(kOwnSeat, m_pointer.nDragSource);
        if (pDragged == nullptr)
            return 0;
        pDragged->nX = x - m_pointer.nGrabOffset - area.nLeft;
        pDragged->bDragged = 1;
        RedrawOwnHand();
        m_pointer.bDragging = 1;
        // Capture keeps mouse messages coming when the pointer leaves the window; OnTableRButtonUp
        // gives it back.
        if (IMainTableView *pView = GetMainTableView())
            pView->SetCapture();
        return 1;
    }
    const int32_t nHit = HitTestOwnHand(x, y);
    if (nHit < 0) {
        LowerRaisedTile();
        return 0;
    }
    if (nHit == GetRaisedTile(kOwnSeat))
        return 1;
    // After a drop the pointer still rests on a tile. The flag, set on button release, swallows
    // one lift so that the tile does not jump up with a sound at once.
    if (m_pointer.bSkipNextLift != 0) {
        m_pointer.bSkipNextLift = 0;
        return 1;
    }
    RaiseTile(kOwnSeat, nHit);
    RedrawOwnHand();
    PlayTileLiftSound();
    return 1;
}

// Notes what a drag will need but moves nothing yet; the first mouse move does. Only a tile
// already raised can be grabbed. Each press first forgets the previous source.
int32_t CMJGameBase::OnTableRButtonDown(uint32_t, int32_t x, int32_t y)
{
    if (IsOnlooker() || GetClockField() != kFieldNone)
        return 0;
    m_pointer.nDragSource = -1;
    const int32_t nHit = HitTestOwnHand(x, y);
    const MJTile *pTile = GetHandTile(kOwnSeat, nHit);
    if (pTile == nullptr || pTile->bRaised == 0)
        return 0;
    m_pointer.nDragSource = nHit;
    m_pointer.nDraggedFace = pTile->nFace;
    m_pointer.nDraggedHighlight = pTile->bHighlight;
    m_pointer.nSourceX = pTile->nX;
    m_pointer.nSourceY = pTile->nY;
    // Keeps the grabbed point under the pointer: with the area at 100 and the tile at 392, a press
    // at 500 gives 8, and later moves subtract 8 again.
    m_pointer.nGrabOffset = x - GetSeatRect(kOwnSeat).nLeft - pTile->nX;
    return 2;
}

int32_t CMJGameBase::OnTableRButtonUp(uint32_t, int32_t x, int32_t y)
{
    if (m_pointer.bDragging != 0) {
        const engine::Rect area = GetSeatRect(kOwnSeat);
        // The probe lies one pixel left of the dragged tile's moved edge. On the edge itself it
        // would hit the dragged tile, which still counts as concealed.
        DropDraggedTile(DropPositionAt(x - m_pointer.nGrabOffset - area.nLeft - 1, y - area.nTop));
        m_pointer.bDragging = 0;
        m_pointer.bSkipNextLift = 1;
    }
    if (IMainTableView *pView = GetMainTableView())
        pView->ReleaseCapture();
    return 0;
}

// The checks run in order of precedence: the flipped tile answers even an onlooker, then a running
// drag is finished, then the view control and finally the hand get the click.
void CMJGameBase::OnTableLButtonDown(uint32_t, int32_t x, int32_t y)
{
    const CGameRule *pRule = GetGameRule();
    if (pRule != nullptr && pRule->HasFlippedTile() && Contains(GetFlippedTileRect(), x, y)) {
        if (IMainTableView *pView = GetMainTableView())
            pView->SetTimer(kTimerFlippedTile, kFlippedTileShowMs);
        ShowFlippedTileLarge();
        return;
    }
    if (IsOnlooker())
        return;
    if (m_pointer.bDragging != 0) {
        FinishDrag();
        return;
    }
    const int32_t nField = GetClockField();
    if (nField >= kFirstViewControlField && nField <= kLastViewControlField && UsesViewControl() != 0)
        OnViewControlClick(nField - kFirstViewControlField, x, y);
    const int32_t nHit = HitTestOwnHand(x, y);
    if (nHit < 0 || m_clock.nPointTo != kPointToOwnSeat)
        return;
    if (nField == kFieldChi || nField == kFieldGang) {
        OnChoiceClick(nHit);
        return;
    }
    const MJTile &tile = *GetHandTile(kOwnSeat, nHit);
    // A discard needs no pending choice, a drawn tile and a tile already raised, so a click on a
    // lowered tile plays nothing.
    if (nField != kFieldNone || HasDrawnTile(kOwnSeat) == 0 || tile.bRaised == 0)
        return;
    if (IsFlowerTile(tile.nFace))
        ReplaceOwnFlower(nHit);
    else
        DiscardOwnTile(nHit);
}

void CMJGameBase::ToggleChoice(int32_t nPos)
{
    MJTile &tile = *GetHandTile(kOwnSeat, nPos);
    tile.bRaised = tile.bRaised != 0 ? 0 : 1;
    RedrawOwnHand();
}

// A chi is complete with two raised tiles, the third being the claimed one; a gang needs one tile
// to name its face. Until then a click just toggles.
void CMJGameBase::OnChoiceClick(int32_t nPos)
{
    ToggleChoice(nPos);
    std::array<int32_t, kFaceListSize> raised {};
    const int32_t nRaised = GetRaisedFaces(raised);
    if (GetClockField() == kFieldChi) {
        if (nRaised == 2)
            ExecuteChi();
        return;
    }
    if (nRaised != 1)
        return;
    // A copy lying in a peng makes it an added gang; otherwise all four
    // copies are concealed.
    const int32_t nCopy = FindOtherCopy(raised[0], GetRaisedTile(kOwnSeat));
    if (nCopy >= 0 && GetHandTile(kOwnSeat, nCopy)->nMeldType == kMeldTypePeng)
        ExecuteAddedGang(raised[0]);
    else
        ExecuteConcealedGang(raised[0]);
}

// Scans from the top of the row, where the meld groups lie, so a copy in a peng is met before a
// concealed one. Copies are matched by sort key.
int32_t CMJGameBase::FindOtherCopy(int32_t nFace, int32_t nExcept) const
{
    const int32_t nKey = GetSortKey(nFace);
    for (int32_t i = GetRowLimit18() - 1; i >= 0; --i) {
        const MJTile &tile = *GetHandTile(kOwnSeat, i);
        if (i != nExcept && tile.bUsed != 0 && GetSortKey(tile.nFace) == nKey)
            return i;
    }
    return -1;
}

void CMJGameBase::RedrawOwnHand()
{
    if (IMainTableView *pView = GetMainTableView())
        pView->InvalidateRect(GetSeatRect(kOwnSeat));
}

void CMJGameBase::PlayTileLiftSound()
{
    m_seatLayout.PlaySound(kSoundTileLift, kSoundTileLiftFlags);
}
