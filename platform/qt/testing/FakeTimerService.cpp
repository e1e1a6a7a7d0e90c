/*
 * Keeps timers in a map by window and id, and plays them against a time that Advance alone moves.
 * Advance asks FindNextDue for the earliest tick within its span, sets the time to it and calls
 * the target's OnTimer, whose handler may come back into SetTimer or KillTimer.
 */
#include "platform/qt/testing/FakeTimerService.h"

#include "platform/qt/MessagePort.h"
#include "platform/qt/MessageTable.h"

namespace platform {

bool FakeTimerService::SetTimer(HWND hWnd, uint32_t nIDEvent, uint32_t uElapse)
{
    if (!IsWindow(hWnd))
        return false;
    uint32_t uPeriod = ClampTimerPeriod(uElapse);
    m_timers[{hWnd, nIDEvent}] = Timer{uPeriod, m_nNow + uPeriod, m_nNextOrder++};
    return true;
}

bool FakeTimerService::KillTimer(HWND hWnd, uint32_t nIDEvent)
{
    return m_timers.erase({hWnd, nIDEvent}) != 0;
}

bool FakeTimerService::IsTimerRunning(HWND hWnd, uint32_t nIDEvent) const
{
    return m_timers.count({hWnd, nIDEvent}) != 0;
}

bool FakeTimerService::FindNextDue(uint64_t nUntil, Key &key) const
{
    const Timer *pBest = nullptr;
    for (const auto &[k, timer] : m_timers) {
        if (timer.nDue > nUntil)
            continue;
        if (pBest == nullptr || timer.nDue < pBest->nDue ||
            (timer.nDue == pBest->nDue && timer.nOrder < pBest->nOrder)) {
            pBest = &timer;
            key = k;
        }
    }
    return pBest != nullptr;
}

void FakeTimerService::Advance(uint32_t uMilliseconds)
{
    const uint64_t nUntil = m_nNow + uMilliseconds;
    Key key;
    // Found afresh after every tick: a handler may set or kill timers.
    while (FindNextDue(nUntil, key)) {
        Timer &timer = m_timers[key];
        m_nNow = timer.nDue;
        // Rearmed before OnTimer, since a handler that kills this timer leaves the reference
        // dangling. Counting from the due time keeps the rhythm: a 30 ms timer set at 0 ticks at
        // 30, 60 and 90 during Advance(100).
        timer.nDue += timer.uPeriod;
        MessagePort *pPort = nullptr;
        {
            auto lock = LockMessageTable();
            pPort = FindMessagePortLocked(key.first);
        }
        if (pPort == nullptr) {
            m_timers.erase(key);
            continue;
        }
        pPort->GetTarget().OnTimer(key.second);
    }
    m_nNow = nUntil;
}

}  // namespace platform
