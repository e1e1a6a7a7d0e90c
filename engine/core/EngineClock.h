#pragma once
// The engine's one millisecond clock. It reads the platform tick count (never
// 0, wraps after 2^32 ms), so every comparison of two readings must be an
// unsigned difference. UI thread only.
#include "platform/TickClock.h"

#include <cstdint>

namespace engine {

// The host view picks its frame timer from this mode; 1 means late steps are
// not caught up. Nothing changes it.
constexpr uint32_t kEngineClockMode = 1;

uint32_t GetClockMode();
// Reads the clock and remembers the value for GetLastEngineTime.
uint32_t GetEngineTime();
// The value of the last GetEngineTime, 0 before the first one.
uint32_t GetLastEngineTime();

// Tests drive the engine with a clock of their own; nullptr restores the real
// one. The clock is not owned.
void SetEngineClock(const platform::IClock *pClock);
// Forgets the last reading (a new engine, or a test, starts from 0).
void ResetLastEngineTime();

}  // namespace engine
