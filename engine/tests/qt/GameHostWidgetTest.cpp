// The Qt host widget under the offscreen platform: mouse and key events
// become engine events by the Windows rules, and the widget shows exactly
// the engine's present plane.
#include "engine/qt/GameHostWidget.h"
#include "engine/qt/HostEngineShell.h"
#include "engine/qt/HostKeyMap.h"
#include "engine/testing/FacadeTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>

namespace engine::testing {
namespace {

using Commands = std::vector<uint32_t>;

// Fixture with one entity in a 200 x 150 widget. Qt events are sent straight to the widget, the
// engine queues what they cause, and EntityEvents dispatches that queue and returns the commands
// the entity's control posted.
class GameHostWidgetTest : public ResourceTest {
protected:
    // The manual clock is installed before the game is built, and the engine is attached before
    // the widget is shown and started. A failed attach ends SetUp, and gtest then skips the test
    // body.
    void SetUp() override
    {
        ResourceTest::SetUp();
        SetEngineClock(&m_clock);
        ResetLastEngineTime();
        m_pGame = std::make_unique<FakeGame>(std::make_unique<StandInRenderer>(), m_resources);
        m_pWidget = std::make_unique<GameHostWidget>();
        m_pWidget->resize(200, 150);
        m_shell.SetMainWindow(m_pWidget.get());
        SetEngineShell(&m_shell);
        ASSERT_TRUE(m_pWidget->AttachEngine(m_pGame.get()));
        m_pWidget->show();
        m_pWidget->StartEngine();
        m_pEntity = m_pGame->GetGameCore().CreateEntity(kEntityPlain, "", 100, 75, 40, 30, 0.0, 1, 1, 1.0);
        m_pEntity->Attach(m_pGame->GetGameCore().GetRenderer(), 3);
        GameControl *pControl = m_pGame->NewControlForEntity(m_pEntity->GetId(), 0);
        // Event code n posts command 1000 + n, so a command number in an expected list names its
        // event: 1004 is code 4.
        for (uint32_t dwCode = 1; dwCode <= 23; ++dwCode)
            pControl->SetEvent(dwCode, static_cast<int32_t>(1000 + dwCode), 0, 0);
        m_pEntity->Refresh();
        Frame();
        // Throws away what the set-up itself caused, so a test starts with no commands.
        m_pGame->TakeCommands();
    }
    // The widget goes first because it was given a plain pointer to the game. The clock is
    // uninstalled only after both are gone, and before the fixture's m_clock dies.
    void TearDown() override
    {
        m_pWidget.reset();
        m_pGame.reset();
        SetEngineClock(nullptr);
        ResetLastEngineTime();
        ResourceTest::TearDown();
    }

