// A program started while a hand runs at its chair, as a new process is
// after the old one lost its connection: the enter reply's snapshot and the
// own-hand push that follows restore the table (hand, melds, discards, the
// turn), the program tells the table it is back, and plays on.
#include "shell/tests/StandinTableFixture.h"

#include "tools/server-standin/testing/CStandinClientDriver.h"

namespace startup_testing {
namespace {

using namespace StandinCode;

constexpr uint32_t kReentrySeed = 5;
// The chair's first occupant, a client the test speaks for inside the table.
constexpr int kOccupant = 900;
// Faces by suit, value and copy: the four 1-characters.
constexpr int32_t kGangFaces[4] = { 0, 9, 18, 27 };

class StandinTableReentry : public StandinTableProgram {
protected:
    // Steps the table until the chair must draw.
    void RunToOwnDraw()
    {
        ASSERT_TRUE(RunUntil([&] { return TableTurnIs(kOwnChair, StandinPhase::Draw); }, 120000))
            << "the hand ended or stalled before the chair's turn";
    }
};

TEST_F(StandinTableReentry, ProgramStartedMidHandRestoresItsChairAndPlaysOn)
{
    StartTable(Desc(kReentrySeed));
    StandinDealPlan plan;
    plan.hands[size_t(kOwnChair)] = { std::begin(kGangFaces), std::end(kGangFaces) };
    CStandinGame &game = *Table().WithGame([&](CStandinGame &table) {
        table.SetNextDeal(plan);
        return &table;
    });
    CStandinClientDriver occupant(game, kOccupant, kOwnChair);
    Table().WithGame([&](CStandinGame &) {
        EXPECT_EQ(occupant.Enter().dwStatus, kEntered);
        occupant.Ready();
    });

    // The occupant's first turn: a concealed gang, its replacement, a
    // discard; then its next draw, so the chair holds a drawn tile.
    RunToOwnDraw();
    Table().WithGame([&](CStandinGame &table) {
        EXPECT_EQ(occupant.Draw().dwStatus, kSuccess);
        EXPECT_EQ(occupant.OwnGang(kConcealedGang, kGangFaces[0]).dwStatus, kSuccess);
        auto body = occupant.Body(27);
        W::Set(body, 20, 1);
        W::Set(body, 25, 1);
        W::Set(body, 26, table.GetSeat(kOwnChair).hand.back());
        EXPECT_EQ(occupant.Send(kDiscard, body, true).dwStatus, kSuccess);
    });
    RunToOwnDraw();
    Table().WithGame([&](CStandinGame &) { EXPECT_EQ(occupant.Draw().dwStatus, kSuccess); });
    ASSERT_TRUE(TableTurnIs(kOwnChair, StandinPhase::Turn));

    StartProgram();
    ASSERT_TRUE(RunUntil([&] { return !Requests(kConnection).empty() && CountPushes(kHandTiles) > 0; }, 5000));
    EXPECT_EQ(W::Get(Requests(kConnection).front().data, 4), 1);
    EXPECT_TRUE(App().vecBoxes.empty());
    ExpectRowsMatch();
    EXPECT_EQ(ShownHandOf(kOwnChair).melded.size(), 4u);
    EXPECT_NE(Game().HasDrawnTile(kOwnSeat), 0);
    EXPECT_EQ(ClockSeat(), kOwnSeat);
    EXPECT_EQ(Game().GetRunningFlag(), 1);

    // The program goes on from where the occupant stopped, to the hand's end.
    ASSERT_TRUE(TurnAutoPlayOn());
    ASSERT_TRUE(RunUntil([&] { return CountPushes(kHandEnd) > 0; }, 600000));
    EXPECT_GT(Requests(kDiscard).size(), 0u);
    EXPECT_TRUE(TablePhaseIs(StandinPhase::WaitingReady));
}

}  // namespace
}  // namespace startup_testing
