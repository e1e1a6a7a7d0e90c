// The dice field, the clock and info rectangles, the engine table's hand
// areas, the restore of wall, discards, flowers, current tile and melds from
// the rule object, and the face-list helpers.
#include "mahjong/CMJGameBase.h"

#include "mahjong/rules/CGameRule.h"
#include "mahjong/rules/IRuleHost.h"

#include <algorithm>

namespace {

using engine::MakeRect;

constexpr int32_t kDiceTop = 11;
constexpr int32_t kDiceHeight = 99;
constexpr int32_t kClockLeft = 10;
// Caps the per-chair record count before the records are read. It is above the four groups a hand
// row holds; a record that finds no free group is dropped by the placing method.
constexpr int32_t kMaxMeldRecords = 6;
// Counted once in the own area's length and a second time in the least table width, so raising it
// by 1 widens the table by 2.
constexpr int32_t kOwnHandSpare = 12;


// Brings an index from either side of the wall into 0..nCount-1; C++'s remainder keeps the sign of
// the dividend, hence the added nCount. With 136 tiles, -2 gives 134 and 137 gives 1. nCount must
// be above zero.
int32_t Wrap(int64_t nIndex, int32_t nCount)
{
    const int64_t n = nIndex % nCount;
    return static_cast<int32_t>(n < 0 ? n + nCount : n);
}

}  // namespace

bool CMJGameBase::IsSmallLayout() const
{
    return m_classicRuleHost.IsSmallScreen();
}

engine::Rect CMJGameBase::GetDiceRect() const
{
    const engine::Rect centre = GetCentreRect();
    return MakeRect(centre.nLeft, centre.nTop + kDiceTop, GetCentreWidth(), kDiceHeight);
}

// Centres the clock vertically in the centre area. The halving is an integer division, so with an
// odd remainder the extra pixel falls below the clock.
engine::Rect CMJGameBase::GetClockRect() const
{
    const engine::Rect centre = GetCentreRect();
    const int32_t nHeight = centre.nBottom - centre.nTop;
    return MakeRect(centre.nLeft + kClockLeft, centre.nTop + (nHeight - kClockSize) / 2, kClockSize, kClockSize);
}

// Repeats the gap left of the clock on its right side, so the text area follows the clock if
// kClockLeft or kClockSize changes. With the centre at 300 the clock starts at 310, and this area
// starts 10 past the clock's right edge.
engine::Rect CMJGameBase::GetInfoRect() const
{
    const engine::Rect centre = GetCentreRect();
    const engine::Rect clock = GetClockRect();
    return {clock.nRight + (clock.nLeft - centre.nLeft), centre.nTop, centre.nRight, centre.nBottom};
}

// Length along the seat's own table edge: a width for the top and bottom seats, a height for the
// side seats. With 14 tiles the own row takes 14 large tile widths plus 12, any other seat 16
// upright widths plus 10. A number that is no seat gives 0.
int32_t CMJGameBase::GetSeatAreaLength(int32_t nSeat) const
{
    if (!IsSeat(nSeat))
        return 0;
    if (nSeat == kOwnSeat)
        return GetHandSize() * GetLargeTileWidth() + kOwnHandSpare;
    return (GetHandSize() + 2) * kUprightW + 10;
}

int32_t CMJGameBase::GetLeastTableWidth() const
{
    // The own hand is centred: a narrower table cuts its outer tiles at both
    // edges, while every other seat's row and the centre are shorter. Its
    // area keeps 12 to spare at the drawn tile's end; the table keeps as
    // much at the other.
    return GetSeatAreaLength(kOwnSeat) + kOwnHandSpare;
}

