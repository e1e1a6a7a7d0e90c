// Where things lie on the table: the centre, the dice field, the wall
// sides, the hand, discard, flower and current-tile areas, the positions
// and depths the row initialisations write into the records, and the
// restore of wall, discards and flowers from the rule object.
#include "mahjong/CMJGameBase.h"

#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/IRuleHost.h"

#include <algorithm>

namespace {

constexpr int32_t kCentreHalfWidth = 106;
constexpr int32_t kCentreHalfHeight = 60;
constexpr int32_t kDiceTop = 11;
constexpr int32_t kDiceHeight = 99;
constexpr int32_t kClockSize = 65;
constexpr int32_t kClockLeft = 10;
// Wall tiles: a left or right stack advances 13 and is 22 thick on the
// table; a top or bottom stack 17; the upper tile lies 10 above the lower.
constexpr int32_t kWallSideStep = 13;
constexpr int32_t kWallSideWidth = 22;
constexpr int32_t kWallTopStep = 17;
constexpr int32_t kWallTopHeight = 16;
constexpr int32_t kWallThickness = 10;
constexpr int32_t kWallOverhang = 20;
// Lying tiles: 21 along a side seat's edge and 33 across it; 26 along a
// top or bottom edge and 25 across it; 11 thick.
constexpr int32_t kLieStep = 21;
constexpr int32_t kLieWidth = 33;
constexpr int32_t kUprightWidth = 26;
constexpr int32_t kUprightFace = 25;
constexpr int32_t kLieThickness = 11;
constexpr int32_t kSideViewWidth = 19;
constexpr int32_t kSideViewDepth = 23;
constexpr int32_t kSeatCaptionGap = 24;
constexpr int32_t kDiscardLine = 10;
constexpr int32_t kFlowerPlaces = 8;
constexpr int32_t kMaxMeldRecords = 6;
constexpr int32_t kMaxRestoredHand = 14;

bool IsSeat(int32_t nSeat)
{
    return nSeat >= 0 && nSeat < CMJGameBase::kSeatCount;
}

engine::Rect MakeRect(int32_t nLeft, int32_t nTop, int32_t nWidth, int32_t nHeight)
{
    return {nLeft, nTop, nLeft + nWidth, nTop + nHeight};
}

int32_t Wrap(int64_t nIndex, int32_t nCount)
{
    const int64_t n = nIndex % nCount;
    return static_cast<int32_t>(n < 0 ? n + nCount : n);
}

}  // namespace

bool CMJGameBase::IsSmallLayout() const
{
    return m_ruleHostRef.IsSmallScreen();
}

int32_t CMJGameBase::GetTableLift() const
{
    return IsSmallLayout() ? 10 : 30;
}

engine::Rect CMJGameBase::GetCentreRect() const
{
    const int32_t nLeft = GetTableWidth() / 2 - kCentreHalfWidth;
    const int32_t nTop = GetTableHeight() / 2 - kCentreHalfHeight - GetTableLift();
    return MakeRect(nLeft, nTop, GetCentreWidth(), GetCentreHeight());
}

engine::Rect CMJGameBase::GetDiceRect() const
{
    const engine::Rect centre = GetCentreRect();
    return MakeRect(centre.nLeft, centre.nTop + kDiceTop, GetCentreWidth(), kDiceHeight);
}

engine::Rect CMJGameBase::GetClockRect() const
{
    const engine::Rect centre = GetCentreRect();
    const int32_t nHeight = centre.nBottom - centre.nTop;
    return MakeRect(centre.nLeft + kClockLeft, centre.nTop + (nHeight - kClockSize) / 2, kClockSize, kClockSize);
}

engine::Rect CMJGameBase::GetInfoRect() const
{
    const engine::Rect centre = GetCentreRect();
    const engine::Rect clock = GetClockRect();
    return {clock.nRight + (clock.nLeft - centre.nLeft), centre.nTop, centre.nRight, centre.nBottom};
}

