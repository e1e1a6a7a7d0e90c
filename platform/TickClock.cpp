/*
 * Turns the monotonic clock into a 32-bit millisecond count for the free function and TickClock.
 */
#include "platform/TickClock.h"

#include <ctime>

namespace platform {

uint32_t GetTickCount()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t qwMilliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits: 4294967296 ms becomes 0 and is answered as 1.
    uint32_t dwTicks = static_cast<uint32_t>(qwMilliseconds);
    // Callers use 0 as "never happened".
    return dwTicks == 0 ? 1 : dwTicks;
}

uint32_t TickClock::GetTickCount() const
{
    return platform::GetTickCount();
}

}  // namespace platform
