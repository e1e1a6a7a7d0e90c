// The per-seat families of the hand rows: melds, reveals at the end of a
// hand and the hand operations they share. Records only; nothing redraws.
#include "mahjong/CMJGameBase.h"

#include "mahjong/rules/CGameRule.h"

#include <cstring>

namespace {

// The meld bodies carry words up to the replacement tile at offset 40.
constexpr size_t kMeldBodyBytes = 44;
// Meld groups of four positions, tested from the top of the row.
constexpr int32_t kMeldGroupTops[] = {17, 13, 9, 5};
constexpr int32_t kGangTopRise = 11;
constexpr int32_t kRevealStep = 26;
constexpr int32_t kRevealFarEnd = 62;


// Checked once at the entrance of each placing method, so the code behind it may index the hand
// row and read words up to offset 40 plus 4 bytes.
bool IsMeldBody(int32_t nSeat, std::span<const uint8_t> body)
{
    return CMJGameBase::IsSeat(nSeat) && body.size() >= kMeldBodyBytes;
}

// The face stays in the record; a place is empty by its flags, not by its face.
void ClearHandPlace(MJTile &tile)
{
    tile.bUsed = 0;
    tile.bInHand = 0;
}

}  // namespace

// The offset is compared first because the sizes are unsigned and the subtraction would wrap. In a
// body of 44 bytes offset 40 is readable and 41 is not. On failure nWord keeps the caller's
// default. The copy avoids reading a word from an unaligned address.
bool CMJGameBase::ReadBodyWord(std::span<const uint8_t> body, size_t nOffset, int32_t &nWord)
{
    if (nOffset > body.size() || body.size() - nOffset < sizeof(int32_t))
        return false;
    std::memcpy(&nWord, body.data() + nOffset, sizeof(int32_t));
    return true;
}

int32_t CMJGameBase::ReadBodyFace(std::span<const uint8_t> body, size_t nOffset)
{
    int32_t nFace = kFaceHidden;
    ReadBodyWord(body, nOffset, nFace);
    return SanitizeFace(nFace);
}

// An index that is no seat falls back to the own seat's entry, so the reference is valid for any
// argument.
const CMJGameBase::SeatMeldGeometry &CMJGameBase::GetMeldGeometry(int32_t nSeat)
{
    // Each seat mirrors the own seat's line along its own table edge: the
    // left seat stacks downward, the top seat leftward from its right end,
    // the right seat upward.
    static constexpr SeatMeldGeometry kGeometry[kSeatCount] = {
        {0, 65, 21, 25, true, false},
        {11, 85, 26, 33, false, true},
        {16, 65, 21, 25, true, true},
        {17, 85, 26, 33, false, false},
    };
    return kGeometry[IsSeat(nSeat) ? nSeat : kOwnSeat];
}

int32_t CMJGameBase::GetSeatRectLength(int32_t nSeat) const
{
    const engine::Rect rect = GetSeatRect(nSeat);
    return GetSeatMeldGeometry(nSeat).bVertical ? rect.nBottom - rect.nTop : rect.nRight - rect.nLeft;
}

// Turns a distance along the seat's edge into table coordinates, so that callers lay out one
// direction for all four seats. nAcross shifts the tile off the line, negative values to the left
// or upward.
void CMJGameBase::PlaceAlongEdge(int32_t nSeat, MJTile &tile, int32_t nAlong, int32_t nSize, int32_t nAcross)
{
    const SeatMeldGeometry geometry = GetSeatMeldGeometry(nSeat);
    // A tile is placed by its left or top corner, so mirroring subtracts its size as well: at 85
    // with size 26 in a length of 500 it lands at 500 - 85 - 26 = 389.
    if (geometry.bFromFarEnd)
        nAlong = GetSeatRectLength(nSeat) - nAlong - nSize;
    const int32_t nCross = geometry.nLine + nAcross;
    tile.nX = geometry.bVertical ? nCross : nAlong;
    tile.nY = geometry.bVertical ? nAlong : nCross;
}

