// The base layer's window timers and player commands as the classic view
// drives them, against a recording host and recording table layers.
#include "mahjong/rules/CMainGameRule.h"
#include "mahjong/rules/testing/FakeRuleHost.h"
#include "mahjong/testing/ClassicTestGame.h"
#include "mahjong/testing/FakeClassicTableHost.h"
#include "mahjong/testing/FakeMainTableView.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Opens the rule's table state to the tests. SetWord writes one word straight into the storage and
// does not check its index, so callers pass the CGameRule::kState names.
class ClassicRule : public CMainGameRule {
public:
    using CMainGameRule::CMainGameRule;
    void SetWord(size_t nWord, int32_t nValue) { GetTableStateStorage()[nWord] = nValue; }
};

// Each test drives the game directly through OnTimer or a command, then reads what the recording
// hosts and the view collected. Nothing here runs on real time: a timer fires only when a test
// calls OnTimer with its id.
class ClassicCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stalled-table test works out its turns from this chair, so its expected counts
        // change if this one does.
        m_host.m_nMyChair = 1;
        m_game.SetClassicHost(&m_classic);
        m_game.ResetScene();
    }
    // Compares the whole recorded string. "229080" therefore does not match "229080 self-drawn",
    // and a call recorded with arguments must be spelled out in full.
    bool Called(const std::string &call) const
    {
        return std::find(m_game.m_calls.begin(), m_game.m_calls.end(), call) != m_game.m_calls.end();
    }
    bool HostCalled(const std::string &call) const
    {
        return std::find(m_classic.m_calls.begin(), m_classic.m_calls.end(), call) != m_classic.m_calls.end();
    }
    // Fills place 0 of the own hand, the place for the drawn tile. This turns a gang into one from
    // the own hand and a hu into a self-drawn one.
    void GiveOwnDrawnTile()
    {
        MJTile *pTile = m_game.GetHandTile(CMJGameBase::kOwnSeat, 0);
        pTile->bUsed = 1;
        pTile->bInHand = 1;
    }

    // The declaration order matters: the rule and the game are constructed from the host, and the
    // game also takes the rule's address, so both must come after what they use.
    FakeRuleHost m_host;
    ClassicRule m_rule {m_host};
    FakeMainTableView m_view;
    FakeClassicTableHost m_classic;
    ClassicTestGame m_game {m_host, &m_rule};
};

// The view's timers repeat until they are stopped, so each handler has to remove its own id as
// well as do its work. The count of 0 checks the removal.
TEST_F(ClassicCommandsTest, LookOnAndHighlightTimersStopThemselves)
{
    m_view.SetTimer(7, 15000);
    m_game.OnTimer(7);
    EXPECT_EQ(m_view.m_timers.count(7), 0u);
    EXPECT_TRUE(HostCalled("enable look-on"));

    m_view.SetTimer(4, 1000);
    m_game.GetHandTile(CMJGameBase::kOwnSeat, 2)->bHighlight = 1;
    m_game.OnTimer(4);
    EXPECT_EQ(m_view.m_timers.count(4), 0u);
    EXPECT_EQ(m_game.GetHandTile(CMJGameBase::kOwnSeat, 2)->bHighlight, 0);
}

TEST_F(ClassicCommandsTest, FlippedTileTimerClearsTheMarkAndRepaintsTheBigTile)
{
    m_rule.SetWord(CGameRule::kStateFlippedFace, 20);
    m_rule.SetWord(CGameRule::kStateFlippedPos, 5);
    m_game.GetWallTile(5)->bMark = 1;
    m_view.SetTimer(3, 1000);
    m_game.OnTimer(3);
    EXPECT_EQ(m_game.GetWallTile(5)->bMark, 0);
    EXPECT_EQ(m_view.m_timers.count(3), 0u);
    ASSERT_EQ(m_view.m_invalidated.size(), 1u);
    EXPECT_EQ(m_view.m_invalidated[0], m_game.GetFlippedTileBigRect());
    // Without this check, two empty rectangles would satisfy the comparison above and a repaint of
    // nothing would pass.
    EXPECT_FALSE(m_view.m_invalidated[0].IsEmpty());
}

