// The facade's system commands, debug commands, hit test and button and
// entity services.
#include "engine/testing/FacadeTestSupport.h"

namespace engine::testing {
namespace {

using Commands = std::vector<uint32_t>;

// Fixture with a game already started, so a test can post commands straight away. Posted commands
// are queued and act only when Drain or a timer tick takes them, which is why the tests post,
// drain and then look.
class FacadeCommandTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        StartGame();
    }
    // The message carries a copy made by the core, because the handler runs at a later Drain, when
    // the caller may have changed its own state.
    void PostState(uint32_t dwCommand, const InputState &state)
    {
        Core().PostMessage(dwCommand, Core().CopyInputState(state));
    }
    // A frame is due 30 ms after the last one, so the clock moves by that much before the tick;
    // after a shorter step the tick would drain messages but draw nothing.
    void Frame()
    {
        m_clock.Advance(30);
        Host().OnTimer(kFrameTimerId);
    }
};

TEST_F(FacadeCommandTest, PointerInfoGoesToTheChatAsTwoLines)
{
    GameEntity &button = MakeButton(30, 40);
    // The move comes before the post because the dispatcher's state must already name the button
    // as the hovered control.
    Game().OnMouseMove(0, 30, 40);
    PostState(kCommandPointerInfo, Dispatcher().GetState());
    Drain();
    EXPECT_EQ(m_window.m_chat, (std::vector<std::string> {
                                   "MousePoint:(30,40)\r\n",
                                   "GetObject:" + std::to_string(button.GetControlId()) + "\r\n"}));
}

TEST_F(FacadeCommandTest, DragToPointerAndRefreshHoverActOnTheEntityUnderThePointer)
{
    GameEntity &button = MakeButton(30, 40);
    InputState state;
    // The control to drag is named in the posted state itself. No mouse move has been made yet, so
    // the dispatcher has no hover of its own to offer.
    state.dwHoveredControl = button.GetControlId();
    state.nX = 200;
    state.nY = 120;
    PostState(kCommandDragToPointer, state);
    Drain();
    EXPECT_EQ(button.GetX(), 200);
    EXPECT_EQ(button.GetY(), 120);

    // The pointer rests where the entity now is; a refresh makes it enter.
    Game().OnMouseMove(0, 10, 10);
    // This move ends on empty ground and the button is made there only afterwards. The Drain below
    // clears what is queued, which leaves the refresh as the source of both expected commands.
    Game().OnMouseMove(0, 300, 10);
    MakeButton(300, 10);
    Drain();
    Core().PostMessage(kCommandRefreshHover, 0);
    // The last real move was never taken by an entity: it still counts.
    EXPECT_EQ(Drain(), (Commands {1002, 1001}));
}

TEST_F(FacadeCommandTest, EdgeScrollInACornerScrollsBothWaysAndPlacesTheCursor)
{
    GameEntity &button = MakeButton(30, 40);
    int32_t before[kViewWords] {};
    Game().GetViewInfo(before);
    InputState state;
    state.dwHoveredControl = button.GetControlId();
    // On a 320 x 240 screen this is the bottom right corner, so two edges apply. The horizontal
    // pull gives 100 + 320 - 10 = 410 with y still 290, the vertical one 50 + 240 - 10 = 280 with
    // x still 420: the second placement does not keep the first one's pull.
    state.nX = 320;
    state.nY = 240;
    PostState(kCommandEdgeScroll, state);
    Drain();
    int32_t after[kViewWords] {};
    Game().GetViewInfo(after);
    EXPECT_EQ(after[kViewCenterX] - before[kViewCenterX], 5);
    EXPECT_EQ(after[kViewCenterY] - before[kViewCenterY], 5);
    // Window origin 100,50; each edge pulls the cursor 10 pixels in.
    EXPECT_EQ(m_window.m_cursorPlaced, (std::vector<EnginePoint> {{410, 290}, {420, 280}}));
}

TEST_F(FacadeCommandTest, HooksAnswerCommands91And92AndOthersAreLoggedOnlyWithLogOn)
{
    Core().PostMessage(kCommandHook91, 7);
    Core().PostMessage(kCommandHook92, 0);
    Drain();
    EXPECT_EQ(Game().m_journal, (std::vector<std::string> {"91:7", "92"}));

    // Command 90 has no hook. It is posted before and after /logon to show that the warning
    // depends on the switch.
    Core().PostMessage(90, 0);
    Drain();
    EXPECT_EQ(ReadLog().find("90"), std::string::npos);
    EXPECT_EQ(Game().OnDebugCommand("/logon"), 1u);
    Core().PostMessage(90, 0);
    Drain();
    EXPECT_NE(ReadLog().find(Gbk(u8"警告：一个未响应的系统回调命令:90")), std::string::npos);
}