// Groups cover 17..14, 13..10, 9..6 and 5..2 and are filled in that order. The top place alone is
// tested, so a concealed tile standing there makes the group count as taken. With no group free
// the result is -1.
int32_t CMJGameBase::FindFreeMeldGroup(int32_t nSeat) const
{
    for (int32_t nTop : kMeldGroupTops) {
        const MJTile *pTile = GetHandTile(nSeat, nTop);
        if (pTile != nullptr && pTile->bUsed == 0)
            return nTop;
    }
    return -1;
}

// Writes the defaults of an open tile. Callers change nShow or nDirection afterwards for a
// sideways or covered tile, so this call has to come first.
void CMJGameBase::SetMeldRecord(int32_t nSeat, MJTile &tile, int32_t nMeldType)
{
    tile.bUsed = 1;
    tile.bInHand = 0;
    tile.nShow = kShowFace;
    tile.nDirection = GetOppositeSeat(nSeat);
    tile.nMeldType = nMeldType;
}

void CMJGameBase::RevealSeatHand(int32_t nSeat, ConstFaceList faces)
{
    if (IsSeat(nSeat))
        RevealSeatHandAt(nSeat, faces);
}

void CMJGameBase::RevealWinnerHand(int32_t nSeat, ConstFaceList faces)
{
    if (IsSeat(nSeat))
        RevealWinnerHandAt(nSeat, faces);
}

// This and the four methods below check the seat and the body, then hand over to the At variant,
// which relies on both. RestoreMelds reaches them through member pointers.
void CMJGameBase::PlaceChiMeld(int32_t nSeat, std::span<const uint8_t> body)
{
    if (IsMeldBody(nSeat, body))
        PlaceChiMeldAt(nSeat, body);
}

void CMJGameBase::PlacePengMeld(int32_t nSeat, std::span<const uint8_t> body)
{
    if (IsMeldBody(nSeat, body))
        PlacePengMeldAt(nSeat, body);
}

void CMJGameBase::PlaceExposedGang(int32_t nSeat, std::span<const uint8_t> body)
{
    if (IsMeldBody(nSeat, body))
        PlaceExposedGangAt(nSeat, body);
}

void CMJGameBase::PlaceConcealedGang(int32_t nSeat, std::span<const uint8_t> body)
{
    if (IsMeldBody(nSeat, body))
        PlaceConcealedGangAt(nSeat, body);
}

void CMJGameBase::PlaceAddedGang(int32_t nSeat, std::span<const uint8_t> body)
{
    if (IsMeldBody(nSeat, body))
        PlaceAddedGangAt(nSeat, body);
}

void CMJGameBase::PlaceChiMeldAt(int32_t nSeat, std::span<const uint8_t> body)
{
    PlaceClaimMeld(nSeat, body, kMeldTypeChi);
}

void CMJGameBase::PlacePengMeldAt(int32_t nSeat, std::span<const uint8_t> body)
{
    PlaceClaimMeld(nSeat, body, kMeldTypePeng);
}

void CMJGameBase::PlaceExposedGangAt(int32_t nSeat, std::span<const uint8_t> body)
{
    PlaceClaimMeld(nSeat, body, kMeldTypeGang);
}