// Timer 10 draws for a seat and timer 11 discards for it. Either acts only if its id is still
// stored, the clock points at the seat with no seconds left, and the drawn place is empty for a
// draw or filled for a discard.
TEST_F(ClassicCommandsTest, TakeOverTimersActOnlyWhileTheirIdIsSet)
{
    struct Case {
        uint32_t dwTimer;
        bool bStoredId;
        bool bDrawnTile;
        int32_t nPointTo;
        int32_t nSeconds;
        const char *pszExpected;  // null: nothing sent
    };
    const Case cases[] = {
        {10, true, false, 0, 0, "draw for seat"},
        {11, true, true, 0, 0, "discard for seat"},
        {10, false, false, 0, 0, nullptr},  // fired after it was cleared
        {10, true, true, 0, 0, nullptr},    // the seat has drawn already
        {11, true, false, 0, 0, nullptr},
        {10, true, false, 2, 0, nullptr},   // the clock points elsewhere
        {11, true, true, 0, 3, nullptr},    // seconds are left
    };
    // All rows share one game, so each sets the stored id, the drawn place and the clock again;
    // otherwise a row would inherit the state of the one before.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dwTimer << " stored " << c.bStoredId << " drawn " << c.bDrawnTile);
        m_game.m_calls.clear();
        m_game.SetTakeOverTimerId(c.dwTimer, c.bStoredId ? c.dwTimer : 0);
        m_view.SetTimer(c.dwTimer, 1000);
        m_game.GetHandTile(0, 0)->bUsed = c.bDrawnTile ? 1 : 0;
        m_game.GetClock().nPointTo = c.nPointTo;
        m_game.GetClock().nSeconds = c.nSeconds;
        m_game.OnTimer(c.dwTimer);
        EXPECT_EQ(m_game.GetTakeOverTimerId(c.dwTimer), 0u);
        // The stored id is checked before the view is touched. With an id stored the timer is
        // removed, even in rows that send nothing; with 0 stored the handler leaves the view's
        // timer in place, hence the count of 1.
        EXPECT_EQ(m_view.m_timers.count(c.dwTimer), c.bStoredId ? 0u : 1u);
        if (c.pszExpected != nullptr)
            EXPECT_EQ(m_game.m_calls, std::vector<std::string>({c.pszExpected}));
        else
            EXPECT_TRUE(m_game.m_calls.empty());
    }
}

TEST_F(ClassicCommandsTest, TakeOverTimersDoNothingForOnlookersOrBetweenHands)
{
    m_game.SetTakeOverTimerId(10, 10);
    m_classic.m_bRunning = false;
    m_game.OnTimer(10);
    m_game.SetOnlooker(true);
    m_classic.m_bRunning = true;
    // The id is stored again and the game set running, so that only the onlooker flag can keep
    // this second call silent.
    m_game.SetTakeOverTimerId(10, 10);
    m_game.OnTimer(10);
    EXPECT_TRUE(m_game.m_calls.empty());
}

TEST_F(ClassicCommandsTest, ClockTicksWarnInTheLastSecondsAndTimeOutOnce)
{
    m_game.GetClock().nSeconds = 7;
    m_game.GetClock().bWarning = 1;
    // Seven ticks take the clock from 7 to 0 and two more find it already at 0. Those two must add
    // neither a sound nor a second time-out.
    for (int i = 0; i < 9; ++i)
        m_game.OnTimer(10000);
    std::vector<std::pair<int32_t, uint32_t>> expected;
    // The sound number follows the seconds left after the tick: the tick from 7 to 6 is silent,
    // the one from 6 to 5 plays 29005, and the last plays 29000.
    for (int32_t n = 5; n >= 0; --n)
        expected.emplace_back(29000 + n, 1);
    EXPECT_EQ(m_host.m_sounds, expected);
    EXPECT_EQ(std::count(m_game.m_calls.begin(), m_game.m_calls.end(), "timeout"), 1);
    EXPECT_EQ(m_game.GetClock().nSeconds, 0);

    m_host.m_sounds.clear();
    m_game.GetClock().nSeconds = 3;
    // The tick from 3 to 2 lies within the warning range, so only the cleared flag explains the
    // silence.
    m_game.GetClock().bWarning = 0;
    m_game.OnTimer(10000);
    EXPECT_TRUE(m_host.m_sounds.empty());
}

