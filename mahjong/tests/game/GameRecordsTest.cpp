/*
 * Checks the lookups that the rest of the table game builds on: what a face number means, which
 * slot a seat and position address, and which seat a chair occupies. The tests run on the GameTest
 * fixture, whose m_game takes its own chair and table size from m_host. In a hand row, position 0
 * holds the drawn tile, concealed tiles run up from 1 and melds run down from 17. Seat 3 is the
 * own seat, and seat answers depend on the last SetSeatCount, so the tests set the count before
 * asking.
 */
#include "mahjong/tests/game/GameTestSupport.h"

namespace {

TEST_F(GameTest, FacesGiveSuitValueSortKeyAndImageColumn)
{
    struct Row {
        int32_t nFace, nSuit, nValue, nKey, nColumn;
    };
    // The key is suit * 10 + value, which keeps suits apart when sorting. Face 107 is suit 107 /
    // 36 = 2 and value 107 % 9 + 1 = 9, so key 29 and column 2 * 9 + 8 = 26. Faces with no suit
    // get -1 * 10 + 0 = -10, below the real ones. From 148 on, the last faces share column 46
    // while their keys stay distinct.
    const Row rows[] = {
        {-1, 0, 0, 0, 0},  // negative faces count as characters of value 0
        {-10, 0, 0, 0, 0},
        {0, 0, 1, 1, 0},
        {35, 0, 9, 9, 8},
        {36, 1, 1, 11, 9},
        {107, 2, 9, 29, 26},
        {108, 3, 1, 31, 27},  // east
        {134, 3, 6, 36, 32},  // green
        {135, 3, 7, 37, 33},  // white
        {136, 4, 1, 41, 34},
        {143, 4, 8, 48, 41},
        {144, 5, 1, 51, 42},
        {147, 5, 4, 54, 45},
        {148, 5, 5, 55, 46},
        {151, 5, 8, 58, 46},
        {152, -1, 0, -10, 0},
        {199, -1, 0, -10, 0},
        {200, -1, 0, -10, 46},  // the back
        {201, -1, 0, -10, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nFace);
        EXPECT_EQ(m_game.GetSuit(row.nFace), row.nSuit);
        EXPECT_EQ(m_game.GetValue(row.nFace), row.nValue);
        EXPECT_EQ(m_game.GetSortKey(row.nFace), row.nKey);
        EXPECT_EQ(m_game.GetImageColumn(row.nFace), row.nColumn);
    }
}

// A single face must be 0-151 or 200, and anything else becomes hidden. In a list, -1 has its own
// meaning as an empty entry and survives as kFaceNone, while other negatives still turn hidden.
TEST_F(GameTest, FacesFromOutsideAreSanitised)
{
    EXPECT_EQ(SanitizeFace(151), 151);
    EXPECT_EQ(SanitizeFace(200), 200);
    EXPECT_EQ(SanitizeFace(152), kFaceHidden);
    EXPECT_EQ(SanitizeFace(-1), kFaceHidden);
    EXPECT_EQ(SanitizeListFace(-1), kFaceNone);
    EXPECT_EQ(SanitizeListFace(-7), kFaceHidden);
}

TEST_F(GameTest, ConstructionLeavesEmptyRowsAndBaseConstants)
{
    EXPECT_EQ(m_game.GetTileFaceCount(), 152);
    EXPECT_EQ(m_game.GetFlowerCount(), 0);
    EXPECT_EQ(m_game.GetRowLimit18(), 18);
    EXPECT_EQ(m_game.GetHandSize(), 14);
    EXPECT_EQ(m_game.GetViewMode(), 1);
    EXPECT_EQ(m_game.GetChairCount(), 4);
    EXPECT_EQ(m_game.GetOwnHandPointer().nDragSource, -1);
    EXPECT_EQ(m_game.GetSeatFont(0).pixelSize(), 16);
    EXPECT_EQ(m_game.GetSeatFontEscapement(0), 2700);
    EXPECT_EQ(m_game.GetSeatFontEscapement(2), 900);
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        EXPECT_EQ(m_game.GetLastHandTile(nSeat), -1);
        EXPECT_EQ(m_game.GetLastDiscard(nSeat), -1);
    }
}

