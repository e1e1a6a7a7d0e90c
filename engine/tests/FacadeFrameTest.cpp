// The host contract and the frame cycle: hook order, timers, frame cadence,
// surfaces, presenting, resizing and clean-up.
#include "engine/render/SceneRenderer.h"
#include "engine/testing/FacadeTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace engine::testing {
namespace {

using Journal = std::vector<std::string>;

TEST_F(FacadeTest, HostRunsTheHooksInContractOrderAndStartsBothTimers)
{
    ASSERT_TRUE(Host().AttachEngine(&Game()));
    EXPECT_EQ(Game().m_journal, (Journal {"attach", "reset", "before init"}));
    EXPECT_EQ(Game().GetFrameInterval(), 30u);
    EXPECT_EQ(Core().GetFrameInterval(), 30u);
    EXPECT_EQ(m_pRenderer->GetBackgroundMode(), kBackgroundFill);
    EXPECT_EQ(Game().GetSettings().nMouseSpeed, 5);
    ASSERT_NE(Game().GetInputDispatcher(), nullptr);

    Host().OnInitialUpdate(320, 240);
    Host().StartEngine(320, 240);
    EXPECT_EQ(Game().m_journal, (Journal {"attach", "reset", "before init", "screen ready", "load common",
                                          "init game data", "game start", "layout"}));
    EXPECT_EQ(Game().GetWindowOrigin(), (EnginePoint {100, 50}));
    // Frame timer id 0 at 1 ms; the input timer under the registry's first id.
    EXPECT_EQ(m_window.m_timers, (std::map<uint32_t, uint32_t> {{0, 1}, {kFirstNewId, 100}}));

    // A second start replaces the input timer and runs the start hooks again.
    Game().m_journal.clear();
    Host().StartEngine(320, 240);
    EXPECT_EQ(Game().m_journal, (Journal {"init game data", "game start", "layout"}));
    EXPECT_EQ(m_window.m_timers, (std::map<uint32_t, uint32_t> {{0, 1}, {kFirstNewId + 1, 100}}));
}

TEST_F(FacadeTest, WithoutInitOnFirstUpdateTheStartSetsTheScreenUpAndSkipsTheLayout)
{
    ASSERT_TRUE(Host().AttachEngine(&Game()));
    Host().SetInitOnFirstUpdate(false);
    Host().OnInitialUpdate(320, 240);
    EXPECT_EQ(Game().IsScreenReady(), 0u);
    Host().StartEngine(320, 240);
    EXPECT_EQ(Game().m_journal, (Journal {"attach", "reset", "before init", "screen ready", "load common",
                                          "init game data", "game start"}));
}

TEST_F(FacadeTest, AttachStopsWhenTheGameRefuses)
{
    Game().m_dwAttachResult = 0;
    EXPECT_FALSE(Host().AttachEngine(&Game()));
    EXPECT_EQ(Game().m_journal, (Journal {"attach"}));
    EXPECT_EQ(Game().GetInputDispatcher(), nullptr);
    EXPECT_EQ(Host().GetEngine(), nullptr);
}

TEST_F(FacadeTest, MessagesDrainOnEveryTickWhileFramesComeEvery30Ms)
{
    StartGame();
    struct Step {
        uint32_t dwAdvance;
        int nFramesAfter;
    };
    // The start's first tick is due (nothing drawn yet); then 10 ms ticks.
    const Step steps[] = {{0, 1}, {10, 1}, {10, 1}, {9, 1}, {1, 2}, {29, 2}, {31, 3}, {100, 4}};
    for (const Step &step : steps) {
        SCOPED_TRACE(m_clock.GetTickCount());
        m_clock.Advance(step.dwAdvance);
        Core().PostMessage(5000, 0);
        Host().OnTimer(kFrameTimerId);
        EXPECT_EQ(Game().TakeCommands(), (std::vector<uint32_t> {5000}));
        EXPECT_EQ(Game().m_nFrames, step.nFramesAfter);
    }
}

TEST_F(FacadeTest, AFrameRepaintsOnlyWhatItDrewAndPresentsTheBackSurface)
{
    StartGame();
    m_window.m_invalidated.clear();
    Host().OnTimer(kFrameTimerId);
    // Nothing changed since the screen was set up: no repaint at all.
    EXPECT_TRUE(m_window.m_invalidated.empty());

    GameEntity &entity = MakeButton(50, 40);
    m_clock.Advance(30);
    Host().OnTimer(kFrameTimerId);
    EXPECT_EQ(m_window.m_invalidated, (std::vector<Rect> {{0, 0, 320, 240}}));
    const PixelPlane *pPlane = Host().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    EXPECT_EQ(pPlane->nWidth, 320);
    EXPECT_NE(pPlane->GetRow(40)[50], pPlane->GetRow(0)[0]);

    // A hidden main window draws nothing.
    m_shell.m_bVisible = false;
    m_window.m_invalidated.clear();
    entity.MoveBy(5, 0);
    entity.Refresh();
    m_clock.Advance(30);
    Host().OnTimer(kFrameTimerId);
    EXPECT_TRUE(m_window.m_invalidated.empty());
}

// The start draws what is queued at once: the window's next paint shows the
// started table without waiting a frame period for the timer.
TEST_F(FacadeTest, TheStartPresentsWhatIsQueuedWithoutATick)
{
    StartGame();
    MakeButton(50, 40);
    m_window.m_invalidated.clear();
    Host().StartEngine(320, 240);
    EXPECT_EQ(m_window.m_invalidated, (std::vector<Rect> {{0, 0, 320, 240}}));
    const PixelPlane *pPlane = Host().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    EXPECT_NE(pPlane->GetRow(40)[50], pPlane->GetRow(0)[0]);
}

TEST_F(FacadeTest, FrameCostIsTheMeanOfAHundredEntriesCountingEmptyOnes)
{
    uint32_t dwMean = 0;
    for (int i = 0; i < 50; ++i)
        dwMean = Host().AverageFrameTime(20);
    EXPECT_EQ(dwMean, 10u);
    for (int i = 0; i < 50; ++i)
        dwMean = Host().AverageFrameTime(20);
    EXPECT_EQ(dwMean, 20u);
    // The ring wraps: the oldest entry goes.
    EXPECT_EQ(Host().AverageFrameTime(120), 21u);
}

TEST_F(FacadeTest, InputTimerReportsEnterAndLeaveOnceAndTicksOnlyInside)
{
    StartGame();
    uint32_t dwInput = Host().GetInputTimerId();
    m_window.m_cursor = {10, 10};  // outside 100,50 - 420,290
    Host().OnTimer(dwInput);
    m_window.m_cursor = {100, 50};  // the corner belongs to the window
    Host().OnTimer(dwInput);
    Host().OnTimer(dwInput);
    m_window.m_cursor = {420, 100};  // the right edge does not
    Host().OnTimer(dwInput);
    Host().OnTimer(dwInput);
    EXPECT_EQ(Game().m_journal, (Journal {"enter view", "leave view"}));
    // Other ids go to the game.
    Host().OnTimer(10000);
    EXPECT_EQ(Game().m_timers, (std::vector<uint32_t> {10000}));
}

TEST_F(FacadeTest, InputBeforeTheScreenIsReadyIsDropped)
{
    ASSERT_TRUE(Host().AttachEngine(&Game()));
    Host().OnMouseMove(0, 30, 40);
    Host().OnLButtonDown(0, 30, 40);
    EXPECT_EQ(Game().GetMousePos(), (EnginePoint {0, 0}));
    Host().OnInitialUpdate(320, 240);
    Host().OnMouseMove(0, 30, 40);
    EXPECT_EQ(Game().GetMousePos(), (EnginePoint {30, 40}));
}

TEST_F(FacadeTest, FixedLogicalSizeStretchesTheFrameAndScalesOnlyMoves)
{
    ASSERT_TRUE(Host().AttachEngine(&Game()));
    Game().SetLogicalSize(160, 120);
    Host().OnInitialUpdate(320, 240);
    Host().StartEngine(320, 240);
    GameEntity &button = MakeButton(80, 60, 20, 20);
    BindScreenEvents();
    m_clock.Advance(30);
    Host().OnTimer(kFrameTimerId);
    const PixelPlane *pPlane = Host().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    EXPECT_EQ(pPlane->nWidth, 320);
    EXPECT_EQ(pPlane->nHeight, 240);
    EXPECT_EQ(m_window.m_invalidated.back(), (Rect {0, 0, 320, 240}));
    // The entity at logical 80,60 shows at device 160,120.
    EXPECT_NE(pPlane->GetRow(120)[160], pPlane->GetRow(5)[5]);

    Host().OnMouseMove(0, 160, 120);
    EXPECT_EQ(Game().GetMousePos(), (EnginePoint {80, 60}));
    Drain();
    // The press carries device coordinates far off the entity; the
    // dispatcher acts at the last move's position all the same.
    Host().OnLButtonDown(0, 300, 200);
    EXPECT_EQ(Drain(), (std::vector<uint32_t> {2004, 1004}));
    EXPECT_EQ(Dispatcher().GetState().dwPressedEntity, button.GetId());
}

// With the scene renderer the screen is held once: the facade presents the
// renderer's back buffer, drawn in place and opaque, at every size.
TEST_F(FacadeTest, TheSceneRenderersBackBufferIsTheBackSurface)
{
    auto pRenderer = std::make_unique<SceneRenderer>(m_resources);
    SceneRenderer &renderer = *pRenderer;
    m_pRenderer = nullptr;
    m_pGame = std::make_unique<FakeGame>(std::move(pRenderer), m_resources);
    StartGame();
    MakeButton(50, 40);
    for (auto [w, h] : {std::pair {320, 240}, std::pair {400, 300}}) {
        SCOPED_TRACE(w);
        Host().OnSize(w, h);
        m_clock.Advance(30);
        Host().OnTimer(kFrameTimerId);
        const PixelPlane *pPlane = Host().OnPaint();
        ASSERT_NE(pPlane, nullptr);
        EXPECT_EQ(pPlane->pPixels, renderer.GetBackBuffer().pPixels);
        EXPECT_EQ(pPlane->nWidth, w);
        for (int32_t y = 0; y < h; y += 7)
            for (int32_t x = 0; x < w; x += 7)
                ASSERT_EQ(pPlane->GetRow(y)[x] >> 24, 0xFFu) << x << "," << y;
    }
}

TEST_F(FacadeTest, ZeroSizedPanesNeitherDivideNorBuildEmptySurfaces)
{
    ASSERT_TRUE(Host().AttachEngine(&Game()));
    Game().SetLogicalSize(160, 120);
    Host().OnInitialUpdate(0, 0);
    EXPECT_EQ(Game().IsScreenReady(), 1u);
    EXPECT_EQ(Game().GetScreenRect(), (Rect {0, 0, 0, 0}));
    // Logical and device widths differ and the device has none: dropped.
    Host().OnMouseMove(0, 10, 10);
    EXPECT_EQ(Game().GetMousePos(), (EnginePoint {0, 0}));

    Host().OnSize(320, 240);
    Host().StartEngine(320, 240);
    m_clock.Advance(30);
    Host().OnTimer(kFrameTimerId);
    const PixelPlane *pPlane = Host().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    EXPECT_EQ(pPlane->nWidth, 320);

    // Collapsing the pane keeps the surfaces and the sizes.
    Host().OnSize(0, 0);
    EXPECT_EQ(Host().OnPaint(), pPlane);
    EXPECT_EQ(Game().GetScreenRect(), (Rect {0, 0, 320, 240}));
    Host().OnMouseMove(0, 160, 120);
    EXPECT_EQ(Game().GetMousePos(), (EnginePoint {80, 60}));
}

TEST_F(FacadeTest, ResizeFollowsTheWindowAndLaysOutAStartedGame)
{
    StartGame();
    m_window.m_windowRect = {30, 20, 670, 500};
    Host().OnSize(640, 480);
    EXPECT_EQ(Game().m_journal, (Journal {"layout"}));
    EXPECT_EQ(Game().GetWindowOrigin(), (EnginePoint {30, 20}));
    EXPECT_EQ(Game().GetSettings().nLogicalWidth, 640);
    m_clock.Advance(30);
    Host().OnTimer(kFrameTimerId);
    ASSERT_NE(Host().OnPaint(), nullptr);
    EXPECT_EQ(Host().OnPaint()->nWidth, 640);
    EXPECT_EQ(Host().OnPaint()->nHeight, 480);
}

TEST_F(FacadeTest, DestroyCleansUpInOrderAndTimersDieOnce)
{
    StartGame();
    MakeButton(50, 50);
    uint32_t dwInput = Host().GetInputTimerId();
    Host().OnDestroy();
    EXPECT_EQ(Game().m_journal, (Journal {"exit"}));
    EXPECT_EQ(m_window.m_killed, (std::vector<uint32_t> {kFrameTimerId, dwInput}));
    EXPECT_TRUE(m_window.m_timers.empty());
    EXPECT_EQ(Core().GetEntityCount(), 0u);
    EXPECT_EQ(Core().GetControlCount(), 0u);
    EXPECT_EQ(Game().GetInputDispatcher(), nullptr);
    EXPECT_EQ(Host().OnPaint(), nullptr);
    // Late timers and a second kill reach nothing.
    Host().OnTimer(kFrameTimerId);
    Host().KillFrameTimers();
    EXPECT_EQ(m_window.m_killed.size(), 2u);
}

TEST_F(FacadeTest, GameMessagesFreeTheirBlockOnlyWhenTheHandlerSaysSo)
{
    StartGame();
    struct Case {
        const char *name;
        uint32_t dwResult;
        bool bFreed;
    };
    const Case cases[] = {{"freed", 1, true}, {"kept", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *pBlock = m_resources.NewMemRes(16);
        Game().m_dwFreeResult = c.dwResult;
        Core().PostMessage(210001, reinterpret_cast<uintptr_t>(pBlock));
        EXPECT_EQ(Drain(), (std::vector<uint32_t> {210001}));
        EXPECT_EQ(m_resources.GetMemResSize(pBlock) == 0, c.bFreed);
        if (!c.bFreed)
            m_resources.FreeMemRes(pBlock);
    }
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A stand-in renderer that says whether anything waits to be drawn; a
// painted frame takes it, as the scene renderer's does.
class IdleRenderer : public StandInRenderer {
public:
    bool HasPending() const override { return m_bScenePending; }
    int32_t Paint(uint32_t dwEngineTime, const PixelPlane &target) override
    {
        m_bScenePending = false;
        return StandInRenderer::Paint(dwEngineTime, target);
    }
    bool m_bScenePending = false;
};

class FrameTimerTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        auto pRenderer = std::make_unique<IdleRenderer>();
        m_pIdle = pRenderer.get();
        m_pRenderer = pRenderer.get();
        m_pGame = std::make_unique<FakeGame>(std::move(pRenderer), m_resources);
        StartGame();
    }
    bool TimerRuns(uint32_t dwId, uint32_t dwPeriodMs) const
    {
        auto it = m_window.m_timers.find(dwId);
        return it != m_window.m_timers.end() && it->second == dwPeriodMs;
    }
    bool FrameTimerSet() const { return TimerRuns(kFrameTimerId, kFrameTimerPeriodMs); }
    bool InputTimerSet() { return TimerRuns(Host().GetInputTimerId(), kInputTimerPeriodMs); }
    // A due frame with nothing queued stops the timer.
    void IdleFrame()
    {
        m_pIdle->m_bScenePending = false;
        m_clock.Advance(100);
        Host().OnTimer(kFrameTimerId);
        ASSERT_EQ(m_window.m_timers.count(kFrameTimerId), 0u);
        ASSERT_TRUE(Host().IsFrameTimerPaused());
    }
    // Input ticks until the timer stops (at most 100); answers how many ran.
    int TicksUntilInputStops()
    {
        int nTicks = 0;
        while (InputTimerSet() && nTicks < 100) {
            Host().OnTimer(Host().GetInputTimerId());
            ++nTicks;
        }
        return nTicks;
    }

    IdleRenderer *m_pIdle = nullptr;
};

uint32_t NeverEnds(GameEntity *, ApplyParams *, GameCore *, uint32_t)
{
    return 0;
}

TEST_F(FrameTimerTest, StopsWithNothingQueuedAndStartsAgainOnWorkOrInput)
{
    ASSERT_TRUE(FrameTimerSet());
    IdleFrame();
    Host().ResumeTimers();
    EXPECT_EQ(m_window.m_timers.count(kFrameTimerId), 0u) << "nothing queued: the idle table sleeps on";

    struct Case {
        const char *szWhat;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a dirty rectangle", [this] { m_pIdle->m_bScenePending = true; }},
        {"a queued engine message", [this] { Core().PostMessage(5000, 0); }},
        {"an animation request", [this] { Core().AddApply(0, ApplyParams {}, NeverEnds, 0, 0, 0, 2); }},
        {"input", [this] { Host().OnMouseMove(0, 5, 5); }},
        {"a key", [this] { Host().OnKeyDown(0x41, 1, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szWhat);
        c.make();
        Host().ResumeTimers();
        EXPECT_TRUE(FrameTimerSet());
        EXPECT_FALSE(Host().IsFrameTimerPaused());
        Game().TakeCommands();
        Game().DispatchMessages();
        Core().ClearApplies();
        IdleFrame();
    }
}

// A paused request changes nothing until game code resumes it, so it alone
// keeps no frames coming; the resume does.
TEST_F(FrameTimerTest, APausedRequestKeepsNoFramesUntilItIsResumed)
{
    ApplyParams params;
    params.dwStepTime = 100;
    const uint32_t dwStartPaused = 1;
    uint32_t dwRequest = Core().AddApply(0, params, NeverEnds, 0, 0, dwStartPaused, 2);
    ASSERT_NE(dwRequest, 0u);
    EXPECT_TRUE(Core().HasRunningWork()) << "pending until a tick takes it";
    IdleFrame();
    EXPECT_TRUE(Core().HasWork());
    EXPECT_FALSE(Core().HasRunningWork());

    ASSERT_EQ(Core().ResumeApply(dwRequest), 1u);
    Host().ResumeTimers();
    EXPECT_TRUE(FrameTimerSet());
    EXPECT_EQ(Core().PauseApply(dwRequest, 0), dwRequest);
    IdleFrame();
}

// A game may animate from its frame hook alone: drawing queued there asks for
// the next frame, and the first frame whose hook queues nothing stops them.
TEST_F(FrameTimerTest, AFrameHookThatDrawsGetsTheNextFrame)
{
    int nDrawingFrames = 3;
    Game().m_frameHook = [&] {
        if (nDrawingFrames-- > 0)
            m_pIdle->m_bScenePending = true;
    };
    for (int n = 1; n <= 3; ++n) {
        m_clock.Advance(100);
        Host().OnTimer(kFrameTimerId);
        ASSERT_EQ(Game().m_nFrames, n);
        EXPECT_TRUE(FrameTimerSet()) << "after drawing frame " << n;
        EXPECT_FALSE(m_pIdle->m_bScenePending) << "the frame drew what its hook queued";
    }
    IdleFrame();
    EXPECT_EQ(Game().m_nFrames, 4);
}

TEST_F(FrameTimerTest, GameTimersRunWhileFramesAreStoppedAndKillingTwiceIsSafe)
{
    IdleFrame();
    Host().OnTimer(10000);
    EXPECT_EQ(Game().m_timers, (std::vector<uint32_t>{10000}));
    EXPECT_FALSE(FrameTimerSet()) << "a timer that changed nothing draws nothing";
    // The stopped timer is not killed a second time, and a new start sets it.
    m_window.m_killed.clear();
    Host().KillFrameTimers();
    EXPECT_EQ(std::count(m_window.m_killed.begin(), m_window.m_killed.end(), kFrameTimerId), 0);
    Host().KillFrameTimers();
    Host().StartEngine(320, 240);
    EXPECT_TRUE(FrameTimerSet());
    EXPECT_FALSE(Host().IsFrameTimerPaused());
}

// The input tick counts the double-click window, the hover delay and a held
// key; with none of them running it stops, and input, the pointer crossing
// the window's edge, or game code that puts an entity under the resting
// pointer start it again.
TEST_F(FrameTimerTest, InputTimerRunsOnlyWhileATickHasSomethingToCount)
{
    m_window.m_cursor = {10, 10};  // outside the window
    EXPECT_EQ(TicksUntilInputStops(), 1) << "outside, only the pointer's return matters";
    EXPECT_TRUE(Host().IsInputTimerPaused());
    Host().ResumeTimers();
    EXPECT_FALSE(InputTimerSet());

    Host().OnPointerCrossed();
    m_window.m_cursor = {150, 100};  // inside
    EXPECT_EQ(TicksUntilInputStops(), 1);
    EXPECT_EQ(Game().m_journal, (Journal {"enter view"}));

    struct Case {
        const char *szWhat;
        std::function<void()> make;
        int nTicks;
    };
    GameEntity &button = MakeButton(50, 50);
    const Case cases[] = {
        {"a move onto an entity: the hover delay", [this] { Host().OnMouseMove(0, 50, 50); },
         int(kDefaultHoverDelay / kInputTickMs) + 1},
        {"a click on it: the double-click window",
         [this] {
             Host().OnLButtonDown(0, 50, 50);
             Host().OnLButtonUp(0, 50, 50);
         },
         int(kDoubleClickWindow / kInputTickMs)},
        {"an entity shown under the resting pointer",
         [this, &button] {
             Game().ShowEntity(&button, 0);
             Game().ShowEntity(&button, 1);
             Host().ResumeTimers();
         },
         int(kDefaultHoverDelay / kInputTickMs) + 1},
        {"a key held until released after 10 ticks",
         [this] {
             Host().OnKeyDown(0x41, 1, 0);
             for (int i = 0; i < 10; ++i)
                 Host().OnTimer(Host().GetInputTimerId());
             Host().OnKeyUp(0x41, 1, 0xC0000000);
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szWhat);
        c.make();
        EXPECT_TRUE(InputTimerSet());
        EXPECT_EQ(TicksUntilInputStops(), c.nTicks);
        EXPECT_TRUE(Host().IsInputTimerPaused());
    }
    Drain();
    EXPECT_EQ(Dispatcher().GetHoveredEntityId(), button.GetId());

    m_window.m_cursor = {10, 10};
    Host().OnPointerCrossed();
    EXPECT_EQ(TicksUntilInputStops(), 1);
    EXPECT_EQ(Game().m_journal, (Journal {"enter view", "leave view"}));
}

}  // namespace
}  // namespace engine::testing
