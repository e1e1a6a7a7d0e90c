// Geometry and row layouts of the classic drawn table: the seat areas along
// the four edges, the centre panel with the wall around it, the discard and
// flower areas between the wall and the seats, and the places of every
// record inside them.
#include "mahjong/CMJGameBase.h"

#include "mahjong/IClassicTableHost.h"
#include "mahjong/rules/CGameRule.h"

#include <algorithm>

namespace {

using engine::MakeRect;

constexpr int32_t kEdge = 10;
// Places of a seat's flower line on the table.
constexpr int32_t kFlowerLinePlaces = 8;
constexpr int32_t kTopEdge = 4;
// Comes to 426, fourteen places of 26 plus 62 over; the side seats use it as height, the top seat
// as width.
constexpr int32_t kOtherAreaLength = 26 * 14 + 62;
// Comes to 600. InitHandRows relies on it: the drawn tile starts at 558, and a 42 wide tile there
// ends exactly at 600.
constexpr int32_t kOwnAreaLength = 42 * 14 + 12;
constexpr int32_t kOtherAreaDepth = 49;
constexpr int32_t kOwnAreaDepth = 70;
// Wall sides: left and right stacks 13 apart, 22 wide; top and bottom
// stacks 17 apart, 36 deep.
constexpr int32_t kSideStackStep = 13;
constexpr int32_t kSideDepth = 22;
// Two layers are offset by up to 10 down the screen, so n stacks of 13 high tiles reach 13 * n +
// 10 at most; the 20 keeps the last stack inside the side's rectangle.
constexpr int32_t kSideOverhang = 20;
constexpr int32_t kEndStackStep = 17;
// Equals the 10 offset of the second layer plus the 26 height of a tile, so both layers fit.
constexpr int32_t kEndDepth = 36;
constexpr int32_t kWallTileSideW = 22;
constexpr int32_t kWallTileSideH = 13;
constexpr int32_t kWallTileEndW = 17;
constexpr int32_t kWallTileEndH = 26;
// Discards: 10 places of a line, lines 25 (across) apart; lying tiles are
// 26 x 36 upright and 33 x 32 sideways, placed 21 apart along the side.
constexpr int32_t kAreaGap = 4;
constexpr int32_t kSidewaysStep = 21;
constexpr int32_t kDiscardLineLength = 10;
// The last of ten tiles starts at 26 * 9 and needs its full width, which gives 260 with 26 wide
// tiles.
constexpr int32_t kDiscardEndW = 26 * 9 + CMJGameBase::kUprightW;
constexpr int32_t kDiscardEndH = 25 + CMJGameBase::kUprightH;
constexpr int32_t kDiscardSideW = 33 + CMJGameBase::kSidewaysW;
// Sideways tiles overlap, being 32 high but placed 21 apart, so ten of them take 189 + 32 = 221.
constexpr int32_t kDiscardSideH = 21 * 9 + CMJGameBase::kSidewaysH;


// Top and own seats run horizontally and hold upright tiles; the left and right seats run
// vertically with sideways ones. Tile sizes are picked by this test, so it must match the cases of
// the layout switches.
bool IsEndSeat(int32_t nSeat)
{
    return nSeat == 1 || nSeat == CMJGameBase::kOwnSeat;
}

// The relative side of place j in wall order: the flat wall begins with the
// side of chair 1, then chairs 2, 3 and 0, so own chair 0 sees left, top,
// right, own and own chair 1 sees own, left, top, right.
int32_t WallOrderSide(int32_t nOwnChair, int32_t j)
{
    // The remainder in C++ keeps the sign of the dividend, so adding kSeatCount and reducing again
    // brings it into 0 to 3. With own chair 1 and j = 0, -1 becomes 3, the own side.
    return ((j - nOwnChair) % CMJGameBase::kSeatCount + CMJGameBase::kSeatCount) % CMJGameBase::kSeatCount;
}

}  // namespace

