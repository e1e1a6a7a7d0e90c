// Two scene pieces nothing in this game calls: the tip button, whose hover
// shows its tip on the note board, and the wind markers around the seats.
#include "TableTestSupport.h"

#include "engine/core/GameCore.h"
#include "mahjong/CMJTipButton.h"
#include "platform/GbkText.h"

namespace {

class TipButtonAndWindsTest : public TableTest {
protected:
    // Sends an input event to a control as the dispatcher does, then lets the
    // engine deliver what it posted.
    void Fire(engine::GameControl *pControl, uint32_t dwEvent)
    {
        Game().GetGameCore().SendMessage(pControl->GetId(), dwEvent, EventRecord(pControl->GetId()), 0);
        Game().DispatchMessages();
    }
};

TEST_F(TipButtonAndWindsTest, TipButtonShowsItsTipOnHoverAndPostsItsCommandOnClick)
{
    engine::ImageRef look;
    Game().GetButtonImage(look, kCmdMusic);
    ASSERT_GT(look.nWidth, 0);
    const std::string tip = platform::Gbk(u8"音乐");
    engine::GameControl *pControl = Game().CreateTipButton(300, 400, look, kCmdMusic, tip, 12, 0);
    ASSERT_NE(pControl, nullptr);
    engine::GameEntity *pFace = pControl->GetEntity();
    ASSERT_NE(pFace, nullptr);
    EXPECT_EQ(pFace->GetX(), 300);
    EXPECT_EQ(pFace->GetY(), 400);
    EXPECT_EQ(pFace->GetWidth(), look.nWidth);
    EXPECT_EQ(pFace->GetHeight(), look.nHeight);
    EXPECT_TRUE(pFace->IsShown());
    auto *pButton = dynamic_cast<CMJTipButton *>(pControl->GetOwner());
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetFontSize(), 12);
    EXPECT_EQ(pButton->GetTipText(), tip);

    // Resting on it brings the note board with the tip; moving on hides it.
    engine::GameEntity *pNote = Game().GetNoteBoard();
    ASSERT_NE(pNote, nullptr);
    ASSERT_FALSE(pNote->IsShown());
    Fire(pControl, engine::kEventHover);
    EXPECT_TRUE(pNote->IsShown());
    Fire(pControl, engine::kEventMoveAfterHover);
    EXPECT_FALSE(pNote->IsShown());
    // The tip stays the button's: hovering again shows it again.
    Fire(pControl, engine::kEventHover);
    EXPECT_TRUE(pNote->IsShown());
    EXPECT_EQ(pButton->GetTipText(), tip);

    Game().m_calls.clear();
    Fire(pControl, engine::kEventLeftDown);
    Fire(pControl, engine::kEventLeftUp);
    Fire(pControl, engine::kEventClick);
    Game().DispatchMessages();
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"music"}));
}

TEST_F(TipButtonAndWindsTest, WindMarkersStartEastAtTheBankerAndFollowThePlayingOrder)
{
    // Own chair 0: chair 1 sits left (seat 0), 2 on top (1), 3 right (2).
    const auto &r = Game().m_seatRects;
    const engine::EnginePoint beside[4] = {{r[0].nRight + 35, (r[0].nTop + r[0].nBottom) / 2},
                                           {(r[1].nLeft + r[1].nRight) / 2, r[1].nBottom + 35},
                                           {r[2].nLeft - 35, (r[2].nTop + r[2].nBottom) / 2},
                                           {(r[3].nLeft + r[3].nRight) / 2, r[3].nTop - 35}};
    struct Case {
        int32_t nBankerChair;
        std::array<int32_t, 4> seats;  // east, south, west, north
    };
    const Case kCases[] = {
        {1, {0, 3, 2, 1}},
        {0, {3, 2, 1, 0}},
        {3, {2, 1, 0, 3}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE("banker chair " + std::to_string(c.nBankerChair));
        SetStateWord(CGameRule::kStateBankerChair, c.nBankerChair);
        Game().ShowSeatWinds();
        for (int i = 0; i < 4; ++i) {
            engine::GameEntity *pMarker = Game().GetWindMarker(i);
            ASSERT_NE(pMarker, nullptr);
            EXPECT_TRUE(pMarker->IsShown()) << i;
            EXPECT_EQ(pMarker->GetX(), beside[c.seats[size_t(i)]].x) << i;
            EXPECT_EQ(pMarker->GetY(), beside[c.seats[size_t(i)]].y) << i;
        }
    }
}

TEST_F(TipButtonAndWindsTest, WindMarkersStayAsTheyWereWithoutABankerSeat)
{
    SetStateWord(CGameRule::kStateBankerChair, -1);
    Game().ShowSeatWinds();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Game().GetWindMarker(i)->IsShown()) << i;
        EXPECT_EQ(Game().GetWindMarker(i)->GetX(), -100) << i;
    }
}

}  // namespace