// A tick with any id but the one the classic host names is ignored, so a clock timer that has been
// replaced cannot take off a second twice.
TEST_F(ClassicCommandsTest, OnlyTheViewsCurrentClockTimerTicks)
{
    m_game.GetClock().nSeconds = 5;
    m_game.OnTimer(10001);
    EXPECT_EQ(m_game.GetClock().nSeconds, 5);
    m_classic.m_dwClockTimer = 10001;
    m_game.OnTimer(10001);
    EXPECT_EQ(m_game.GetClock().nSeconds, 4);
}

TEST_F(ClassicCommandsTest, StalledTableIsReportedInTurnsFromTheBankerEveryTenSeconds)
{
    // Own chair 1, banker chair 3 of four: count 30 is chair 3, 40 chair 0,
    // 50 chair 1 (own), 90 chair 1 again.
    m_rule.SetWord(CGameRule::kStateBankerChair, 3);
    m_game.GetClock().nSeconds = 0;
    std::vector<int32_t> reportedAt;
    for (int32_t nTick = 1; nTick <= 100; ++nTick) {
        // Cleared before each tick, so that a report is credited to the tick that made it.
        m_classic.m_calls.clear();
        m_game.OnTimer(10000);
        if (HostCalled("229405"))
            reportedAt.push_back(nTick);
    }
    // Count 10 is missing although steps of four chairs back from 50 would also give chair 1
    // there: the turns begin only at 30, with the banker.
    EXPECT_EQ(reportedAt, std::vector<int32_t>({50, 90}));
    EXPECT_EQ(m_game.GetZeroTimeTicks(), 100);

    // A count-down in between starts the count again.
    m_game.GetClock().nSeconds = 1;
    // This tick brings the clock from 1 to 0 and still leaves the count at 0; counting starts with
    // the next tick that finds the clock at zero.
    m_game.OnTimer(10000);
    EXPECT_EQ(m_game.GetZeroTimeTicks(), 0);
}

TEST_F(ClassicCommandsTest, StartCommandSendsReadyAndShowsTheOwnReadyAtOnce)
{
    m_game.OnStartCommand();
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29010, 5}}));
    EXPECT_FALSE(m_classic.m_bStartVisible);
    EXPECT_TRUE(HostCalled("update"));
    // Asserted before the copy, because memcpy reads eight 4-byte words and a shorter body would
    // be read past its end.
    ASSERT_EQ(m_classic.m_startedBody.size(), 32u);
    int32_t words[8];
    std::memcpy(words, m_classic.m_startedBody.data(), sizeof words);
    EXPECT_EQ(std::vector<int32_t>(words, words + 8), std::vector<int32_t>({7001, 12, 5, 1, 0, 0, 0, 0}));
}

// The sound, the hidden button and the own ready message all depend on the ready request
// succeeding. On failure none of them may happen, and the button stays visible.
TEST_F(ClassicCommandsTest, StartCommandFailureShowsTheReasonAndCloses)
{
    m_classic.m_bReadyOk = false;
    m_classic.m_strReadyError = "no";
    m_game.OnStartCommand();
    EXPECT_TRUE(HostCalled("error+close no"));
    EXPECT_TRUE(m_classic.m_bStartVisible);
    EXPECT_TRUE(m_classic.m_startedBody.empty());
    EXPECT_TRUE(m_host.m_sounds.empty());
}

TEST_F(ClassicCommandsTest, StartCommandNeedsAVisibleButtonAndASeat)
{
    m_classic.m_bStartVisible = false;
    m_game.OnStartCommand();
    // Made visible again so that the onlooker flag alone has to stop the second press.
    m_classic.m_bStartVisible = true;
    m_game.SetOnlooker(true);
    m_game.OnStartCommand();
    EXPECT_FALSE(HostCalled("ready"));
}

