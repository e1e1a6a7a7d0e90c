// Auto-play on the built scene: switching it, the tick's pace and its order
// of preference among the offered buttons, and the discard choice over the
// table's rows.
#include "mahjong/tests/game/OwnMovesTestSupport.h"

#include "engine/core/GameControl.h"
#include "engine/core/InputDispatcher.h"
#include "engine/core/PlaneEntity.h"

#include <algorithm>

namespace {

using Button = CMJGame::SceneButton;

class AutoPlayCase : public OwnMovesTest {
protected:
    void SetUp() override
    {
        OwnMovesTest::SetUp();
        Start();
        for (Button e : {CMJGame::kBtnPeng, CMJGame::kBtnHu, CMJGame::kBtnGang, CMJGame::kBtnPass, CMJGame::kBtnChi})
            Offer(e, false);
    }
    void Offer(Button e, bool bOffer) { Game().EnableImageButton(Game().GetSceneButton(e), bOffer); }
    // Two ticks: the pace of 2 lets the second act.
    void TickTwice()
    {
        Game().AutoPlayTick();
        Game().AutoPlayTick();
    }
    const engine::EventBinding *ScreenEvent(uint32_t dwCode)
    {
        return Game().GetInputDispatcher()->GetControl()->GetEvent(dwCode);
    }
};

TEST_F(AutoPlayCase, ToggleShowsTheMarkerAndBindsTheTableClicks)
{
    engine::GameControl *pButton = Game().GetSceneButton(CMJGame::kBtnAutoPlay);
    Game().ToggleAutoPlay();
    EXPECT_TRUE(Game().GetAutoPlayMarker()->IsShown());
    EXPECT_TRUE(Game().IsAutoPlayOn());
    ASSERT_NE(ScreenEvent(engine::kEventClick), nullptr);
    EXPECT_EQ(ScreenEvent(engine::kEventClick)->nCommand, 210034);
    EXPECT_EQ(ScreenEvent(engine::kEventRightDown)->nCommand, 210035);
    ASSERT_NE(pButton->GetEvent(engine::kEventButtonAction), nullptr);
    EXPECT_EQ(pButton->GetEvent(engine::kEventButtonAction)->nCommand, 210033);
    ASSERT_EQ(m_window.m_chat.size(), 1u);
    EXPECT_EQ(m_window.m_chat[0],
              platform::Gbk(u8"<c=255>[系统]<c=4953725>游戏已进入系统托管状态，点击鼠标左键解除!\r\n"));

    Game().ToggleAutoPlay();
    EXPECT_FALSE(Game().GetAutoPlayMarker()->IsShown());
    EXPECT_FALSE(Game().IsAutoPlayOn());
    EXPECT_EQ(ScreenEvent(engine::kEventClick), nullptr);
    EXPECT_EQ(ScreenEvent(engine::kEventRightDown), nullptr);
    ASSERT_NE(pButton->GetEvent(engine::kEventButtonAction), nullptr);
    EXPECT_EQ(pButton->GetEvent(engine::kEventButtonAction)->nCommand, 210033);
    EXPECT_EQ(m_window.m_chat.back(), platform::Gbk(u8"<c=255>[系统]<c=4953725>系统托管终止!\r\n"));

    Game().m_bLooker = true;
    Game().ToggleAutoPlay();
    EXPECT_FALSE(Game().GetAutoPlayMarker()->IsShown());
}

// Presses as a player makes them: the auto-play button twice switches
// auto-play on and off with one line each, and with it on, a click on the
// cloth or a right press anywhere switches it off.
TEST_F(AutoPlayCase, ItsButtonSwitchesItOnAndOffAndTheClothSwitchesItOff)
{
    const std::string strOn = platform::Gbk(u8"<c=255>[系统]<c=4953725>游戏已进入系统托管状态，点击鼠标左键解除!\r\n");
    const std::string strOff = platform::Gbk(u8"<c=255>[系统]<c=4953725>系统托管终止!\r\n");
    Game().ShowPlayPanels(true);
    RunFor(100);
    const engine::GameEntity &button = *Game().GetSceneButton(CMJGame::kBtnAutoPlay)->GetEntity();
    const int32_t bx = button.GetX(), by = button.GetY();
    const auto press = [&](int32_t x, int32_t y, bool bRight) {
        m_pDriver->OnMouseMove(0, x, y);
        RunFor(100);
        bRight ? m_pDriver->OnRButtonDown(0, x, y) : m_pDriver->OnLButtonDown(0, x, y);
        RunFor(50);
        bRight ? m_pDriver->OnRButtonUp(0, x, y) : m_pDriver->OnLButtonUp(0, x, y);
        RunFor(200);
    };
    struct Press {
        const char *pszName;
        int32_t x, y;
        bool bRight;
        bool bOnAfter;
        const std::string *pLine;
    };
    const Press presses[] = {
        {"button", bx, by, false, true, &strOn},
        {"button again", bx, by, false, false, &strOff},
        {"button", bx, by, false, true, &strOn},
        {"cloth", 300, 300, false, false, &strOff},
        {"cloth, off", 300, 300, false, false, nullptr},
        {"button", bx, by, false, true, &strOn},
        {"right on the button", bx, by, true, false, &strOff},
    };
    for (const Press &p : presses) {
        SCOPED_TRACE(p.pszName);
        m_window.m_chat.clear();
        press(p.x, p.y, p.bRight);
        EXPECT_EQ(Game().IsAutoPlayOn(), p.bOnAfter);
        EXPECT_EQ(Game().GetAutoPlayMarker()->IsShown() != 0, p.bOnAfter);
        if (p.pLine == nullptr) {
            EXPECT_TRUE(m_window.m_chat.empty());
            continue;
        }
        ASSERT_EQ(m_window.m_chat.size(), 1u);
        EXPECT_EQ(m_window.m_chat[0], *p.pLine);
    }
}

// Each step of the marker's request swaps its glyph colour for a new one,
// while auto-play is on; switched off, the request rests again.
TEST_F(AutoPlayCase, TheShownMarkerIsRecolouredEachStep)
{
    engine::PlaneEntity marker(*Game().GetAutoPlayMarker());
    const engine::PixelPlane plane = marker.GetPlane();
    ASSERT_FALSE(plane.IsEmpty());
    const auto nGlyphPixels = CountAutoPlayGlyphPixels(plane);
    ASSERT_GT(nGlyphPixels, 100);
    Game().ToggleAutoPlay();
    ASSERT_TRUE(Game().GetAutoPlayMarker()->IsShown());
    EXPECT_TRUE(Game().GetGameCore().HasRunningWork());
    for (int i = 0; i < 5 && CountAutoPlayGlyphPixels(plane) == nGlyphPixels; ++i) {
        m_clock.Advance(150);
        m_pDriver->OnFrameTimer();
    }
    EXPECT_EQ(CountAutoPlayGlyphPixels(plane), 0);

    Game().ToggleAutoPlay();
    EXPECT_FALSE(Game().GetGameCore().HasRunningWork());
}

TEST_F(AutoPlayCase, TickPressesTheOfferedButtonsInOrder)
{
    struct Row {
        const char *name;
        std::vector<Button> offered;
        int32_t nClockSeat;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"hu first", {CMJGame::kBtnHu, CMJGame::kBtnPeng, CMJGame::kBtnPass}, 0, {"hu command"}},
        {"gang on a discard", {CMJGame::kBtnGang, CMJGame::kBtnPeng, CMJGame::kBtnPass}, 0, {"gang command"}},
        {"peng before chi", {CMJGame::kBtnPeng, CMJGame::kBtnChi, CMJGame::kBtnPass}, 0, {"peng command"}},
        {"pass when nothing else", {CMJGame::kBtnPass}, 0, {"pass command"}},
        {"another seat's turn, nothing offered", {}, 1, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetOwnHand({-1, Wan(2), Wan(3)});
        PointClockAt(row.nClockSeat);
        for (Button e : row.offered)
            Offer(e, true);
        Game().m_calls.clear();
        Game().AutoPlayTick();
        EXPECT_TRUE(Game().m_calls.empty());
        Game().AutoPlayTick();
        EXPECT_EQ(Game().m_calls, row.calls);
        for (Button e : row.offered)
            Offer(e, false);
    }
}

TEST_F(AutoPlayCase, OwnTurnDiscardsTheChosenTile)
{
    // 一二三万, 一二三条 and the east wind: the wind goes.
    SetOwnHand({Wan(1), Wan(2), Wan(3), kEast, Tiao(1), Tiao(2), Tiao(3)});
    PointClockAt(kOwn);
    TickTwice();
    EXPECT_TRUE(Game().Called("request discard " + std::to_string(kEast)));
    EXPECT_EQ(Game().GetCurrentTile(kOwn)->nFace, kEast);
}

TEST_F(AutoPlayCase, OwnGangIsDeclaredBeforeTheDiscard)
{
    // 四万 four times; the gang command leaves only them selectable.
    SetOwnHand({Wan(4, 3), Wan(4), Wan(4, 1), Wan(4, 2), Wan(9), kEast});
    for (int32_t nPos : {4, 5})
        Game().GetHandTile(kOwn, nPos)->bDisabled = 1;
    PointClockAt(kOwn);
    Offer(CMJGame::kBtnGang, true);
    Game().m_reply = {0, Tiao(7), 30, 0, 0, 0, 0, 0};
    TickTwice();
    EXPECT_EQ(Game().m_calls.at(0), "gang command");
    EXPECT_TRUE(Game().Called("request concealed gang " + std::to_string(Wan(4, 2))));
    // The gang emptied the drawn place: no discard follows in this tick.
    EXPECT_FALSE(Game().m_calls.back().starts_with("request discard"));
}

TEST_F(AutoPlayCase, ChiTriesPairsUntilOneFits)
{
    SetOwnHand({-1, Wan(1), kEast, Wan(2), Wan(3), Wan(9)});
    PointClockAt(kOwn);
    CMJGameBase::OperateRecord &chi = Game().GetOperateRecord(CMJGameBase::kOperateChi);
    chi.nFace = Wan(4, 1);
    chi.nChair = Game().SeatToChair(0);
    Offer(CMJGame::kBtnChi, true);
    Offer(CMJGame::kBtnPass, true);
    TickTwice();
    EXPECT_EQ(Game().m_calls.at(0), "chi command");
    EXPECT_TRUE(Game().Called("request chi " + std::to_string(Wan(2)) + "," + std::to_string(Wan(3))));
    EXPECT_FALSE(Game().Called("pass command"));
}

TEST_F(AutoPlayCase, ChiButtonShowingItsChoicePictureIsOnlyPressed)
{
    engine::GameEntity *pChi = Game().GetSceneButton(CMJGame::kBtnChi)->GetEntity();
    const engine::ImageSubRecord image = ImageOf(pChi);
    pChi->SetImage(image.dwResourceId, 5 * Game().GetMetric(kMetricOperateWidth), image.nSourceY, image.nWidth,
                   image.nHeight, image.dwBackColor);
    SetOwnHand({-1, Wan(2), Wan(3)});
    PointClockAt(kOwn);
    Game().GetOperateRecord(CMJGameBase::kOperateChi).nFace = Wan(4, 1);
    Offer(CMJGame::kBtnChi, true);
    TickTwice();
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"chi command"}));
}