// Seats 0 to 3 lie left, top, right and bottom. Top and bottom areas are centred across the table;
// an unknown seat yields an empty rectangle.
engine::Rect CMJGameBase::GetTableSeatRect(int32_t nSeat) const
{
    const int32_t w = GetTableWidth(), h = GetTableHeight();
    const bool bSmall = IsSmallLayout();
    const int32_t nEdge = bSmall ? 10 : GetButtonFrameHeight() + 4;
    const int32_t nMargin = bSmall ? 16 : 10;
    const int32_t nLength = GetSeatAreaLength(nSeat), nDepth = GetSeatAreaDepth(nSeat);
    // The side areas stand above the exact middle by the margin and the table lift. With a height
    // of 600, a length of 300, a margin of 10 and no lift the top is 300 - 150 - 10 = 140.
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

// Takes the already drawn tiles out of the wall, first those from the tail and then those from the
// front, both counted from the break position. It only clears bUsed, so the wall has to be filled
// before this runs.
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
        // The tail goes backwards from the break in pairs, the lower index of each pair first: a
        // break at 50 clears 48, 49, 46, 47. A break at 0 makes the position negative, which Wrap
        // turns into the end of the wall.
        const int64_t nPos = int64_t {nBreak} - 2 - 2 * (nStep / 2) + nStep % 2;
        GetWallTile(Wrap(nPos, nCount))->bUsed = 0;
    }
    // A front position outside the wall would clear every tile: it is taken
    // as no tile drawn from the front.
    const int32_t nFront = pRule->GetWallFrontPos();
    // Clears from the break up to, but not including, the front position, passing over the wall's
    // end. With 136 tiles, a break at 130 and a front at 4, the ten tiles 130..135 and 0..3 go; a
    // front equal to the break clears nothing.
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

// Records are kept by chair while the rows are kept by seat, so each index passes through
// ChairToSeat. A row ends at its count or at the first kFaceNone, whichever comes first. Places
// beyond that are left as they were, so the rows should be empty beforehand.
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

// Moves the newest discard from its row to the seat's current tile place. It depends on the
// discard rows being restored already.
void CMJGameBase::RestoreCurrentTile()
{
    const CGameRule *pRule = GetGameRule();
    if (pRule == nullptr || pRule->TestOption100())
        return;
    // Seat numbers run against the order of play: GetNextSeat gives the seat that plays just
    // before, as PlaceClaimMeld also relies on.
    const int32_t nSeat = GetNextSeat(ChairToSeat(pRule->GetStateWord13()));
    const int32_t nLast = GetLastDiscard(nSeat);
    MJTile *pCurrent = GetCurrentTile(nSeat);
    if (nLast < 0 || pCurrent == nullptr)
        return;
    MJTile &discard = *GetDiscardTile(nSeat, nLast);
    pCurrent->bUsed = 1;
    pCurrent->nFace = discard.nFace;
    // The tile now stands in the current place; leaving it in the row as well would show it twice.
    discard.bUsed = 0;
}

// Fills positions 1 and up of each hand first, then lets each meld take its tiles out again
// through the same methods that place melds during play. The order matters: those methods remove
// tiles from a hand that must already be there. Position 0, the drawn tile's place, is not filled
// by the first loop.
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
    // Pengs come before added gangs because PlaceAddedGang looks for its peng on the row.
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
                // Rebuilds the message body the placing methods read. Sixteen words are 64 bytes,
                // enough for the 44 that IsMeldBody demands. Gang records hold one more hand tile,
                // which pushes the claimed face from w[2] to w[3].
                int32_t body[16] = {};
                body[3] = nChair;
                body[4] = w[4];
                body[5] = kind.bGang ? w[3] : w[2];
                body[6] = w[0];
                body[7] = w[1];
                body[8] = kind.bGang ? w[2] : -1;
                const auto *pBytes = reinterpret_cast<const uint8_t *>(body);
                Place pfnPlace = kind.pfnPlace;
                // A table that keeps the added gang in place of its peng
                // has no peng on the row to add to: the four tiles are laid
                // as one gang, and the three that left the hand go with it.
                if (kind.eTable == kMeldAddedGang && FindPengGroup(nSeat, SanitizeFace(body[5])) < 0)
                    pfnPlace = &CMJGameBase::PlaceExposedGang;
                (this->*pfnPlace)(nSeat, std::span<const uint8_t>(pBytes, sizeof(body)));
            }
        }
    }
}

// An empty rectangle stands for no visible flipped tile; it contains no point, so a click test
// against it fails without a further check.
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
    return GetWallTileRect(tile);
}

// Holes are allowed: 5, kFaceNone, 7 counts as 2, so the result is not the index of the last face.
int32_t CMJGameBase::CountFaceList(ConstFaceList faces)
{
    return static_cast<int32_t>(std::count_if(faces.begin(), faces.end(), [](int32_t f) { return f != kFaceNone; }));
}

void CMJGameBase::ClearFaceList(FaceList faces)
{
    std::fill(faces.begin(), faces.end(), kFaceNone);
}

// Blanks each copy of the face in place. The list is not closed up, so the other faces keep their
// indexes.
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
