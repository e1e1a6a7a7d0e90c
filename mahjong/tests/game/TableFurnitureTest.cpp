// The furniture: toolbar and bar layout by screen, the system bar's folding,
// the see-cards request, the sort sweep, the screenshot, the ready icons and
// waiting frames, the seat plates and their status icons.
#include "TableTestSupport.h"

#include "engine/core/ButtonFrame.h"
#include "engine/core/PlaneEntity.h"
#include "mahjong/PlateCaption.h"
#include "platform/GbkText.h"
#include "platform/qt/ScreenCapture.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Drives the recording game object through layout calls, commands, timers and engine frames, then
// compares entity positions, alpha, visibility and recorded side effects with expected numbers.
// Tests change the host's screen height, the seat rectangles or the state words first and run the
// layout again where the change has to show. Nothing moves by itself: animations advance only when
// a test advances the manual clock and calls the driver's frame timer, and window timers are fired
// by hand through OnTimer. The screenshot fixture at the end adds a small widget as the picture's
// source and a recorder for its message boxes.
class TableFurnitureTest : public TableTest {
protected:
    // Runs frames of the engine's clock until the condition holds; false
    // after a generous number of frames.
    template <typename F>
    bool RunFramesUntil(F done)
    {
        // The condition is tested before each frame, so one that already holds runs no frame at
        // all. The limit is 400 frames of 30, 12000 on the engine's clock, so a slide that never
        // ends fails the test instead of hanging it.
        for (int i = 0; i < 400 && !done(); ++i) {
            m_clock.Advance(30);
            m_pDriver->OnFrameTimer();
        }
        // Asks once more because the last frame may have met the condition. The condition is
        // therefore evaluated repeatedly and must not change what it looks at.
        return done();
    }
    engine::GameEntity *Button(CMJGame::SceneButton e) { return Game().GetSceneButton(e)->GetEntity(); }
    engine::GameEntity *SystemBar() { return Game().GetSystemBar()->GetFrameEntity(); }
};

TEST_F(TableFurnitureTest, ToolbarAndButtonsOnANormalScreen)
{
    Game().LayoutToolbar();
    // Integer division on both axes: 995 / 2 gives 497, and 6 * 990 / 7 gives 848.
    EXPECT_EQ(Button(CMJGame::kBtnStart)->GetX(), 995 / 2);
    EXPECT_EQ(Button(CMJGame::kBtnStart)->GetY(), 6 * 990 / 7);
    EXPECT_EQ(Button(CMJGame::kBtnSeeCards)->GetX(), 40);
    EXPECT_EQ(Button(CMJGame::kBtnSeeCards)->GetY(), 990 - 11);
    // Offsets from the rightmost tool, 51 apart. With 970 as the rightmost x, the five stand at
    // 766, 817, 868, 919 and 970, the screenshot button last.
    const std::pair<CMJGame::SceneButton, int32_t> kTools[] = {{CMJGame::kBtnAutoPlay, 204}, {CMJGame::kBtnMusic, 153},
                                                               {CMJGame::kBtnSkin, 102},     {CMJGame::kBtnSort, 51},
                                                               {CMJGame::kBtnScreenshot, 0}};
    for (const auto &[e, nFromRight] : kTools) {
        EXPECT_EQ(Button(e)->GetX(), 995 - 25 - nFromRight) << e;
        EXPECT_EQ(Button(e)->GetY(), 990 - 12) << e;
    }
    // The system bar sits at the top right for good and never folds away.
    engine::BUTTONFRAME *pSystem = Game().GetSystemBar();
    // Entities are placed by their centre, so half the width taken from 995 puts the bar's right
    // edge on the pane's edge. The same holds for the other half widths and heights in these
    // tests.
    EXPECT_EQ(SystemBar()->GetX(), 995 - pSystem->GetWidth() / 2);
    EXPECT_EQ(SystemBar()->GetY(), 16);
    EXPECT_EQ(pSystem->GetStyle() & 3u, 3u);
    EXPECT_FALSE(Game().IsSystemBarUnfolded());
    // The unfolded flag still follows the calls on this screen; it is only the position that must
    // not change.
    Game().UnfoldSystemBar();
    EXPECT_TRUE(Game().IsSystemBarUnfolded());
    Game().FoldSystemBar();
    // Folding is given time and a frame to act in. Without them the position check would pass even
    // if a slide had been started.
    m_clock.Advance(300);
    m_pDriver->OnFrameTimer();
    EXPECT_EQ(SystemBar()->GetX(), 995 - pSystem->GetWidth() / 2);

    // Operate bar: left of the right-hand seat, above the own hand.
    engine::BUTTONFRAME *pOperate = Game().GetOperateBar();
    const int32_t nBelowHand = Game().GetWorldHeight() - Game().m_seatRects[kOwn].nTop;
    // The 60 is the width of the right-hand seat's rectangle, 935 to 995, and the 20 a gap: the
    // bar's right edge lies at 915.
    EXPECT_EQ(pOperate->GetFrameEntity()->GetX(), 995 - pOperate->GetWidth() / 2 - 60 - 20);
    EXPECT_EQ(pOperate->GetFrameEntity()->GetY(), 990 - nBelowHand - 30);
    // A right-hand seat short of the screen's edge pushes the bar further left.
    Game().m_seatRects[2] = {700, 100, 760, 600};
    Game().LayoutToolbar();
    EXPECT_EQ(pOperate->GetFrameEntity()->GetX() + pOperate->GetWidth() / 2, 700);
}

