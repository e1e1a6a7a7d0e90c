#include "engine/core/EngineClock.h"

namespace engine {

namespace {

const platform::IClock *g_pClock = nullptr;
uint32_t g_dwLastEngineTime = 0;

}  // namespace

uint32_t GetClockMode()
{
    return kEngineClockMode;
}

uint32_t GetEngineTime()
{
    uint32_t dwNow = g_pClock != nullptr ? g_pClock->GetTickCount() : platform::GetTickCount();
    // 0 means "not yet" to every reader of the time; a clock must never give it.
    if (dwNow == 0)
        dwNow = 1;
    g_dwLastEngineTime = dwNow;
    return dwNow;
}

uint32_t GetLastEngineTime()
{
    return g_dwLastEngineTime;
}

void SetEngineClock(const platform::IClock *pClock)
{
    g_pClock = pClock;
}

void ResetLastEngineTime()
{
    g_dwLastEngineTime = 0;
}

}  // namespace engine