// Common path for chi, peng and exposed gang: reserve a group, take the tiles out of the hand,
// then lay three tiles along the edge and, for a gang, a fourth across the middle.
void CMJGameBase::PlaceClaimMeld(int32_t nSeat, std::span<const uint8_t> body, int32_t nMeldType)
{
    // Looked up before any tile leaves the hand: a fifth meld has no place
    // and must leave the hand as it was.
    const int32_t nTop = FindFreeMeldGroup(nSeat);
    if (nTop < 0)
        return;
    const bool bGang = nMeldType == kMeldTypeGang;
    if (bGang)
        RemoveExposedGangTiles(nSeat, body);
    else
        RemoveClaimTiles(nSeat, body);

    int32_t nChair = -1;
    ReadBodyWord(body, kBodyDiscarderChair, nChair);
    const int32_t nDiscarder = ChairToSeat(nChair);
    // The seat that plays just before this one sits where the meld begins.
    const bool bFromBefore = nDiscarder >= 0 && nDiscarder != nSeat && nDiscarder == GetNextSeat(nSeat);
    const bool bFromAfter = nDiscarder >= 0 && nDiscarder != nSeat && nDiscarder == GetPrevSeat(nSeat);
    const int32_t nClaimed = ReadBodyFace(body, kBodyClaimedFace);
    const int32_t nFace2 = ReadBodyFace(body, kBodyFace2);
    const int32_t nFace3 = ReadBodyFace(body, kBodyFace3);

    // The claimed tile's place shows who discarded it: first for the seat playing before, third
    // for the seat playing after, and otherwise in the middle. A gang keeps its hand tiles in the
    // lower row and puts the claimed one on top.
    std::array<int32_t, 3> faces = {nFace2, nClaimed, nFace3};
    if (bGang)
        faces = {nFace2, nFace3, ReadBodyFace(body, kBodyFace4)};
    else if (bFromBefore)
        faces = {nClaimed, nFace2, nFace3};
    else if (bFromAfter)
        faces = {nFace2, nFace3, nClaimed};
    // Index of the tile laid sideways toward the discarder. At -1 no tile matches and all stay
    // upright.
    const int32_t nSideways = bFromBefore ? 0 : bFromAfter ? 2 : -1;

    const SeatMeldGeometry geometry = GetSeatMeldGeometry(nSeat);
    // Turns the top position into a group number: 17 gives 0, 13 gives 1, 9 gives 2 and 5 gives 3
    // group steps from the start.
    int32_t nAlong = geometry.nStart + geometry.nGroupStep * ((17 - nTop) / 4);
    int32_t nMiddleAlong = nAlong;
    for (int32_t i = 0; i < 3; ++i) {
        MJTile &tile = *GetHandTile(nSeat, nTop - i);
        SetMeldRecord(nSeat, tile, nMeldType);
        tile.nFace = faces[static_cast<size_t>(i)];
        const bool bSideways = i == nSideways;
        const int32_t nSize = bSideways ? geometry.nSideways : geometry.nUpright;
        if (bSideways)
            tile.nDirection = nDiscarder;
        // The middle tile's start depends on whether the first lies sideways and takes more room,
        // so it is noted here for the gang's fourth tile.
        if (i == 1)
            nMiddleAlong = nAlong;
        PlaceAlongEdge(nSeat, tile, nAlong, nSize, bSideways ? geometry.nSidewaysAcross : 0);
        nAlong += nSize;
    }
    if (!bGang)
        return;
    // Chi and peng leave this fourth place of the group free, and an added gang later fills it.
    MJTile &fourth = *GetHandTile(nSeat, nTop - 3);
    SetMeldRecord(nSeat, fourth, kMeldTypeGang);
    fourth.nFace = nClaimed;
    PlaceAlongEdge(nSeat, fourth, nMiddleAlong, geometry.nUpright, -kGangTopRise);
}

