#pragma once
// A timer service whose time moves only when a test says so. Timers follow
// the same rules as the real ones (replace on a second set, id 0 legal, the
// 10 ms floor); Advance delivers every tick that falls due, in order of due
// time, straight to the target's OnTimer, as a loop that never falls behind
// would. A target that has gone loses its timers at its next tick.
#include "platform/qt/TimerService.h"

#include <cstdint>
#include <map>
#include <utility>

namespace platform {

class FakeTimerService : public ITimerService {
public:
    bool SetTimer(HWND hWnd, uint32_t nIDEvent, uint32_t uElapse) override;
    bool KillTimer(HWND hWnd, uint32_t nIDEvent) override;

    void Advance(uint32_t uMilliseconds);
    uint64_t GetNow() const { return m_nNow; }
    bool IsTimerRunning(HWND hWnd, uint32_t nIDEvent) const;

private:
    struct Timer {
        uint32_t uPeriod = 0;
        uint64_t nDue = 0;
        uint64_t nOrder = 0;  // set order breaks ties between equal due times
    };
    using Key = std::pair<HWND, uint32_t>;

    bool FindNextDue(uint64_t nUntil, Key &key) const;

    std::map<Key, Timer> m_timers;
    uint64_t m_nNow = 0;
    uint64_t m_nNextOrder = 0;
};

}  // namespace platform
