/*
 * Tests that tick readings are never zero and that due times compare properly across the 32-bit
 * wrap.
 */
#include "platform/TickClock.h"

#include <gtest/gtest.h>

namespace {

TEST(TickClockTest, RealClockNeverReadsZeroAndDoesNotGoBack)
{
    platform::TickClock clock;
    uint32_t dwFirst = clock.GetTickCount();
    uint32_t dwSecond = clock.GetTickCount();
    EXPECT_NE(dwFirst, 0u);
    EXPECT_TRUE(platform::IsTickDue(dwSecond, dwFirst));
}

TEST(TickClockTest, ManualClockSkipsZeroAcrossTheWrap)
{
    platform::ManualClock clock(0xFFFFFFFFu);
    clock.Advance(1);
    EXPECT_EQ(clock.GetTickCount(), 1u);
    clock.Advance(1);
    // The first step wrapped to zero, which reads as 1; the second lands on 1 itself, so the
    // reading stands still.
    EXPECT_EQ(clock.GetTickCount(), 1u);
}

TEST(TickClockTest, DueComparisonSurvivesTheWrap)
{
    EXPECT_TRUE(platform::IsTickDue(5u, 0xFFFFFFF0u));
    EXPECT_FALSE(platform::IsTickDue(0xFFFFFFF0u, 5u));
    EXPECT_TRUE(platform::IsTickDue(100u, 100u));
}

}  // namespace
