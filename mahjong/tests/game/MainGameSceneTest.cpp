// The scene built at data initialisation, the button factories, and the
// auto-play marker's recolour.
#include "mahjong/testing/MainGameTestSupport.h"

#include "engine/core/ButtonFrame.h"
#include "engine/core/GameControl.h"
#include "engine/core/PlaneEntity.h"

namespace {

// Checks the scene that stands once the table has started: the order of the hooks, the sizes,
// depths, parents and places of the scene objects, and the events and images of the buttons. The
// cases go through the fixture's Start(), except the image lookup by command, which needs only
// Load(). Places are worked out for the fixture's table of 995 by 990. The rows declared here feed
// ExpectSizesAndDepths, which names the failing object in its trace.
struct Expected {
    const char *pszName;
    engine::GameEntity *pEntity;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nDepth;
};

// ASSERT_NE returns from this helper only: a null entity skips the rows after it, but the calling
// test carries on.
void ExpectSizesAndDepths(std::initializer_list<Expected> cases)
{
    for (const Expected &e : cases) {
        SCOPED_TRACE(e.pszName);
        ASSERT_NE(e.pEntity, nullptr);
        EXPECT_EQ(e.pEntity->GetWidth(), e.nWidth);
        EXPECT_EQ(e.pEntity->GetHeight(), e.nHeight);
        EXPECT_EQ(e.pEntity->GetDepth(), e.nDepth);
    }
}

TEST_F(MainGameTest, StartRunsTheHooksInOrderWithoutAFatalResource)
{
    Start();
    // Data initialisation, the game start, then the host's layout.
    const std::vector<std::string> kExpected = {"reset scene",  "ready icons",      "layout toolbar",  "start button",
                                                "refresh rows 100", "layout toolbar", "unbind tiles", "refresh rows 100"};
    // The eight entries split 3 + 2 + 3. Data initialisation ends with the first toolbar layout,
    // the game start adds the start button and a refresh, and the host's layout adds the last
    // three. The refresh appears twice because the last two stages each end with one.
    EXPECT_EQ(Game().m_calls, kExpected);
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string> {"load seats"}));
    EXPECT_EQ(Game().GetRunningFlag(), 0);
}

TEST_F(MainGameTest, TilePoolShowsTheBackAndIsUnbound)
{
    Start();
    for (size_t i = 0; i < CMJGame::kBindingCount; ++i) {
        const CMJGame::EntityBinding &binding = Game().GetBinding(i);
        const engine::ImageSubRecord image = ImageOf(binding.pEntity);
        // An ASSERT, so a wrong strip stops the loop at the first tile instead of repeating the
        // failure for the whole pool.
        ASSERT_EQ(image.dwResourceId, Game().GetImageId(kImgLarge)) << i;
        // The large tiles lie side by side, 54 wide, so picture 46, counted from 0, starts at 54 *
        // 46 = 2484.
        EXPECT_EQ(image.nSourceX, 54 * 46) << i;
        EXPECT_EQ(image.nWidth, 54);
        // The -1 marks a pool entity that no table tile holds.
        EXPECT_EQ(binding.words[6], -1) << i;
        // Unused tiles wait left of the table: at -100 a tile 54 wide shows no part of itself.
        EXPECT_EQ(binding.pEntity->GetX(), -100);
    }
    EXPECT_EQ(ImageOf(Game().GetSpareTile()).nSourceX, 54 * 46);
    for (size_t i = 0; i < CMJGame::kTileControlCount; ++i) {
        ASSERT_NE(Game().GetTileControl(i), nullptr);
        // The controls exist from the start but point at no entity until a tile is bound to them.
        EXPECT_EQ(Game().GetTileControl(i)->GetEntityId(), 0u);
    }
}

