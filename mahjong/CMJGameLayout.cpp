// Where things lie on the engine table: the hand, discard, flower and
// current-tile areas with the large tile and the engine's wall cells, the
// places and depths the row initialisations write into the records, and
// the own hand's restore from the rule object.
#include "mahjong/CMJGame.h"

#include "mahjong/TablePlacement.h"
#include "mahjong/rules/CGameRule.h"

#include <algorithm>

namespace {

using engine::MakeRect;

// Wall tiles: a left or right stack advances 13 and is 22 thick on the
// table; a top or bottom stack 17; the upper tile lies 10 above the lower.
constexpr int32_t kWallSideStep = 13;
constexpr int32_t kWallTopStep = 17;
constexpr int32_t kWallTopHeight = 16;
constexpr int32_t kWallThickness = 10;
// Lying tiles: 21 along a side seat's edge and 33 across it; 26 along a
// top or bottom edge and 25 across it; 11 thick.
constexpr int32_t kUprightFace = 25;
constexpr int32_t kLieThickness = 11;
constexpr int32_t kSideViewWidth = 19;
constexpr int32_t kSideViewDepth = 23;
constexpr int32_t kSeatCaptionGap = 24;
constexpr int32_t kDiscardLine = 10;
constexpr int32_t kFlowerPlaces = 8;


}  // namespace

// A wall tile's record holds its place relative to its side's rectangle, so the side's corner is
// added here. A record that belongs to no seat, such as one InitWallRows left reset, must not be
// looked up and gives an empty rectangle.
engine::Rect CMJGame::GetWallTileRect(const MJTile &tile) const
{
    if (!IsSeat(tile.nPlace))
        return {};
    const engine::Rect side = GetWallSideRect(tile.nPlace);
    const bool bUpright = tile.nPlace == 0 || tile.nPlace == 2;
    const int32_t nWidth = bUpright ? kWallSideStep + kWallThickness : kWallTopHeight;
    const int32_t nHeight = bUpright ? 22 : kWallTopStep + kWallThickness;
    return MakeRect(side.nLeft + tile.nX, side.nTop + tile.nY, nWidth, nHeight);
}

// How far a seat's hand area reaches from its edge towards the table. The 10 added for the own
// seat is the same as the nY that InitHandRows gives its tiles; change both together.
int32_t CMJGame::GetSeatAreaDepth(int32_t nSeat) const
{
    if (!IsSeat(nSeat))
        return 0;
    return nSeat == kOwnSeat ? GetLargeTileHeight() + 10 : kSideViewDepth + kUprightW;
}


// The discards lie between a seat's wall and its hand, so the area is measured from the wall
// outwards. InitDiscardRows writes places relative to it.
engine::Rect CMJGame::GetDiscardArea(int32_t nSeat) const
{
    const int32_t g = IsSmallLayout() ? 2 : 10;
    const int32_t nInset = IsSmallLayout() ? 22 : 30;
    // Only a count of exactly three changes the layout; the others share the four-seat one.
    const bool bFour = GetSeatCount2() != 3;
    const engine::Rect wall = GetWallSideRect(nSeat);
    // Ten steps and one thickness for the last tile's edge: by the sizes noted above, 10 * 21 + 11
    // = 221. The rows along the top and bottom are two faces and one thickness high, 2 * 25 + 11 =
    // 61.
    const int32_t nSideHeight = kDiscardLine * kLieStep + kLieThickness;
    const int32_t nRowWidth = kDiscardLine * kUprightW;
    const int32_t nRowHeight = 2 * kUprightFace + kLieThickness;
    switch (nSeat) {
    case 0: {
        // With four seats the column hangs from the wall's upper end: a wall top at 100 and an
        // inset of 30 start it at 130. With three it is measured from the lower end instead.
        const int32_t nTop = bFour ? wall.nTop + nInset : wall.nBottom - 10 - nSideHeight;
        return MakeRect(wall.nLeft - g - 2 * kSidewaysW, nTop, 2 * kSidewaysW, nSideHeight);
    }
    case 1:
        return MakeRect(wall.nRight - g - nRowWidth, wall.nTop - g - nRowHeight, nRowWidth, nRowHeight);
    case 2: {
        const int32_t nBottom = bFour ? wall.nBottom - nInset : wall.nBottom - 10;
        return MakeRect(wall.nRight + g, nBottom - nSideHeight, 2 * kSidewaysW, nSideHeight);
    }
    case 3: {
        // With three seats the bottom row is centred under the wall; with four it starts at the
        // wall's left end.
        const int32_t nLeft = bFour ? wall.nLeft + g : (wall.nLeft + wall.nRight - nRowWidth) / 2;
        return MakeRect(nLeft, wall.nBottom + g, nRowWidth, nRowHeight);
    }
    default:
        return {};
    }
}


