// The operate bar: which buttons answer, when the bar and the toolbar show,
// the gang and chi pictures, and the reset that ends every move.
#include "TurnFlowTestSupport.h"

#include "engine/core/ButtonFrame.h"
#include "engine/core/GameControl.h"

namespace {

// Shown state, alpha and picture are read from the engine entities behind the bar and the buttons.
class OperateBarTest : public TurnFlowTest {
protected:
    engine::GameEntity *Bar() { return Game().GetOperateBar()->GetFrameEntity(); }
    engine::GameEntity *Tool(CMJGame::SceneButton e) { return Game().GetSceneButton(e)->GetEntity(); }
};

TEST_F(OperateBarTest, EnablingABringsTheBarBackAndDisablingLeavesItAsItIs)
{
    Game().ShowPlayPanels(false);
    Game().SetOperateButtons(0);
    EXPECT_FALSE(Bar()->IsShown());
    EXPECT_EQ(ButtonStates(), "00000");
    // Buttons count from 1, so button 4 is the fourth digit of the state string.
    Game().SetOperateButton(4, 1);
    EXPECT_TRUE(Bar()->IsShown());
    EXPECT_EQ(ButtonStates(), "00010");
    Game().SetOperateButtons(0);
    EXPECT_TRUE(Bar()->IsShown());
    // Numbers outside 1 to 5 are ignored, neither lighting a button nor failing.
    Game().SetOperateButton(0, 1);
    Game().SetOperateButton(6, 1);
    EXPECT_EQ(ButtonStates(), "00000");
}

TEST_F(OperateBarTest, OnlookersGetNoPanels)
{
    // The player's panels come up first, so the later checks show them being taken away from an
    // onlooker, not merely never shown.
    Game().ShowPlayPanels(true);
    EXPECT_TRUE(Bar()->IsShown());
    EXPECT_TRUE(Tool(CMJGame::kBtnAutoPlay)->IsShown());
    Game().m_bLooker = true;
    Game().ShowPlayPanels(true);
    EXPECT_FALSE(Bar()->IsShown());
    for (auto e : {CMJGame::kBtnMusic, CMJGame::kBtnSkin, CMJGame::kBtnScreenshot, CMJGame::kBtnAutoPlay,
                   CMJGame::kBtnSort})
        EXPECT_FALSE(Tool(e)->IsShown());
}

TEST_F(OperateBarTest, SwitchingGivesTheGangAndChiButtonsTheirOwnPictures)
{
    const int32_t nWidth = Game().GetMetric(kMetricOperateWidth);
    // With a width of 0 every picture would start at offset 0 and the checks below could not tell
    // them apart.
    ASSERT_GT(nWidth, 0);
    // The chi choice's cancel picture.
    engine::GameEntity *pChi = Game().GetOperateButton(3)->GetEntity();
    const auto chi = ImageOf(pChi);
    pChi->SetImage(chi.dwResourceId, 5 * nWidth, chi.nSourceY, chi.nWidth, chi.nHeight, chi.dwBackColor);
    Game().SetOperateButton(3, 0);
    // The pictures lie side by side: the chi picture starts two widths in, gang one and cancel
    // five. Disabling is enough to bring the own picture back.
    EXPECT_EQ(ImageOf(pChi).nSourceX, 2 * nWidth);
    Game().SetOperateButton(2, 1);
    EXPECT_EQ(ImageOf(Game().GetOperateButton(2)->GetEntity()).nSourceX, nWidth);
    EXPECT_EQ(ImageOf(pChi).nWidth, chi.nWidth);
}

TEST_F(OperateBarTest, TheResetDisablesEverythingAndEndsAChoiceInProgress)
{
    Game().SetOperateButtons(1);
    Game().ResetOperateBar();
    EXPECT_EQ(ButtonStates(), "00000");
    // With no choice open the reset touches only the buttons; unmarking and rebuilding the hand
    // are kept for a choice in progress.
    EXPECT_TRUE(Game().m_calls.empty());

    Game().SetClockField(CMJGameBase::kFieldChi);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"tile controls"}));
    Game().SetClockField(CMJGameBase::kFieldChi);
    Clear();
    Game().ResetOperateBar();
    EXPECT_EQ(Game().GetClockField(), 0);
    EXPECT_EQ(Game().m_calls, (std::vector<std::string> {"tile controls", "clear own marks", "rebuild 3"}));

    // An onlooker has no bar to reset.
    Game().m_bLooker = true;
    Game().SetOperateButtons(1);
    Game().ResetOperateBar();
    EXPECT_EQ(ButtonStates(), "11111");
}

TEST_F(OperateBarTest, AnAbortedTableDisablesTheStartButton)
{
    Game().SetRunningFlagOn();
    Push(211000, Words(28).Set(1, 1));
    // The disabled state is read from the fading, here to less than half opaque.
    EXPECT_LT(Tool(CMJGame::kBtnStart)->GetAlpha(), 0.5);
    EXPECT_EQ(Game().GetRunningFlag(), 0);
}

}  // namespace