TEST_F(MainGameTest, SceneObjectsHaveTheirSizesAndDepths)
{
    Start();
    // Within the clock the depths step up by one, dial 5000, hand 5001, digit 5002, so their
    // drawing order is fixed. Sizes are those before turning: plate 2 reads 200 by 50 although its
    // angle is 90.
    ExpectSizesAndDepths({
        {"dial", Game().GetClockEntity(0), 65, 65, 5000},
        {"hand", Game().GetClockEntity(1), 56, 56, 5001},
        {"digit", Game().GetClockEntity(2), 8, 17, 5002},
        {"die", Game().GetDiceEntity(3), 106, 99, 5000},
        {"plate", Game().GetSeatPlate(2), 200, 50, 2000},
        {"status icon", Game().GetStatusIcon(1, 9), 30, 30, 2001},
        {"money icon", Game().GetMoneyIcon(), 21, 12, 100},
        {"money digit", Game().GetMoneyDigit(7), 12, 20, 100},
        {"money label", Game().GetMoneyLabel(), 26, 21, 100},
        {"auto-play marker", Game().GetAutoPlayMarker(), 180, 40, 5010},
        {"pointing hand", Game().GetPointingHand(), 64, 48, 3000},
        {"emitter", Game().GetEmitter(4), 20, 20, 2990},
    });
    // Hand and digits follow the dial.
    EXPECT_EQ(Game().GetClockEntity(3)->GetParentId(), Game().GetClockEntity(0)->GetId());
    // The two digits are 8 apart, exactly one digit width, so they touch without overlapping. The
    // negative places keep them off the table along with the dial.
    EXPECT_EQ(Game().GetClockEntity(2)->GetX(), -504);
    EXPECT_EQ(Game().GetClockEntity(3)->GetX(), -496);
    EXPECT_EQ(Game().GetEmitter(0)->GetParentId(), Game().GetPointingHand()->GetId());
    EXPECT_EQ(Game().GetMoneyLabel()->GetX(), -100000);
    // The plates of seats 0 and 2 stand on their sides, turned opposite ways; those of seats 1 and
    // 3 lie level.
    const double kAngles[4] = {270.0, 0.0, 90.0, 0.0};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Game().GetSeatPlate(s)->GetAngle(), kAngles[s]) << s;
    EXPECT_FALSE(Game().GetStatusIcon(0, 0)->IsShown());

    // Board and arrow are measured from the bar's own depth, so moving the bar in depth must move
    // both with it and keep the order bar, board, arrow.
    const int32_t nSystemDepth = Game().GetSystemBar()->GetFrameEntity()->GetDepth();
    EXPECT_EQ(Game().GetNoteBoard()->GetDepth(), nSystemDepth + 50);
    EXPECT_EQ(Game().GetArrow()->GetDepth(), nSystemDepth + 100);

    for (int i = 0; i < 12; ++i) {
        const engine::FrameSequence &sequence = Game().GetDiceSequence(static_cast<size_t>(i));
        ASSERT_EQ(sequence.GetFrameCount(), 9u) << i;
        // Nine frames of 106 make one strip; the last, index 8, starts at 848, which catches a
        // wrong frame width as well as a wrong start.
        EXPECT_EQ(sequence.pFrames[8].nSourceX, 8 * 106);
        EXPECT_EQ(sequence.pFrames[8].dwDuration, 60u);
        EXPECT_EQ(sequence.nFrameHeight, 99);
        EXPECT_EQ(sequence.pFrames[0].dwResourceId, Game().GetImageId(kImgDice1 + static_cast<size_t>(i)));
    }
    EXPECT_EQ(Game().GetSeatStatus(1).nCode, 1);
    EXPECT_EQ(Game().GetSeatStatus(1).image.dwResourceId, Game().GetImageId(kImgBuff));
}