// Pixels by which the centre panel and the two side seats are raised above the middle of the
// table. The walls, discards and flowers follow, since they are placed from the panel.
int32_t CMJGameBase::GetTableLift() const
{
    return m_classicRuleHost.IsSmallScreen() ? 10 : 30;
}

// Extra upward shift of the side seats alone; the centre panel does not use it. Together with the
// lift they rise by 26 on a small screen and by 40 otherwise.
int32_t CMJGameBase::GetTableMargin() const
{
    return m_classicRuleHost.IsSmallScreen() ? 16 : 10;
}

int32_t CMJGameBase::GetClassicAreaLength(int32_t nSeat) const
{
    return nSeat == kOwnSeat ? kOwnAreaLength : kOtherAreaLength;
}

int32_t CMJGameBase::GetSeatAreaDepth(int32_t nSeat) const
{
    return nSeat == kOwnSeat ? kOwnAreaDepth : kOtherAreaDepth;
}

// Table rectangle of a seat's area, against its own edge. An unknown seat gives an empty
// rectangle.
engine::Rect CMJGameBase::GetClassicSeatRect(int32_t nSeat) const
{
    const int32_t w = GetTableWidth();
    const int32_t h = GetTableHeight();
    const int32_t nLength = GetClassicAreaLength(nSeat);
    const int32_t nDepth = GetSeatAreaDepth(nSeat);
    // Not small, on a table 768 high: 384 - 213 - 10 - 30 = 131. Both side seats share this top,
    // so they stay level with each other.
    const int32_t nSideTop = h / 2 - nLength / 2 - GetTableMargin() - GetTableLift();
    switch (nSeat) {
    case 0:
        return MakeRect(kEdge, nSideTop, nDepth, nLength);
    case 1:
        return MakeRect((w - nLength) / 2, kTopEdge, nLength, nDepth);
    case 2:
        return MakeRect(w - kEdge - nDepth, nSideTop, nDepth, nLength);
    case kOwnSeat:
        return MakeRect((w - nLength) / 2, h - kTopEdge - nDepth, nLength, nDepth);
    default:
        return {};
    }
}

engine::Rect CMJGameBase::GetCentreRect() const
{
    const int32_t x = (GetTableWidth() - GetCentreWidth()) / 2;
    const int32_t y = (GetTableHeight() - GetCentreHeight()) / 2 - GetTableLift();
    return MakeRect(x, y, GetCentreWidth(), GetCentreHeight());
}

// Places the seat's current tile just inside its area, towards the table centre and centred along
// the area's length. The caption thickness from the rule is kept free between them; without a rule
// the tile touches the area.
engine::Rect CMJGameBase::GetCurrentTileRect(int32_t nSeat) const
{
    const engine::Rect area = GetClassicSeatRect(nSeat);
    const int32_t nGap = m_pRule != nullptr ? m_pRule->GetSeatCaptionThickness() : 0;
    const int32_t nMidX = (area.nLeft + area.nRight) / 2 - kClassicTileWidth / 2;
    const int32_t nMidY = (area.nTop + area.nBottom) / 2 - kClassicTileHeight / 2;
    switch (nSeat) {
    case 0:
        return MakeRect(area.nRight + nGap, nMidY, kClassicTileWidth, kClassicTileHeight);
    case 1:
        return MakeRect(nMidX, area.nBottom + nGap, kClassicTileWidth, kClassicTileHeight);
    case 2:
        return MakeRect(area.nLeft - nGap - kClassicTileWidth, nMidY, kClassicTileWidth, kClassicTileHeight);
    case kOwnSeat:
        return MakeRect(nMidX, area.nTop - nGap - kClassicTileHeight, kClassicTileWidth, kClassicTileHeight);
    default:
        return {};
    }
}