    // Calls the timer handler directly after moving the clock 30 ms, so a frame does not wait for
    // a Qt timer to fire.
    void Frame()
    {
        m_clock.Advance(30);
        m_pWidget->GetDriver().OnFrameTimer();
    }
    // sendEvent delivers before it returns and does no hit test, so a point outside the widget
    // still reaches it. The buttons argument is the state after the event: a release leaves its
    // own button out.
    void SendMouse(QEvent::Type eType, QPoint point, Qt::MouseButton eButton, Qt::MouseButtons buttons)
    {
        QMouseEvent event(eType, QPointF(point), QPointF(m_pWidget->mapToGlobal(point)), eButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(m_pWidget.get(), &event);
    }
    void Click(QPoint point, Qt::MouseButton eButton)
    {
        SendMouse(QEvent::MouseButtonPress, point, eButton, eButton);
        SendMouse(QEvent::MouseButtonRelease, point, eButton, Qt::NoButton);
    }
    // Taking the commands also empties the list, so tests call this to discard earlier events. The
    // range keeps out the screen events, numbered from 2000, and 1001 is dropped as well.
    Commands EntityEvents()
    {
        m_pGame->DispatchMessages();
        Commands all = m_pGame->TakeCommands(), entity;
        for (uint32_t dwCommand : all) {
            if (dwCommand > 1000 && dwCommand < 2000 && dwCommand != 1001)
                entity.push_back(dwCommand);
        }
        return entity;
    }

    platform::ManualClock m_clock {1000};
    ResourceManager m_resources;
    HostEngineShell m_shell;
    std::unique_ptr<FakeGame> m_pGame;
    std::unique_ptr<GameHostWidget> m_pWidget;
    GameEntity *m_pEntity = nullptr;
};

// The move gives 1002 (enter), the press 1004, the release 1005 and then 1008 (click).
TEST_F(GameHostWidgetTest, MouseEventsBecomeEnterPressReleaseAndClick)
{
    SendMouse(QEvent::MouseMove, {100, 75}, Qt::NoButton, Qt::NoButton);
    Click({100, 75}, Qt::LeftButton);
    EXPECT_EQ(EntityEvents(), (Commands {1002, 1004, 1005, 1008}));
}

TEST_F(GameHostWidgetTest, LeftDoubleClickIsASecondPressOthersAreDropped)
{
    SendMouse(QEvent::MouseMove, {100, 75}, Qt::NoButton, Qt::NoButton);
    EntityEvents();
    // Qt's order: press, release, double click, release.
    Click({100, 75}, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonDblClick, {100, 75}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {100, 75}, Qt::LeftButton, Qt::NoButton);
    // The second press shows as 1009 instead of another 1004, and its release adds no second 1005
    // or 1008.
    EXPECT_EQ(EntityEvents(), (Commands {1004, 1005, 1008, 1009, 1002}));

    for (Qt::MouseButton eButton : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(eButton);
        Click({100, 75}, eButton);
        SendMouse(QEvent::MouseButtonDblClick, {100, 75}, eButton, eButton);
        SendMouse(QEvent::MouseButtonRelease, {100, 75}, eButton, Qt::NoButton);
        Commands events = EntityEvents();
        // 1006 is the right button's press and 1019 the middle one's. Two presses were sent, so a
        // count of 1 shows that the double click did not pass as a press.
        uint32_t dwDown = eButton == Qt::RightButton ? 1006 : 1019;
        EXPECT_EQ(std::count(events.begin(), events.end(), dwDown), 1);
    }
}

TEST_F(GameHostWidgetTest, MovesAndReleasesOutsideTheWidgetAreDropped)
{
    SendMouse(QEvent::MouseMove, {100, 75}, Qt::NoButton, Qt::NoButton);
    SendMouse(QEvent::MouseButtonPress, {100, 75}, Qt::LeftButton, Qt::LeftButton);
    EntityEvents();
    // x = 250 lies beyond the 200-pixel width. Neither the move nor the release may change the
    // engine's state, so the position stays at (100, 75) and the left button still counts as held.
    SendMouse(QEvent::MouseMove, {250, 75}, Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {250, 75}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(EntityEvents(), (Commands {}));
    EXPECT_EQ(m_pGame->GetMousePos(), (EnginePoint {100, 75}));
    EXPECT_NE(m_pGame->GetInputState()->dwFlags & kInputLeftHeld, 0u);
    // The leave poll then releases the button, as on Windows.
    QPoint inside = m_pWidget->mapToGlobal(QPoint(100, 75));
    // The cursor source answers in global coordinates. One poll sees the pointer inside and the
    // next sees it 200 pixels further right, outside the widget, which makes a crossing.
    m_pWidget->SetCursorSource([inside] { return inside; });
    m_pWidget->GetDriver().OnInputTimer();
    m_pWidget->SetCursorSource([inside] { return inside + QPoint(200, 0); });
    m_pWidget->GetDriver().OnInputTimer();
    // The release and its click come before 1003, the leave.
    EXPECT_EQ(EntityEvents(), (Commands {1005, 1008, 1003}));
}

TEST_F(GameHostWidgetTest, KeysArriveAsVirtualKeysWithoutAutoRepeatReleases)
{
    for (uint32_t dwCode : {kEventKeyDown, kEventKeyUp})
        m_pGame->SetScreenEvent(dwCode, static_cast<int32_t>(2000 + dwCode), 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
    // An auto-repeating key sends release and press pairs, hence repeatRelease before repeat. Four
    // events go in and three commands come out: the repeated press counts, the repeated release
    // does not.
    for (QKeyEvent *pEvent : {&press, &repeatRelease, &repeat, &release})
        QApplication::sendEvent(m_pWidget.get(), pEvent);
    m_pGame->DispatchMessages();
    EXPECT_EQ(m_pGame->TakeCommands(), (Commands {2022, 2022, 2023}));
    // 0x41 is the Windows virtual key of A.
    EXPECT_EQ(m_pGame->GetInputState()->dwKeyUp, 0x41u);
    EXPECT_EQ(m_pGame->GetInputState()->dwKeyFlags, MakeKeyFlags(false, true));
}

TEST_F(GameHostWidgetTest, WheelFractionsAddUpToOneNotch)
{
    m_pGame->SetScreenEvent(kEventWheelForward, 2017, 0);
    // A notch is 120 units of angle delta. The steps of 40 add up to 40, 80, 120 and 160: the
    // third completes the notch, and the 40 left over must not make a second.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent event(QPointF(100, 75), QPointF(m_pWidget->mapToGlobal(QPoint(100, 75))), QPoint(),
                          QPoint(0, 40), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_pWidget.get(), &event);
    }
    m_pGame->DispatchMessages();
    EXPECT_EQ(m_pGame->TakeCommands(), (Commands {2017}));
}

TEST_F(GameHostWidgetTest, TheWidgetShowsExactlyThePresentPlane)
{
    // Moves the entity from (100, 75) to (130, 85), the pixel read at the end.
    m_pEntity->MoveBy(30, 10);
    m_pEntity->Refresh();
    Frame();
    const PixelPlane *pPlane = m_pWidget->GetDriver().OnPaint();
    ASSERT_NE(pPlane, nullptr);
    QImage shown = m_pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(200, 150));
    // Wraps the plane's memory without copying it, so the plane must stay alive until the
    // comparison. Rows are nWidth * 4 bytes apart.
    QImage plane(reinterpret_cast<const uchar *>(pPlane->pPixels), pPlane->nWidth, pPlane->nHeight,
                 pPlane->nWidth * 4, QImage::Format_RGB32);
    EXPECT_TRUE(shown == plane);
    // Two blank pictures would also be equal, so this makes sure the entity stands out from the
    // background.
    EXPECT_NE(shown.pixel(130, 85), shown.pixel(10, 10));
}

// The driver stops its timers when idle; the widget must start them again
// when this thread queued work (seen on every pass of the event loop, also one
// that never sleeps) and when the pointer crosses the widget's edge.
TEST_F(GameHostWidgetTest, StoppedTimersStartOnQueuedWorkAndOnThePointerCrossingTheEdge)
{
    GameHostDriver &driver = m_pWidget->GetDriver();
    Frame();
    // Nothing is left to do after this frame, so the timer must have stopped. Without that premise
    // the check after the post would prove nothing.
    ASSERT_TRUE(driver.IsFrameTimerPaused());
    m_pGame->GetGameCore().PostMessage(5000, 0);
    // One pass of the event loop, in which the widget has to notice the posted message.
    QCoreApplication::processEvents();
    EXPECT_FALSE(driver.IsFrameTimerPaused());

    // Keeps the polled pointer off the widget for both rows. In the enter row too, it is therefore
    // the event and not the cursor position that has to start the timer.
    m_pWidget->SetCursorSource([] { return QPoint(-1000, -1000); });
    struct Row {
        const char *szName;
        std::function<void()> cross;
    };
    const Row rows[] = {
        {"leave",
         [this] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(m_pWidget.get(), &leave);
         }},
        {"enter",
         [this] {
             QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(m_pWidget->mapToGlobal(QPoint(10, 10))));
             QApplication::sendEvent(m_pWidget.get(), &enter);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.szName);
        // The previous row left the timer running, so each row first polls until it pauses again.
        driver.OnInputTimer();
        ASSERT_TRUE(driver.IsInputTimerPaused());
        row.cross();
        EXPECT_FALSE(driver.IsInputTimerPaused());
    }
}

TEST(HostKeyMapTest, QtKeysBecomeVirtualKeys)
{
    struct Case {
        int nKey;
        Qt::KeyboardModifiers modifiers;
        uint32_t dwCode;
    };
    // The modifiers matter for digits: 5 on the keypad is 0x65, not 0x35 as in the main row.
    // Shifted characters go back to their key, so an exclamation mark gives '1'. Both Return and
    // the keypad's Enter give 0x0D, and an unknown key gives 0.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41},      {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
        {Qt::Key_0, Qt::NoModifier, 0x30},      {Qt::Key_5, Qt::KeypadModifier, 0x65},
        {Qt::Key_F1, Qt::NoModifier, 0x70},     {Qt::Key_F12, Qt::NoModifier, 0x7B},
        {Qt::Key_Left, Qt::NoModifier, 0x25},   {Qt::Key_Down, Qt::NoModifier, 0x28},
        {Qt::Key_Return, Qt::NoModifier, 0x0D}, {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {Qt::Key_Escape, Qt::NoModifier, 0x1B}, {Qt::Key_Space, Qt::NoModifier, 0x20},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'}, {Qt::Key_Comma, Qt::NoModifier, 0xBC},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nKey);
        EXPECT_EQ(TranslateQtKey(c.nKey, c.modifiers), c.dwCode);
    }
    EXPECT_EQ(TranslateCursorId(kCursorHand), Qt::PointingHandCursor);
    EXPECT_EQ(TranslateCursorId(kCursorSizeAll), Qt::SizeAllCursor);
    // Windows mouse flags: left 0x01 + control 0x08 + middle 0x10 = 0x19.
    EXPECT_EQ(MakeMouseFlags(Qt::LeftButton | Qt::MiddleButton, Qt::ControlModifier), 0x19u);
}

}  // namespace
}  // namespace engine::testing