int32_t CMJGameBase::GetWallSideCount() const
{
    return GetSeatCount2() > 0 ? GetSeatCount2() : kSeatCount;
}

int32_t CMJGameBase::GetWallStacks() const
{
    return std::min(GetTileFaceCount(), kWallTiles) / (2 * GetWallSideCount());
}

engine::Rect CMJGameBase::GetWallSideRect(int32_t nSide) const
{
    const engine::Rect c = GetCentreRect();
    const int32_t n = GetWallStacks();
    const bool bFour = GetWallSideCount() == kSeatCount;
    switch (nSide) {
    case 0:
        if (!bFour)
            return {c.nLeft - kWallSideWidth, c.nBottom - kWallOverhang - kWallSideStep * n, c.nLeft, c.nBottom};
        return {c.nLeft - kWallSideWidth, c.nTop - kWallOverhang, c.nLeft, c.nTop + kWallSideStep * n};
    case 1:
        return {c.nRight - kWallTopStep * n, c.nTop - kWallTopHeight - 2 * kWallThickness, c.nRight, c.nTop};
    case 2:
        if (!bFour)
            return {c.nRight, c.nBottom - kWallOverhang - kWallSideStep * n, c.nRight + kWallSideWidth, c.nBottom};
        return {c.nRight, c.nBottom - kWallSideStep * n, c.nRight + kWallSideWidth, c.nBottom + kWallOverhang};
    case 3: {
        const int32_t nLeft = bFour ? c.nLeft : (c.nLeft + c.nRight - kWallTopStep * n) / 2;
        return {nLeft, c.nBottom, nLeft + kWallTopStep * n, c.nBottom + kWallTopHeight + 2 * kWallThickness};
    }
    default:
        return {};
    }
}

engine::Rect CMJGameBase::GetWallTileRect(int32_t nIndex)
{
    const MJTile *pTile = GetWallTile(nIndex);
    if (pTile == nullptr || !IsSeat(pTile->nPlace))
        return {};
    const engine::Rect side = GetWallSideRect(pTile->nPlace);
    const bool bUpright = pTile->nPlace == 0 || pTile->nPlace == 2;
    const int32_t nWidth = bUpright ? kWallSideStep + kWallThickness : kWallTopHeight;
    const int32_t nHeight = bUpright ? kWallSideWidth : kWallTopStep + kWallThickness;
    return MakeRect(side.nLeft + pTile->nX, side.nTop + pTile->nY, nWidth, nHeight);
}

int32_t CMJGameBase::GetSeatAreaLength(int32_t nSeat) const
{
    if (!IsSeat(nSeat))
        return 0;
    if (nSeat == kOwnSeat)
        return GetHandSize() * GetLargeTileWidth() + 12;
    return (GetHandSize() + 2) * kUprightWidth + 10;
}

int32_t CMJGameBase::GetSeatAreaDepth(int32_t nSeat) const
{
    if (!IsSeat(nSeat))
        return 0;
    return nSeat == kOwnSeat ? GetLargeTileHeight() + 10 : kSideViewDepth + kUprightWidth;
}

engine::Rect CMJGameBase::GetTableSeatRect(int32_t nSeat) const
{
    const int32_t w = GetTableWidth(), h = GetTableHeight();
    const bool bSmall = IsSmallLayout();
    const int32_t nEdge = bSmall ? 10 : GetButtonFrameHeight() + 4;
    const int32_t nMargin = bSmall ? 16 : 10;
    const int32_t nLength = GetSeatAreaLength(nSeat), nDepth = GetSeatAreaDepth(nSeat);
    const int32_t nSideTop = h / 2 - nLength / 2 - nMargin - GetTableLift();
    switch (nSeat) {
    case 0:
        return MakeRect(nEdge, nSideTop, nDepth, nLength);
    case 1:
        return MakeRect(w / 2 - nLength / 2, nEdge, nLength, nDepth);
    case 2:
        return MakeRect(w - nEdge - nDepth, nSideTop, nDepth, nLength);
    case 3:
        return MakeRect(w / 2 - nLength / 2, h - nEdge - nDepth, nLength, nDepth);
    default:
        return {};
    }
}