// Here too the group is found before the hand is touched. There is no discarder, so no tile lies
// sideways and the three lower tiles are equally spaced.
void CMJGameBase::PlaceConcealedGangAt(int32_t nSeat, std::span<const uint8_t> body)
{
    const int32_t nTop = FindFreeMeldGroup(nSeat);
    if (nTop < 0)
        return;
    RemoveConcealedGangTiles(nSeat, body);
    // The middle lower tile lies as a back; its face is the body's fourth
    // word, which the server fills like the others.
    const std::array<int32_t, 3> faces = {ReadBodyFace(body, kBodyFace2), ReadBodyFace(body, kBodyFace4),
                                          ReadBodyFace(body, kBodyFace3)};
    const SeatMeldGeometry geometry = GetSeatMeldGeometry(nSeat);
    const int32_t nGroupAlong = geometry.nStart + geometry.nGroupStep * ((17 - nTop) / 4);
    for (int32_t i = 0; i < 3; ++i) {
        MJTile &tile = *GetHandTile(nSeat, nTop - i);
        SetMeldRecord(nSeat, tile, kMeldTypeGang);
        // Must follow SetMeldRecord, which sets the open face.
        tile.nShow = kShowBackLying;
        tile.nFace = faces[static_cast<size_t>(i)];
        PlaceAlongEdge(nSeat, tile, nGroupAlong + i * geometry.nUpright, geometry.nUpright, 0);
    }
    MJTile &fourth = *GetHandTile(nSeat, nTop - 3);
    SetMeldRecord(nSeat, fourth, kMeldTypeGang);
    fourth.nFace = ReadBodyFace(body, kBodyClaimedFace);
    const CGameRule *pRule = GetGameRule();
    // The own player keeps the open face set above and sees which gang it is. For other seats, and
    // for an onlooker, the rule's state word decides how the top tile shows.
    if (nSeat != kOwnSeat || IsOnlooker())
        fourth.nShow = pRule != nullptr ? pRule->GetStateWord29() : 0;
    PlaceAlongEdge(nSeat, fourth, nGroupAlong + geometry.nUpright, geometry.nUpright, -kGangTopRise);
}

// Compares sort keys, not raw faces. RestoreMelds uses the -1 result to lay an added gang as a
// whole one.
int32_t CMJGameBase::FindPengGroup(int32_t nSeat, int32_t nFace) const
{
    const int32_t nKey = GetSortKey(nFace);
    for (int32_t nTop : kMeldGroupTops) {
        const MJTile *pTop = GetHandTile(nSeat, nTop);
        // Only a peng group takes the fourth tile; a concealed tile that
        // happens to stand at a group's top is no group.
        if (pTop != nullptr && pTop->bUsed != 0 && pTop->nMeldType == kMeldTypePeng &&
            GetSortKey(pTop->nFace) == nKey)
            return nTop;
    }
    return -1;
}

// Turns a peng into a gang where it lies. The peng is looked up before the hand loses its tile, so
// a missing peng leaves the hand unchanged, and the tile already lying sideways keeps its
// direction.
void CMJGameBase::PlaceAddedGangAt(int32_t nSeat, std::span<const uint8_t> body)
{
    const int32_t nFace = ReadBodyFace(body, kBodyClaimedFace);
    const int32_t nTop = FindPengGroup(nSeat, nFace);
    if (nTop < 0)
        return;
    RemoveAddedGangTile(nSeat, body);
    for (int32_t i = 0; i < 4; ++i)
        GetHandTile(nSeat, nTop - i)->nMeldType = kMeldTypeGang;
    const MJTile &middle = *GetHandTile(nSeat, nTop - 1);
    MJTile &fourth = *GetHandTile(nSeat, nTop - 3);
    SetMeldRecord(nSeat, fourth, kMeldTypeGang);
    fourth.nFace = nFace;
    // PlaceClaimMeld lays the middle tile upright on the seat's line, so its corner shifted by the
    // rise is the spot a gang's top tile takes when laid in one go.
    fourth.nX = middle.nX;
    fourth.nY = middle.nY;
    if (GetSeatMeldGeometry(nSeat).bVertical)
        fourth.nX -= kGangTopRise;
    else
        fourth.nY -= kGangTopRise;
}

// Fills from position 1, leaving the drawn tile's place alone. Since the faces start at 1, the
// count is also the last position. An empty list leaves the hand as it was.
void CMJGameBase::RevealSeatHandAt(int32_t nSeat, ConstFaceList faces)
{
    const int32_t nCount = SetHandFacesFrom1(nSeat, faces);
    if (nCount <= 0)
        return;
    HandRow &row = *GetHandRow(nSeat);
    SortTiles(row, 1, nCount);
    // Covers the row up to its limit and not just the written faces, so the backs of a concealed
    // gang are turned up as well.
    for (int32_t nPos = 1; nPos < GetRowLimit18(); ++nPos)
        row[static_cast<size_t>(nPos)].nShow = kShowFace;
    LayHandOpen(nSeat, 1, nCount);
}

