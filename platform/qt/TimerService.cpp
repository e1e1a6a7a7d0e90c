#include "platform/qt/TimerService.h"

#include "platform/qt/MessagePort.h"
#include "platform/qt/MessageTable.h"

#include <QThread>
#include <atomic>
#include <climits>

namespace platform {

namespace {

// The port of hWnd when it lives on this thread: only then may we touch its
// timers, and only then can it not vanish under us.
MessagePort *FindLocalPort(HWND hWnd)
{
    MessagePort *pPort = nullptr;
    {
        auto lock = LockMessageTable();
        pPort = FindMessagePortLocked(hWnd);
    }
    if (pPort == nullptr || pPort->thread() != QThread::currentThread())
        return nullptr;
    return pPort;
}

}  // namespace

uint32_t ClampTimerPeriod(uint32_t uElapse)
{
    if (uElapse < kMinTimerPeriodMs)
        return kMinTimerPeriodMs;
    // Qt takes the period as an int.
    return uElapse > static_cast<uint32_t>(INT_MAX) ? static_cast<uint32_t>(INT_MAX) : uElapse;
}

bool QtTimerService::SetTimer(HWND hWnd, uint32_t nIDEvent, uint32_t uElapse)
{
    MessagePort *pPort = FindLocalPort(hWnd);
    return pPort != nullptr && pPort->StartWindowTimer(nIDEvent, ClampTimerPeriod(uElapse));
}

bool QtTimerService::KillTimer(HWND hWnd, uint32_t nIDEvent)
{
    MessagePort *pPort = FindLocalPort(hWnd);
    return pPort != nullptr && pPort->StopWindowTimer(nIDEvent);
}

namespace {

std::atomic<ITimerService *> g_pInstalledService{nullptr};

}  // namespace

ITimerService &GetTimerService()
{
    static QtTimerService qtService;
    ITimerService *pService = g_pInstalledService.load();
    return pService != nullptr ? *pService : qtService;
}

void SetTimerService(ITimerService *pService)
{
    g_pInstalledService.store(pService);
}

}  // namespace platform