// The wind image is never registered: the markers hold image id 0, are
// hidden, and the engine neither fails nor draws them.
TEST_F(MainGameTest, WindMarkersHoldNoImage)
{
    Start();
    for (int i = 0; i < 4; ++i) {
        engine::GameEntity *pMarker = Game().GetWindMarker(i);
        ASSERT_NE(pMarker, nullptr);
        EXPECT_EQ(ImageOf(pMarker).dwResourceId, 0u);
        // The cut within the strip is set even without an image: 0, 59, 118 and 177 for the four
        // markers.
        EXPECT_EQ(ImageOf(pMarker).nSourceX, 59 * i);
        EXPECT_FALSE(pMarker->IsShown());
        EXPECT_EQ(pMarker->GetDepth(), 30);
    }
    // Looking up the unregistered name gives a reference with image id 0 rather than a fatal
    // message, which would abort the test program.
    EXPECT_EQ(Game().GetFrameRefByName(platform::Gbk(u8"东南西北"), 0).dwResourceId, 0u);
}

TEST_F(MainGameTest, ButtonsBindTheirEventsAndBars)
{
    Start();
    engine::GameControl *pStart = Game().GetSceneButton(CMJGame::kBtnStart);
    ASSERT_NE(pStart, nullptr);
    EXPECT_EQ(pStart->GetEvent(engine::kEventEnter)->nCommand, static_cast<int32_t>(kCmdButtonEnter));
    EXPECT_EQ(pStart->GetEvent(engine::kEventButtonAction)->nCommand, static_cast<int32_t>(kCmdStart));
    EXPECT_NE(pStart->GetEvent(engine::kEventClick), nullptr);
    // 0.8 is the resting alpha of an enabled button, the same value that EnableImageButton
    // restores.
    EXPECT_DOUBLE_EQ(pStart->GetEntity()->GetAlpha(), 0.8);

    // Toolbar: own hover commands targeted at the button itself, places
    // counted from the table's right edge.
    engine::GameControl *pSkin = Game().GetSceneButton(CMJGame::kBtnSkin);
    ASSERT_NE(pSkin, nullptr);
    EXPECT_EQ(pSkin->GetEvent(engine::kEventHover)->nCommand, 12);
    EXPECT_EQ(pSkin->GetEvent(engine::kEventMoveAfterHover)->dwTarget, pSkin->GetId());
    // 995 and 990 are the fixture's table size, so the button stands at 815, 969. A change to
    // kTableWidth or kTableHeight has to be carried over here.
    EXPECT_EQ(pSkin->GetEntity()->GetX(), 995 - 180);
    EXPECT_EQ(pSkin->GetEntity()->GetY(), 990 - 21);
    engine::GameControl *pShot = Game().GetSceneButton(CMJGame::kBtnScreenshot);
    EXPECT_EQ(pShot->GetEvent(engine::kEventButtonAction)->nCommand, static_cast<int32_t>(kCmdScreenshot));
    EXPECT_EQ(ImageOf(pShot->GetEntity()).nWidth, 51);

    engine::BUTTONFRAME *pBar = Game().GetOperateBar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->GetSlotCount(), 5);
    // The slot order in the bar differs from the order of the pictures in the button strip, which
    // runs Peng, Gang, Chi, Hu, Pass. The bar must hold the very controls the scene keeps, hence
    // the comparison by pointer.
    const CMJGame::SceneButton kOrder[5] = {CMJGame::kBtnPass, CMJGame::kBtnHu, CMJGame::kBtnGang, CMJGame::kBtnPeng,
                                            CMJGame::kBtnChi};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pBar->GetButton(i), Game().GetSceneButton(kOrder[i])) << i;
    EXPECT_EQ(Game().GetSystemBar()->GetSlotCount(), 6);
}

TEST_F(MainGameTest, DisabledButtonKeepsOnlyItsCommand)
{
    Start();
    engine::GameControl *pPeng = Game().GetSceneButton(CMJGame::kBtnPeng);
    Game().EnableImageButton(pPeng, false);
    EXPECT_DOUBLE_EQ(pPeng->GetEntity()->GetAlpha(), 0.3);
    // Disabling takes these events off the button altogether, so the lookup gives null, while the
    // action event keeps its command.
    for (uint32_t dwCode : {2u, 3u, 4u, 5u, 8u})
        EXPECT_EQ(pPeng->GetEvent(dwCode), nullptr) << dwCode;
    EXPECT_EQ(pPeng->GetEvent(engine::kEventButtonAction)->nCommand, static_cast<int32_t>(kCmdPeng));
    Game().EnableImageButton(pPeng, true);
    EXPECT_DOUBLE_EQ(pPeng->GetEntity()->GetAlpha(), 0.8);
    // Enabling has to bind the removed events again, not just restore the alpha; the enter event
    // stands for them here.
    EXPECT_EQ(pPeng->GetEvent(engine::kEventEnter)->nCommand, static_cast<int32_t>(kCmdButtonEnter));
}