// Splits the wall into stacks of two tiles per side. The result is indexed by wall order, not by
// relative side, so callers must map it through WallOrderSide.
void CMJGameBase::GetWallStackCounts(std::array<int32_t, kSeatCount> &counts) const
{
    counts.fill(0);
    const int32_t nSides = GetSeatCount2() == 3 ? 3 : 4;
    // The clamp keeps the total within m_wall, since twice the sum of the counts never exceeds
    // nTiles. An odd last tile gets no stack.
    const int32_t nTiles = std::clamp(GetTileFaceCount(), 0, kWallTiles);
    const int32_t q = nTiles / (2 * nSides);
    const int32_t r = nTiles % (2 * nSides);
    if (nSides == 4) {
        // Leftover pairs go to places 0, 2 and then 1. For 108 tiles q is 13 and r is 4, giving
        // 14, 13, 14, 13, which is 54 stacks.
        counts.fill(q);
        if (r >= 2)
            ++counts[0];
        if (r >= 4)
            ++counts[2];
        if (r >= 6)
            ++counts[1];
        return;
    }
    // With three seats place 2 has no wall; for own chair 0 that is the right side. For 112 tiles
    // q is 18 and r is 4, giving 19, 18, 0, 19.
    counts = {q, q, 0, q};
    if (r >= 2)
        ++counts[0];
    if (r >= 4)
        ++counts[3];
}

// Stacks on a relative side, found by searching for the wall place that the own chair sees there.
// A side out of range has none.
int32_t CMJGameBase::GetWallStacks(int32_t nSide) const
{
    std::array<int32_t, kSeatCount> counts {};
    GetWallStackCounts(counts);
    const int32_t nOwnChair = m_classicRuleHost.GetMyChair();
    for (int32_t j = 0; j < kSeatCount; ++j) {
        if (WallOrderSide(nOwnChair, j) == nSide)
            return counts[static_cast<size_t>(j)];
    }
    return 0;
}

// Index in the flat wall of the side's first tile: two tiles for each stack on the sides before
// it. With 108 tiles and own chair 1 the own side starts at 0, left at 28, top at 54 and right at
// 82.
int32_t CMJGameBase::GetWallStart(int32_t nSide) const
{
    std::array<int32_t, kSeatCount> counts {};
    GetWallStackCounts(counts);
    const int32_t nOwnChair = m_classicRuleHost.GetMyChair();
    int32_t nStart = 0;
    for (int32_t j = 0; j < kSeatCount; ++j) {
        if (WallOrderSide(nOwnChair, j) == nSide)
            return nStart;
        nStart += 2 * counts[static_cast<size_t>(j)];
    }
    return 0;
}

// Each side starts from a different corner of the panel and grows with its stack count. The depth
// is fixed even when the side has no stacks, so GetDiscardArea can still measure from its outer
// edge.
engine::Rect CMJGameBase::GetWallSideRect(int32_t nSide) const
{
    const engine::Rect panel = GetCentreRect();
    const int32_t nStacks = GetWallStacks(nSide);
    const int32_t nSideLength = kSideStackStep * nStacks + kSideOverhang;
    const int32_t nEndLength = kEndStackStep * nStacks;
    // The top and bottom rows reach past the panel's left and right; a side
    // wall overhangs at its other end, clear of the row it meets (above the
    // panel its first stack lay on the top row's tiles).
    switch (nSide) {
    case 0:
        return MakeRect(panel.nLeft - kSideDepth, panel.nTop, kSideDepth, nSideLength);
    case 1:
        return MakeRect(panel.nRight - nEndLength, panel.nTop - kEndDepth, nEndLength, kEndDepth);
    case 2:
        return MakeRect(panel.nRight, panel.nBottom - nSideLength, kSideDepth, nSideLength);
    case kOwnSeat:
        return MakeRect(panel.nLeft, panel.nBottom, nEndLength, kEndDepth);
    default:
        return {};
    }
}

// Turns a wall tile's side and offsets, as stored by InitWallRows, into a table rectangle. The
// side's rectangle is computed afresh from the current chair and tile count, so the rows must be
// laid again when either changes.
engine::Rect CMJGameBase::GetWallTileRect(const MJTile &tile) const
{
    const engine::Rect side = GetWallSideRect(tile.nPlace);
    const bool bEnd = IsEndSeat(tile.nPlace);
    return MakeRect(side.nLeft + tile.nX, side.nTop + tile.nY, bEnd ? kWallTileEndW : kWallTileSideW,
                    bEnd ? kWallTileEndH : kWallTileSideH);
}