engine::Rect CMJGameBase::GetDiscardArea(int32_t nSeat) const
{
    const int32_t g = IsSmallLayout() ? 2 : 10;
    const int32_t nInset = IsSmallLayout() ? 22 : 30;
    const bool bFour = GetWallSideCount() == kSeatCount;
    const engine::Rect wall = GetWallSideRect(nSeat);
    const int32_t nSideHeight = kDiscardLine * kLieStep + kLieThickness;
    const int32_t nRowWidth = kDiscardLine * kUprightWidth;
    const int32_t nRowHeight = 2 * kUprightFace + kLieThickness;
    switch (nSeat) {
    case 0: {
        const int32_t nTop = bFour ? wall.nTop + nInset : wall.nBottom - 10 - nSideHeight;
        return MakeRect(wall.nLeft - g - 2 * kLieWidth, nTop, 2 * kLieWidth, nSideHeight);
    }
    case 1:
        return MakeRect(wall.nRight - nRowWidth, wall.nTop - g - nRowHeight, nRowWidth, nRowHeight);
    case 2: {
        const int32_t nBottom = bFour ? wall.nBottom - nInset : wall.nBottom - 10;
        return MakeRect(wall.nRight + g, nBottom - nSideHeight, 2 * kLieWidth, nSideHeight);
    }
    case 3: {
        const int32_t nLeft = bFour ? wall.nLeft + g : (wall.nLeft + wall.nRight - nRowWidth) / 2;
        return MakeRect(nLeft, wall.nBottom + g, nRowWidth, nRowHeight);
    }
    default:
        return {};
    }
}

engine::Rect CMJGameBase::GetFlowerArea(int32_t nSeat) const
{
    const bool bSmall = IsSmallLayout();
    const engine::Rect area = GetTableSeatRect(nSeat);
    const int32_t nColumnHeight = kFlowerPlaces * kLieStep + kLieThickness;
    const int32_t nRowWidth = kFlowerPlaces * kUprightWidth;
    const int32_t nRowHeight = kUprightFace + kLieThickness;
    switch (nSeat) {
    case 0: {
        const int32_t nTop = bSmall ? GetDiscardArea(1).nTop : area.nTop;
        return MakeRect(area.nRight, nTop, kLieWidth, nColumnHeight);
    }
    case 1: {
        const int32_t nRight = bSmall ? GetDiscardArea(2).nRight : area.nRight;
        return MakeRect(nRight - nRowWidth, area.nBottom, nRowWidth, nRowHeight);
    }
    case 2: {
        const int32_t nBottom = bSmall ? GetDiscardArea(3).nBottom : area.nBottom;
        return MakeRect(area.nLeft - kLieWidth, nBottom - nColumnHeight, kLieWidth, nColumnHeight);
    }
    case 3: {
        const int32_t nLeft = bSmall ? GetDiscardArea(0).nLeft : 3;
        return MakeRect(nLeft, area.nTop - nRowHeight, nRowWidth, nRowHeight);
    }
    default:
        return {};
    }
}

engine::Rect CMJGameBase::GetFlowerUsedArea(int32_t nSeat)
{
    engine::Rect area = GetFlowerArea(nSeat);
    const int32_t n = CountFlowers(nSeat);
    switch (nSeat) {
    case 0:
        area.nBottom = area.nTop + n * kLieStep + kLieThickness;
        break;
    case 1:
        area.nLeft = area.nRight - n * kUprightWidth;
        break;
    case 2:
        area.nTop = area.nBottom - n * kLieStep - kLieThickness;
        break;
    case 3:
        area.nRight = area.nLeft + n * kUprightWidth;
        break;
    default:
        break;
    }
    return area;
}

