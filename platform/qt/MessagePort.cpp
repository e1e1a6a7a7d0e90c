#include "platform/qt/MessagePort.h"

#include "platform/qt/HandOver.h"
#include "platform/qt/MessageEvent.h"

#include <QTimerEvent>
#include <climits>

namespace platform {

bool MessagePort::StartWindowTimer(uint32_t nIDEvent, uint32_t uElapse)
{
    StopWindowTimer(nIDEvent);
    int nQtTimerId = startTimer(static_cast<int>(uElapse), Qt::PreciseTimer);
    if (nQtTimerId == 0)
        return false;
    m_timers[nIDEvent] = nQtTimerId;
    return true;
}

bool MessagePort::StopWindowTimer(uint32_t nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return false;
    killTimer(it->second);
    m_timers.erase(it);
    return true;
}

bool MessagePort::IsWindowTimerRunning(uint32_t nIDEvent) const
{
    return m_timers.count(nIDEvent) != 0;
}

bool MessagePort::FindWindowTimer(int nQtTimerId, uint32_t &nIDEvent) const
{
    for (const auto &[nId, nQtId] : m_timers) {
        if (nQtId == nQtTimerId) {
            nIDEvent = nId;
            return true;
        }
    }
    return false;
}

bool MessagePort::event(QEvent *e)
{
    TakeHandOver(e);
    if (e->type() == MessageEvent::GetType()) {
        HeldMessage msg = static_cast<MessageEvent *>(e)->TakeMessage();
        m_target.OnMessage(msg.message, msg.wParam, msg.lParam, std::move(msg.payload));
        return true;
    }
    if (e->type() == TimerFireEvent::GetType()) {
        // The timer may have been killed by a message handled before it.
        uint32_t nIDEvent = static_cast<TimerFireEvent *>(e)->GetTimerId();
        if (IsWindowTimerRunning(nIDEvent))
            m_target.OnTimer(nIDEvent);
        return true;
    }
    if (e->type() == QEvent::Timer) {
        uint32_t nIDEvent = 0;
        if (FindWindowTimer(static_cast<QTimerEvent *>(e)->timerId(), nIDEvent))
            m_target.OnTimer(nIDEvent);
        return true;
    }
    return QObject::event(e);
}

}  // namespace platform