// A strip of eight places along the inner edge of a seat. On a small layout one end is lined up
// with the neighbouring seat's discard area, not with the seat itself, which moves the flowers
// towards the corner.
engine::Rect CMJGame::GetFlowerArea(int32_t nSeat) const
{
    const bool bSmall = IsSmallLayout();
    const engine::Rect area = GetTableSeatRect(nSeat);
    // By the sizes noted above a column is 8 * 21 + 11 = 179 long; a row is 25 + 11 = 36 high.
    const int32_t nColumnHeight = kFlowerPlaces * kLieStep + kLieThickness;
    const int32_t nRowWidth = kFlowerPlaces * kUprightW;
    const int32_t nRowHeight = kUprightFace + kLieThickness;
    switch (nSeat) {
    case 0: {
        const int32_t nTop = bSmall ? GetDiscardArea(1).nTop : area.nTop;
        return MakeRect(area.nRight, nTop, kSidewaysW, nColumnHeight);
    }
    case 1: {
        const int32_t nRight = bSmall ? GetDiscardArea(2).nRight : area.nRight;
        return MakeRect(nRight - nRowWidth, area.nBottom, nRowWidth, nRowHeight);
    }
    case 2: {
        const int32_t nBottom = bSmall ? GetDiscardArea(3).nBottom : area.nBottom;
        return MakeRect(area.nLeft - kSidewaysW, nBottom - nColumnHeight, kSidewaysW, nColumnHeight);
    }
    case 3: {
        // Over the left end of the own hand, which is centred: from the
        // table's edge they lay far from it on a wide table.
        const int32_t nLeft = bSmall ? GetDiscardArea(0).nLeft : area.nLeft;
        return MakeRect(nLeft, area.nTop - nRowHeight, nRowWidth, nRowHeight);
    }
    default:
        return {};
    }
}


// Shrinks the flower area to the part in use. The edge where the first flower lies stays fixed, so
// these edges must agree with the directions in InitFlowerRows. Three flowers take 3 * 26 = 78 at
// the bottom and 3 * 21 + 11 = 74 at the left. With none, a side seat still keeps a strip of one
// thickness, while a row has no width.
engine::Rect CMJGame::GetFlowerUsedArea(int32_t nSeat) const
{
    engine::Rect area = GetFlowerArea(nSeat);
    const int32_t n = CountFlowers(nSeat);
    switch (nSeat) {
    case 0:
        area.nBottom = area.nTop + n * kLieStep + kLieThickness;
        break;
    case 1:
        area.nLeft = area.nRight - n * kUprightW;
        break;
    case 2:
        area.nTop = area.nBottom - n * kLieStep - kLieThickness;
        break;
    case 3:
        area.nRight = area.nLeft + n * kUprightW;
        break;
    default:
        break;
    }
    return area;
}


// Stands a large tile 24 in from the seat's inner edge, centred along it: a bottom seat starting
// at 600 and a tile 60 high give a top of 516. It calls PlaceClear itself because KeepOnTable
// collects this very rectangle as an obstacle and would call back here without end.
engine::Rect CMJGame::GetCurrentTileRect(int32_t nSeat) const
{
    const engine::Rect area = GetTableSeatRect(nSeat);
    const int32_t w = GetLargeTileWidth(), h = GetLargeTileHeight();
    const int32_t cx = (area.nLeft + area.nRight) / 2, cy = (area.nTop + area.nBottom) / 2;
    engine::Rect rect;
    switch (nSeat) {
    case 0:
        rect = MakeRect(area.nRight + kSeatCaptionGap, cy - h / 2, w, h);
        break;
    case 1:
        rect = MakeRect(cx - w / 2, area.nBottom + kSeatCaptionGap, w, h);
        break;
    case 2:
        rect = MakeRect(area.nLeft - kSeatCaptionGap - w, cy - h / 2, w, h);
        break;
    case 3:
        rect = MakeRect(cx - w / 2, area.nTop - kSeatCaptionGap - h, w, h);
        break;
    default:
        return {};
    }
    // A pane too small for the table still shows the tile whole.
    return TablePlacement::PlaceClear(rect, GetTableBounds(), {}, 0);
}