// Lies 4 outside the wall but is centred on the panel, because the wall rows are shifted towards
// one end and vary in length. For the left seat the area begins 22 + 4 + 66 = 92 left of the
// panel.
engine::Rect CMJGameBase::GetDiscardArea(int32_t nSeat) const
{
    const engine::Rect side = GetWallSideRect(nSeat);
    const engine::Rect panel = GetCentreRect();
    const int32_t nMidX = (panel.nLeft + panel.nRight) / 2;
    const int32_t nMidY = (panel.nTop + panel.nBottom) / 2;
    switch (nSeat) {
    case 0:
        return MakeRect(side.nLeft - kAreaGap - kDiscardSideW, nMidY - kDiscardSideH / 2, kDiscardSideW,
                        kDiscardSideH);
    case 1:
        return MakeRect(nMidX - kDiscardEndW / 2, side.nTop - kAreaGap - kDiscardEndH, kDiscardEndW, kDiscardEndH);
    case 2:
        return MakeRect(side.nRight + kAreaGap, nMidY - kDiscardSideH / 2, kDiscardSideW, kDiscardSideH);
    case kOwnSeat:
        return MakeRect(nMidX - kDiscardEndW / 2, side.nBottom + kAreaGap, kDiscardEndW, kDiscardEndH);
    default:
        return {};
    }
}

// One step further out than the discards, aligned with their left or top edge. Eight flowers take
// 208 along the top or bottom and 21 * 7 + 32 = 179 along a side.
engine::Rect CMJGameBase::GetFlowerArea(int32_t nSeat) const
{
    const engine::Rect discards = GetDiscardArea(nSeat);
    // At least one place is kept, so the area has a size even without flowers.
    const int32_t n = std::max(GetFlowerCount(), 1);
    const int32_t nEndLength = kUprightW * n;
    const int32_t nSideLength = kSidewaysStep * (n - 1) + kSidewaysH;
    switch (nSeat) {
    case 0:
        return MakeRect(discards.nLeft - kAreaGap - kSidewaysW, discards.nTop, kSidewaysW, nSideLength);
    case 1:
        return MakeRect(discards.nLeft, discards.nTop - kAreaGap - kUprightH, nEndLength, kUprightH);
    case 2:
        return MakeRect(discards.nRight + kAreaGap, discards.nTop, kSidewaysW, nSideLength);
    case kOwnSeat:
        return MakeRect(discards.nLeft, discards.nBottom + kAreaGap, nEndLength, kUprightH);
    default:
        return {};
    }
}

// Smallest rectangle around the seat's used flower tiles, empty when there are none. Unlike
// GetFlowerArea it depends on the bUsed flags, so it changes as flowers are laid down.
engine::Rect CMJGameBase::GetFlowerUsedArea(int32_t nSeat) const
{
    const engine::Rect area = GetFlowerArea(nSeat);
    engine::Rect used {};
    for (int32_t i = 0; i < GetFlowerCount(); ++i) {
        // GetFlowerTile is called through a non-const object here; the tile is only read.
        MJTile *pTile = const_cast<CMJGameBase *>(this)->GetFlowerTile(nSeat, i);
        if (pTile == nullptr || pTile->bUsed == 0)
            continue;
        const bool bEnd = IsEndSeat(nSeat);
        const engine::Rect tile = MakeRect(area.nLeft + pTile->nX, area.nTop + pTile->nY, bEnd ? kUprightW : kSidewaysW,
                                           bEnd ? kUprightH : kSidewaysH);
        used = used.IsEmpty() ? tile : engine::UnionRect(used, tile);
    }
    return used;
}

