// A hand that ends while its deal is still being shown, by its hand end or
// by the table ending (a player forced out or gone): whichever step of the
// deal chain is due next, nothing of the chain runs afterwards, so no turn
// clock starts over the settlement or the ended table and no move is sent
// for the hand that is over.
#include "SceneTestSupport.h"

namespace {

// The table view's clock timer: a turn runs out only while it exists.
constexpr uint32_t kClockTimer = 10001;

// Records the code of every request instead of sending it.
class RequestLog : public SceneConnection {
public:
    using SceneConnection::SceneConnection;
    bool Request(std::string &, uint32_t dwCode, std::span<const uint8_t>, uint32_t &, std::vector<uint8_t> &,
                 bool) override
    {
        m_codes.push_back(dwCode);
        return false;
    }
    std::vector<uint32_t> m_codes;
};

class DealHandEndTest : public SceneTest {
protected:
    // The chain's commands seen so far, in order.
    int32_t CountChainSteps()
    {
        int32_t n = 0;
        for (uint32_t dwCommand : Game().m_commands)
            n += dwCommand >= CMJGame::kCmdDiceFinished && dwCommand <= CMJGame::kCmdDealFinished ? 1 : 0;
        return n;
    }
    enum class Ending { kHandEnd, kTableEnded };
    void EndHand(Ending eEnding)
    {
        if (eEnding == Ending::kTableEnded) {
            Game().OnGameAborted();
            return;
        }
        const std::vector<uint8_t> result(CMainGame::kHandResultBytes, 0);
        Game().OnHandEnd(result);
    }
    RequestLog m_requests {m_connectionApp};
};

// The typical hand's chain: dice, four hands, the flowers' start, two
// seats' flowers, then the end of deal. The hand ends after 0 to 8 of its
// steps (0: while the dice roll).
TEST_F(DealHandEndTest, HandOrTableEndAtAnyStepOfTheDealStopsTheChain)
{
    constexpr int32_t kStepsBeforeTheEnd = 8;
    HandStartBody body = TypicalHand();
    body.Word(CGameRule::kStateTurnTime, 5).Word(CGameRule::kStateClaimTime, 5);
    for (int32_t nRun = 0; nRun < 2 * (kStepsBeforeTheEnd + 1); ++nRun) {
        const Ending eEnding = nRun % 2 == 0 ? Ending::kHandEnd : Ending::kTableEnded;
        const int32_t nSteps = nRun / 2;
        SCOPED_TRACE(std::string(eEnding == Ending::kHandEnd ? "hand end" : "table ended") + " after " +
                     std::to_string(nSteps) + " steps");
        TearDown();
        Start(kLarge);
        m_app.m_pConnection = &m_requests;
        m_app.m_dwClockTimer = kClockTimer;
        Game().m_bPlayDealEnd = true;
        ASSERT_TRUE(Game().StartHand(body.Bytes()));
        if (nSteps == 0)
            Run(500);
        else
            ASSERT_GE(RunUntil([&] { return CountChainSteps() >= nSteps; }), 0);
        ASSERT_EQ(CountChainSteps(), nSteps);
        m_app.m_calls.clear();
        m_requests.m_codes.clear();

        EndHand(eEnding);
        Run(6000);
        for (int32_t nTick = 0; nTick < 10; ++nTick)
            Game().ClockStep();

        // Steps already queued still reach the router, which drops them.
        EXPECT_FALSE(Game().m_bDealFinished);
        EXPECT_EQ(std::count(m_app.m_calls.begin(), m_app.m_calls.end(), "start clock timer"), 0);
        EXPECT_EQ(Game().GetClock().bShown, 0);
        EXPECT_TRUE(m_requests.m_codes.empty()) << "first request " << m_requests.m_codes.front();
    }
}

// The same hand left alone reaches its first turn with the clock running
// and, when the turn runs out, a request: the checks above watch for what
// the chain would otherwise have done.
TEST_F(DealHandEndTest, UninterruptedDealStartsTheTurnClock)
{
    Start(kLarge);
    Game().m_bPlayDealEnd = true;
    HandStartBody body = TypicalHand();
    body.Word(CGameRule::kStateTurnTime, 5).Word(CGameRule::kStateClaimTime, 5);
    m_app.m_calls.clear();
    m_app.m_pConnection = &m_requests;
    m_app.m_dwClockTimer = kClockTimer;
    PlayHand(body);
    EXPECT_EQ(CountChainSteps(), 9);
    EXPECT_EQ(std::count(m_app.m_calls.begin(), m_app.m_calls.end(), "start clock timer"), 1);
    EXPECT_EQ(Game().GetClock().bShown, 1);
    EXPECT_EQ(Game().GetClockSeconds(), 5);
    // The own turn runs out and the client moves by itself.
    for (int32_t nTick = 0; nTick < 10; ++nTick)
        Game().ClockStep();
    EXPECT_FALSE(m_requests.m_codes.empty());
}

}  // namespace