void CMJGameBase::RevealWinnerHandAt(int32_t nSeat, ConstFaceList faces)
{
    const int32_t nCount = WriteFaces(nSeat, 0, faces);
    if (nCount <= 0)
        return;
    HandRow &row = *GetHandRow(nSeat);
    SortTiles(row, 0, nCount - 1);
    for (int32_t nPos = 0; nPos < GetRowLimit18(); ++nPos)
        row[static_cast<size_t>(nPos)].nShow = kShowFace;
    LayHandOpen(nSeat, 1, nCount - 1);
    ShowWinningTile(nSeat, row[0].nFace);
}

// Clearing bInHand takes the tiles out of the concealed hand, so the mouse handlers pass them
// over. A range with nLast below nFirst does nothing.
void CMJGameBase::LayHandOpen(int32_t nSeat, int32_t nFirst, int32_t nLast)
{
    for (int32_t nPos = nFirst; nPos <= nLast; ++nPos) {
        MJTile *pTile = GetHandTile(nSeat, nPos);
        if (pTile == nullptr)
            return;
        pTile->bUsed = 1;
        pTile->bInHand = 0;
        pTile->nDirection = GetOppositeSeat(nSeat);
        PlaceRevealedTile(nSeat, *pTile, nPos);
    }
}

// Position 1 lies nearest the far end and higher positions follow toward the start: in a length of
// 500 position 1 is at 438 and position 2 at 412. For mirrored seats PlaceAlongEdge turns 438 into
// 500 - 438 - 26 = 36.
void CMJGameBase::PlaceRevealedTile(int32_t nSeat, MJTile &tile, int32_t nPos)
{
    const int32_t nLength = GetSeatRectLength(nSeat);
    PlaceAlongEdge(nSeat, tile, nLength - kRevealFarEnd - kRevealStep * (nPos - 1), kRevealStep, 0);
}

// Puts position 0 apart from the open row. In an own area 500 wide position 1 ends at 438 + 26 =
// 464 and this tile starts at 474, a gap of 10.
void CMJGameBase::ShowWinningTile(int32_t nSeat, int32_t nFace)
{
    MJTile *pTile = GetHandTile(nSeat, 0);
    if (pTile == nullptr)
        return;
    pTile->nShow = kShowFace;
    pTile->bUsed = 1;
    pTile->bInHand = 0;
    pTile->nFace = SanitizeFace(nFace);
    pTile->nDirection = GetOppositeSeat(nSeat);
    const engine::Rect area = GetSeatRect(nSeat);
    switch (nSeat) {
    case 0:
        pTile->nX = 0;
        pTile->nY = area.nBottom - area.nTop - 32;
        break;
    case 1:
        pTile->nX = 0;
        pTile->nY = 11;
        break;
    case 2:
        pTile->nX = 16;
        pTile->nY = 0;
        break;
    default:
        pTile->nX = area.nRight - area.nLeft - kRevealStep;
        pTile->nY = GetSeatMeldGeometry(kOwnSeat).nLine;
        break;
    }
}

int32_t CMJGameBase::SetHandFacesFrom1(int32_t nSeat, ConstFaceList faces)
{
    return WriteFaces(nSeat, 1, faces);
}

// Serves claims and gangs alike. From 13 concealed tiles, positions 13, 12 and 11 go and the drawn
// place is filled, leaving 11: a chi or peng gives up two, an exposed gang three and draws one, a
// concealed gang four of 14 and draws one.
void CMJGameBase::ClearHiddenClaimTiles(int32_t nSeat)
{
    // After a desync the hidden hand may hold fewer than three concealed
    // tiles (or none: -1); only concealed places, 1 and up, are cleared.
    const int32_t nLast = GetLastHandTile(nSeat);
    for (int32_t nPos = nLast; nPos > nLast - 3 && nPos >= 1; --nPos)
        ClearHandPlace(*GetHandTile(nSeat, nPos));
    MJTile *pDrawn = GetHandTile(nSeat, 0);
    if (pDrawn == nullptr)
        return;
    pDrawn->bUsed = 1;
    pDrawn->bInHand = 1;
}