TEST_F(GameTest, RowAccessorsRejectPlacesOutsideTheRows)
{
    // The flat wall index 42 is side 1, position 0.
    EXPECT_EQ(m_game.LookupTile(kRowWall, 3, 42), m_game.GetWallTile(42));
    // Four sides of 42 make 168 wall places, so 167 is the last valid index.
    EXPECT_NE(m_game.GetWallTile(167), nullptr);
    EXPECT_EQ(m_game.GetWallTile(168), nullptr);
    EXPECT_EQ(m_game.GetWallTile(-1), nullptr);
    EXPECT_EQ(m_game.GetHandTile(-1, 0), nullptr);
    EXPECT_EQ(m_game.GetHandTile(4, 0), nullptr);
    EXPECT_EQ(m_game.GetHandTile(3, 32), nullptr);
    EXPECT_NE(m_game.GetHandTile(3, 31), nullptr);
    EXPECT_EQ(m_game.GetDiscardTile(0, 36), nullptr);
    EXPECT_EQ(m_game.GetFlowerTile(0, 36), nullptr);
    EXPECT_EQ(m_game.GetCurrentTile(4), nullptr);
    EXPECT_EQ(m_game.LookupTile(kRowHandHidden, 2, 5), m_game.GetHandTile(2, 5));
    // The current-tile row has one slot per seat, so the position 99 is ignored rather than
    // rejected.
    EXPECT_EQ(m_game.LookupTile(kRowCurrent, 2, 99), m_game.GetCurrentTile(2));
    EXPECT_EQ(m_game.LookupTile(7, 2, 0), nullptr);
    EXPECT_EQ(m_game.AddDiscard(-1, 5), nullptr);
    EXPECT_EQ(m_game.GetLastHandTile(-1), -1);
    EXPECT_FALSE(m_game.IsHandShown(4));
}

TEST_F(GameTest, AddDiscardFillsTheRowThenRefuses)
{
    for (int32_t i = 0; i < CMJGameBase::kDiscardRowTiles; ++i)
        ASSERT_EQ(m_game.AddDiscard(1, i), m_game.GetDiscardTile(1, i));
    EXPECT_EQ(m_game.GetLastDiscard(1), 35);
    EXPECT_EQ(m_game.AddDiscard(1, 7), nullptr);
    // The refused tile must not spill into the next seat's row.
    EXPECT_EQ(m_game.GetDiscardTile(2, 0)->bUsed, 0);
}

TEST_F(GameTest, HandQueriesFollowTheirScanRules)
{
    SetHand(0, {kFaceHidden, kFaceHidden}, 1);
    m_game.GetHandTile(0, 0)->nFace = 5;
    m_game.GetHandTile(0, 0)->bUsed = 1;
    // Only position 1 decides whether a hand is shown.
    EXPECT_FALSE(m_game.IsHandShown(0));
    EXPECT_EQ(m_game.HasDrawnTile(0), 1);

    SetHand(3, {30, 20, 10}, 1);
    MJTile &meld = *m_game.GetHandTile(3, 17);
    meld.nFace = 20;
    meld.bUsed = 1;
    EXPECT_TRUE(m_game.IsHandShown(3));
    // Face 20 also lies at position 2, so an upward scan would give 2.
    EXPECT_EQ(m_game.FindTileInHand(3, 20), 17);  // meld tiles count, highest first
    EXPECT_EQ(m_game.FindTileInHand(3, 99), -1);
    EXPECT_EQ(m_game.GetLastHandTile(3), 3);

    m_game.GetHandTile(3, 15)->bRaised = 1;
    m_game.GetHandTile(3, 15)->bUsed = 1;
    EXPECT_EQ(m_game.GetRaisedTile(3), -1);  // only 0-13 are looked at
    m_game.GetHandTile(3, 2)->bRaised = 1;
    EXPECT_EQ(m_game.GetRaisedTile(3), 2);

    // The array starts as zeros, and 0 is a real face, so kFaceNone at 3 and 31 shows that the
    // unused tail is overwritten. The used tiles at 15 and 17 are left out of the count.
    std::array<int32_t, 32> faces {};
    EXPECT_EQ(m_game.GetHandFaces(3, faces), 3);
    EXPECT_EQ(faces[0], 30);
    EXPECT_EQ(faces[2], 10);
    EXPECT_EQ(faces[3], kFaceNone);
    EXPECT_EQ(faces[31], kFaceNone);
}

TEST_F(GameTest, HandListFillStopsAtTheRowLimit)
{
    std::array<int32_t, 32> list {};
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = static_cast<int32_t>(i);
    list[1] = kFaceNone;  // skipped, not written
    list[2] = 999;        // not a face
    m_game.GetHandTile(3, 18)->nFace = 77;
    // The next seat's row starts right after position 31 of seat 2.
    m_game.GetHandTile(3, 0)->nFace = 66;

    // A skipped entry takes up no position: list[0] goes to 1, list[2] to 2, and so on up to
    // list[17] at 17. Entries 18-31 are dropped, although the row itself has 32 places.
    m_game.SetHandFromList(2, list);  // no drawn tile: from position 1
    EXPECT_EQ(m_game.GetHandTile(2, 0)->nFace, 0);
    EXPECT_EQ(m_game.GetHandTile(2, 1)->nFace, 0);
    EXPECT_EQ(m_game.GetHandTile(2, 2)->nFace, kFaceHidden);
    EXPECT_EQ(m_game.GetHandTile(2, 17)->nFace, 17);
    EXPECT_EQ(m_game.GetHandTile(2, 18)->nFace, 0);
    EXPECT_EQ(m_game.GetHandTile(2, 31)->nFace, 0);
    EXPECT_EQ(m_game.GetHandTile(3, 0)->nFace, 66);

    EXPECT_EQ(m_game.SetHandFacesFrom1(3, list), 17);
    EXPECT_EQ(m_game.GetHandTile(3, 18)->nFace, 77);
}