engine::Rect CMJGameBase::GetCurrentTileRect(int32_t nSeat) const
{
    const engine::Rect area = GetTableSeatRect(nSeat);
    const int32_t w = GetLargeTileWidth(), h = GetLargeTileHeight();
    const int32_t cx = (area.nLeft + area.nRight) / 2, cy = (area.nTop + area.nBottom) / 2;
    switch (nSeat) {
    case 0:
        return MakeRect(area.nRight + kSeatCaptionGap, cy - h / 2, w, h);
    case 1:
        return MakeRect(cx - w / 2, area.nBottom + kSeatCaptionGap, w, h);
    case 2:
        return MakeRect(area.nLeft - kSeatCaptionGap - w, cy - h / 2, w, h);
    case 3:
        return MakeRect(cx - w / 2, area.nTop - kSeatCaptionGap - h, w, h);
    default:
        return {};
    }
}

int32_t CMJGameBase::CountFlowers(int32_t nSeat)
{
    int32_t nCount = 0;
    for (int32_t i = 0; i < std::min(GetFlowerCount(), kFlowerPlaces); ++i) {
        const MJTile *pTile = GetFlowerTile(nSeat, i);
        nCount += pTile != nullptr && pTile->bUsed != 0 ? 1 : 0;
    }
    return nCount;
}

void CMJGameBase::InitWallRows()
{
    m_wall = {};
    const int32_t n = GetWallStacks();
    for (int32_t nSide = 0; nSide < std::min(GetWallSideCount(), kSeatCount); ++nSide) {
        const engine::Rect rect = GetWallSideRect(nSide);
        const int32_t nChair = SeatToChair(nSide);
        if (nChair < 0)
            continue;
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
                pUpper->nDepth = 1400 + i;
                pLower->nDepth = 1200 + i;
                break;
            default:
                pUpper->nX = pLower->nX = rect.nRight - rect.nLeft - kWallTopStep * (k + 1);
                pLower->nY = kWallThickness;
                pUpper->nDepth = 1600;
                pLower->nDepth = 1400;
                break;
            }
        }
    }
}

void CMJGameBase::InitHandRows()
{
    const int32_t lw = GetLargeTileWidth();
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        HandRow &row = m_hand[static_cast<size_t>(nSeat)];
        row = {};
        const int32_t nLength = GetSeatAreaLength(nSeat);
        const int32_t nDepth = GetSeatAreaDepth(nSeat);
        for (int32_t i = 0; i < GetRowLimit18(); ++i) {
            MJTile &tile = row[static_cast<size_t>(i)];
            tile.nPlace = nSeat;
            tile.nDirection = GetOppositeSeat(nSeat);
            switch (nSeat) {
            case 0:
                tile.nY = nLength - 12 - kUprightWidth * (i + 1) - kSideViewDepth;
                tile.nDepth = 2400 - i;
                break;
            case 1:
                tile.nX = kUprightWidth * i + 10;
                tile.nDepth = 2400 + i;
                break;
            case 2:
                tile.nX = nDepth - kSideViewWidth;
                tile.nY = kUprightWidth * i + 12;
                tile.nDepth = 2400 + i;
                break;
            default:
                tile.nX = nLength - 12 - lw * (i + 1);
                tile.nY = 10;
                tile.nDepth = 2800 - i;
                break;
            }
            if (i < GetHandSize()) {
                tile.nFace = kFaceHidden;
                tile.bInHand = 1;
                tile.nShow = nSeat == kOwnSeat ? kShowFace : kShowBackStanding;
            }
        }
    }
}

