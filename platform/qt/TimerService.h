#pragma once
// Window timers: each belongs to a target and is keyed by the caller's id, as
// a Windows timer id belongs to its window. Setting an id that runs already
// on that target restarts it with the new period; id 0 is an id like any
// other; periods under 10 ms run at 10 ms, the shortest a Windows timer
// delivers; a target that goes away loses its timers. The target's OnTimer
// is called on its own thread.
#include "platform/qt/MessageLayer.h"

#include <cstdint>

namespace platform {

// The shortest period a timer runs at, in milliseconds.
constexpr uint32_t kMinTimerPeriodMs = 10;

uint32_t ClampTimerPeriod(uint32_t uElapse);

class ITimerService {
public:
    virtual ~ITimerService() = default;
    // False when hWnd is not a live target.
    virtual bool SetTimer(HWND hWnd, uint32_t nIDEvent, uint32_t uElapse) = 0;
    // False when that timer does not run.
    virtual bool KillTimer(HWND hWnd, uint32_t nIDEvent) = 0;
};

// Timers on the Qt event loop of the target's thread; called on that thread.
// A tick that falls due while BlockingWait holds the UI thread is delivered
// once after the wait.
class QtTimerService : public ITimerService {
public:
    bool SetTimer(HWND hWnd, uint32_t nIDEvent, uint32_t uElapse) override;
    bool KillTimer(HWND hWnd, uint32_t nIDEvent) override;
};

// The service every SetTimer and KillTimer below goes to: the one installed
// with SetTimerService, else the process's Qt timer service.
ITimerService &GetTimerService();

// Installs the service behind SetTimer and KillTimer for the whole process
// (tests install a FakeTimerService); nullptr restores the Qt one. The caller
// keeps the service alive while it is installed. Timers set on the previous
// service stay with it.
void SetTimerService(ITimerService *pService);

inline bool SetTimer(HWND hWnd, uint32_t nIDEvent, uint32_t uElapse)
{
    return GetTimerService().SetTimer(hWnd, nIDEvent, uElapse);
}

inline bool KillTimer(HWND hWnd, uint32_t nIDEvent)
{
    return GetTimerService().KillTimer(hWnd, nIDEvent);
}

}  // namespace platform