// Shares its centre with the small flipped tile, so the large one appears over the same spot. No
// flipped tile gives an empty rectangle.
engine::Rect CMJGameBase::GetFlippedTileBigRect() const
{
    const engine::Rect small = GetFlippedTileRect();
    if (small.IsEmpty())
        return {};
    const int32_t x = (small.nLeft + small.nRight) / 2 - kClassicTileWidth / 2;
    const int32_t y = (small.nTop + small.nBottom) / 2 - kClassicTileHeight / 2;
    return MakeRect(x, y, kClassicTileWidth, kClassicTileHeight);
}

int32_t CMJGameBase::CountFlowers(int32_t nSeat) const
{
    if (!IsSeat(nSeat))
        return 0;
    // Only the flower line's places are laid out; the rest of the row (a
    // restore list may fill it) would stretch the used area past the line.
    const auto &row = m_flower[static_cast<size_t>(nSeat)];
    return static_cast<int32_t>(std::count_if(row.begin(), row.begin() + kFlowerLinePlaces,
                                              [](const MJTile &tile) { return tile.bUsed != 0; }));
}

// Resets all hands and places them relative to each seat's area. Position 0, the drawn tile, lies
// at each player's right hand: right for own, bottom for left, left for top and top for the right
// seat. Every index below GetHandSize must have a tile, as the pointer is used unchecked.
void CMJGameBase::InitHandRows()
{
    m_hand = {};
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        for (int32_t i = 0; i < GetHandSize(); ++i) {
            MJTile &tile = *GetHandTile(nSeat, i);
            tile.nFace = kFaceHidden;
            tile.bInHand = 1;
            tile.nShow = nSeat == kOwnSeat ? kShowFace : kShowBackStanding;
            tile.nDirection = GetOppositeSeat(nSeat);
            switch (nSeat) {
            case kOwnSeat:
                // A gap of 12 before the drawn tile at position 0.
                tile.nX = i == 0 ? 558 : 546 - kClassicTileWidth * i;
                tile.nY = 10;
                break;
            case 1:
                // Position 1 starts at 36, leaving 10 after the drawn tile's 26.
                tile.nX = i == 0 ? 0 : 10 + kUprightW * i;
                break;
            case 0:
                tile.nY = i == 0 ? 377 : 365 - kUprightW * i;
                break;
            default:
                tile.nX = 30;
                tile.nY = i == 0 ? 0 : 12 + kUprightW * i;
                break;
            }
        }
    }
}

// Lays the flat wall clockwise on the screen: up the left side, right along the top, down the
// right side and left along the own side. Positions are relative to GetWallSideRect. The chair,
// seat count and tile count must be known beforehand, as they decide stacks and starts.
void CMJGameBase::InitWallRows()
{
    m_wall = {};
    for (int32_t nSide = 0; nSide < kSeatCount; ++nSide) {
        const int32_t nStacks = GetWallStacks(nSide);
        const int32_t nStart = GetWallStart(nSide);
        for (int32_t k = 0; k < nStacks; ++k) {
            for (int32_t nLayer = 0; nLayer < 2; ++nLayer) {
                // Two neighbouring indices form one stack, the even offset being layer 0, drawn 9
                // or 10 higher on the screen.
                MJTile *pTile = GetWallTile(nStart + 2 * k + nLayer);
                if (pTile == nullptr)
                    return;
                pTile->nPlace = nSide;
                pTile->nFace = kFaceHidden;
                switch (nSide) {
                case 1:
                    pTile->nX = kEndStackStep * k;
                    pTile->nY = 10 * nLayer;
                    break;
                case kOwnSeat:
                    pTile->nX = kEndStackStep * (nStacks - 1 - k);
                    pTile->nY = 10 * nLayer;
                    break;
                case 0:
                    // Counted from the bottom: with 14 stacks the first is at 13 * 13 = 169 and
                    // the last at 0.
                    pTile->nY = kSideStackStep * (nStacks - 1 - k) + 9 * nLayer;
                    break;
                default:
                    pTile->nY = kSideStackStep * k + 10 * nLayer;
                    break;
                }
            }
        }
    }
}

