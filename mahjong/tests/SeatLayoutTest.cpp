/*
 * Checks how the own chair and the chair count decide which seat a chair maps to, which seats and
 * chairs are neighbours, and which positions a backward walk over the wall visits. SeatFixture
 * puts the own chair into the fake host and the chair count into the layout, and the mappings
 * depend on both. Three-chair tables stand beside four-chair ones because three chairs do not
 * follow plain modulo-4 steps. NextWallPairPosition is a free function whose counter and flag live
 * with the caller.
 */
#include "mahjong/rules/CSeatLayout.h"

#include <gtest/gtest.h>

#include <climits>

#include "mahjong/rules/testing/FakeRuleHost.h"

namespace {

struct SeatFixture {
    explicit SeatFixture(int32_t nChairs, int32_t nOwnChair = 0) : layout(host)
    {
        // Set after layout is built, so the layout has to ask the host for the own chair later on.
        host.m_nMyChair = nOwnChair;
        layout.SetChairCount(nChairs);
    }
    // Must stay above layout, which is constructed on it.
    FakeRuleHost host;
    CSeatLayout layout;
};

}  // namespace

TEST(SeatLayout, MapsChairsAndSeatsForEveryOwnChair)
{
    struct Row {
        int32_t nChairs, nOwn;
        int32_t chairToSeat[4];  // chairs 0-3
        int32_t seatToChair[4];  // seats 0-3
    };
    // The own chair maps to seat 3 in each row. With four chairs the seat is (chair - own + 3) %
    // 4, so chair 2 seen from chair 1 is seat 0. With three chairs the two directions are not
    // inverses: for own chair 0, seats 1 and 2 both give chair 2.
    const Row rows[] = {
        {4, 0, {3, 0, 1, 2}, {1, 2, 3, 0}},
        {4, 1, {2, 3, 0, 1}, {2, 3, 0, 1}},
        {4, 2, {1, 2, 3, 0}, {3, 0, 1, 2}},
        {4, 3, {0, 1, 2, 3}, {0, 1, 2, 3}},
        // Three chairs: the opposite chair is tested after the previous one,
        // so no chair lands on seat 1 unless the opposite chair is chair 3.
        {3, 0, {3, 0, 2, -1}, {1, 2, 2, 0}},
        {3, 1, {2, 3, 0, 1}, {2, 3, 0, 1}},
        {3, 2, {0, 2, 3, -1}, {0, 0, 1, 2}},
        {3, 3, {-1, 0, 2, 3}, {1, 1, 2, 3}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.nChairs << " chairs, own chair " << row.nOwn);
        SeatFixture f(row.nChairs, row.nOwn);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(f.layout.ChairToSeat(i), row.chairToSeat[i]) << "chair " << i;
            EXPECT_EQ(f.layout.SeatToChair(i), row.seatToChair[i]) << "seat " << i;
        }
        // The extremes would overflow if an offset were added before the range check.
        for (int32_t nOutside : {-1, 4, 5, INT_MIN, INT_MAX}) {
            EXPECT_EQ(f.layout.SeatToChair(nOutside), -1);
            if (row.nChairs == 4) {
                EXPECT_EQ(f.layout.ChairToSeat(nOutside), -1);
            }
        }
    }
}

TEST(SeatLayout, NeighbourSeatsAndChairs)
{
    struct Row {
        int32_t nChairs;
        int32_t nextSeat[4], prevSeat[4], nextChair[4], prevChair[4];
    };
    // With three chairs the seat walk skips seat 1 (0, 2, 3, 0), while chairs step modulo 3, so
    // chair 3 is followed by chair 1.
    const Row rows[] = {
        {4, {1, 2, 3, 0}, {3, 0, 1, 2}, {1, 2, 3, 0}, {3, 0, 1, 2}},
        {3, {2, 2, 3, 0}, {3, 0, 0, 2}, {1, 2, 0, 1}, {2, 0, 1, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nChairs);
        SeatFixture f(row.nChairs);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(f.layout.GetNextSeat(i), row.nextSeat[i]);
            EXPECT_EQ(f.layout.GetPrevSeat(i), row.prevSeat[i]);
            EXPECT_EQ(f.layout.GetNextChair(i), row.nextChair[i]);
            EXPECT_EQ(f.layout.GetPrevChair(i), row.prevChair[i]);
            // The opposite ignores the chair count.
            EXPECT_EQ(f.layout.GetOppositeChair(i), (i + 2) % 4);
            EXPECT_EQ(f.layout.GetOppositeSeat(i), (i + 2) % 4);
        }
    }
    // A chair count of 0 must give -1 instead of becoming a divisor.
    SeatFixture broken(0);
    EXPECT_EQ(broken.layout.GetNextChair(1), -1);
    EXPECT_EQ(broken.layout.GetPrevChair(1), -1);
}