TEST_F(MainGameTest, ButtonImagesByCommand)
{
    // Screen set-up alone registers the images, so no scene is needed to look them up.
    Load();
    struct Case {
        uint32_t dwCommand;
        uint32_t dwImage;
        int32_t nSourceX;
        int32_t nWidth;
    };
    const uint32_t dwOperate = Game().GetImageId(kImgOperate);
    const uint32_t dwShot = Game().GetFrameRefByName(platform::Gbk(u8"截图"), 0).dwResourceId;
    const uint32_t dwAuto = Game().GetFrameRefByName(platform::Gbk(u8"托管11"), 0).dwResourceId;
    // An id of 0 would make the screenshot row agree with a failed lookup.
    ASSERT_NE(dwShot, 0u);
    // The operate pictures are 40 wide, so the third, Chi, starts at 80 and the fifth, Pass, at
    // 160. The sixth tool keeps the width of 51 with no image behind it, while 210040, which has
    // no button picture, gives zeros throughout.
    for (const Case &c : {Case {kCmdPeng, dwOperate, 0, 40}, Case {kCmdGang, dwOperate, 40, 40},
                          Case {kCmdChi, dwOperate, 80, 40}, Case {kCmdHu, dwOperate, 120, 40},
                          Case {kCmdPass, dwOperate, 160, 40}, Case {kCmdScreenshotImage, dwShot, 0, 51},
                          Case {kCmdAutoPlay, dwAuto, 0, 51}, Case {kCmdSixthToolImage, 0, 0, 51},
                          Case {210040, 0, 0, 0}}) {
        // Filled with 7 so that a field the call leaves alone shows up; even a command without a
        // picture has to overwrite it.
        engine::ImageRef ref {7, 7, 7, 7, 7, nullptr};
        Game().GetButtonImage(ref, c.dwCommand);
        EXPECT_EQ(ref.dwResourceId, c.dwImage) << c.dwCommand;
        EXPECT_EQ(ref.nSourceX, c.nSourceX) << c.dwCommand;
        EXPECT_EQ(ref.nSourceY, 0) << c.dwCommand;
        EXPECT_EQ(ref.nWidth, c.nWidth) << c.dwCommand;
    }
}

// The marker holds the glyphs in the one colour the recolour starts from.
// Its recolour runs only while auto-play shows it (see the auto-play tests):
// hidden, it keeps its colour and asks for no frames.
TEST_F(MainGameTest, AutoPlayMarkerHoldsItsGlyphsAndRestsWhileHidden)
{
    Start();
    engine::PlaneEntity marker(*Game().GetAutoPlayMarker());
    const engine::PixelPlane plane = marker.GetPlane();
    ASSERT_FALSE(plane.IsEmpty());
    const auto nGlyphPixels = CountAutoPlayGlyphPixels(plane);
    // The floor keeps the later comparison meaningful: an empty marker would match itself at 0.
    EXPECT_GT(nGlyphPixels, 100);
    ASSERT_FALSE(Game().GetAutoPlayMarker()->IsShown());
    for (int i = 0; i < 5; ++i) {
        // The engine clock is manual, so time passes only here: five steps of 150 take it from
        // 1000 to 1750, with one frame after each step.
        m_clock.Advance(150);
        m_pDriver->OnFrameTimer();
    }
    EXPECT_EQ(CountAutoPlayGlyphPixels(plane), nGlyphPixels);
    // A hidden marker that kept its recolour going would count as running work and keep asking for
    // frames.
    EXPECT_FALSE(Game().GetGameCore().HasRunningWork());
}

}  // namespace
