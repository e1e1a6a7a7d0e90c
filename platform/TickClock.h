#pragma once
// Milliseconds since boot as a 32-bit count that never reads 0, like the
// tick count the system was built around. Compare ticks by unsigned
// difference: the count wraps after about 49.7 days.
#include <cstdint>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    virtual uint32_t GetTickCount() const = 0;
};

// The real clock (CLOCK_MONOTONIC).
class TickClock : public IClock {
public:
    uint32_t GetTickCount() const override;
};

// The one real clock that the objects without a clock of their own read.
inline const IClock &GetRealClock()
{
    static const TickClock s_clock;
    return s_clock;
}

// A clock that moves only when a test says so.
class ManualClock : public IClock {
public:
    explicit ManualClock(uint32_t dwStart = 1) : m_dwNow(dwStart) {}
    uint32_t GetTickCount() const override { return m_dwNow == 0 ? 1 : m_dwNow; }
    void Advance(uint32_t dwMilliseconds) { m_dwNow += dwMilliseconds; }
    void Set(uint32_t dwNow) { m_dwNow = dwNow; }

private:
    uint32_t m_dwNow;
};

// The process-wide tick count of the real clock.
uint32_t GetTickCount();

// True when tick dwNow has reached dwDue, across a wrap of the count.
inline bool IsTickDue(uint32_t dwNow, uint32_t dwDue)
{
    return static_cast<int32_t>(dwNow - dwDue) >= 0;
}

}  // namespace platform
