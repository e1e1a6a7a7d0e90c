// The game object fed by the stand-in server's table: whole seeded hands
// whose pushes reach the game, an onlooker of chair 0, through the real
// dispatcher while a scripted client plays chair 0. Every seat's discard
// rows follow the server's discards, and each hand's result reaches the
// rule object as the server made it.
#include "TurnFlowTestSupport.h"

#include "tools/server-standin/CStandinGame.h"
#include "tools/server-standin/testing/CStandinClientDriver.h"

namespace {

class StandinTableFlowTest : public TurnFlowTest {
protected:
    StandinTableDesc Desc() const
    {
        StandinTableDesc desc = MakeDefaultTableDesc(501, 0);
        for (int32_t n = 0; n < 4; ++n)
            desc.seats[size_t(n)].nUserId = 501 + n;
        desc.nRoomId = 7;
        desc.nTableNo = 12;
        desc.nTurnSeconds = kTurnTime;
        desc.nClaimSeconds = kClaimTime;
        return desc;
    }
    // What the client shows of a seat's discards: its rows and the tile
    // just discarded.
    int32_t ShownDiscards(int32_t nSeat)
    {
        int32_t nShown = Game().GetCurrentTile(nSeat)->bUsed ? 1 : 0;
        for (int32_t p = 0; p < CMJGameBase::kDiscardRowTiles; ++p)
            nShown += Game().GetDiscardTile(nSeat, p)->bUsed ? 1 : 0;
        return nShown;
    }
};

TEST_F(StandinTableFlowTest, ThreeHandsKeepTheOtherSeatsDiscardsAndResults)
{
    platform::ManualClock tableClock;
    CStandinGame table(Desc(), tableClock);
    CStandinClientDriver player(table, 1, 0);
    CStandinClientDriver looker(table, 2, 0, true);
    ASSERT_EQ(player.Enter().dwStatus, StandinCode::kEntered);
    ASSERT_EQ(looker.Enter().dwStatus, StandinCode::kEntered);
    Game().m_bLooker = true;
    player.Ready();
    int32_t nResults = 0;
    for (int nSteps = 0; nSteps < 20000 && player.GetHandsEnded() < 3 && !HasFailure(); ++nSteps) {
        if (!player.Step()) {
            tableClock.Advance(500);
            table.Tick();
            RunFor(20);
        }
        std::vector<uint32_t> codes;
        for (const StandinPush &push : table.TakePushes()) {
            if (push.nClient == 1)
                player.Receive(push);
            if (push.nClient != 2)
                continue;
            // The scene reset of the table scene clears the last hand's rows;
            // this game object leaves it to the test.
            if (push.dwCode == StandinCode::kHandStart) {
                Game().SetDiscardsUsed(0);
                Game().SetCurrentTilesUsed(0);
            }
            Push(push.dwCode, push.body);
            codes.push_back(push.dwCode);
            if (push.dwCode == StandinCode::kHandEnd) {
                ++nResults;
                EXPECT_EQ(m_rule.GetHandResult()[170], table.GetLastResult().nWinner);
            }
        }
        // Once the pushes of a move are in, the client shows what the table
        // holds. Chairs 1, 2, 3 sit at seats 0, 1, 2; the watched chair 0 at 3.
        for (int32_t nChair = 0; nChair < 4 && table.IsHandRunning() && !codes.empty(); ++nChair) {
            SCOPED_TRACE("after push " + std::to_string(codes.back()) + ", chair " + std::to_string(nChair));
            EXPECT_EQ(ShownDiscards((nChair + 3) % 4), int32_t(table.GetSeat(nChair).discards.size()));
        }
    }
    EXPECT_EQ(nResults, 3);
}

}  // namespace