TEST_F(AutoPlayCase, DiscardChoiceCountsWhatTheTableShows)
{
    // 三四万 and 三四条, each an open run while a 五 is unseen: a tie that
    // the lower position wins.
    SetOwnHand({Wan(3), Wan(4), Tiao(3), Tiao(4)});
    EXPECT_EQ(Game().ChooseBestDiscard(), 0);

    // Every 五条 lies in the discards: only the characters' run stays open,
    // so a bamboo goes.
    for (int32_t nCopy = 0; nCopy < 4; ++nCopy) {
        MJTile *pDiscard = Game().AddDiscard(nCopy % 3, Tiao(5, nCopy));
        pDiscard->nShow = kShowFace;
    }
    EXPECT_EQ(Game().ChooseBestDiscard(), 2);

    // A discard lying face down shows nothing.
    Game().GetDiscardTile(0, 0)->nShow = kShowBackLying;
    EXPECT_EQ(Game().ChooseBestDiscard(), 0);
}

TEST_F(AutoPlayCase, JokerRoomDiscardsTheJokerFirst)
{
    // Without the joker rule the lone east wind would go.
    SetOwnHand({Wan(5), Wan(7, 2), Wan(8), kEast});
    SetStateWord(CGameRule::kStateWildFace1, Wan(7));
    m_app.m_dwRoomOptions = 8;  // the joker room's option bit
    EXPECT_EQ(Game().ChooseBestDiscard(), 1);
    m_app.m_dwRoomOptions = 0;
    EXPECT_EQ(Game().ChooseBestDiscard(), 3);
}

TEST_F(AutoPlayCase, WeightsAreReadAtDataInitialisation)
{
    EXPECT_EQ(Game().GetAIWeights().nShun, 50);
    platform::WritePrivateProfileString("AI", "weight_Shun", "-7", m_app.m_strIni);
    Game().LoadAIWeights();
    EXPECT_EQ(Game().GetAIWeights().nShun, -7);
}

}  // namespace
