// Turn and claim times come from the server's table state: whatever words
// 18 and 39 say, the clock holds two digits, and a concealed gang's three
// extra seconds never run past them, at another seat or at the own seat.
#include "TurnFlowTestSupport.h"
#include "mahjong/tests/game/OwnMovesTestSupport.h"

#include <limits>

namespace {

constexpr uint32_t kBoundsDrawn = 229160;
constexpr uint32_t kBoundsDiscarded = 221170;
constexpr uint32_t kBoundsConcealedGang = 229197;
constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();

struct TimeCase {
    const char *pszName;
    int32_t nWord18;    // turn time from the server
    int32_t nWord39;    // claim time from the server
    int32_t nTurn;      // seconds the clock takes for a turn
    int32_t nClaim;     // and for a claim
};
constexpr TimeCase kTimeCases[] = {
    {"largest", kLargest, kLargest, 99, 99},
    {"minus one", -1, -1, 0, 0},
    {"two digits", 99, 98, 99, 98},
    {"three digits", 100, 100, 99, 99},
    {"smallest", std::numeric_limits<int32_t>::min(), 0, 0, 0},
};

using ClockTimeTest = TurnFlowTest;

// Chair 1 sits at relative seat 0: it draws and declares a concealed gang,
// chair 2 discards; the start of a turn or a claim takes the same words.
TEST_F(ClockTimeTest, OtherSeatsTurnAndClaimTimesStayOnTheClock)
{
    for (const TimeCase &c : kTimeCases) {
        SCOPED_TRACE(c.pszName);
        SetStateWord(CGameRule::kStateTurnTime, c.nWord18);
        SetStateWord(CGameRule::kStateClaimTime, c.nWord39);
        Game().SetWallUsed(1);
        SetHand(0, std::vector<int32_t>(13, kFaceHidden));

        Push(kBoundsDrawn, Words(12).Set(0, 1).Set(1, 5).Set(2, 40));
        EXPECT_EQ(Game().GetClockSeconds(), c.nTurn) << "draw";
        Push(kBoundsConcealedGang,
             Words(48).Set(3, 1).Set(5, 27).Set(6, 0).Set(7, 9).Set(8, 18).Set(10, 44).Set(11, 100));
        EXPECT_EQ(Game().GetClockSeconds(), std::min(c.nTurn + 3, 99)) << "concealed gang";
        // Chair 2 (seat 1) discards, so the next turn is not the own one.
        Push(kBoundsDiscarded, Words(88).Set(1, 2).Set(21, 6));
        EXPECT_EQ(Game().GetClockSeconds(), c.nClaim) << "discard";

        SetStateWord(CGameRule::kStateOptions, CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile);
        Game().ResetScene();
        Game().StartTurnClock();
        EXPECT_EQ(Game().GetClockSeconds(), c.nTurn) << "start of the turn";
        SetStateWord(CGameRule::kStateOptions, CGameRule::kOptionHandRunning);
        Game().ResetScene();
        Game().StartTurnClock();
        EXPECT_EQ(Game().GetClockSeconds(), c.nClaim) << "start of a claim";
    }
}

using OwnClockTimeTest = OwnMovesTest;

TEST_F(OwnClockTimeTest, OwnConcealedGangAddsItsSecondsWithinTheClock)
{
    Start();
    for (const TimeCase &c : kTimeCases) {
        SCOPED_TRACE(c.pszName);
        SetStateWord(CGameRule::kStateTurnTime, c.nWord18);
        SetStateWord(CGameRule::kStateClaimTime, c.nWord39);
        SetStateWord(CGameRule::kStateTurnChair, Game().SeatToChair(kOwn));
        SetStateWord(CGameRule::kStateOptions, CGameRule::kOptionHandRunning | CGameRule::kOptionHoldsDrawnTile);
        Game().ResetScene();
        Game().StartTurnClock();
        ASSERT_EQ(Game().GetClockSeconds(), c.nTurn);

        SetOwnHand({Wan(4, 3), Wan(4), Wan(4, 1), Wan(4, 2), Wan(2)});
        Game().m_body = {};
        Game().m_body[CMJGameBase::kBodyClaimedFace / 4] = Wan(4, 3);
        Game().m_reply = {0, Tiao(5), 30, 0, 0, 0, 0, 0};
        ASSERT_EQ(Game().ExecuteConcealedGang(Wan(4, 3)), 1);
        EXPECT_EQ(Game().GetClockSeconds(), std::min(c.nTurn + 3, 99));
        RunFor(600);
    }
}

}  // namespace