TEST_F(GameTest, SeatMappingFollowsTheOwnChair)
{
    struct Row {
        int32_t nChairs, nOwn;
        std::array<int32_t, 4> seatOfChair;  // chairs 0-3
    };
    // With four chairs the seat is (chair - own + 3) % 4: for own chair 1, chair 0 gives (0 - 1 +
    // 3) % 4 = 2. With three chairs seat 1 stays empty, so chair 2 moves to seat 2 and chair 3 has
    // no seat.
    const Row rows[] = {
        {4, 0, {3, 0, 1, 2}},
        {4, 3, {0, 1, 2, 3}},
        {4, 1, {2, 3, 0, 1}},
        {3, 0, {3, 0, 2, -1}},  // nobody sits at the top
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nOwn * 10 + row.nChairs);
        m_host.m_nMyChair = row.nOwn;
        m_game.SetSeatCount(row.nChairs);
        for (int32_t nChair = 0; nChair < 4; ++nChair) {
            const int32_t nSeat = row.seatOfChair[static_cast<size_t>(nChair)];
            EXPECT_EQ(m_game.ChairToSeat(nChair), nSeat);
            // A chair without a seat has no way back, so only real seats are mapped in reverse.
            if (nSeat >= 0)
                EXPECT_EQ(m_game.SeatToChair(nSeat), nChair);
        }
        EXPECT_EQ(m_game.ChairToSeat(-1), -1);
        EXPECT_EQ(m_game.SeatToChair(4), -1);
    }
}

TEST_F(GameTest, SeatRingsSkipTheEmptyTopSeatWithThreeChairs)
{
    m_game.SetSeatCount(3);
    EXPECT_EQ(m_game.GetNextSeat(0), 2);
    EXPECT_EQ(m_game.GetPrevSeat(2), 0);
    EXPECT_EQ(m_game.GetNextSeat(2), 3);
    EXPECT_EQ(m_game.GetPrevSeat(0), 3);
    EXPECT_EQ(m_game.GetOppositeChair(2), 0);
    EXPECT_EQ(m_game.GetNextChair(2), 0);
    int32_t nFirst = 0;
    int32_t nSecond = 0;
    m_game.GetOtherSeats(0, nFirst, nSecond);
    EXPECT_EQ(nFirst, 2);
    EXPECT_EQ(nSecond, 1);
    // The order of the two results is not fixed as previous then next. Here seat 2 gives its
    // previous seat 0 first, but with four chairs seat 0 gives its next seat 1 first.
    m_game.GetNeighbourSeats(2, nFirst, nSecond);
    EXPECT_EQ(nFirst, 0);
    EXPECT_EQ(nSecond, 3);

    m_game.SetSeatCount(4);
    EXPECT_EQ(m_game.GetNextSeat(0), 1);
    m_game.GetNeighbourSeats(0, nFirst, nSecond);
    EXPECT_EQ(nFirst, 1);
    EXPECT_EQ(nSecond, 3);
    // 8 and 9 are no seat numbers, so they reveal whether the outputs were written. Asked about
    // the own seat, GetOtherSeats leaves both alone; callers must initialise them.
    nFirst = 8;
    nSecond = 9;
    m_game.GetOtherSeats(3, nFirst, nSecond);
    EXPECT_EQ(nFirst, 8);
    EXPECT_EQ(nSecond, 9);
    // For a seat count of 5, GetNeighbourSeats does write its outputs, setting both to -1.
    m_game.SetSeatCount(5);
    m_game.GetNeighbourSeats(1, nFirst, nSecond);
    EXPECT_EQ(nFirst, -1);
    EXPECT_EQ(nSecond, -1);
}

TEST_F(GameTest, TableSizeAndViewComeFromTheHost)
{
    m_host.m_nTableWidth = 800;
    // A height of 0 is passed through as it is, with no default put in its place.
    m_host.m_nTableHeight = 0;
    EXPECT_EQ(m_game.GetTableWidth(), 800);
    EXPECT_EQ(m_game.GetTableHeight(), 0);
    EXPECT_EQ(GetMainTableView(), &m_view);
}

}  // namespace
