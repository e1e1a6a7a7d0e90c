// The input dispatcher's scenarios, driven through the facade over the
// stand-in renderer's hit test. Entity controls post 1000 + event code,
// the screen control 2000 + event code.
#include "engine/testing/FacadeTestSupport.h"

namespace engine::testing {
namespace {

using Commands = std::vector<uint32_t>;

// Starts the game and binds the screen's events after the base set-up, so that each test sees both
// the screen's and the entities' commands.
class InputDispatchTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        StartGame();
        BindScreenEvents();
    }
    void Move(int32_t x, int32_t y) { Game().OnMouseMove(0, x, y); }
    // One tick stands for 100 ms of the input timer.
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Game().OnInputTick(0);
    }
    // Only the entity events (1000 + code) of a drain.
    Commands DrainEntity()
    {
        // Drain empties the queue, so the screen events dropped here can't be checked by a later
        // call.
        Commands all = Drain(), entity;
        for (uint32_t dwCommand : all) {
            if (dwCommand < 2000)
                entity.push_back(dwCommand);
        }
        return entity;
    }
};

TEST_F(InputDispatchTest, PressOnAReleaseOnBClicksNothingAndBEntersAfterwards)
{
    GameEntity &a = MakeButton(50, 50);
    GameEntity &b = MakeButton(150, 50);
    // No drag binding: the pointer may leave A.
    Core().GetControl(a.GetControlId())->SetEvent(kEventLeftDrag, 0, 0, 0);
    Move(50, 50);
    Drain();
    // The zeros are not used as the pointer position: the press lands on A because the last move
    // went there.
    Game().OnLButtonDown(0, 0, 0);
    EXPECT_EQ(Drain(), (Commands {2004, 1004}));
    Move(150, 50);
    // A leaves; B's enter is held back while the press belongs to A.
    EXPECT_EQ(Drain(), (Commands {2001, 2010, 2003, 1003}));
    // No 5 or 8 for B: the refresh gives it its enter instead.
    Game().OnLButtonUp(0, 0, 0);
    EXPECT_EQ(Drain(), (Commands {2005, 2008, 2001, 1002}));
    EXPECT_EQ(Dispatcher().GetState().dwHoveredEntity, b.GetId());
    EXPECT_EQ(Dispatcher().GetState().dwPressedEntity, 0u);
}

// While the button is held the dragged entity gets just event 10, even with the pointer over the
// other button at 150. The release still clicks it at 300, far outside its area. The last step,
// 150 to 300, gives nDx = 150.
TEST_F(InputDispatchTest, ADragKeepsTheHoverOnTheDraggedEntity)
{
    GameEntity &a = MakeButton(50, 50);
    MakeButton(150, 50);
    Move(50, 50);
    Game().OnLButtonDown(0, 0, 0);
    Drain();
    for (int x : {80, 150, 300}) {
        SCOPED_TRACE(x);
        Move(x, 50);
        EXPECT_EQ(DrainEntity(), (Commands {1010}));
        EXPECT_EQ(Dispatcher().GetState().dwHoveredEntity, a.GetId());
    }
    // The state carried the move's difference.
    EXPECT_EQ(Dispatcher().GetState().nDx, 150);
    Game().OnLButtonUp(0, 0, 0);
    EXPECT_EQ(DrainEntity(), (Commands {1005, 1008}));
}

// Four ticks after the first click a second press is still a double click, event 9 in place of 4;
// five ticks make it a new press. A move of a single pixel in between has the same effect.
TEST_F(InputDispatchTest, DoubleClickNeedsAStillPointerAndFewerThanFiveTicks)
{
    struct Case {
        const char *name;
        int nTicks;
        bool bMoveBetween;
        Commands second;
    };
    const Case cases[] = {
        {"300 ms, still", 3, false, {2009, 1009}},
        {"400 ms, still", 4, false, {2009, 1009}},
        {"500 ms, still", 5, false, {2004, 1004}},
        {"300 ms, moved", 3, true, {2004, 1004}},
    };
    int32_t x = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the previous case's button first; each case then gets a new button 70 further
        // right, away from the earlier ones.
        Move(5, 5);
        MakeButton(x, 50);
        Move(x, 50);
        Game().OnLButtonDown(0, 0, 0);
        Game().OnLButtonUp(0, 0, 0);
        Drain();
        Ticks(c.nTicks);
        if (c.bMoveBetween) {
            Move(x + 1, 50);
            Drain();
        }
        Game().OnLButtonDown(0, 0, 0);
        EXPECT_EQ(Drain(), c.second);
        Game().OnLButtonUp(0, 0, 0);
        Drain();
        x += 70;
    }
}

