/*
 * Checks timers set through SetTimer and KillTimer on real Qt timers, and the same rules on
 * FakeTimerService, whose time moves only through Advance(). Ticks arrive at a RecordingTarget,
 * which logs them as "t" and the id, and the tests count or compare those entries. The real-timer
 * tests turn the event loop until enough ticks have come, with 60 seconds as the limit, so they
 * end early when all is well. The free functions use whichever service SetTimerService() installed
 * last, which is shared by the whole process and has to be reset to null.
 */
#include "platform/qt/TimerService.h"

#include "platform/qt/testing/FakeTimerService.h"
#include "RecordingTarget.h"

#include <QElapsedTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace platform {
namespace {

using testing::RecordingTarget;

constexpr uint32_t kNever = 60000;  // a period no test lives to see

TEST(TimerServiceTest, SettingARunningIdReplacesIt)
{
    RecordingTarget target;
    const HWND hWnd = target.GetHandle();
    ASSERT_TRUE(SetTimer(hWnd, 5, 10));
    ASSERT_TRUE(SetTimer(hWnd, 5, kNever));  // the 10 ms timer must be gone
    ASSERT_TRUE(SetTimer(hWnd, 6, 10));
    // Timer 6 is the yardstick: by its fifth tick a surviving 10 ms timer 5 would have ticked as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.CountTicks(6) >= 5; }, 60000));
    EXPECT_EQ(target.CountTicks(5), 0);
    EXPECT_TRUE(KillTimer(hWnd, 5));
    EXPECT_FALSE(KillTimer(hWnd, 5));
}

TEST(TimerServiceTest, TwoTargetsOwnTheSameIdIndependentlyAndIdZeroWorks)
{
    RecordingTarget first;
    RecordingTarget second;
    ASSERT_TRUE(SetTimer(first.GetHandle(), 0, 10));
    ASSERT_TRUE(SetTimer(second.GetHandle(), 0, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.CountTicks(0) >= 2; }, 60000));

    ASSERT_TRUE(KillTimer(first.GetHandle(), 0));
    // Counted after the kill. Three more ticks of the second target then give a timer of the first
    // one time to show itself.
    const int nFirstTicks = first.CountTicks(0);
    const int nSecondTicks = second.CountTicks(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.CountTicks(0) >= nSecondTicks + 3; }, 60000));
    EXPECT_EQ(first.CountTicks(0), nFirstTicks);
}

TEST(TimerServiceTest, PeriodsUnderTenMillisecondsRunAtTen)
{
    RecordingTarget target;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(SetTimer(target.GetHandle(), 1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.CountTicks(1) >= 5; }, 60000));
    // Five ticks of a literal 1 ms timer would take about 5 ms.
    EXPECT_GE(clock.elapsed(), 45);

    struct Row {
        uint32_t uElapse;
        uint32_t uExpected;
    };
    // 0 and 9 are raised to 10, 10 and 11 stay as they are, and the largest unsigned value is cut
    // to the largest signed 32-bit one.
    const Row rows[] = {{0, 10}, {9, 10}, {10, 10}, {11, 11}, {0xFFFFFFFFu, 0x7FFFFFFFu}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.uElapse);
        EXPECT_EQ(ClampTimerPeriod(row.uElapse), row.uExpected);
    }
}

TEST(TimerServiceTest, ATargetThatGoesAwayLosesItsTimers)
{
    auto gone = std::make_unique<RecordingTarget>();
    // The handle is kept beyond its target's life; setting or killing a timer through it must then
    // return false.
    const HWND hGone = gone->GetHandle();
    ASSERT_TRUE(SetTimer(hGone, 3, 10));
    gone.reset();
    EXPECT_FALSE(SetTimer(hGone, 3, 10));
    EXPECT_FALSE(KillTimer(hGone, 3));

    // Has the same id and period as the lost timer, and its three ticks keep the loop turning long
    // enough for a leftover one to fire.
    RecordingTarget witness;
    ASSERT_TRUE(SetTimer(witness.GetHandle(), 3, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return witness.CountTicks(3) >= 3; }, 60000));
}

