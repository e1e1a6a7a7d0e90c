// The hooks after data initialisation: game start by entry, timers, command
// routing, layout, and the step from a closed settlement to the next hand.
#include "mahjong/testing/MainGameTestSupport.h"

#include "engine/core/EngineMessage.h"

namespace {

// Calls the game object's hooks directly and compares what the recording game and the fake
// application noted, usually as an exact ordered list. A case loads or starts the table through
// the fixture, clears the recorded start-up calls, sets the state the hook reads, then calls it.
// Cases that loop over rows rebuild game, driver and application by hand between rows, since these
// carry state over. The rule object isn't rebuilt, so such rows write its options word themselves.
class MainGameHookTest : public MainGameTest {
protected:
    void StartAndClear()
    {
        Start();
        Game().m_calls.clear();
        m_app.m_calls.clear();
    }
    // Writes the whole options word, so other option bits are lost; with false the word is 0.
    void SetHandRunning(bool bRunning)
    {
        m_rule.GetTableStateStorage()[CGameRule::kStateOptions] = bRunning ? CGameRule::kOptionHandRunning : 0;
    }
};

TEST_F(MainGameHookTest, GameStartChoosesByHowTheClientEntered)
{
    struct Case {
        const char *pszName;
        bool bPlayerWithData;
        bool bLooker;
        bool bHandRunning;
        bool bRoomOption2;
        int32_t nHallParam9;
        std::vector<std::string> calls;
        std::vector<std::string> appCalls;
    };
    const Case kCases[] = {
        {"new player", false, false, false, false, 0, {"start button", "refresh rows 100"}, {"load seats"}},
        {"seated by the system", false, false, false, true, 0, {"waiting animation", "refresh rows 100"}, {"load seats"}},
        {"hall asks for the button", false, false, false, true, 1, {"start button", "refresh rows 100"}, {"load seats"}},
        {"player back in a running hand", true, false, true, false, 0, {"refresh table", "refresh rows 100"},
         {"load seats", "refresh seats", "copy scores"}},
        {"player between hands", true, false, false, false, 0, {"refresh rows 100"}, {"load seats", "copy scores"}},
        {"onlooker of a running hand", false, true, true, false, 0,
         {"refresh table", "see-cards button", "see-cards button", "refresh rows 100"},
         {"load seats", "refresh seats", "copy scores"}},
        {"onlooker between hands", false, true, false, false, 0, {"see-cards button", "refresh rows 100"},
         {"load seats", "copy scores"}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The framework has already run SetUp once and will run TearDown after the body, so each
        // row tears down first and leaves its last set-up standing. Without the TearDown, SetUp
        // would replace the game while the old driver still exists.
        TearDown();
        SetUp();
        m_app.m_bEnteredAsPlayer = c.bPlayerWithData;
        m_app.m_bRoomOption2 = c.bRoomOption2;
        m_app.m_nHallParam9 = c.nHallParam9;
        Game().m_bLooker = c.bLooker;
        SetHandRunning(c.bHandRunning);
        // Load, not Start: Start would run the game start itself before the call under test. The
        // flags are set after SetUp because it replaces both the application and the game.
        Load();
        // Only the game's list is cleared; a call the application recorded during Load would show
        // up in the comparison below.
        Game().m_calls.clear();
        Game().OnGameStart();
        EXPECT_EQ(Game().m_calls, c.calls);
        EXPECT_EQ(m_app.m_calls, c.appCalls);
    }
}

TEST_F(MainGameHookTest, TimersActOnlyOnTheirOwnIds)
{
    StartAndClear();
    m_app.m_dwClockTimer = 10003;
    // 10002 and 10004 sit on either side of the clock's id and must not match it. Id 8 is ignored
    // here because its animation isn't running yet; the same id acts further down.
    for (uint32_t id : {3u, 4u, 100u, 8u, 9u, 10002u, 10004u, 9999u, 55u})
        Game().OnTimer(id);
    EXPECT_TRUE(Game().m_calls.empty());

    Game().OnTimer(10003);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"clock step"}));
    Game().m_calls.clear();
    // With three time-outs counted, the same clock tick also drives auto-play, after the clock
    // step.
    Game().SetTimeOuts(3);
    Game().OnTimer(10003);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"clock step", "auto-play tick"}));

    Game().m_calls.clear();
    Game().SetTimer8Running(true);
    // Timer 7 is entered first so that the count of 0 at the end shows that its handler removed
    // it: it fires once, while timer 8 goes on from frame 1 to frame 2.
    m_view.SetTimer(7, 15000);
    Game().OnTimer(8);
    Game().OnTimer(8);
    Game().OnTimer(7);
    EXPECT_EQ(Game().m_calls,
              (std::vector<std::string> {"waiting frame 1", "waiting frame 2", "enable see cards"}));
    EXPECT_EQ(m_view.m_timers.count(7), 0u);
}

