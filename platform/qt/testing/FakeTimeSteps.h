#pragma once
// Fake time beside real threads. A test that moves fake clocks while a
// stand-in server, the hall link or the relay answers on a thread of its own
// must never let the clocks run ahead of that thread: on a busy machine the
// thread may not run for longer than any fake time-out lasts. So every step
// first waits, on real time with Qt's events delivered, until the real
// threads have done what the steps so far asked of them; only then is the
// test's condition read and the clocks moved.
#include <chrono>
#include <cstdint>
#include <functional>

namespace platform::testing {

// How long a real thread may take over one event before a test gives up:
// only a hang reaches it, however loaded the machine.
constexpr std::chrono::milliseconds kRealEventBound {60000};

// Waits until event() holds, delivering Qt's events before each look; false
// once kRealEventBound has passed. A wait of more than a second is noted on
// stderr with its length, so a slow machine shows in the test's log.
bool WaitForRealEvent(const std::function<bool()> &event);

struct FakeTimeSteps {
    // True when nothing the real threads owe the test is on its way (every
    // request sent has been read, every push sent has been taken).
    std::function<bool()> caughtUp;
    // Moves every fake clock of the fixture by that many milliseconds.
    std::function<void(uint32_t)> advance;
    uint32_t dwStepMs = 10;
};

// Steps fake time until done() holds (true) or dwFakeMs of it have passed
// (false). Before each look at done() and each step the real threads catch
// up; a real thread that never does ends the run with false and a note on
// stderr.
bool RunFakeTimeUntil(const FakeTimeSteps &steps, const std::function<bool()> &done, uint32_t dwFakeMs);

}  // namespace platform::testing