// Lays the wall as stacks of two, upper tile at the even index and lower at the odd one. All
// records are wiped first, so a side without a chair keeps none of its old tiles. The stacks run
// clockwise: up the left side, right along the top, down the right side and left along the bottom.
void CMJGame::InitWallRows()
{
    for (int32_t i = 0; i < kWallTiles; ++i)
        *GetWallTile(i) = {};
    for (int32_t nSide = 0; nSide < kSeatCount; ++nSide) {
        const engine::Rect rect = GetWallSideRect(nSide);
        const int32_t n = GetWallStacks(nSide);
        const int32_t nChair = SeatToChair(nSide);
        if (nChair < 0)
            continue;
        // The wall is indexed by chair, not by seat. With 17 stacks a side, chair 2 starts at 2 *
        // 17 * 2 = 68. This counts on the chairs before it having the same number of stacks.
        const int32_t nFirst = 2 * n * nChair;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = nFirst + 2 * k;
            MJTile *pUpper = GetWallTile(i);
            MJTile *pLower = GetWallTile(i + 1);
            if (pUpper == nullptr || pLower == nullptr)
                break;
            pUpper->nPlace = pLower->nPlace = nSide;
            switch (nSide) {
            case 0:
                pUpper->nY = rect.nBottom - rect.nTop - kWallSideStep * k - 2 * kWallThickness - kWallSideStep;
                pLower->nY = pUpper->nY + kWallThickness - 1;
                // A higher depth lies in front. Stacks on this side climb the screen, so later
                // ones go further back. The 200 between the layers is more than the index can take
                // off in a wall of 136, so an upper tile stays over the lower ones.
                pUpper->nDepth = 1400 - i;
                pLower->nDepth = 1200 - i;
                break;
            case 1:
                pUpper->nX = pLower->nX = kWallTopStep * k;
                pLower->nY = kWallThickness;
                pUpper->nDepth = 1200;
                pLower->nDepth = 1000;
                break;
            case 2:
                pUpper->nY = kWallSideStep * k;
                pLower->nY = kWallSideStep * k + kWallThickness;
                // This side runs down the screen, so its later stacks come forward and the index
                // is added.
                pUpper->nDepth = 1400 + i;
                pLower->nDepth = 1200 + i;
                break;
            default:
                // The bottom wall fills from the right: in a width of 289 stack 0 is at 289 - 17 =
                // 272 and stack 16 at 0. Its depths put it in front of the top wall.
                pUpper->nX = pLower->nX = rect.nRight - rect.nLeft - kWallTopStep * (k + 1);
                pLower->nY = kWallThickness;
                pUpper->nDepth = 1600;
                pLower->nDepth = 1400;
                break;
            }
        }
    }
}


// Resets the hand rows and writes their places. Position 0, which RestoreHands uses for the drawn
// tile, lies at each player's right: at the bottom on the left side and at the right for the own
// hand.
void CMJGame::InitHandRows()
{
    const int32_t lw = GetLargeTileWidth();
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        HandRow &row = *GetHandRow(nSeat);
        row = {};
        const int32_t nLength = GetSeatAreaLength(nSeat);
        const int32_t nDepth = GetSeatAreaDepth(nSeat);
        for (int32_t i = 0; i < GetRowLimit18(); ++i) {
            MJTile &tile = row[static_cast<size_t>(i)];
            tile.nPlace = nSeat;
            tile.nDirection = GetOppositeSeat(nSeat);
            switch (nSeat) {
            case 0:
                // The tiles climb from the lower end, and the depth of one tile is kept free below
                // position 0. The falling depth puts the upper tiles behind the lower ones.
                tile.nY = nLength - 12 - kUprightW * (i + 1) - kSideViewDepth;
                tile.nDepth = 2400 - i;
                break;
            case 1:
                tile.nX = kUprightW * i + 10;
                tile.nDepth = 2400 + i;
                break;
            case 2:
                // Measured from the area's far side. With the 26 noted above the depth is 23 + 26
                // = 49, so x is 30.
                tile.nX = nDepth - kSideViewWidth;
                tile.nY = kUprightW * i + 12;
                tile.nDepth = 2400 + i;
                break;
            default:
                tile.nX = nLength - 12 - lw * (i + 1);
                tile.nY = 10;
                tile.nDepth = 2800 - i;
                break;
            }
            // Positions past the hand size get their place but are not marked as held, so a tile
            // added later already knows where to go. The faces stay hidden until something writes
            // them.
            if (i < GetHandSize()) {
                tile.nFace = kFaceHidden;
                tile.bInHand = 1;
                tile.nShow = nSeat == kOwnSeat ? kShowFace : kShowBackStanding;
            }
        }
    }
}