// Code that sets its timers through the free functions (the widgets, the
// engine's host) runs on a fake once a test installs one.
TEST(TimerServiceTest, AnInstalledServiceTakesTheFreeFunctionsUntilNullRestoresQt)
{
    FakeTimerService fake;
    RecordingTarget target;
    const HWND hWnd = target.GetHandle();
    SetTimerService(&fake);
    EXPECT_EQ(&GetTimerService(), &fake);
    ASSERT_TRUE(SetTimer(hWnd, 4, 50));
    EXPECT_TRUE(fake.IsTimerRunning(hWnd, 4));
    // A period of 50 ms comes due at 50 and at 100, so a single call delivers two ticks.
    fake.Advance(100);
    EXPECT_EQ(target.CountTicks(4), 2);
    EXPECT_TRUE(KillTimer(hWnd, 4));

    // Has to happen while the fake still exists, since it is a local and later tests use the free
    // functions too.
    SetTimerService(nullptr);
    EXPECT_NE(&GetTimerService(), &fake);
    ASSERT_TRUE(SetTimer(hWnd, 5, 10));
    EXPECT_FALSE(fake.IsTimerRunning(hWnd, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.CountTicks(5) >= 1; }, 60000));
    EXPECT_TRUE(KillTimer(hWnd, 5));
}

TEST(FakeTimerServiceTest, FollowsTheRulesOfTheRealTimers)
{
    FakeTimerService timers;
    RecordingTarget first;
    RecordingTarget second;
    const HWND h1 = first.GetHandle();
    const HWND h2 = second.GetHandle();

    ASSERT_TRUE(timers.SetTimer(h1, 0, 1));   // runs at 10 ms
    ASSERT_TRUE(timers.SetTimer(h1, 7, 30));
    ASSERT_TRUE(timers.SetTimer(h1, 7, 25));  // replaces the 30 ms one
    ASSERT_TRUE(timers.SetTimer(h2, 0, 20));

    timers.Advance(9);
    EXPECT_TRUE(first.m_log.empty());
    // In these 25 ms the first target's timer 0 was due at 10 and 20 and its timer 7 at 25, while
    // the second target's timer 0 was due at 20.
    timers.Advance(16);  // now 25
    EXPECT_EQ(first.m_log, (std::vector<std::string>{"t0", "t0", "t7"}));
    EXPECT_EQ(second.m_log, (std::vector<std::string>{"t0"}));

    EXPECT_TRUE(timers.KillTimer(h1, 0));
    EXPECT_FALSE(timers.KillTimer(h1, 0));
    EXPECT_TRUE(timers.IsTimerRunning(h2, 0));
    // Timer 7 comes due again at 50 and the second target's timer 0 at 40; the killed timer adds
    // nothing.
    timers.Advance(25);  // now 50
    EXPECT_EQ(first.m_log, (std::vector<std::string>{"t0", "t0", "t7", "t7"}));
    EXPECT_EQ(second.CountTicks(0), 2);
    EXPECT_EQ(timers.GetNow(), 50u);
}

TEST(FakeTimerServiceTest, HandlersMaySetAndKillTimersAndDeadTargetsDropOut)
{
    struct SelfStopping : RecordingTarget {
        FakeTimerService *pTimers = nullptr;
        // Each tick kills its own timer and starts the next id, so the service's set of timers
        // changes while Advance() is delivering.
        void OnTimer(uint32_t nIDEvent) override
        {
            RecordingTarget::OnTimer(nIDEvent);
            pTimers->KillTimer(GetHandle(), nIDEvent);
            pTimers->SetTimer(GetHandle(), nIDEvent + 1, 10);
        }
    };
    FakeTimerService timers;
    SelfStopping chain;
    chain.pTimers = &timers;
    ASSERT_TRUE(timers.SetTimer(chain.GetHandle(), 1, 10));

    auto gone = std::make_unique<RecordingTarget>();
    const HWND hGone = gone->GetHandle();
    ASSERT_TRUE(timers.SetTimer(hGone, 1, 10));
    gone.reset();

    // A timer set in a handler counts from the tick that set it, not from the end of the call: t1
    // comes at 10, t2 at 20 and t3 at 30. The destroyed target's timer was due at 10 as well and
    // must be dropped.
    timers.Advance(30);
    EXPECT_EQ(chain.m_log, (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_FALSE(timers.IsTimerRunning(hGone, 1));
    EXPECT_FALSE(timers.SetTimer(hGone, 1, 10));
}

}  // namespace
}  // namespace platform