TEST_F(TableFurnitureTest, OperateBarOffersChiOnlyWithTheChiWord)
{
    Game().LayoutToolbar();
    EXPECT_EQ(Game().GetOperateBar()->GetSlotCount(), 4);
    EXPECT_FALSE(Button(CMJGame::kBtnChi)->IsShown());
    // The word alone is changed here; the layout is run again before the slots are counted.
    SetStateWord(CGameRule::kStateChiAllowed, 1);
    Game().LayoutToolbar();
    // An assertion rather than an expectation, because slot 4 is read next. Chi comes after the
    // four standing buttons, so they keep their slot numbers.
    ASSERT_EQ(Game().GetOperateBar()->GetSlotCount(), 5);
    EXPECT_EQ(Game().GetOperateBar()->GetButton(4), Game().GetSceneButton(CMJGame::kBtnChi));
}

TEST_F(TableFurnitureTest, SmallScreenSystemBarSlidesInAndOut)
{
    m_host.m_nScreenHeight = 600;
    Game().LayoutToolbar();
    ASSERT_FALSE(Game().GetArrow()->IsShown());
    engine::BUTTONFRAME *pSystem = Game().GetSystemBar();
    // The width of the bar's second image is the part that stays visible when folded. For a bar
    // 200 wide with an end of 20 the folded centre would be 20 - 100 = -80: it spans -180 to 20,
    // and only the last 20 show.
    const int32_t nEnd = Game().GetSystemBarImages()[1].nWidth;
    const int32_t nFolded = nEnd - pSystem->GetWidth() / 2;
    const int32_t nBelowHand = Game().GetWorldHeight() - Game().m_seatRects[kOwn].nTop;
    EXPECT_EQ(SystemBar()->GetX(), nFolded);
    EXPECT_EQ(SystemBar()->GetY(), 990 - pSystem->GetHeight() / 2 - nBelowHand);
    // These two bindings tie the mouse to the commands that the hover test sends by hand, 210050
    // on entering and 210051 on leaving.
    const engine::EventBinding *pEnter = pSystem->GetControl()->GetEvent(engine::kEventEnter);
    ASSERT_NE(pEnter, nullptr);
    EXPECT_EQ(pEnter->nCommand, 210050);
    EXPECT_EQ(pSystem->GetControl()->GetEvent(engine::kEventLeave)->nCommand, 210051);

    // The layout's fold ends at once, the bar already resting there.
    Game().ShowEntity(SystemBar(), 1);
    EXPECT_TRUE(RunFramesUntil([&] { return Game().GetArrow()->IsShown() != 0; }));
    Game().UnfoldSystemBar();
    EXPECT_TRUE(Game().IsSystemBarUnfolded());
    // Fully out, the bar's left edge is at 0, so its centre is at half its width. The arrow must
    // be gone by then, as it only marks the folded bar.
    EXPECT_TRUE(RunFramesUntil([&] { return SystemBar()->GetX() == pSystem->GetWidth() / 2; }));
    EXPECT_FALSE(Game().GetArrow()->IsShown());
    // Folding ends with the arrow at the bar's visible end.
    Game().FoldSystemBar();
    EXPECT_FALSE(Game().IsSystemBarUnfolded());
    EXPECT_TRUE(RunFramesUntil([&] { return Game().GetArrow()->IsShown() != 0; }));
    EXPECT_EQ(SystemBar()->GetX(), nFolded);
    // Half the end's width centres the arrow on the strip of the bar that is still visible.
    EXPECT_EQ(Game().GetArrow()->GetX(), nEnd / 2);
    EXPECT_EQ(Game().GetArrow()->GetY(), SystemBar()->GetY());
}

