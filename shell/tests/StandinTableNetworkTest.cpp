// The network check of the whole program: a waited move whose reply is lost
// while the connection stands makes the program ask the table for its state,
// restore the table from it and carry on; with no answer at all it tells
// the player and closes.
#include "shell/tests/StandinTableFixture.h"

namespace startup_testing {
namespace {

using namespace StandinCode;

constexpr uint32_t kNetworkSeed = 11;
// The requests whose replies are lost wait this long here: the lost reply
// and the unanswered checks cost that much real time each. Every other
// request keeps its own time-out.
constexpr auto kRequestWait = 1500ms;

class StandinTableNetwork : public StandinTableProgram {
protected:
    // The program plays its chair under auto-play; the reply to its first
    // own draw is lost on the way, and with bAnswerChecks false so is every
    // answer to the check.
    void LoseTheFirstOwnDraw(bool bAnswerChecks)
    {
        StartTable(Desc(kNetworkSeed));
        StartProgram();
        std::vector<uint32_t> lost {kDraw};
        if (!bAnswerChecks)
            lost.push_back(kNetworkCheck);
        App().GetConnection()->SetRequestTimeoutCap(kRequestWait, lost);
        Channel().SetReplyFault(kDraw, CStandinFault::Silence);
        if (!bAnswerChecks) {
            CStandinReply silent;
            silent.eFault = CStandinFault::Silence;
            Channel().SetReply(kNetworkCheck, silent);
        }
        PressStart();
        ASSERT_TRUE(TurnAutoPlayOn());
        ASSERT_TRUE(RunUntil([&] { return !Requests(kDraw).empty(); }, 120000));
    }
};

TEST_F(StandinTableNetwork, LostDrawReplyIsRecoveredFromTheTableAndTheHandPlaysOn)
{
    LoseTheFirstOwnDraw(true);
    // The draw went through at the table: the program must learn its tile
    // from the check's snapshot and the own-hand push that follows it.
    const std::vector<uint32_t> codes = RequestCodes();
    const auto draw = std::find(codes.begin(), codes.end(), kDraw);
    const auto check = std::find(draw, codes.end(), kNetworkCheck);
    ASSERT_NE(check, codes.end()) << "no network check after the lost draw";
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kNetworkCheck), 1);
    const auto back = std::find(check, codes.end(), kConnection);
    ASSERT_NE(back, codes.end()) << "no 229500 after the restore";
    EXPECT_EQ(W::Get(Requests(kConnection).front().data, 4), 1);
    EXPECT_TRUE(App().vecBoxes.empty());
    EXPECT_TRUE(IsConnected());

    ASSERT_TRUE(RunUntil([&] { return CountPushes(kHandTiles) > 0; }, 1000));
    EXPECT_TRUE(TableTurnIs(kOwnChair, StandinPhase::Turn));
    ExpectRowsMatch();
    EXPECT_EQ(ShownHandOf(kOwnChair).concealed.size(), 14u);
    EXPECT_NE(Game().HasDrawnTile(kOwnSeat), 0);
    EXPECT_EQ(ClockSeat(), kOwnSeat);

    // The hand goes on to its end, the program playing its chair.
    ASSERT_TRUE(RunUntil([&] { return CountPushes(kHandEnd) > 0; }, 600000));
    const std::vector<uint32_t> after = RequestCodes();
    EXPECT_GT(std::count(after.begin(), after.end(), kDiscard), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), kNetworkCheck), 1);
    EXPECT_TRUE(TablePhaseIs(StandinPhase::WaitingReady));
}

TEST_F(StandinTableNetwork, UnansweredChecksTellThePlayerAndCloseTheProgram)
{
    LoseTheFirstOwnDraw(false);
    EXPECT_EQ(Requests(kNetworkCheck).size(), 3u);
    EXPECT_EQ(App().vecPauses, std::vector<uint32_t>(3, CMJGameApp::kRecoverPauseMs));
    ASSERT_EQ(App().vecBoxes.size(), 1u);
    EXPECT_EQ(App().vecBoxes[0].strText, G(u8"您的网络出现了异常，请重新登录大厅。"));
    EXPECT_TRUE(App().vecBoxes[0].bModal);
    EXPECT_EQ(App().vecBoxes[0].nSeconds, 10);
    EXPECT_EQ(App().vecBoxes[0].dwStyle, 0x41u) << "OK and cancel, information icon";
    EXPECT_FALSE(IsConnected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return App().nLoopEnds > 0; }, kBoundMs));
    // Nothing else went out after the failed check.
    EXPECT_TRUE(Requests(kConnection).empty());
}

}  // namespace
}  // namespace startup_testing