void CMJGame::InitDiscardRows()
{
    struct Place {
        int32_t x, y, nDepth;
    };
    // Two lines of ten nearest the centre, then nine and seven more lying
    // half a tile over them, so that a long hand still fits the area.
    const auto place = [](int32_t nSeat, int32_t p) -> Place {
        // Turns the running number into a line and an index within it. The lines hold 10, 10, 9
        // and 7, so 36 fit; number 25 is the third line, index 5.
        const int32_t i = p < 10 ? p : p < 20 ? p - 10 : p < 29 ? p - 20 : p - 29;
        const int32_t nLine = p < 10 ? 0 : p < 20 ? 1 : p < 29 ? 2 : 3;
        const int32_t hx = kSidewaysW / 2, hy = kLieStep / 2, hu = kUprightFace / 2;
        // Seat and line make one case number: number 25 at seat 1 is 1 * 4 + 2 = 6 and gets x = 26
        // * 4 - 13 = 91 and y = 12 - 4 = 8. The places run from each player's left to his right.
        switch (nSeat * 4 + nLine) {
        // The two flat lines stay around 100 in depth, the third is near 200 and the fourth at
        // 300, so the tiles lying on top cover those beneath. Within a layer the depth rises down
        // the screen.
        case 0: return {kSidewaysW, kLieStep * i, 100 + i};
        case 1: return {0, kLieStep * i, 110 + i};
        case 2: return {hx, hy - 4 + kLieStep * i, 200 + i};
        case 3: return {hx, kLieStep * (i + 1) - 4, 300};
        case 4: return {kUprightW * (9 - i), kUprightFace, 100 - i};
        case 5: return {kUprightW * (9 - i), 0, 90 - i};
        case 6: return {kUprightW * (9 - i) - kUprightW / 2, hu - 4, 200};
        case 7: return {kUprightW * (8 - i), 0, 300};
        case 8: return {0, kLieStep * (9 - i), 100 - i};
        case 9: return {kSidewaysW, kLieStep * (9 - i), 90 - i};
        case 10: return {hx, kLieStep * (8 - i) + 4, 200 - i};
        case 11: return {hx, kLieStep * (7 - i) + 4, 300};
        case 12: return {kUprightW * i, 0, 100 + i};
        case 13: return {kUprightW * i, kUprightFace, 110 + i};
        case 14: return {kUprightW * i + kUprightW / 2, hu - 4, 200};
        default: return {kUprightW * i + kUprightW, 0, 300};
        }
    };
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        for (int32_t p = 0; p < kDiscardRowTiles; ++p) {
            MJTile &tile = *GetDiscardTile(nSeat, p);
            tile = {};
            const Place at = place(nSeat, p);
            tile.nShow = kShowFace;
            tile.nPlace = nSeat;
            tile.nX = at.x;
            tile.nY = at.y;
            tile.nDepth = at.nDepth;
        }
    }
}


void CMJGame::InitFlowerRows()
{
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        // The whole row is wiped, but only the first eight records get a place.
        for (int32_t i = 0; i < kFlowerRowTiles; ++i)
            *GetFlowerTile(nSeat, i) = {};
        for (int32_t i = 0; i < kFlowerPlaces; ++i) {
            MJTile &tile = *GetFlowerTile(nSeat, i);
            tile.nPlace = nSeat;
            tile.nShow = kShowFace;
            const bool bForward = nSeat == 0 || nSeat == 3;
            // The top and right seats fill from the far end: flower 0 of the top seat is at 26 * 7
            // = 182, flush with the area's right edge. The 7 is kFlowerPlaces less one and has to
            // change with it.
            const int32_t k = bForward ? i : 7 - i;
            const bool bColumn = nSeat == 0 || nSeat == 2;
            tile.nX = bColumn ? 0 : kUprightW * k;
            tile.nY = bColumn ? kLieStep * k : 0;
            tile.nDepth = bForward ? 1000 + i : 1000 - i;
        }
    }
}