// Overwrites position 0, so a drawn tile that is still needed has to be merged into the hand
// first.
void CMJGameBase::SetDrawnFromReplacement(int32_t nSeat, std::span<const uint8_t> body)
{
    MJTile *pDrawn = GetHandTile(nSeat, 0);
    if (pDrawn == nullptr)
        return;
    pDrawn->bUsed = 1;
    pDrawn->bInHand = 1;
    pDrawn->nShow = kShowFace;
    pDrawn->nDirection = GetOppositeSeat(nSeat);
    pDrawn->nFace = ReadBodyFace(body, kBodyReplacementFace);
}

// The claimed tile comes from the table, so just two faces leave the hand. No tile is drawn after
// a chi or peng; CloseHandGap fills the drawn place from the hand for the coming discard.
void CMJGameBase::RemoveClaimTiles(int32_t nSeat, std::span<const uint8_t> body)
{
    if (!IsHandShown(nSeat)) {
        ClearHiddenClaimTiles(nSeat);
        return;
    }
    RemoveTileFromHand(nSeat, ReadBodyFace(body, kBodyFace2));
    RemoveTileFromHand(nSeat, ReadBodyFace(body, kBodyFace3));
    CloseHandGap(nSeat);
}

void CMJGameBase::RemoveExposedGangTiles(int32_t nSeat, std::span<const uint8_t> body)
{
    if (!IsHandShown(nSeat)) {
        ClearHiddenClaimTiles(nSeat);
        return;
    }
    for (size_t nOffset : {kBodyFace2, kBodyFace3, kBodyFace4})
        RemoveTileFromHand(nSeat, ReadBodyFace(body, nOffset));
    SetDrawnFromReplacement(nSeat, body);
}

// The drawn tile need not be one of the four. If it is still there after the removal, it joins the
// hand before the replacement takes its place.
void CMJGameBase::RemoveConcealedGangTiles(int32_t nSeat, std::span<const uint8_t> body)
{
    if (!IsHandShown(nSeat)) {
        ClearHiddenClaimTiles(nSeat);
        return;
    }
    for (size_t nOffset : {kBodyFace2, kBodyFace3, kBodyFace4, kBodyClaimedFace})
        RemoveTileFromHand(nSeat, ReadBodyFace(body, nOffset));
    MergeDrawnTile(nSeat);
    SetDrawnFromReplacement(nSeat, body);
}

void CMJGameBase::RemoveAddedGangTile(int32_t nSeat, std::span<const uint8_t> body)
{
    MJTile *pDrawn = GetHandTile(nSeat, 0);
    if (pDrawn == nullptr)
        return;
    if (IsHandShown(nSeat)) {
        RemoveTileFromHand(nSeat, ReadBodyFace(body, kBodyClaimedFace));
        MergeDrawnTile(nSeat);
        pDrawn->nFace = ReadBodyFace(body, kBodyReplacementFace);
    }
    pDrawn->bUsed = 1;
    pDrawn->bInHand = 1;
}

// Shifts the concealed row one place down so that position 0 is occupied: 1..11 become 0..10 and
// place 11 is emptied. If position 0 is already in use nothing moves.
void CMJGameBase::CloseHandGap(int32_t nSeat)
{
    HandRow *pRow = GetHandRow(nSeat);
    if (pRow == nullptr || (*pRow)[0].bUsed != 0)
        return;
    HandRow &row = *pRow;
    row[0].bUsed = 1;
    row[0].bInHand = 1;
    row[0].nShow = row[1].nShow;
    row[0].nDirection = row[1].nDirection;
    for (size_t i = 0; i < static_cast<size_t>(GetHandSize()); ++i) {
        // The first place without a concealed tile ends the row. If that is position 1 already,
        // position 0 is emptied again.
        if (row[i + 1].bInHand == 0) {
            ClearHandPlace(row[i]);
            break;
        }
        row[i].nFace = row[i + 1].nFace;
        row[i].bDisabled = row[i + 1].bDisabled;
    }
    if (nSeat == kOwnSeat)
        MarkFlowersFirst();
}