TEST_F(TableFurnitureTest, SystemBarHoverUnfoldsAndLeavingFoldsOnASmallScreen)
{
    m_host.m_nScreenHeight = 600;
    Game().LayoutToolbar();
    const engine::GameEntity *pBar = SystemBar();
    // The message carries no position; the mouse's place is set in the input state, here at the
    // centre of the folded bar.
    Game().GetInputState()->nX = pBar->GetX();
    Game().GetInputState()->nY = pBar->GetY();
    // Leaving a bar that is already folded must not turn it the other way.
    Game().OnMessage({210051, 0, 0});
    EXPECT_FALSE(Game().IsSystemBarUnfolded());
    Game().OnMessage({210050, 0, 0});
    EXPECT_TRUE(Game().IsSystemBarUnfolded());
    Game().OnMessage({210050, 0, 0});
    Game().GetInputState()->nX = 2000;
    // A repeated enter, even with the mouse far off the bar, neither toggles nor folds it. Folding
    // takes the leave command below.
    Game().OnMessage({210050, 0, 0});
    EXPECT_TRUE(Game().IsSystemBarUnfolded());
    Game().OnMessage({210051, 0, 0});
    EXPECT_FALSE(Game().IsSystemBarUnfolded());
}

TEST_F(TableFurnitureTest, NoteBoardFadesInAtTheMouseAndHides)
{
    const std::string text = "tip";
    // The text travels as an address in the message's param, so it is put in a block from the
    // game's resources, with one byte more for the terminating zero.
    auto *pText = static_cast<char *>(Game().GetResources().NewMemRes(static_cast<uint32_t>(text.size() + 1)));
    std::memcpy(pText, text.c_str(), text.size() + 1);
    Game().GetInputState()->nX = 300;
    Game().GetInputState()->nY = 400;
    EXPECT_EQ(Game().OnMessage({210053, reinterpret_cast<uintptr_t>(pText), 0}), 0u);
    engine::GameEntity *pBoard = Game().GetNoteBoard();
    EXPECT_TRUE(pBoard->IsShown());
    EXPECT_EQ(pBoard->GetX(), 300);
    // Half the height is subtracted from the centre, so the board stands with its bottom edge at
    // the mouse's y of 400.
    EXPECT_EQ(pBoard->GetY(), 400 - pBoard->GetHeight() / 2);
    EXPECT_DOUBLE_EQ(pBoard->GetAlpha(), 0.0);
    // The fade climbs from 0 to 0.8 in floating-point steps; the tolerance accepts a last step
    // that ends a rounding error short.
    EXPECT_TRUE(RunFramesUntil([pBoard] { return pBoard->GetAlpha() >= 0.8 - 1e-9; }));
    EXPECT_EQ(Game().OnMessage({210054, 0, 0}), 0u);
    EXPECT_FALSE(pBoard->IsShown());
    // OnMessage was called directly, past the dispatch that can free a param, so the test gives
    // the block back itself, and only after the board is hidden.
    Game().GetResources().FreeMemRes(pText);
    // A plain value is no text: the board stays hidden.
    Game().OnMessage({210053, 12345, 0});
    EXPECT_FALSE(pBoard->IsShown());
}