TEST_F(FacadeCommandTest, DebugCommandsMatchExactly)
{
    struct Case {
        const char *text;
        uint32_t dwHandled;
    };
    // A match needs the same case and no extra spaces, and a bare prefix such as /invalidate is
    // not enough. The rows share one game; those after /endgame are still answered because it only
    // asks the shell to quit.
    const Case cases[] = {
        {"/showsystem", 1}, {"/logon", 1}, {"/logoff", 1}, {"/showfps", 1}, {"/hidefps", 1},
        {"/invalidate need", 1}, {"/invalidate fullscreen", 1}, {"/show invalidatearea", 1},
        {"/hide invalidatearea", 1}, {"/endgame", 1}, {"/showgameset", 1}, {"/starquill", 1},
        {"/LOGON", 0}, {"/logon ", 0}, {" /logon", 0}, {"/invalidate", 0}, {"", 0}, {"hello", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Game().OnDebugCommand(c.text), c.dwHandled);
    }
    EXPECT_EQ(m_shell.m_nQuitRequests, 1);
    EXPECT_EQ(Game().m_journal, (std::vector<std::string> {"hidden"}));
}

TEST_F(FacadeCommandTest, SwitchesFollowTheirCommands)
{
    struct Case {
        const char *text;
        // The game and the renderer are both passed in because the full-screen mode is read from
        // the renderer and the other switches from the game.
        uint32_t (*read)(GameBase &, StandInRenderer &);
        uint32_t dwValue;
    };
    const Case cases[] = {
        {"/logon", [](GameBase &game, StandInRenderer &) { return game.IsLogOn(); }, 1},
        {"/logoff", [](GameBase &game, StandInRenderer &) { return game.IsLogOn(); }, 0},
        {"/showfps", [](GameBase &game, StandInRenderer &) { return game.IsShowFps(); }, 1},
        {"/hidefps", [](GameBase &game, StandInRenderer &) { return game.IsShowFps(); }, 0},
        {"/invalidate fullscreen", [](GameBase &, StandInRenderer &renderer) { return renderer.GetFullScreenMode(); }, 1},
        {"/invalidate need", [](GameBase &, StandInRenderer &renderer) { return renderer.GetFullScreenMode(); }, 0},
        {"/show invalidatearea", [](GameBase &game, StandInRenderer &) { return game.IsShowInvalidArea(); }, 1},
        {"/hide invalidatearea", [](GameBase &game, StandInRenderer &) { return game.IsShowInvalidArea(); }, 0},
    };
    // The rows run in order on one game, with each switch turned on before it is turned off, so an
    // "off" row checks a real change from 1 to 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Game().OnDebugCommand(c.text);
        EXPECT_EQ(c.read(Game(), *m_pRenderer), c.dwValue);
    }
}

TEST_F(FacadeCommandTest, InvalidAreaOverlayOutlinesTheWholeScreenInFullScreenMode)
{
    Game().OnDebugCommand("/invalidate fullscreen");
    Game().OnDebugCommand("/show invalidatearea");
    // The button spans about 110 to 210 by 70 to 170, well away from the borders, so pen pixels at
    // the screen's edge cannot come from its own rectangle.
    MakeButton(160, 120, 100, 100);
    Frame();
    const PixelPlane *pPlane = Host().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    // COLORREF 0x2DFE27 as a pixel.
    const uint32_t kPen = 0xFF27FE2D;
    // The borders carry the pen while the centre and pixel 1,1 do not: the overlay is an outline
    // one pixel wide, not a filled area.
    EXPECT_EQ(pPlane->GetRow(0)[0], kPen);
    EXPECT_EQ(pPlane->GetRow(0)[160], kPen);
    EXPECT_EQ(pPlane->GetRow(239)[319], kPen);
    EXPECT_EQ(pPlane->GetRow(120)[0], kPen);
    EXPECT_NE(pPlane->GetRow(120)[160], kPen);
    EXPECT_NE(pPlane->GetRow(1)[1], kPen);
    EXPECT_EQ(m_window.m_invalidated.back(), (Rect {0, 0, 320, 240}));

    // Switched off, the back surface is shown again, without outlines.
    Game().OnDebugCommand("/hide invalidatearea");
    // A frame with nothing changed repaints nothing, so the screen is invalidated to make the next
    // one draw.
    Game().InvalidateScreen();
    Frame();
    EXPECT_NE(Host().OnPaint()->GetRow(0)[0], kPen);
}