// The release that ends a double click posts neither 5 nor 8 to the entity, just a new enter, so a
// handler sees one click and one double click.
TEST_F(InputDispatchTest, ReleaseAfterADoubleClickReEntersInsteadOfClicking)
{
    MakeButton(50, 50);
    Move(50, 50);
    Game().OnLButtonDown(0, 0, 0);
    Game().OnLButtonUp(0, 0, 0);
    Ticks(2);
    Game().OnLButtonDown(0, 0, 0);
    Drain();
    Game().OnLButtonUp(0, 0, 0);
    EXPECT_EQ(DrainEntity(), (Commands {1002}));
}

// The count must pass the delay: 1500 ms is 15 ticks, so the hover fires on the 16th, and 500 ms
// fires on the 6th. It fires once per stay. After it, a move within the entity sends 13 to the
// screen alone, while leaving sends it to both.
TEST_F(InputDispatchTest, HoverFiresAfter1500MsThenMovesAndLeavesCarryIt)
{
    MakeButton(50, 50);
    Move(50, 50);
    Drain();
    Ticks(15);
    EXPECT_EQ(Drain(), (Commands {}));
    Ticks(1);
    EXPECT_EQ(Drain(), (Commands {2012, 1012}));
    Ticks(5);
    EXPECT_EQ(Drain(), (Commands {}));
    Move(52, 50);
    EXPECT_EQ(Drain(), (Commands {2001, 2013, 1001}));
    Move(200, 200);
    EXPECT_EQ(Drain(), (Commands {2001, 2013, 2003, 1003, 1013}));

    // The game's shorter delay: tick 6.
    Game().SetHoverDelay(500);
    Move(50, 50);
    Drain();
    Ticks(5);
    EXPECT_EQ(DrainEntity(), (Commands {}));
    Ticks(1);
    EXPECT_EQ(DrainEntity(), (Commands {1012}));
}

// The focus control has commands of its own, 3021 to 3023, and each follows the screen's event.
// Ticks 1 to 5 after a key goes down are silent, then each tick repeats the held event. The
// release ends that and moves the key from dwKeyDown to dwKeyUp.
TEST_F(InputDispatchTest, KeyHeldRepeatsFromTheSixthTickUntilReleased)
{
    GameControl *pFocus = Core().NewControl();
    pFocus->SetEvent(kEventKeyDown, 3022, 0, 0);
    pFocus->SetEvent(kEventKeyHeld, 3021, 0, 0);
    pFocus->SetEvent(kEventKeyUp, 3023, 0, 0);
    Core().SetFocusControl(pFocus->GetId());
    Game().OnKeyDown(0x41, 1, 0x1E0001);
    EXPECT_EQ(Drain(), (Commands {2022, 3022}));
    Ticks(5);
    EXPECT_EQ(Drain(), (Commands {}));
    Ticks(2);
    EXPECT_EQ(Drain(), (Commands {2021, 3021, 2021, 3021}));
    EXPECT_EQ(Dispatcher().GetState().dwKeyFlags, 0x1E0001u | kKeyHeldFlag);
    // An auto-repeated down restarts the count.
    Game().OnKeyDown(0x41, 1, 0x401E0001);
    Drain();
    Ticks(5);
    EXPECT_EQ(Drain(), (Commands {}));
    Game().OnKeyUp(0x41, 1, 0xC01E0001);
    EXPECT_EQ(Drain(), (Commands {2023, 3023}));
    EXPECT_EQ(Dispatcher().GetState().dwKeyDown, 0u);
    EXPECT_EQ(Dispatcher().GetState().dwKeyUp, 0x41u);
    Ticks(10);
    EXPECT_EQ(Drain(), (Commands {}));
}