TEST_F(TableFurnitureTest, SeeCardsOnlyForAnOnlookerOfAHiddenHandInAGame)
{
    struct Case {
        const char *pszName;
        bool bLooker;
        int32_t nFace;
        bool bRunning;
        bool bRequested;
    };
    // Each of the first three rows breaks exactly one condition: looking on, a hidden hand, a
    // running game. The last row meets all three and is the only one that may send a request.
    const Case kCases[] = {
        {"player", false, kFaceHidden, true, false},
        {"hand already shown", true, 5, true, false},
        {"no game", true, kFaceHidden, false, false},
        {"onlooker of a hidden hand", true, kFaceHidden, true, true},
    };
    // The chair appears in the expected chat line as "chair3".
    m_host.m_nMyChair = 3;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        // All rows share one game, so the recorders and the button are reset for each; a leftover
        // sound or timer would otherwise count for the next row.
        m_window.m_chat.clear();
        m_host.m_sounds.clear();
        m_view.m_timers.clear();
        m_connection.m_nLookAt = 0;
        Game().EnableImageButton(Game().GetSceneButton(CMJGame::kBtnSeeCards), true);
        Game().m_bLooker = c.bLooker;
        SetOwnHand({c.nFace});
        SetStateWord(CGameRule::kStateOptions, c.bRunning ? CGameRule::kOptionHandRunning : 0);
        Game().OnMessage({kCmdSeeCards, 0, 0});
        EXPECT_EQ(m_connection.m_nLookAt, c.bRequested ? 1 : 0);
        if (!c.bRequested) {
            EXPECT_TRUE(m_window.m_chat.empty());
            // The timer's absence matters as much as the chat's: a refused request must not start
            // the wait that gives the button back.
            EXPECT_TRUE(m_view.m_timers.empty());
            continue;
        }
        EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29010, 5}}));
        // The pane only records that timer 7 was asked for with 15000. It never fires on its own,
        // which is why the test calls OnTimer(7) after the loop.
        EXPECT_EQ(m_view.m_timers, (std::map<uint32_t, uint32_t> {{7, 15000}}));
        EXPECT_DOUBLE_EQ(Button(CMJGame::kBtnSeeCards)->GetAlpha(), 0.3);
        EXPECT_EQ(m_window.m_chat,
                  (std::vector<std::string> {platform::Gbk(u8" <c=2906200>请求chair3给我看牌\r\n")}));
    }
    // Timer 7 gives the button back.
    Game().OnTimer(7);
    EXPECT_DOUBLE_EQ(Button(CMJGame::kBtnSeeCards)->GetAlpha(), 0.8);
}