// Offsets are relative to GetDiscardArea. The first line lies nearest the wall for every seat, and
// tiles run from each player's left to right, so the top and right seats count down from the far
// end.
void CMJGameBase::InitDiscardRows()
{
    m_discard = {};
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        for (int32_t nPos = 0; nPos < kDiscardRowTiles; ++nPos) {
            // Lines of 10, 10, 9 and 7; the last two lie over the first two,
            // shifted by half a tile.
            const int32_t nLine = nPos < 10 ? 0 : nPos < 20 ? 1 : nPos < 29 ? 2 : 3;
            static constexpr int32_t kLineStart[] = {0, 10, 20, 29};
            const int32_t i = nPos - kLineStart[nLine];
            MJTile &tile = *GetDiscardTile(nSeat, nPos);
            tile.nDirection = GetOppositeSeat(nSeat);
            tile.nShow = kShowFace;
            switch (nSeat) {
            case kOwnSeat: {
                static constexpr int32_t kX[] = {0, 0, 13, 26};
                static constexpr int32_t kY[] = {0, 25, 8, 0};
                tile.nX = kX[nLine] + kUprightW * i;
                tile.nY = kY[nLine];
                break;
            }
            case 1: {
                // 234 is 26 * 9, the tenth place, so the first discard touches the right end of
                // the area.
                static constexpr int32_t kX[] = {234, 234, 221, 208};
                static constexpr int32_t kY[] = {25, 0, 8, 0};
                tile.nX = kX[nLine] - kUprightW * i;
                tile.nY = kY[nLine];
                break;
            }
            case 0: {
                static constexpr int32_t kX[] = {33, 0, 16, 16};
                static constexpr int32_t kY[] = {0, 0, 6, 17};
                tile.nX = kX[nLine];
                tile.nY = kY[nLine] + kSidewaysStep * i;
                break;
            }
            default: {
                static constexpr int32_t kX[] = {0, 33, 16, 16};
                // 189 is 21 * 9, the lowest place of a full line; the tiles climb from there.
                static constexpr int32_t kY[] = {189, 189, 172, 151};
                tile.nX = kX[nLine];
                tile.nY = kY[nLine] - kSidewaysStep * i;
                break;
            }
            }
        }
    }
    // The line starts and offsets above are written out for lines of ten. Changing the constant
    // stops the build here until they are adapted.
    static_assert(kDiscardLineLength == 10);
}

// Seats 1 and 2 are filled from the far end, so the first flower is at each player's left. With n
// = 8 the top seat's first tile is at 26 * 7 = 182. These offsets assume the same count that
// GetFlowerArea uses.
void CMJGameBase::InitFlowerRows()
{
    m_flower = {};
    const int32_t n = std::min(GetFlowerCount(), kFlowerRowTiles);
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        for (int32_t i = 0; i < n; ++i) {
            MJTile &tile = *GetFlowerTile(nSeat, i);
            tile.nDirection = GetOppositeSeat(nSeat);
            tile.nShow = kShowFace;
            switch (nSeat) {
            case kOwnSeat:
                tile.nX = kUprightW * i;
                break;
            case 1:
                tile.nX = kUprightW * (n - 1 - i);
                break;
            case 0:
                tile.nY = kSidewaysStep * i;
                break;
            default:
                tile.nY = kSidewaysStep * (n - 1 - i);
                break;
            }
        }
    }
}

// Returns the table to its starting layout. The row functions read the current chair and counts,
// so those must be set before this is called.
void CMJGameBase::ResetScene()
{
    InitWallRows();
    // Has to follow InitWallRows, which replaces the whole of m_wall and would discard any state
    // set on the tiles earlier.
    SetWallUsed(1);
    InitHandRows();
    InitDiscardRows();
    ClearCurrentTiles();
    InitFlowerRows();
    // Clearing first drops the old clock state; the fixed offsets below must then be set again.
    m_clock = {};
    m_clock.nHandX = 4;
    m_clock.nHandY = 4;
    m_clock.nDigitX = 24;
    m_clock.nDigitY = 25;
    ClearPendingOperation();
}