void CMJGameBase::InitDiscardRows()
{
    struct Place {
        int32_t x, y, nDepth;
    };
    // Two lines of ten nearest the centre, then nine and seven more lying
    // half a tile over them, so that a long hand still fits the area.
    const auto place = [](int32_t nSeat, int32_t p) -> Place {
        const int32_t i = p < 10 ? p : p < 20 ? p - 10 : p < 29 ? p - 20 : p - 29;
        const int32_t nLine = p < 10 ? 0 : p < 20 ? 1 : p < 29 ? 2 : 3;
        const int32_t hx = kLieWidth / 2, hy = kLieStep / 2, hu = kUprightFace / 2;
        switch (nSeat * 4 + nLine) {
        case 0: return {kLieWidth, kLieStep * i, 100 + i};
        case 1: return {0, kLieStep * i, 110 + i};
        case 2: return {hx, hy - 4 + kLieStep * i, 200 + i};
        case 3: return {hx, kLieStep * (i + 1) - 4, 300};
        case 4: return {kUprightWidth * (9 - i), kUprightFace, 100 - i};
        case 5: return {kUprightWidth * (9 - i), 0, 90 - i};
        case 6: return {kUprightWidth * (9 - i) - kUprightWidth / 2, hu - 4, 200};
        case 7: return {kUprightWidth * (8 - i), 0, 300};
        case 8: return {0, kLieStep * (9 - i), 100 - i};
        case 9: return {kLieWidth, kLieStep * (9 - i), 90 - i};
        case 10: return {hx, kLieStep * (8 - i) + 4, 200 - i};
        case 11: return {hx, kLieStep * (7 - i) + 4, 300};
        case 12: return {kUprightWidth * i, 0, 100 + i};
        case 13: return {kUprightWidth * i, kUprightFace, 110 + i};
        case 14: return {kUprightWidth * i + kUprightWidth / 2, hu - 4, 200};
        default: return {kUprightWidth * i + kUprightWidth, 0, 300};
        }
    };
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        for (int32_t p = 0; p < kDiscardRowTiles; ++p) {
            MJTile &tile = m_discard[static_cast<size_t>(nSeat)][static_cast<size_t>(p)];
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

void CMJGameBase::InitFlowerRows()
{
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        auto &row = m_flower[static_cast<size_t>(nSeat)];
        row = {};
        for (int32_t i = 0; i < kFlowerPlaces; ++i) {
            MJTile &tile = row[static_cast<size_t>(i)];
            tile.nPlace = nSeat;
            tile.nShow = kShowFace;
            const bool bForward = nSeat == 0 || nSeat == 3;
            const int32_t k = bForward ? i : 7 - i;
            const bool bColumn = nSeat == 0 || nSeat == 2;
            tile.nX = bColumn ? 0 : kUprightWidth * k;
            tile.nY = bColumn ? kLieStep * k : 0;
            tile.nDepth = bForward ? 1000 + i : 1000 - i;
        }
    }
}

void CMJGameBase::RestoreWall()
{
    const CGameRule *pRule = GetGameRule();
    const int32_t nCount = std::min(GetTileFaceCount(), kWallTiles);
    if (pRule == nullptr || nCount <= 0)
        return;
    // The server's words bound nothing by themselves: the tail count is held
    // to the wall and the positions wrap into it.
    const int32_t nBreak = Wrap(pRule->GetWallBreakPos(), nCount);
    const int32_t nTail = std::clamp(pRule->GetWallTailCount(), 0, nCount);
    for (int32_t nStep = 0; nStep < nTail; ++nStep) {
        const int64_t nPos = int64_t {nBreak} - 2 - 2 * (nStep / 2) + nStep % 2;
        GetWallTile(Wrap(nPos, nCount))->bUsed = 0;
    }
    // A front position outside the wall would clear every tile: it is taken
    // as no tile drawn from the front.
    const int32_t nFront = pRule->GetWallFrontPos();
    if (nFront >= 0 && nFront < nCount) {
        for (int32_t j = 0; j < nCount; ++j) {
            const int32_t nIndex = (nBreak + j) % nCount;
            if (nIndex == nFront)
                break;
            GetWallTile(nIndex)->bUsed = 0;
        }
    }
    if (IsOnlooker())
        GetGameRule()->SetOptions(1);
}

void CMJGameBase::RestoreDiscards()
{
    const CGameRule *pRule = GetGameRule();
    const TableRecords *pRecords = pRule != nullptr ? pRule->GetTableRecords() : nullptr;
    if (pRecords == nullptr)
        return;
    for (int32_t nChair = 0; nChair < kSeatCount; ++nChair) {
        const int32_t nCount = std::clamp(pRecords->nDiscardCount[nChair], 0, kDiscardRowTiles);
        for (int32_t p = 0; p < nCount && pRecords->nDiscard[nChair][p] != kFaceNone; ++p) {
            MJTile *pTile = GetDiscardTile(ChairToSeat(nChair), p);
            if (pTile == nullptr)
                break;
            pTile->bUsed = 1;
            pTile->nFace = SanitizeFace(pRecords->nDiscard[nChair][p]);
        }
    }
}

void CMJGameBase::RestoreFlowers()
{
    const CGameRule *pRule = GetGameRule();
    const TableRecords *pRecords = pRule != nullptr ? pRule->GetTableRecords() : nullptr;
    if (pRecords == nullptr)
        return;
    for (int32_t nChair = 0; nChair < kSeatCount; ++nChair) {
        const int32_t nCount = std::clamp(pRecords->nFlowerCount[nChair], 0, kFlowerRowTiles);
        for (int32_t p = 0; p < nCount && pRecords->nFlower[nChair][p] != kFaceNone; ++p) {
            MJTile *pTile = GetFlowerTile(ChairToSeat(nChair), p);
            if (pTile == nullptr)
                break;
            pTile->bUsed = 1;
            pTile->nFace = SanitizeFace(pRecords->nFlower[nChair][p]);
        }
    }
}

void CMJGameBase::RestoreCurrentTile()
{
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr || pRule->TestOption100())
        return;
    const int32_t nSeat = GetNextSeat(ChairToSeat(pRule->GetStateWord13()));
    const int32_t nLast = GetLastDiscard(nSeat);
    MJTile *pCurrent = GetCurrentTile(nSeat);
    if (nLast < 0 || pCurrent == nullptr)
        return;
    MJTile &discard = *GetDiscardTile(nSeat, nLast);
    pCurrent->bUsed = 1;
    pCurrent->nFace = discard.nFace;
    discard.bUsed = 0;
}