TEST_F(TableFurnitureTest, SortSweepsOnceAndSortsWhenItEnds)
{
    SetOwnHand({3, 120, 40, 77});
    Game().SortHand();
    m_clock.Advance(30);
    m_pDriver->OnFrameTimer();
    // A second request while the sweep is under way. The single sound in the next check shows that
    // it was ignored.
    Game().SortHand();
    EXPECT_EQ(m_host.m_sounds, (std::vector<std::pair<int32_t, uint32_t>> {{29108, 17}}));
    engine::GameEntity *pHand = Game().GetPointingHand();
    EXPECT_TRUE(pHand->IsShown());
    EXPECT_EQ(pHand->GetWidth(), 3 * Game().GetMetric(kMetricLargeWidth));
    EXPECT_EQ(pHand->GetHeight(), Game().GetMetric(kMetricLargeHeight));
    // The recorded rebuild of seat 3, the own hand, is the sign that the sort has been carried
    // out; before it the tiles' order proves nothing.
    ASSERT_TRUE(RunFramesUntil([this] { return Called("rebuild 3"); }));
    std::vector<int32_t> keys;
    // Positions start at 1 because SetOwnHand lays its tiles from there by default; position 0 is
    // left for a drawn tile.
    for (int32_t nPos = 1; nPos <= 4; ++nPos)
        keys.push_back(Game().GetSortKey(Game().GetHandTile(kOwn, nPos)->nFace));
    // Reading the keys backwards in rising order means they fall from left to right. Equal
    // neighbours are allowed: 9, 7, 7, 2 would pass.
    EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
    // The sweep's event may outlive the rebuild, and a new sort is refused while it runs, so the
    // test waits for it to end before trying again.
    EXPECT_TRUE(RunFramesUntil([this] { return Game().IsEventPending(Game().GetPointingHandEvent()) == 0; }));
    EXPECT_DOUBLE_EQ(pHand->GetAlpha(), 0.0);

    // A second sweep may start once the first ended, but not while a choice
    // is open or a tile is locked.
    m_host.m_sounds.clear();
    Game().SetClockField(CMJGameBase::kFieldChi);
    Game().SortHand();
    // The choice is closed before the tile is locked, so that the second refusal can only come
    // from the lock. One check afterwards covers both refusals.
    Game().SetClockField(CMJGameBase::kFieldNone);
    Game().GetHandTile(kOwn, 2)->bDisabled = 1;
    Game().SortHand();
    EXPECT_TRUE(m_host.m_sounds.empty());
    Game().GetHandTile(kOwn, 2)->bDisabled = 0;
    Game().SortHand();
    EXPECT_EQ(m_host.m_sounds.size(), 1u);
}

TEST_F(TableFurnitureTest, ReadyIconsAndWaitingFramesSitAtTheMarkers)
{
    for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
        SCOPED_TRACE(nSeat);
        engine::GameEntity *pIcon = Game().GetReadyIcon(nSeat);
        ASSERT_NE(pIcon, nullptr);
        EXPECT_EQ(pIcon->GetWidth(), 76);
        EXPECT_EQ(pIcon->GetHeight(), 32);
        EXPECT_EQ(pIcon->GetDepth(), 5005);
    }
    // A seat with room around its marker (the top seat moved left of the
    // table's tile areas) shows its icon on the marker; the seats without
    // are in SceneEdgesTest.
    Game().m_seatRects[1] = {100, 60, 300, 130};
    // The icons are moved here; changing the rectangle alone is not relied on to move them. The
    // marker is then at the rectangle's middle, (100 + 300) / 2 = 200, and 35 below its bottom, at
    // 165.
    Game().PlaceTableItems();
    const engine::EnginePoint top = Game().GetSeatMarkerPosition(1);
    EXPECT_EQ(top, (engine::EnginePoint {200, 130 + 35}));
    EXPECT_EQ(Game().GetReadyIcon(1)->GetX(), top.x);
    EXPECT_EQ(Game().GetReadyIcon(1)->GetY(), top.y);
    const engine::Rect own = Game().m_seatRects[kOwn];
    // Markers lie 35 from the seat on the side of the table's middle: above the own hand, right of
    // the left seat. With the fixture's rectangles that is (525, 845) and (105, 350).
    EXPECT_EQ(Game().GetSeatMarkerPosition(kOwn), (engine::EnginePoint {(own.nLeft + own.nRight) / 2, own.nTop - 35}));
    const engine::Rect left = Game().m_seatRects[0];
    EXPECT_EQ(Game().GetSeatMarkerPosition(0), (engine::EnginePoint {left.nRight + 35, (left.nTop + left.nBottom) / 2}));
    for (int i = 0; i < 4; ++i) {
        engine::GameEntity *pFrame = Game().GetWaitingEntity(i);
        EXPECT_EQ(pFrame->GetX(), Game().GetSeatMarkerPosition(kOwn).x + 20);
        EXPECT_EQ(pFrame->GetWidth(), 295);
        EXPECT_EQ(pFrame->GetHeight(), 28);
        EXPECT_FALSE(pFrame->IsShown());
    }
    // Timer 8 steps frames 1, 2, ...: one image at a time, in turn.
    Game().SetTimer8Running(true);
    // Six steps show images 1, 2, 3, 0, 1, 2, so the wrap from the last image to the first is
    // covered as well. Each step must also hide the image before it.
    for (int32_t nFrame = 1; nFrame <= 6; ++nFrame) {
        Game().OnTimer(8);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Game().GetWaitingEntity(i)->IsShown() != 0, i == nFrame % 4) << nFrame << " " << i;
    }
}