TEST_F(FacadeCommandTest, HitTestUsesStrictHalfSizesAndTurnsThePointerWithTheEntity)
{
    GameEntity *pFlat = Core().CreateEntity(kEntityPlain, "", 100, 100, 21, 11, 0.0, 1, 1, 1.0);
    // Turned by 90 degrees, the half length 20 lies along y and the half height 5 along x. A
    // pointer 15 below or above the centre is inside, one 20 away is on the edge and so outside,
    // and one 15 to the side is beyond 5.
    GameEntity *pTurned = Core().CreateEntity(kEntityPlain, "", 100, 100, 40, 10, 90.0, 1, 1, 1.0);
    struct Case {
        const char *name;
        const GameEntity *pEntity;
        int32_t x, y;
        uint32_t dwOver;
    };
    // Halves of 21 x 11 are 11 and 6: inside is 89 < x < 111, 94 < y < 106.
    const Case cases[] = {
        {"flat inside corner", pFlat, 110, 105, 1},  {"flat right edge", pFlat, 111, 100, 0},
        {"flat left edge", pFlat, 89, 100, 0},        {"flat top inside", pFlat, 90, 95, 1},
        {"flat bottom edge", pFlat, 100, 106, 0},     {"turned along its length", pTurned, 100, 85, 1},
        {"turned at its end", pTurned, 100, 80, 0},   {"turned across its width", pTurned, 115, 100, 0},
        {"turned centre", pTurned, 100, 100, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // IsMouseOver takes no point and relies on this move. Both entities share a centre, so the
        // answer must concern only the entity asked about.
        Game().OnMouseMove(0, c.x, c.y);
        EXPECT_EQ(Game().IsMouseOver(c.pEntity), c.dwOver);
    }
    EXPECT_EQ(Game().IsMouseOver(nullptr), 0u);
}

TEST_F(FacadeCommandTest, EnableButtonAddsWithoutClampAndBindsTheLook)
{
    GameEntity &button = MakeButton(50, 50);
    GameControl *pControl = Core().GetControl(button.GetControlId());
    // This handler is set by hand to show that disabling removes click, press and release but
    // leaves the leave event alone.
    pControl->SetEvent(kEventLeave, 38, 0, 0);
    Game().EnableButton(pControl, 1);
    // Enabling is not idempotent: the second call adds another 0.2 and the alpha passes 1
    // unchecked. One disable then takes 1.4 to 0.8, so it is not the reverse of one enable.
    EXPECT_DOUBLE_EQ(button.GetAlpha(), 1.2);
    Game().EnableButton(pControl, 1);
    EXPECT_DOUBLE_EQ(button.GetAlpha(), 1.4);
    EXPECT_EQ(pControl->GetEvent(kEventClick)->nCommand, 43);
    EXPECT_EQ(pControl->GetEvent(kEventLeftDown)->nCommand, 39);
    EXPECT_EQ(pControl->GetEvent(kEventLeftUp)->nCommand, 40);

    Game().EnableButton(pControl, 0);
    EXPECT_DOUBLE_EQ(button.GetAlpha(), 0.8);
    EXPECT_EQ(pControl->GetEvent(kEventClick), nullptr);
    EXPECT_EQ(pControl->GetEvent(kEventLeftDown), nullptr);
    EXPECT_EQ(pControl->GetEvent(kEventLeftUp), nullptr);
    EXPECT_EQ(pControl->GetEvent(kEventLeave)->nCommand, 38);
}

TEST_F(FacadeCommandTest, MovingOrHidingTheHoveredEntityRefreshesTheHover)
{
    GameEntity &button = MakeButton(50, 50);
    Game().OnMouseMove(0, 50, 50);
    Drain();
    // The pointer rests at 50,50. Two pixels of movement keep the button under it, so the answer
    // is 1 and no command follows; at 200,200 the answer is 0 and the leave command 1003 is sent.
    EXPECT_EQ(Game().MoveEntity(&button, 52, 50), 1u);
    EXPECT_EQ(Drain(), (Commands {}));
    EXPECT_EQ(Game().MoveEntity(&button, 200, 200), 0u);
    EXPECT_EQ(Drain(), (Commands {1003}));
}

TEST_F(FacadeCommandTest, HidingTheHoveredEntityLeavesItAndShowingUnderThePointerEnters)
{
    GameEntity &button = MakeButton(50, 50);
    Game().OnMouseMove(0, 50, 50);
    Drain();
    // The pointer does not move in this test: hiding alone sends the leave, and showing alone
    // sends the enter.
    Game().ShowEntity(&button, 0);
    EXPECT_EQ(Drain(), (Commands {1003}));
    Game().ShowEntity(&button, 1);
    EXPECT_EQ(Drain(), (Commands {1002}));
    Game().ShowEntity(nullptr, 1);
    EXPECT_EQ(Game().MoveEntity(nullptr, 1, 1), 0u);
}

}  // namespace
}  // namespace engine::testing