void CMJGameBase::RestoreMelds()
{
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        for (int32_t nPos = 1; nPos < GetHandSize(); ++nPos) {
            MJTile &tile = *GetHandTile(nSeat, nPos);
            tile.bUsed = 1;
            tile.bInHand = 1;
        }
    }
    if (IsOnlooker()) {
        for (int32_t nPos = 0; nPos < kMaxRestoredHand; ++nPos)
            GetHandTile(kOwnSeat, nPos)->nFace = kFaceHidden;
    }
    const CGameRule *pRule = GetGameRule();
    const TableRecords *pRecords = pRule != nullptr ? pRule->GetTableRecords() : nullptr;
    if (pRecords == nullptr)
        return;
    using Place = void (CMJGameBase::*)(int32_t, std::span<const uint8_t>);
    struct Kind {
        MeldTableKind eTable;
        Place pfnPlace;
        bool bGang;
    };
    static constexpr Kind kKinds[] = {
        {kMeldPeng, &CMJGameBase::PlacePengMeld, false},
        {kMeldChi, &CMJGameBase::PlaceChiMeld, false},
        {kMeldExposedGang, &CMJGameBase::PlaceExposedGang, true},
        {kMeldAddedGang, &CMJGameBase::PlaceAddedGang, true},
        {kMeldConcealedGang, &CMJGameBase::PlaceConcealedGang, true},
    };
    for (int32_t nChair = 0; nChair < kSeatCount; ++nChair) {
        const int32_t nSeat = ChairToSeat(nChair);
        for (const Kind &kind : kKinds) {
            const MeldTable &table = pRecords->meld[kind.eTable];
            const int32_t nCount = std::clamp(table.nCount[nChair], 0, kMaxMeldRecords);
            for (int32_t r = 0; r < nCount; ++r) {
                const int32_t *w = table.nRecord[nChair][r];
                int32_t body[16] = {};
                body[3] = nChair;
                body[4] = w[4];
                body[5] = kind.bGang ? w[3] : w[2];
                body[6] = w[0];
                body[7] = w[1];
                body[8] = kind.bGang ? w[2] : -1;
                const auto *pBytes = reinterpret_cast<const uint8_t *>(body);
                (this->*kind.pfnPlace)(nSeat, std::span<const uint8_t>(pBytes, sizeof(body)));
            }
        }
    }
}

