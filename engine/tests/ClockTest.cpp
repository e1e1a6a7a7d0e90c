/*
 * Steps a hand-set clock to check that the core keeps the last time it read and that frames fall
 * due by elapsed time. Later expectations build on earlier readings.
 */
#include "engine/tests/CoreTestSupport.h"

namespace engine::testing {
namespace {

using ClockTest = CoreTest;

TEST_F(ClockTest, LastEngineTimeIsZeroUntilTheFirstReadThenTheReadValue)
{
    EXPECT_EQ(GetClockMode(), 1u);
    EXPECT_EQ(GetLastEngineTime(), 0u);
    m_clock.Set(123456);
    EXPECT_EQ(GetEngineTime(), 123456u);
    m_clock.Advance(50);
    EXPECT_EQ(GetLastEngineTime(), 123456u) << "reading the last time does not read the clock";
    EXPECT_EQ(Core().GetTime(), 123506u);
    EXPECT_EQ(GetLastEngineTime(), 123506u);
}

TEST_F(ClockTest, RealClockNeverReadsZero)
{
    // A null clock drops the hand-set one, so this reading comes from the real clock.
    SetEngineClock(nullptr);
    EXPECT_NE(GetEngineTime(), 0u);
}

TEST_F(ClockTest, FrameDueByUnsignedDifferenceAcrossTheWrap)
{
    Core().SetFrameInterval(30);
    struct Step {
        uint32_t dwNow;
        uint32_t dwDue;
    } steps[] = {
        {0xFFFFFFF0u, 1},  // first frame: last frame 0
        {0xFFFFFFFFu, 0},  // 15 ms later
        {12, 0},           // 28 ms after the last frame, across the wrap
        {14, 1},           // 30 ms across the wrap: due
        {40, 0},
        {44, 1},
    };
    // The difference runs from the last due frame, not from the last step: 40 - 14 = 26 is early,
    // 44 - 14 = 30 is due.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.dwNow);
        m_clock.Set(step.dwNow);
        EXPECT_EQ(Core().IsFrameDue(), step.dwDue);
        EXPECT_EQ(Core().GetNow(), step.dwNow);
    }
}

}  // namespace
}  // namespace engine::testing