TEST_F(MainGameHookTest, MessagesRouteByCommandRange)
{
    StartAndClear();
    struct Case {
        uint32_t dwCommand;
        const char *pszCall;
    };
    // Both ends of each range are tried: 210001 to 210009, 210010 to 210022, 210023 to 210038,
    // 210039 to 210061. A command moved across a border changes its handler.
    for (const Case &c : {Case {210001, "animation"}, Case {210009, "animation"}, Case {210010, "tile"},
                          Case {210022, "tile"}, Case {210023, "ui"}, Case {210038, "ui"}, Case {210039, "callback"},
                          Case {210061, "callback"}}) {
        Game().m_calls.clear();
        EXPECT_EQ(Game().OnMessage({c.dwCommand, 0, 0}), 1u);
        EXPECT_EQ(Game().m_calls, (std::vector<std::string> {std::string(c.pszCall) + " " + std::to_string(c.dwCommand)}));
    }
    Game().m_calls.clear();
    // Commands outside the ranges still return 1 but reach no handler.
    EXPECT_EQ(Game().OnMessage({210063, 0, 0}), 1u);
    EXPECT_EQ(Game().OnMessage({210000, 0, 0}), 1u);
    EXPECT_TRUE(Game().m_calls.empty());
    EXPECT_TRUE(m_app.m_calls.empty());
}

TEST_F(MainGameHookTest, ExitCommandClearsTheFirstOwnTileAndQuits)
{
    StartAndClear();
    // A face other than 0 is planted so that the 0 read afterwards can only come from the exit
    // command.
    Game().GetHandTile(CMJGameBase::kOwnSeat, 0)->nFace = 33;
    EXPECT_EQ(Game().OnMessage({kCmdExit, 0, 0}), 1u);
    EXPECT_EQ(Game().GetHandTile(CMJGameBase::kOwnSeat, 0)->nFace, 0);
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"quit"}));
}

// A pane smaller than the one the table started in (a splitter dragged, a
// caption bar come) still shows the world from its origin, where the layout
// for the pane begins: resting the view on the world's bottom right hid the
// top and left seats.
TEST_F(MainGameHookTest, LayoutRebindsAndShowsTheWorldFromItsOrigin)
{
    StartAndClear();
    m_pDriver->OnSize(900, 700);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"layout toolbar", "unbind tiles", "refresh rows 100"}));
    int32_t view[engine::kViewWords] {};
    Game().GetViewInfo(view);
    // The centre is half the new pane, 900 / 2 and 700 / 2, which puts the view's top left corner
    // at world 0, 0.
    EXPECT_EQ(view[engine::kViewCenterX], 450);
    EXPECT_EQ(view[engine::kViewCenterY], 350);
}

TEST_F(MainGameHookTest, ClosedSettlementResetsOnlyBetweenHands)
{
    struct Case {
        const char *pszName;
        bool bMainWindow;
        bool bAppRunning;
        int32_t nRunningFlag;
        bool bLooker;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> kPlayerReset = {"reset scene", "refresh rows 100", "hide panels", "start button"};
    const Case kCases[] = {
        {"no main window", false, false, 0, false, {}},
        {"application still running", true, true, 0, false, {}},
        {"hand flag still set", true, false, 1, false, {}},
        {"player", true, false, 0, false, kPlayerReset},
        {"onlooker", true, false, 0, true, {"reset scene", "refresh rows 100"}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        TearDown();
        SetUp();
        StartAndClear();
        m_app.m_bMainWindow = c.bMainWindow;
        m_app.m_bGameRunning = c.bAppRunning;
        Game().SetRunningFlag(c.nRunningFlag);
        Game().m_bLooker = c.bLooker;
        // Gives the reset something to clear: the options word must fall to 0 and the label must
        // hide. The option bit itself doesn't hold the reset back, as the player row resets with
        // it set; the game's running flag does.
        SetHandRunning(true);
        Game().ShowEntity(Game().GetMoneyLabel(), 1);
        Game().OnSettlementClosed();
        EXPECT_EQ(Game().m_calls, c.calls);
        // Rows that expect no calls must also leave the options and the label untouched.
        const bool bReset = !c.calls.empty();
        EXPECT_EQ(m_rule.GetOptions() == 0, bReset);
        EXPECT_EQ(Game().GetMoneyLabel()->IsShown() == 0, bReset);
    }
}

TEST_F(MainGameHookTest, ClosedSettlementEndsAutoPlayWhenItsMarkerShows)
{
    StartAndClear();
    Game().ShowEntity(Game().GetAutoPlayMarker(), 1);
    Game().OnSettlementClosed();
    EXPECT_TRUE(Called("toggle auto-play"));
}

TEST_F(MainGameHookTest, LayerConstants)
{
    // These getters are asked on a game that is built but neither attached nor loaded, so their
    // values can't depend on resources or on a started table.
    EXPECT_EQ(Game().GetRuleFlags(), 0xC2000u);
    EXPECT_EQ(Game().GetTileFaceCount(), 136);
    EXPECT_EQ(Game().GetFlowerCount(), 8);
    EXPECT_EQ(Game().GetRowLimit18(), 18);
    EXPECT_EQ(Game().GetHandSize(), 14);
    EXPECT_EQ(Game().GetViewMode(), 2);
}

}  // namespace
