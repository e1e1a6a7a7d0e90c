// The turn running out: the take-over timers for another seat in fake time,
// and the own time-out's steps (claim completion, automatic discard, draw,
// three strikes to auto-play).
#include "mahjong/tests/game/OwnMovesTestSupport.h"

#include <algorithm>
#include <map>

namespace {

class TakeOverCase : public OwnMovesTest {
protected:
    void SetUp() override
    {
        OwnMovesTest::SetUp();
        Start();
    }
    // The window timers the table pane runs, id -> period.
    const std::map<uint32_t, uint32_t> &Timers() const { return m_view.m_timers; }
    void GiveDrawnTile(int32_t nSeat, bool bDrawn) { Game().GetHandTile(nSeat, 0)->bUsed = bDrawn ? 1 : 0; }
    void Fire(uint32_t dwId) { Game().OnTimer(dwId); }
};

TEST_F(TakeOverCase, DelaysFollowTheOfflineSeatsBefore)
{
    struct Row {
        const char *name;
        std::array<int32_t, 4> offline;
        int32_t nSeat;
        bool bDrawn;
        std::map<uint32_t, uint32_t> timers;
    };
    const Row rows[] = {
        {"offline seat 0 draws at once", {1, 0, 0, 0}, 0, false, {{10, 1000}}},
        {"offline seat 0 discards at once", {1, 0, 0, 0}, 0, true, {{11, 1000}}},
        {"connected seat 1, seat 0 connected", {0, 0, 0, 0}, 1, false, {{9, 8000}}},
        {"connected seat 1, seat 0 offline", {1, 0, 0, 0}, 1, false, {{9, 5000}}},
        {"offline seat 1 after a connected seat 0", {0, 1, 0, 0}, 1, false, {{9, 6000}}},
        {"offline seat 2, all before it offline", {1, 1, 1, 0}, 2, true, {{11, 1000}}},
        {"connected seat 2, two connected before", {0, 0, 0, 0}, 2, false, {{9, 11000}}},
        {"own seat", {0, 0, 0, 0}, 3, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Game().StopTurnTimers();
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat)
            Game().SetOffline(nSeat, row.offline[static_cast<size_t>(nSeat)]);
        GiveDrawnTile(row.nSeat, row.bDrawn);
        PointClockAt(row.nSeat);
        Game().ArmTakeOver();
        EXPECT_EQ(Timers(), row.timers);
        EXPECT_EQ(Game().GetTakeOverWord(), row.nSeat == kOwn ? 0 : 1);
    }
}

TEST_F(TakeOverCase, ArmedOnceUntilTheNextMoveStopsTheTimers)
{
    PointClockAt(1);
    Game().ArmTakeOver();
    m_view.m_timers.clear();
    Game().SetOffline(0, 1);
    Game().ArmTakeOver();
    EXPECT_TRUE(Timers().empty());

    m_view.m_timers = {{9, 8000}};
    Game().StopTurnTimers();
    EXPECT_TRUE(Timers().empty());
    EXPECT_EQ(Game().GetTakeOverWord(), 0);
    Game().ArmTakeOver();
    EXPECT_EQ(Timers(), (std::map<uint32_t, uint32_t> {{9, 5000}}));
}

TEST_F(TakeOverCase, DelayThenRequestEverySecondUntilTheMoveArrives)
{
    PointClockAt(1);
    GiveDrawnTile(1, false);
    Game().ArmTakeOver();
    Fire(CMainGame::kTimerTakeOver);
    EXPECT_EQ(Timers(), (std::map<uint32_t, uint32_t> {{10, 1000}}));

    for (int i = 0; i < 3; ++i)
        Fire(CMainGame::kTimerTakeOverDraw);
    EXPECT_EQ(std::count(Game().m_calls.begin(), Game().m_calls.end(), "draw for seat 1"), 3);
    // A discard timer for a seat that has not drawn sends nothing.
    Fire(CMainGame::kTimerTakeOverDiscard);
    EXPECT_FALSE(Game().Called("discard for seat 1"));

    // The seat's draw arrives: the move handler stops the timers.
    GiveDrawnTile(1, true);
    Game().StopTurnTimers();
    Game().m_calls.clear();
    Fire(CMainGame::kTimerTakeOverDraw);
    Fire(CMainGame::kTimerTakeOverDiscard);
    EXPECT_TRUE(Game().m_calls.empty());

    // Then its discard is taken over the same way.
    Game().ArmTakeOver();
    Fire(CMainGame::kTimerTakeOver);
    Fire(CMainGame::kTimerTakeOverDiscard);
    EXPECT_TRUE(Game().Called("discard for seat 1"));
}

TEST_F(TakeOverCase, OnlookersAndStoppedGamesSendNothing)
{
    Game().SetOffline(0, 1);
    PointClockAt(0);
    Game().ArmTakeOver();
    m_app.m_bGameRunning = false;
    Fire(CMainGame::kTimerTakeOverDraw);
    m_app.m_bGameRunning = true;
    Game().m_bLooker = true;
    Fire(CMainGame::kTimerTakeOverDraw);
    EXPECT_FALSE(Game().Called("draw for seat 0"));
    Game().m_bLooker = false;
    Fire(CMainGame::kTimerTakeOverDraw);
    EXPECT_TRUE(Game().Called("draw for seat 0"));
}

class OwnTimeoutCase : public TakeOverCase {
protected:
    // The own turn with 一万 drawn.
    void OwnTurnWithDrawnTile(int32_t nDrawn = Wan(1))
    {
        SetOwnHand({nDrawn, Wan(2), Wan(3), Wan(5), Wan(9)});
        PointClockAt(kOwn);
    }
    // The own turn with nothing drawn, and the discard before it unclaimed.
    void LieUnclaimedOnOwnTurn()
    {
        SetOwnHand({-1, Wan(2), Wan(3)});
        PointClockAt(kOwn);
        Game().GetCurrentTile(0)->bUsed = 1;
        Game().GetCurrentTile(0)->nFace = Wan(9, 2);
    }
    long CountDraws() { return std::count(Game().m_calls.begin(), Game().m_calls.end(), "request draw"); }
};

TEST_F(OwnTimeoutCase, ThreeTimeOutsInARowSwitchAutoPlayOn)
{
    for (int nTurn = 1; nTurn <= 3; ++nTurn) {
        SCOPED_TRACE(nTurn);
        OwnTurnWithDrawnTile();
        Game().OnTurnTimeout();
        EXPECT_TRUE(Game().Called("request discard " + std::to_string(Wan(1))));
        EXPECT_EQ(Game().GetCurrentTile(kOwn)->nFace, Wan(1));
        EXPECT_EQ(Game().GetConsecutiveTimeOuts(), nTurn);
        EXPECT_EQ(Game().GetAutoPlayMarker()->IsShown(), nTurn == 3);
        Game().m_calls.clear();
    }
    ASSERT_EQ(m_window.m_chat.size(), 1u);
    EXPECT_NE(m_window.m_chat[0].find(platform::Gbk(u8"游戏已进入系统托管状态")), std::string::npos);
    EXPECT_TRUE(Game().IsAutoPlayOn());

    // A further time-out toggles it: auto-play goes off.
    OwnTurnWithDrawnTile();
    Game().OnTurnTimeout();
    EXPECT_FALSE(Game().GetAutoPlayMarker()->IsShown());
    EXPECT_EQ(Game().GetConsecutiveTimeOuts(), 0);
    EXPECT_NE(m_window.m_chat.back().find(platform::Gbk(u8"系统托管终止")), std::string::npos);
}

// Behind the box that reports the lost connection nothing switches
// auto-play on: neither three time-outs nor its button.
TEST_F(OwnTimeoutCase, AutoPlayStaysOffOnceTheConnectionIsLost)
{
    m_app.m_bConnectionLost = true;
    for (int nTurn = 1; nTurn <= 3; ++nTurn) {
        SCOPED_TRACE(nTurn);
        OwnTurnWithDrawnTile();
        Game().OnTurnTimeout();
        EXPECT_FALSE(Game().GetAutoPlayMarker()->IsShown());
    }
    Game().ToggleAutoPlay();
    EXPECT_FALSE(Game().GetAutoPlayMarker()->IsShown());
    EXPECT_TRUE(m_window.m_chat.empty());

    // On while the connection stood: it still goes off.
    m_app.m_bConnectionLost = false;
    Game().ToggleAutoPlay();
    ASSERT_TRUE(Game().GetAutoPlayMarker()->IsShown());
    m_app.m_bConnectionLost = true;
    Game().ToggleAutoPlay();
    EXPECT_FALSE(Game().GetAutoPlayMarker()->IsShown());
}

TEST_F(OwnTimeoutCase, DrawnFlowerIsDeclaredInsteadOfDiscarded)
{
    OwnTurnWithDrawnTile(140);
    Game().OnTurnTimeout();
    EXPECT_TRUE(Game().Called("request flower 140"));
    EXPECT_FALSE(Game().Called("request discard 140"));
}

TEST_F(OwnTimeoutCase, ClaimBeingChosenIsCompleted)
{
    struct Row {
        const char *name;
        int32_t nField;
        bool bDrawn;
        const char *expected;
        int32_t bChoiceAfter;
    };
    const Row rows[] = {
        {"peng", CMJGameBase::kFieldPeng, false, "request peng", 0},
        {"gang on a discard", CMJGameBase::kFieldGang, false, "request exposed gang", 0},
        {"hu", CMJGameBase::kFieldHu, true, "request self-drawn hu", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        OwnTurnWithDrawnTile();
        GiveDrawnTile(kOwn, row.bDrawn);
        Game().GetOperateRecord(CMJGameBase::kOperateHu).bEnabled = 1;
        Game().SetClaimChoice(1);
        Game().SetClockField(row.nField);
        Game().m_calls.clear();
        Game().OnTurnTimeout();
        EXPECT_TRUE(Game().Called(row.expected));
        EXPECT_FALSE(Game().Called("request discard " + std::to_string(Wan(1))));
        EXPECT_EQ(Game().GetConsecutiveTimeOuts(), 0);
        EXPECT_EQ(Game().GetClaimChoice(), row.bChoiceAfter);
    }
}

TEST_F(OwnTimeoutCase, AddedGangChoiceIsCompletedFromTheRaisedTile)
{
    // 八万 drawn and raised, its other copies lie in a peng.
    OwnTurnWithDrawnTile(Wan(8, 3));
    Game().GetHandTile(kOwn, 0)->bRaised = 1;
    for (int32_t nPos : {15, 16, 17}) {
        MJTile &tile = *Game().GetHandTile(kOwn, nPos);
        tile = MJTile {};
        tile.bUsed = 1;
        tile.nMeldType = kMeldTypePeng;
        tile.nFace = Wan(8, 17 - nPos);
    }
    Game().SetClaimChoice(1);
    Game().SetClockField(CMJGameBase::kFieldGang);
    Game().OnTurnTimeout();
    EXPECT_TRUE(Game().Called("request added gang " + std::to_string(Wan(8)) + "," + std::to_string(Wan(8, 1)) + "," +
                              std::to_string(Wan(8, 2))));
    EXPECT_EQ(Game().GetClaimChoice(), 0);  // done: the turn is taken

    // Without a raised tile the choice is dropped and nothing is sent.
    OwnTurnWithDrawnTile(Wan(8, 3));
    Game().SetClaimChoice(1);
    Game().SetClockField(CMJGameBase::kFieldGang);
    Game().m_calls.clear();
    Game().OnTurnTimeout();
    EXPECT_EQ(Game().GetClaimChoice(), 0);
    EXPECT_FALSE(Game().Called("request discard " + std::to_string(Wan(8, 3))));
}

TEST_F(OwnTimeoutCase, ChiThatCannotBeMadeFallsBackToDrawing)
{
    SetOwnHand({-1, Wan(2), Wan(3), Wan(5), Wan(9)});
    PointClockAt(kOwn);
    Game().SetClaimChoice(1);
    Game().SetClockField(CMJGameBase::kFieldChi);
    Game().GetHandTile(kOwn, 4)->bRaised = 1;
    Game().m_reply = {0, Wan(7), 20, 0, 0, 0, 0, 0};
    Game().OnTurnTimeout();
    EXPECT_TRUE(Game().Called("request draw"));
    EXPECT_EQ(Game().GetClaimChoice(), 0);
    EXPECT_EQ(Game().GetHandTile(kOwn, 4)->bRaised, 0);
    EXPECT_EQ(Game().GetClock().bWarning, 1);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->nFace, Wan(7));
}

TEST_F(OwnTimeoutCase, UnclaimedDiscardMakesTheOwnTurnDraw)
{
    SetOwnHand({-1, Wan(2), Wan(3)});
    PointClockAt(kOwn);
    Game().GetCurrentTile(0)->bUsed = 1;
    Game().GetCurrentTile(0)->nFace = Wan(9, 2);
    Game().m_reply = {0, Wan(4), 21, 0, 0, 0, 0, 0};
    Game().OnTurnTimeout();
    EXPECT_TRUE(Game().Called("request draw"));
    EXPECT_EQ(Game().GetDiscardTile(0, 0)->nFace, Wan(9, 2));
    EXPECT_EQ(Game().GetClock().nSeconds, kTurnSeconds);

    // Nothing lies there: nothing to do.
    SetOwnHand({-1, Wan(2), Wan(3)});
    Game().m_calls.clear();
    Game().OnTurnTimeout();
    EXPECT_FALSE(Game().Called("request draw"));
}

// The server's claim window on the discard closes a moment after the own
// clock ran out: the draw it refused is asked again every second until it
// goes through, and no longer once the table has moved on.
TEST_F(OwnTimeoutCase, RefusedDrawIsAskedAgainUntilItGoesThrough)
{
    constexpr uint32_t kRefused = 229451;
    const std::map<uint32_t, uint32_t> retry = {{CMainGame::kTimerOwnDraw, 1000}};

    LieUnclaimedOnOwnTurn();
    Game().m_dwStatus = kRefused;
    Game().OnTurnTimeout();
    EXPECT_EQ(CountDraws(), 1);
    EXPECT_EQ(Timers(), retry);
    Fire(CMainGame::kTimerOwnDraw);
    EXPECT_EQ(CountDraws(), 2);
    EXPECT_EQ(Timers(), retry);

    // The window has closed.
    Game().m_dwStatus = CMJGameBase::kStatusDone;
    Game().m_reply = {0, Wan(4), 21, 0, 0, 0, 0, 0};
    Fire(CMainGame::kTimerOwnDraw);
    EXPECT_EQ(CountDraws(), 3);
    EXPECT_EQ(Game().GetHandTile(kOwn, 0)->nFace, Wan(4));
    EXPECT_TRUE(Timers().empty());

    // Another seat's move (a peng of the discard) stops the asking, and so
    // does a tick that finds the draw no longer due.
    for (bool bMoveArrives : {true, false}) {
        SCOPED_TRACE(bMoveArrives ? "move arrives" : "no longer due");
        LieUnclaimedOnOwnTurn();
        Game().m_dwStatus = kRefused;
        Game().m_calls.clear();
        Game().OnTurnTimeout();
        ASSERT_EQ(Timers(), retry);
        if (bMoveArrives)
            Game().StopTurnTimers();
        else
            Game().GetCurrentTile(0)->bUsed = 0;
        Fire(CMainGame::kTimerOwnDraw);
        EXPECT_EQ(CountDraws(), 1);
        EXPECT_TRUE(Timers().empty());
    }
}

// Only a refusal is asked again, and no longer than a claim window lasts: a
// draw whose answer never came has held the table for the request's whole
// wait already, and neither a lost connection nor an empty wall changes
// within a second. Those are left to the next time-out.
TEST_F(OwnTimeoutCase, OnlyARefusedDrawIsAskedAgainAndNotForEver)
{
    const struct {
        const char *name;
        uint32_t dwStatus;
        bool bAskedAgain;
    } rows[] = {
        {"refused in the claim window", 229451, true},
        {"refused as not allowed now", 1010, true},
        {"no answer within the wait", 1030, false},
        {"connection gone", 1031, false},
        {"nothing went out", 0, false},
        {"no tile left", ScriptedMainGame::kStatusNoTile, false},
        {"a status the client does not know", 123456, false},
        {"the server asks for the tiles", 210050, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Game().StopTurnTimers();
        LieUnclaimedOnOwnTurn();
        Game().m_dwStatus = row.dwStatus;
        Game().m_calls.clear();
        Game().OnTurnTimeout();
        Fire(CMainGame::kTimerOwnDraw);
        // Refused once more: the draw is still asked every second.
        Fire(CMainGame::kTimerOwnDraw);
        EXPECT_EQ(CountDraws(), row.bAskedAgain ? 3 : 1);
    }

    // Refused every time: asked the claim seconds and once more, a second
    // apart, then left to the next time-out. The claim seconds come from the
    // server's rule word: a window past any sane rule's is asked for 30 s.
    const struct {
        int32_t nClaimSeconds;
        long nDraws;
    } windows[] = {
        {kClaimSeconds, 1 + kClaimSeconds + 1},
        {0, 1 + 0 + 1},
        {-5, 1 + 0 + 1},
        {30, 1 + 30 + 1},
        {31, 1 + 30 + 1},
        {INT32_MAX, 1 + 30 + 1},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.nClaimSeconds);
        SetStateWord(CGameRule::kStateClaimTime, window.nClaimSeconds);
        Game().StopTurnTimers();
        LieUnclaimedOnOwnTurn();
        Game().m_dwStatus = 229451;
        Game().m_calls.clear();
        Game().OnTurnTimeout();
        for (int32_t n = 0; n < 100; ++n)
            Fire(CMainGame::kTimerOwnDraw);
        EXPECT_EQ(CountDraws(), window.nDraws);
        EXPECT_TRUE(Timers().empty());
    }
}

// A chi pressed as the claim window closed: the server ignores it and the
// tiles chosen for it go back into line.
TEST_F(OwnTimeoutCase, RefusedChiLeavesNoRaisedTiles)
{
    SetOwnHand({-1, Wan(2), Wan(3), Wan(5), Wan(9)});
    PointClockAt(kOwn);
    CMJGameBase::OperateRecord &chi = Game().GetOperateRecord(CMJGameBase::kOperateChi);
    chi.nFace = Wan(4, 1);
    chi.nChair = Game().SeatToChair(0);
    Game().GetCurrentTile(0)->bUsed = 1;
    Game().GetCurrentTile(0)->nFace = Wan(4, 1);
    Game().SetClockField(CMJGameBase::kFieldChi);
    for (uint32_t dwStatus : {229451u, 0u}) {
        SCOPED_TRACE(dwStatus);
        Game().GetHandTile(kOwn, 1)->bRaised = 1;
        Game().GetHandTile(kOwn, 2)->bRaised = 1;
        Game().m_dwStatus = dwStatus;
        Game().m_calls.clear();
        EXPECT_EQ(Game().ExecuteChi(), 0);
        ASSERT_TRUE(Game().Called("request chi " + std::to_string(Wan(2)) + "," + std::to_string(Wan(3))));
        for (int32_t nPos = 0; nPos < 5; ++nPos)
            EXPECT_EQ(Game().GetHandTile(kOwn, nPos)->bRaised, 0) << "tile " << nPos;
        EXPECT_EQ(Game().m_calls.back(), "rebuild 3");
        EXPECT_EQ(Game().GetCurrentTile(0)->bUsed, 1);
    }
}

TEST_F(OwnTimeoutCase, StoppedClockOrOnlookerOnlyDisableTheButtons)
{
    OwnTurnWithDrawnTile();
    m_app.m_dwClockTimer = 0;
    Game().OnTurnTimeout();
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"buttons=0"}));

    m_app.m_dwClockTimer = kClockTimer;
    Game().m_bLooker = true;
    Game().m_calls.clear();
    Game().OnTurnTimeout();
    EXPECT_TRUE(Game().m_calls.empty());
}

// Another seat's time ran out: the own time-out arms its take-over.
TEST_F(OwnTimeoutCase, OtherSeatsTimeOutArmsTheTakeOver)
{
    PointClockAt(2);
    Game().OnTurnTimeout();
    EXPECT_EQ(Timers(), (std::map<uint32_t, uint32_t> {{9, 11000}}));
    EXPECT_FALSE(Game().Called("request draw"));
}

}  // namespace