// Removes one copy and closes the gap: with 1..5 concealed and the face at 3, tiles 4 and 5 move
// to 3 and 4 and place 5 is emptied. The search runs downward, so the drawn tile at 0 goes only if
// no other copy is held. An absent face removes nothing.
void CMJGameBase::RemoveTileFromHand(int32_t nSeat, int32_t nFace)
{
    const int32_t nFound = FindTileInHand(nSeat, nFace);
    if (nFound >= 0)
        GetHandTile(nSeat, nFound)->bRaised = 0;
    HandRow *pRow = GetHandRow(nSeat);
    if (pRow == nullptr)
        return;
    HandRow &row = *pRow;
    for (int32_t nPos = GetHandSize() - 1; nPos >= 0; --nPos) {
        MJTile &tile = row[static_cast<size_t>(nPos)];
        if (tile.bUsed == 0 || tile.bInHand == 0 || tile.nFace != nFace)
            continue;
        size_t i = static_cast<size_t>(nPos);
        // Position 0 stands apart from the row, so removing it shifts nothing.
        if (i > 0) {
            for (; i + 1 < static_cast<size_t>(GetRowLimit18()) && row[i + 1].bUsed != 0 && row[i + 1].bInHand != 0;
                 ++i) {
                row[i].nFace = row[i + 1].nFace;
                row[i].bDisabled = row[i + 1].bDisabled;
            }
        }
        ClearHandPlace(row[i]);
        return;
    }
}

// Inserts the drawn tile into the hand, keeping the order SortTiles makes: falling keys with wild
// tiles last. The drawn place is empty afterwards.
void CMJGameBase::MergeDrawnTile(int32_t nSeat)
{
    HandRow *pRow = GetHandRow(nSeat);
    if (pRow == nullptr || (*pRow)[0].bUsed == 0)
        return;
    HandRow &row = *pRow;
    const int32_t nFace = row[0].nFace;
    // Emptied before the last hand tile is looked up, so the drawn tile does not count as part of
    // the row.
    ClearHandPlace(row[0]);
    // With no concealed tile left the drawn tile becomes position 1.
    const size_t nLast = static_cast<size_t>(std::max(GetLastHandTile(nSeat), 0));
    if (nLast + 1 >= static_cast<size_t>(GetRowLimit18()))
        return;
    row[nLast + 1].bUsed = 1;
    row[nLast + 1].bInHand = 1;
    // A wild tile belongs behind all others, so it goes straight to the new last place.
    if (IsActiveWildTile(nFace)) {
        row[nLast + 1].nFace = nFace;
        return;
    }
    const int32_t nKey = GetSortKey(nFace);
    // The highest face stops the scan at position 0 at the latest.
    row[0].nFace = kHighestFace;
    size_t j = nLast;
    // Walks from the end past wild tiles and lower keys. With keys 30, 20, 10 and a wild at 1..4,
    // a drawn key 15 stops at position 2; the tiles at 3 and 4 move up one and the drawn one lands
    // at 3. An equal key stops the walk too, so the new tile follows its equals.
    while (j > 0 && (IsActiveWildTile(row[j].nFace) || GetSortKey(row[j].nFace) < nKey))
        --j;
    for (size_t i = nLast; i > j; --i)
        row[i + 1].nFace = row[i].nFace;
    row[j + 1].nFace = nFace;
    // Takes the stop value out again, so the empty drawn place does not keep a real face.
    row[0].nFace = kFaceHidden;
}