// Brings back what the tiles are, not where they lie: place, direction, position, depth and show
// mode keep the values the reset gave them. The saved hand must have been taken before the reset
// and is matched by position.
void CMJGame::KeepOwnHandFromBeforeReset()
{
    HandRow &row = *GetHandRow(kOwnSeat);
    for (size_t i = 0; i < row.size(); ++i) {
        const MJTile &kept = m_ownHandBeforeReset[i];
        MJTile &tile = row[i];
        tile.nFace = kept.nFace;
        tile.bUsed = kept.bUsed;
        tile.bInHand = kept.bInHand;
        tile.bDisabled = kept.bDisabled;
        tile.bHighlight = kept.bHighlight;
        tile.nMeldType = kept.nMeldType;
    }
}

// The rule's count is held between 0 and the largest hand, so a bad value cannot drive the loop in
// RestoreHands. Without a rule object it is 0.
int32_t CMJGame::GetRestoredHandCount() const
{
    const CGameRule *pRule = GetGameRule();
    return pRule == nullptr ? 0 : std::clamp(pRule->GetHandTileCount(SeatToChair(kOwnSeat)), 0, kMaxRestoredHand);
}

// Rebuilds the own hand from the rule object and marks who holds a drawn tile. It relies on
// InitHandRows having set the places, and fills in only use, holding and face.
void CMJGame::RestoreHands()
{
    CGameRule *pRule = GetGameRule();
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        // InitHandRows may have marked position 0 as held. It is cleared at all seats first, even
        // without a rule object, so that a drawn tile has to be marked again below.
        MJTile &drawn = *GetHandTile(nSeat, 0);
        drawn.bInHand = 0;
        drawn.bUsed = 0;
    }
    if (pRule == nullptr)
        return;
    // A face of no tile would stand in the hand as a blank that the turn's
    // time-out then discards: the snapshot's hand is refused whole, as the
    // own hand list is, before any of it is marked. A table restore has
    // asked before its scene reset; a hand start resets first and takes
    // the own hand back.
    if (!CheckSnapshotOwnHand()) {
        KeepOwnHandFromBeforeReset();
        return;
    }
    const int32_t n = GetRestoredHandCount();
    std::array<int32_t, kFaceListSize> list;
    // Filling with no-face first gives any entry the rule does not write a defined value.
    list.fill(kFaceNone);
    if (!IsOnlooker())
        pRule->GetOwnHandTiles(list);
    // An onlooker's wall restore has already wiped the option word, so a
    // full hand of fourteen stands for the drawn tile.
    if (pRule->TestOption100() || (IsOnlooker() && n == kMaxRestoredHand)) {
        // The chair may be nobody's; the lookup then gives null and no tile is marked.
        if (MJTile *pDrawn = GetHandTile(ChairToSeat(pRule->GetStateWord13()), 0)) {
            pDrawn->bUsed = 1;
            pDrawn->bInHand = 1;
        }
    }
    // Asked only after position 0 was cleared or marked above. Thirteen tiles without a drawn one
    // fill positions 1 to 13; fourteen with one fill 0 to 13.
    int32_t nPos = HasDrawnTile(kOwnSeat) != 0 ? 0 : 1;
    for (int32_t i = 0; i < n; ++i, ++nPos) {
        MJTile *pTile = GetHandTile(kOwnSeat, nPos);
        if (pTile == nullptr || nPos >= GetRowLimit18())
            break;
        pTile->bUsed = 1;
        pTile->bInHand = 1;
        // An onlooker gets hidden faces, the state RequestSeeCards looks for at position 1.
        pTile->nFace = IsOnlooker() ? kFaceHidden : SanitizeFace(list[static_cast<size_t>(i)]);
    }
}


// A large tile on the same centre as the small flipped one. An empty source stays empty; otherwise
// a large tile would appear around the table's corner. Unlike the current tile, the result is not
// moved to fit the table.
engine::Rect CMJGame::GetFlippedTileBigRect() const
{
    const engine::Rect rect = GetFlippedTileRect();
    if (rect.IsEmpty())
        return {};
    const int32_t cx = (rect.nLeft + rect.nRight) / 2, cy = (rect.nTop + rect.nBottom) / 2;
    const int32_t w = GetLargeTileWidth(), h = GetLargeTileHeight();
    return MakeRect(cx - w / 2, cy - h / 2, w, h);
}