TEST_F(InputDispatchTest, LeavingTheWindowWithTheButtonHeldReleasesAndLeaves)
{
    // The timer reads the window's cursor, so the first call runs with the cursor inside and the
    // second finds it gone. The held press is finished first, with release and click, and then the
    // entity is left; otherwise it would stay pressed with no pointer over it.
    MakeButton(50, 50);
    m_window.m_cursor = {150, 100};
    Host().OnTimer(Host().GetInputTimerId());
    Move(50, 50);
    Game().OnLButtonDown(0, 0, 0);
    Drain();
    m_window.m_cursor = {0, 0};
    Host().OnTimer(Host().GetInputTimerId());
    EXPECT_EQ(Drain(), (Commands {2005, 2008, 1005, 1008, 2001, 2003, 1003}));
    EXPECT_EQ(Game().GetMousePos(), (EnginePoint {kPointerGone, kPointerGone}));
    EXPECT_EQ(Dispatcher().GetState().dwHoveredEntity, 0u);
}

// A middle click doesn't hold the hover, so the move to the second button gives a leave and an
// enter at once.
TEST_F(InputDispatchTest, AfterAMiddleClickTheNextEntityEnters)
{
    MakeButton(50, 50);
    MakeButton(150, 50);
    Move(50, 50);
    Game().OnMButtonDown(0, 0, 0);
    Game().OnMButtonUp(0, 0, 0);
    EXPECT_EQ(DrainEntity(), (Commands {1002, 1001, 1019, 1020}));
    Move(150, 50);
    EXPECT_EQ(DrainEntity(), (Commands {1003, 1002, 1001}));
}

// The activated window gets the wheel although the pointer is over the other button. A delta of
// -240 still posts one event, not two, and a delta of 0 posts none.
TEST_F(InputDispatchTest, WheelGoesToTheScreenAndTheTopWindowNotTheHoveredEntity)
{
    GameEntity &window = MakeButton(200, 150, 60, 40, kFocusLayer);
    MakeButton(50, 50);
    Core().ActivateControl(window.GetControlId());
    Drain();
    Move(50, 50);
    Drain();
    Game().OnMouseWheel(0, 120, 0, 0);
    Game().OnMouseWheel(0, -240, 0, 0);
    Game().OnMouseWheel(0, 0, 0, 0);
    EXPECT_EQ(Drain(), (Commands {2017, 1017, 2018, 1018}));
}

TEST_F(InputDispatchTest, AHoveredEntityDeletedMeanwhileIsNotFollowed)
{
    GameEntity &a = MakeButton(50, 50);
    GameControl *pControl = Core().GetControl(a.GetControlId());
    // With this flag, deleting the control takes the entity with it, so the dispatcher is left
    // with the id of an entity that no longer exists.
    pControl->SetFlags(kControlOwnsEntity);
    Move(50, 50);
    Drain();
    // Control and entity go while the entity is hovered.
    Core().DeleteControl(pControl->GetId());
    // Twenty ticks pass the hover delay, yet the deleted entity must get neither a hover nor the
    // move and click that follow.
    Ticks(20);
    Move(52, 50);
    Game().OnLButtonDown(0, 0, 0);
    Game().OnLButtonUp(0, 0, 0);
    EXPECT_EQ(DrainEntity(), (Commands {}));
    GameEntity &b = MakeButton(52, 50);
    Game().OnMouseMove(0, 53, 50);
    EXPECT_EQ(DrainEntity(), (Commands {1002, 1001}));
    EXPECT_EQ(Dispatcher().GetState().dwHoveredEntity, b.GetId());
}

TEST_F(InputDispatchTest, EventStateCarriesTheHoveredControlAndPointer)
{
    GameEntity &a = MakeButton(50, 50);
    // With 0 here the message parameters outlive DispatchMessages and can be read below; the loop
    // at the end then has to free them.
    Game().m_dwFreeResult = 0;
    Move(45, 52);
    Game().DispatchMessages();
    ASSERT_FALSE(Game().m_messages.empty());
    // The screen's event comes first in the list, so the entity's enter is at index 1.
    const EngineMessage &enter = Game().m_messages[1];
    ASSERT_EQ(enter.dwCommand, 1002u);
    const InputState *pState = Core().GetInputStateParam(enter.param);
    ASSERT_NE(pState, nullptr);
    EXPECT_EQ(pState->dwHoveredControl, a.GetControlId());
    EXPECT_EQ(pState->nX, 45);
    EXPECT_EQ(pState->geometry.nCenterX, 50);
    for (const EngineMessage &message : Game().m_messages)
        Core().FreeMessageParam(message);
    Game().m_messages.clear();
}

}  // namespace
}  // namespace engine::testing