TEST_F(TableFurnitureTest, SeatStatusCodesPackToTheFront)
{
    // A code goes into the first free word of its seat, so codes stay packed from index 0 and a
    // zero word marks an empty place.
    Game().SetSeatStatus(1, 1);
    EXPECT_EQ(Game().GetSeatStatusWord(1, 0), 1);
    EXPECT_EQ(Game().GetSeatStatusWord(1, 9), 0);
    Game().SetSeatStatus(1, 1);
    Game().SetSeatStatus(1, 60);  // outside the status table: kept, not drawn
    // The result counts the icons drawn, not the codes held: 1, 1 and 60 are stored, the repeated
    // 1 included, but only the two 1s have an icon.
    EXPECT_EQ(Game().RefreshSeatStatusIcons(1), 2);
    EXPECT_EQ((std::vector<int32_t> {Game().GetSeatStatusWord(1, 0), Game().GetSeatStatusWord(1, 1),
                                     Game().GetSeatStatusWord(1, 2)}),
              (std::vector<int32_t> {1, 1, 60}));
    EXPECT_TRUE(Game().GetStatusIcon(1, 1)->IsShown());
    EXPECT_FALSE(Game().GetStatusIcon(1, 2)->IsShown());
    // Clearing the pending operation also empties the seat's words. The icons follow at the next
    // refresh, which hides the first one.
    Game().ClearPendingOperation();
    EXPECT_EQ(Game().GetSeatStatusWord(1, 0), 0);
    EXPECT_EQ(Game().RefreshSeatStatusIcons(1), 0);
    EXPECT_FALSE(Game().GetStatusIcon(1, 0)->IsShown());
}

// The plate is centred on its text, which lies beside the seat as near its
// usual place as the pane's edges and the tiles allow (the seats here hug
// the pane's edges; the places themselves are in SceneEdgesTest).
TEST_F(TableFurnitureTest, SeatPlatesSitBesideTheirSeats)
{
    m_app.m_captions = {"A", "B", "C", "D"};
    const engine::Rect bounds = Game().GetTableBounds();
    for (bool bSmall : {false, true}) {
        m_host.m_nScreenHeight = bSmall ? 600 : 1024;
        // The tile areas are read after the screen height is set, so that the plates are compared
        // with the areas of the same screen.
        const std::vector<engine::Rect> tiles = Game().GetTileAreas();
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
            SCOPED_TRACE(std::to_string(nSeat) + (bSmall ? " small" : " normal"));
            Game().ShowSeatText(nSeat);
            const engine::Rect text = Game().GetPlateTextRect(nSeat, 8, 16);
            engine::GameEntity *pPlate = Game().GetSeatPlate(nSeat);
            EXPECT_EQ(pPlate->GetX(), (text.nLeft + text.nRight) / 2);
            EXPECT_EQ(pPlate->GetY(), (text.nTop + text.nBottom) / 2);
            EXPECT_TRUE(pPlate->IsShown());
            // The text keeps at least 2 pixels from each edge of the pane, and below it may not
            // overlap a single tile area.
            EXPECT_TRUE(text.nLeft >= 2 && text.nTop >= 2 && text.nRight <= bounds.nRight - 2 &&
                        text.nBottom <= bounds.nBottom - 2);
            for (const engine::Rect &tile : tiles)
                EXPECT_TRUE(engine::IntersectRect(text, tile).IsEmpty());
        }
    }
}

