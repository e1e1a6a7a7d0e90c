#include "platform/qt/MessagePort.h"

#include "platform/qt/BlockingWait.h"
#include "platform/qt/HandOver.h"
#include "platform/qt/MessageEvent.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <climits>

namespace platform {

namespace {

// A thread is handed all of its posted messages before it paints, takes
// input or fires a timer, as on the system the program was written for: a
// chain of posts (the table ready, the game entered, the game started) runs
// to its end before the window's next picture. Qt alone would put the window
// system's events between the links, and a paint of the half-made table
// would then hold up the finished one. The rounds are bounded so that a
// handler that posts to itself for ever still lets the loop run.
constexpr int kMaxDeliveryRounds = 64;
thread_local int t_nDeliveryDepth = 0;
thread_local uint64_t t_nDelivered = 0;

void DeliverPostedMessages()
{
    // A wait holds our messages back until it ends; delivering them there
    // would only move them to its queue.
    if (t_nDeliveryDepth > 0 || BlockingWait::IsWaiting())
        return;
    ++t_nDeliveryDepth;
    for (int i = 0; i < kMaxDeliveryRounds; ++i) {
        const uint64_t nBefore = t_nDelivered;
        QCoreApplication::sendPostedEvents(nullptr, MessageEvent::GetType());
        if (t_nDelivered == nBefore)
            break;
    }
    --t_nDeliveryDepth;
}

}  // namespace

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
        ++t_nDelivered;
        m_target.OnMessage(msg.message, msg.wParam, msg.lParam, std::move(msg.payload));
        DeliverPostedMessages();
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