// While another player may win, the choice is only noted in the clock field and the command itself
// takes one second off the clock, here 4 to 3.
TEST_F(ClassicCommandsTest, PengWaitsForTheClockWhileAnotherPlayerMayWin)
{
    m_game.GetOperateRecord(CMJGameBase::kOperatePeng).bOtherHu = 1;
    m_game.GetClock().nSeconds = 4;
    m_game.OnPengCommand();
    EXPECT_EQ(m_game.m_calls, std::vector<std::string>({"voice 3 voice0", "hide operate bar", "229010"}));
    EXPECT_EQ(m_game.GetClockField(), CMJGameBase::kFieldPeng);
    EXPECT_EQ(m_game.GetClock().nSeconds, 3);

    m_game.m_calls.clear();
    // With one second left, the command's own second brings the clock to 0, so the time-out must
    // run within the command and not wait for a tick.
    m_game.GetClock().nSeconds = 1;
    m_game.OnPengCommand();
    EXPECT_TRUE(Called("timeout"));
    EXPECT_EQ(m_game.GetClock().nSeconds, 0);

    m_game.m_calls.clear();
    m_game.GetOperateRecord(CMJGameBase::kOperatePeng).bOtherHu = 0;
    m_game.OnPengCommand();
    EXPECT_TRUE(Called("execute peng"));
}

// The button's text is the state: 杠 starts the choice and changes to 消, 消 cancels and changes
// back, and any other text makes the press do nothing.
TEST_F(ClassicCommandsTest, OwnGangButtonTogglesBetweenChoosingAndCancelling)
{
    GiveOwnDrawnTile();
    m_game.GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    m_classic.m_strGangText = platform::Gbk(u8"杠");
    m_game.OnGangCommand();
    EXPECT_TRUE(Called("voice 3 voice2"));
    EXPECT_EQ(m_game.GetClockField(), CMJGameBase::kFieldGang);
    EXPECT_EQ(m_classic.m_strGangText, platform::Gbk(u8"消"));
    EXPECT_FALSE(Called("229015"));

    m_game.OnGangCommand();
    EXPECT_TRUE(Called("clear marks"));
    EXPECT_EQ(m_game.GetClockField(), CMJGameBase::kFieldNone);
    EXPECT_EQ(m_classic.m_strGangText, platform::Gbk(u8"杠"));

    m_game.m_calls.clear();
    m_classic.m_strGangText = "x";
    m_game.OnGangCommand();
    EXPECT_TRUE(m_game.m_calls.empty());
    EXPECT_EQ(m_classic.m_strGangText, "x");
}

// With no drawn tile in the own hand the gang is on a discard, which gives voice4 instead of
// voice2. A failed request, another player's possible hu or flag 0x08 in the reply makes it wait;
// flag 0x01 does not.
TEST_F(ClassicCommandsTest, GangOnADiscardIsMadeAtOnceOnlyWhenNobodyMayWin)
{
    struct Case {
        bool bSent;
        int32_t bOtherHu;
        int32_t nReplyFlags;  // claim flags of chair 2 in the reply
        bool bExecuted;
    };
    const Case cases[] = {
        {true, 0, 0x01, true},
        {true, 1, 0, false},
        {true, 0, 0x08, false},
        {false, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bSent << c.bOtherHu << c.nReplyFlags);
        m_game.m_calls.clear();
        // A waiting row leaves the field at gang and the clock at 4, so both are reset for the
        // next row.
        m_game.SetClockField(0);
        m_game.GetClock().nSeconds = 5;
        m_game.m_bGangOk = c.bSent;
        m_game.m_gangReply = {};
        m_game.m_gangReply[6] = c.nReplyFlags;
        m_game.GetOperateRecord(CMJGameBase::kOperateGang).bOtherHu = c.bOtherHu;
        m_game.OnGangCommand();
        EXPECT_EQ(m_game.m_calls.front(), "voice 3 voice4");
        EXPECT_EQ(Called("execute gang"), c.bExecuted);
        EXPECT_EQ(m_game.GetClockField(), c.bExecuted ? 0 : CMJGameBase::kFieldGang);
        EXPECT_EQ(m_game.GetClock().nSeconds, c.bExecuted ? 5 : 4);
    }
}