// Names as long as a record holds (31 bytes) stay on one line of their
// plate, cut with "…" where the plate ends; a second line would lie on the
// seat's hand. A short name shows whole.
TEST_F(TableFurnitureTest, LongNamesStayOnOneLineOfTheirPlate)
{
    struct Case {
        const char *pszName;
        std::string strCaption;
        bool bCut;
    };
    // The first two captions both fill 31 bytes: 31 single-byte letters, or 15 characters of two
    // bytes in GBK and one letter. The second checks that a cut also works among two-byte
    // characters.
    const Case cases[] = {
        {"31 letters", std::string(31, 'W'), true},
        {"15 characters and a letter", platform::Gbk(u8"麻将高手麻将高手麻将高手麻将高") + "W", true},
        {"two characters", platform::Gbk(u8"东家"), false},
    };
    const int32_t nSize = Game().GetFontSize();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        m_app.m_captions = {c.strCaption, c.strCaption, c.strCaption, c.strCaption};
        for (int32_t nSeat = 0; nSeat < 4; ++nSeat) {
            SCOPED_TRACE(nSeat);
            Game().ShowSeatText(nSeat);
            const engine::PixelPlane plane = engine::PlaneEntity(*Game().GetSeatPlate(nSeat)).GetPlane();
            // The corner pixel is read next, which needs a plane with at least one row.
            ASSERT_FALSE(plane.IsEmpty());
            // The plate is clear where no text is: its corner is.
            const uint32_t dwClear = plane.GetRow(0)[0];
            // The bounds start inside out, top at the height and bottom at -1. If no pixel differs
            // from the corner they stay so, and the check for drawn text fails.
            int32_t nTop = plane.nHeight, nBottom = -1, nRight = -1;
            for (int32_t y = 0; y < plane.nHeight; ++y)
                for (int32_t x = 0; x < plane.nWidth; ++x)
                    if (plane.GetRow(y)[x] != dwClear) {
                        nTop = std::min(nTop, y);
                        nBottom = std::max(nBottom, y);
                        nRight = std::max(nRight, x);
                    }
            ASSERT_GE(nBottom, nTop) << "no text drawn";
            // The difference between the first and last drawn row must be below the font size. For
            // a size of 12, rows 2 to 13 differ by 11 and pass, while a second line would push the
            // last row well beyond.
            EXPECT_LT(nBottom - nTop, nSize) << "more than one line";
            EXPECT_LT(nRight, plane.nWidth);
        }
        // The fitting is also checked by itself with a limit of 200, since the pixels cannot tell
        // whether the cut mark is there. An uncut caption must come back unchanged.
        const PlateCaption plate = FitPlateCaption(c.strCaption, nSize, 200);
        EXPECT_LE(plate.nWidth, 200);
        EXPECT_EQ(plate.strText.ends_with(platform::Gbk(u8"…")), c.bCut) << plate.strText;
        EXPECT_EQ(plate.strText == c.strCaption, !c.bCut);
    }
}

TEST_F(TableFurnitureTest, WaitingTextIsANewPlaneEachTime)
{
    // The scene already holds entities, so only the growth is compared: two calls must add two,
    // without reusing the first plane.
    const size_t nBefore = Game().GetGameCore().GetEntityCount();
    Game().ShowWaitingScreen();
    Game().ShowWaitingScreen();
    EXPECT_EQ(Game().GetGameCore().GetEntityCount(), nBefore + 2);
}

