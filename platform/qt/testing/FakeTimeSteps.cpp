/*
 * Alternates waits for real threads with steps of fake time: RunFakeTimeUntil passes caughtUp to
 * WaitForRealEvent, then reads done(), then advances the clocks, and repeats. The wait polls on
 * the calling thread, so event() runs there, between rounds of Qt's event delivery.
 */
#include "platform/qt/testing/FakeTimeSteps.h"

#include <QCoreApplication>
#include <cstdio>
#include <thread>

namespace platform::testing {

bool WaitForRealEvent(const std::function<bool()> &event)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    for (;;) {
        QCoreApplication::processEvents();
        if (event())
            break;
        if (Clock::now() - started >= kRealEventBound) {
            std::fprintf(stderr, "fake time: a real thread did not answer within %lld s\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kRealEventBound).count()));
            return false;
        }
        // The threads we wait for do not wake Qt's loop: look again soon.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    if (waited >= std::chrono::seconds(1))
        std::fprintf(stderr, "fake time: held %lld ms for a real thread\n", static_cast<long long>(waited.count()));
    return true;
}

bool RunFakeTimeUntil(const FakeTimeSteps &steps, const std::function<bool()> &done, uint32_t dwFakeMs)
{
    // The limit is compared before a step, so the last step may pass it: with 10 ms steps and
    // dwFakeMs 25 the clocks move at 0, 10 and 20, and the run ends at 30.
    for (uint32_t dwPassed = 0;; dwPassed += steps.dwStepMs) {
        if (!WaitForRealEvent(steps.caughtUp))
            return false;
        if (done())
            return true;
        if (dwPassed >= dwFakeMs)
            return false;
        steps.advance(steps.dwStepMs);
    }
}

}  // namespace platform::testing