TEST_F(ClassicCommandsTest, ChiStartsTheChoiceWithAFullClaimTime)
{
    m_rule.SetWord(CGameRule::kStateClaimTime, 15);
    m_game.GetClock().nSeconds = 9;
    m_game.OnChiCommand();
    EXPECT_TRUE(m_game.m_calls.empty());  // not the own turn

    m_game.GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    m_game.OnChiCommand();
    EXPECT_EQ(m_game.m_calls, std::vector<std::string>({"voice 3 voice8", "button 3=0", "button 5=0", "229020"}));
    EXPECT_EQ(m_game.GetClockField(), CMJGameBase::kFieldChi);
    EXPECT_EQ(m_game.GetClock().nSeconds, 15);
    // The clock is refilled from 9 to the claim time of 15, and the 15 - 9 = 6 seconds already
    // used are kept separately.
    EXPECT_EQ(m_game.GetChiSecondsUsed(), 6);
    EXPECT_TRUE(HostCalled("restart clock"));
}

// At the own turn a pass drops the pending chi, sets the clock from 8 to 0 and runs the time-out,
// without 229005. At another seat's turn 229005 is recorded and no time-out runs.
TEST_F(ClassicCommandsTest, PassAtTheOwnTurnRunsTheTimeOutInsteadOfSending)
{
    m_game.GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    m_game.GetClock().nSeconds = 8;
    m_game.SetClockField(CMJGameBase::kFieldChi);
    m_game.OnPassCommand();
    EXPECT_EQ(m_game.m_calls, std::vector<std::string>({"hide operate bar", "timeout"}));
    EXPECT_EQ(m_game.GetClock().nSeconds, 0);
    EXPECT_EQ(m_game.GetClockField(), 0);

    m_game.m_calls.clear();
    m_game.GetClock().nPointTo = 2;
    m_game.OnPassCommand();
    EXPECT_EQ(m_game.m_calls, std::vector<std::string>({"hide operate bar", "229005"}));
}

TEST_F(ClassicCommandsTest, HuSendsTheKindThatTheOwnHandAllows)
{
    // With hu not enabled the button still speaks and hides the bar, but nothing is sent, and
    // ExecuteHu reports this with 0.
    m_game.OnHuCommand();
    EXPECT_EQ(m_game.m_calls, std::vector<std::string>({"voice 3 voice10", "hide operate bar"}));
    EXPECT_EQ(m_game.ExecuteHu(), 0);

    m_game.GetOperateRecord(CMJGameBase::kOperateHu).bEnabled = 1;
    m_game.m_calls.clear();
    EXPECT_EQ(m_game.ExecuteHu(), 1);
    EXPECT_TRUE(Called("229080"));
    GiveOwnDrawnTile();
    m_game.m_calls.clear();
    m_game.OnHuCommand();
    EXPECT_TRUE(Called("229080 self-drawn"));
}

TEST_F(ClassicCommandsTest, OnlookersCommandsDoNothing)
{
    m_game.SetOnlooker(true);
    // The own turn and an enabled hu would let several of these commands act for a seated player,
    // so the empty record is due to the onlooker flag. Not even a voice may be recorded.
    m_game.GetClock().nPointTo = CMJGameBase::kPointToOwnSeat;
    m_game.GetOperateRecord(CMJGameBase::kOperateHu).bEnabled = 1;
    m_game.OnPengCommand();
    m_game.OnGangCommand();
    m_game.OnChiCommand();
    m_game.OnPassCommand();
    m_game.OnHuCommand();
    EXPECT_TRUE(m_game.m_calls.empty());
}

}  // namespace