TEST(SeatLayout, SideSeats)
{
    struct Row {
        int32_t nChairs;
        int32_t side[4][2];
    };
    // The sides are the two neighbours with the smaller seat first: for three chairs, seat 0 has 2
    // and 3. Other chair counts give -1 twice.
    const Row rows[] = {
        {4, {{1, 3}, {0, 2}, {1, 3}, {0, 2}}},
        {3, {{2, 3}, {0, 2}, {0, 3}, {0, 2}}},
        {2, {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.nChairs);
        SeatFixture f(row.nChairs);
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
            // 9 is no seat, so a result that was not written shows up.
            int32_t nFirst = 9, nSecond = 9;
            f.layout.GetSideSeats(nSeat, nFirst, nSecond);
            EXPECT_EQ(nFirst, row.side[nSeat][0]);
            EXPECT_EQ(nSecond, row.side[nSeat][1]);
        }
        int32_t nFirst = 9, nSecond = 9;
        f.layout.GetSideSeats(4, nFirst, nSecond);
        EXPECT_EQ(nFirst, -1);
        EXPECT_EQ(nSecond, -1);
    }
}

TEST(SeatLayout, OtherSeats)
{
    struct Row {
        int32_t nChairs, nSeat, nPresetFirst, nPresetSecond, nFirst, nSecond;
    };
    // Seats 0-2 get the two seats that are neither their own nor seat 3. With three chairs a first
    // value of 1 trades places with the second, so 1, 7 becomes 7, 1; four chairs leave it.
    const Row rows[] = {
        {4, 0, 9, 9, 2, 1},
        {4, 1, 9, 9, 0, 2},
        {4, 2, 9, 9, 0, 1},
        {3, 0, 9, 9, 2, 1},
        {3, 2, 9, 9, 0, 1},
        // Seat 3 leaves the caller's values, which then take the swap.
        {4, 3, 5, 6, 5, 6},
        {4, 3, 1, 7, 1, 7},
        {3, 3, 1, 7, 7, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.nChairs << " chairs, seat " << row.nSeat);
        SeatFixture f(row.nChairs);
        int32_t nFirst = row.nPresetFirst, nSecond = row.nPresetSecond;
        f.layout.GetOtherSeats(row.nSeat, nFirst, nSecond);
        EXPECT_EQ(nFirst, row.nFirst);
        EXPECT_EQ(nSecond, row.nSecond);
    }
}

TEST(SeatLayout, TableSizeAndSoundsGoThroughTheHost)
{
    SeatFixture f(4);
    f.host.m_nTableWidth = 612;
    f.host.m_nTableHeight = 540;
    EXPECT_EQ(f.layout.GetTableWidth(), 612);
    EXPECT_EQ(f.layout.GetTableHeight(), 540);
    f.layout.PlaySound(29015, 0x1);
    ASSERT_EQ(f.host.m_sounds.size(), 1u);
    EXPECT_EQ(f.host.m_sounds[0], std::make_pair(29015, 0x1u));
    EXPECT_EQ(f.layout.GetSeatCount2(), 4);
    EXPECT_EQ(f.layout.GetSeatFlag(), 1);
}

TEST(SeatLayout, WallPairWalk)
{
    int32_t nCounter = 0;
    int32_t bFlag = 1;
    // An even counter c gives start - 2 - c and an odd one start - c, so each pair is visited low
    // position first: 8, 9, then 6, 7.
    const int32_t expected[] = {8, 9, 6, 7, 4, 5};
    for (int32_t nPosition : expected) {
        EXPECT_EQ(NextWallPairPosition(10, 99, 136, nCounter, bFlag), nPosition);
        EXPECT_EQ(bFlag, 0);
    }
    EXPECT_EQ(nCounter, 6);

    nCounter = 0;
    // 1 - 2 - 0 is -1, which wraps to 135.
    EXPECT_EQ(NextWallPairPosition(1, 0, 136, nCounter, bFlag), 135);
    EXPECT_EQ(NextWallPairPosition(1, 0, 136, nCounter, bFlag), 0);

    // A server start and counter far from the wall still land inside it
    // (one added count used to leave -165 here).
    nCounter = 300;
    // 1 - 2 - 300 is -301, and three walls of 136 bring it to 107.
    EXPECT_EQ(NextWallPairPosition(1, 0, 136, nCounter, bFlag), 107);
    for (int32_t nStart : {INT_MIN, -500, 0, 500, INT_MAX}) {
        for (int32_t nStep : {INT_MIN, -7, 0, 7, INT_MAX}) {
            nCounter = nStep;
            const int32_t nPosition = NextWallPairPosition(nStart, 0, 136, nCounter, bFlag);
            EXPECT_GE(nPosition, 0);
            EXPECT_LT(nPosition, 136);
        }
    }
    nCounter = 0;
    // An empty wall has no position, so the answer is -1 and nothing is divided by 0.
    EXPECT_EQ(NextWallPairPosition(5, 0, 0, nCounter, bFlag), -1);
}