// Replaces the screenshot's surroundings: a widget of 64 by 48 is captured, and message boxes are
// collected as text instead of opening and blocking the run.
class TableScreenshotTest : public TableFurnitureTest {
protected:
    void SetUp() override
    {
        TableFurnitureTest::SetUp();
        m_widget.resize(64, 48);
        SetCaptureWindow(&m_widget);
        SetCaptureMessageBox([this](const std::string &text) { m_boxes.push_back(text); });
        // 5 March 2007, 09:05:03.
        Game().m_localTime.tm_year = 107;
        // Months in tm count from 0, so 2 is March, and years from 1900, so 107 is 2007. A fixed
        // time makes the file's name predictable.
        Game().m_localTime.tm_mon = 2;
        Game().m_localTime.tm_mday = 5;
        Game().m_localTime.tm_hour = 9;
        Game().m_localTime.tm_min = 5;
        Game().m_localTime.tm_sec = 3;
    }
    void TearDown() override
    {
        // The box handler holds this fixture's address and the capture holds the widget's. Both
        // are withdrawn before the members are destroyed, or a later capture would use dead
        // objects.
        SetCaptureMessageBox({});
        SetCaptureWindow(nullptr);
        TableFurnitureTest::TearDown();
    }
    QWidget m_widget;
    std::vector<std::string> m_boxes;
};

TEST_F(TableScreenshotTest, SavedUnderTheTimeAndReportedInTheChat)
{
    Game().OnMessage({kCmdScreenshot, 0, 0});
    // The name joins 2007, 3 and 05, then 9, 05 and 03: the day, minutes and seconds have two
    // digits, the month and hour no leading zero.
    const std::string path = m_dir.GetPath() + "temp/game_12_2007305_90503.jpg";
    // Loading the file shows that it is a readable picture and not merely there.
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    EXPECT_EQ(m_window.m_chat,
              (std::vector<std::string> {platform::Gbk(u8"<c=255>[系统]：<c=16711680>游戏截图已保存到") + path + "\r\n"}));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(TableScreenshotTest, UnwritableFolderShowsTheBoxAndNoLine)
{
    // A file where the folder should be: neither the folder nor the picture
    // can be made.
    std::ofstream(m_dir.GetPath() + "temp") << "x";
    Game().SaveScreenshot();
    // The failure has to be reported once and in the box only; a chat line would claim a picture
    // that does not exist.
    EXPECT_FALSE(std::filesystem::exists(m_dir.GetPath() + "temp/game_12_2007305_90503.jpg"));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_window.m_chat.empty());
}

}  // namespace

TEST_F(TableFurnitureTest, StartAndSeeCardsButtonsComeBackShownAndEnabled)
{
    for (CMJGame::SceneButton e : {CMJGame::kBtnStart, CMJGame::kBtnSeeCards}) {
        engine::GameControl *pButton = Game().GetSceneButton(e);
        // Both buttons are first disabled and hidden, so that the checks below can only pass
        // through what the two Show calls restore.
        Game().EnableImageButton(pButton, false);
        Game().ShowEntity(pButton->GetEntity(), 0);
    }
    Game().ShowStartButton();
    Game().ShowSeeCardsButton();
    for (CMJGame::SceneButton e : {CMJGame::kBtnStart, CMJGame::kBtnSeeCards}) {
        EXPECT_TRUE(Button(e)->IsShown());
        EXPECT_DOUBLE_EQ(Button(e)->GetAlpha(), 0.8);
        // Being enabled shows in the event as well as in the alpha of 0.8: entering the button
        // must send the button-enter command again.
        EXPECT_EQ(Game().GetSceneButton(e)->GetEvent(engine::kEventEnter)->nCommand,
                  static_cast<int32_t>(kCmdButtonEnter));
    }
}