void CMJGameBase::RestoreHands(int32_t)
{
    CGameRule *pRule = GetGameRule();
    for (int32_t nSeat = 0; nSeat < kSeatCount; ++nSeat) {
        MJTile &drawn = *GetHandTile(nSeat, 0);
        drawn.bInHand = 0;
        drawn.bUsed = 0;
    }
    if (pRule == nullptr)
        return;
    const int32_t nOwnChair = SeatToChair(kOwnSeat);
    const int32_t n = std::clamp(pRule->GetHandTileCount(nOwnChair), 0, kMaxRestoredHand);
    // An onlooker's wall restore has already wiped the option word, so a
    // full hand of fourteen stands for the drawn tile.
    if (pRule->TestOption100() || (IsOnlooker() && n == kMaxRestoredHand)) {
        if (MJTile *pDrawn = GetHandTile(ChairToSeat(pRule->GetStateWord13()), 0)) {
            pDrawn->bUsed = 1;
            pDrawn->bInHand = 1;
        }
    }
    int32_t nPos = HasDrawnTile(kOwnSeat) != 0 ? 0 : 1;
    std::array<int32_t, kFaceListSize> list;
    list.fill(kFaceNone);
    if (!IsOnlooker())
        pRule->GetOwnHandTiles(list);
    for (int32_t i = 0; i < n; ++i, ++nPos) {
        MJTile *pTile = GetHandTile(kOwnSeat, nPos);
        if (pTile == nullptr || nPos >= GetRowLimit18())
            break;
        pTile->bUsed = 1;
        pTile->bInHand = 1;
        pTile->nFace = IsOnlooker() ? kFaceHidden : SanitizeFace(list[static_cast<size_t>(i)]);
    }
}

engine::Rect CMJGameBase::GetFlippedTileRect() const
{
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr)
        return {};
    // Word 33 comes from the server: outside the wall there is no tile.
    const int32_t nPos = pRule->GetFlippedPos();
    if (nPos < 0 || nPos >= std::min(GetTileFaceCount(), kWallTiles))
        return {};
    const MJTile &tile = m_wall[static_cast<size_t>(nPos)];
    if (tile.bUsed == 0 || tile.nShow == 0)
        return {};
    return const_cast<CMJGameBase *>(this)->GetWallTileRect(nPos);
}

engine::Rect CMJGameBase::GetFlippedTileBigRect()
{
    const engine::Rect rect = GetFlippedTileRect();
    if (rect.nRight <= rect.nLeft)
        return {};
    const int32_t cx = (rect.nLeft + rect.nRight) / 2, cy = (rect.nTop + rect.nBottom) / 2;
    const int32_t w = GetLargeTileWidth(), h = GetLargeTileHeight();
    return MakeRect(cx - w / 2, cy - h / 2, w, h);
}

int32_t CMJGameBase::CountFaceList(ConstFaceList faces)
{
    return static_cast<int32_t>(std::count_if(faces.begin(), faces.end(), [](int32_t f) { return f != kFaceNone; }));
}

void CMJGameBase::ClearFaceList(FaceList faces)
{
    std::fill(faces.begin(), faces.end(), kFaceNone);
}

void CMJGameBase::RemoveFaceFromList(FaceList faces, int32_t nFace)
{
    std::replace(faces.begin(), faces.end(), nFace, kFaceNone);
}

void CMJGameBase::ClearOwnTileMarks()
{
    for (int32_t nPos = 0; nPos < kMaxRestoredHand; ++nPos) {
        MJTile &tile = *GetHandTile(kOwnSeat, nPos);
        tile.bRaised = 0;
        tile.bDisabled = 0;
    }
}
