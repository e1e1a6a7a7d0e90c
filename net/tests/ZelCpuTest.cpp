#include "net/channel/ZelCpu.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace {

// A thread held to one processor must not spin for its reply: it would keep
// the server and the worker it waits for off that processor.
TEST(ZelCpu, OneProcessorInTheMaskMeansNowhereElseToRun)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    int nFirst = 0;
    while (!CPU_ISSET(nFirst, &all))
        ++nFirst;
    bool bPinned = true, bFree = false;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(nFirst, &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        bPinned = ZelCpuMayRunElsewhere();
        ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
        bFree = ZelCpuMayRunElsewhere();
    }).join();
    EXPECT_FALSE(bPinned);
    EXPECT_EQ(bFree, CPU_COUNT(&all) > 1);
}

}  // namespace
