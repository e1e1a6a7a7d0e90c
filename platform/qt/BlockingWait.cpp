/*
 * Lets the UI thread wait while events other than user input keep flowing. An application-wide
 * filter, WaitHold, takes messages and window timers addressed to a MessagePort out of that flow
 * and posts them again later, so that apart from the waiting dialog's their handlers do not run
 * inside the wait. Wait and Pump both bracket their event processing with Enter and Leave; the
 * outermost Wait releases at once, while Pump leaves the release to a marker event. A thread other
 * than the UI thread just sleeps and polls.
 */
#include "platform/qt/BlockingWait.h"

#include "platform/WaitPump.h"
#include "platform/qt/HandOver.h"
#include "platform/qt/MessageEvent.h"
#include "platform/qt/MessagePort.h"
#include "platform/qt/MessageTable.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The longest the UI thread stays blocked without processing events.
constexpr uint32_t kWaitSliceMs = 20;

// Wait knows when it is over. Pump cannot tell whether its caller's loop will pump again, so its
// release waits for the event loop.
enum class WaitEnd { Now, WhenBackInEventLoop };

bool IsUiThread()
{
    QCoreApplication *pApp = QCoreApplication::instance();
    return pApp != nullptr && pApp->thread() == QThread::currentThread();
}

// Holds our events back while the UI thread waits. It also receives the
// marker that ends a hold begun by Pump once the event loop runs again.
class WaitHold : public QObject {
public:
    void Enter();
    void Leave(WaitEnd end);
    bool IsActive() const { return m_nDepth > 0; }

    QPointer<QWidget> m_pDialog;

protected:
    bool eventFilter(QObject *pWatched, QEvent *e) override;
    bool event(QEvent *e) override;

private:
    struct DueTimer {
        HWND hWnd;
        uint32_t nIDEvent;
    };

    bool IsForWaitingDialog(const MessagePort *pPort) const;
    void HoldTimer(HWND hWnd, uint32_t nIDEvent);
    void Release();
    void RequestRelease();

    // Counts nested waits. Between a Pump and its release the depth is 0 while m_bFiltering stays
    // true, so events are still being held.
    int m_nDepth = 0;
    bool m_bFiltering = false;
    bool m_bDraining = false;
    bool m_bReleaseRequested = false;
    std::deque<HeldMessage> m_held;
    std::vector<DueTimer> m_due;
};

const QEvent::Type kReleaseEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

WaitHold &GetHold()
{
    // Parented to the application so it dies with it; made again for a new
    // application (tests).
    static QPointer<WaitHold> pHold;
    if (pHold.isNull()) {
        pHold = new WaitHold;
        pHold->setParent(QCoreApplication::instance());
    }
    return *pHold;
}

void WaitHold::Enter()
{
    if (!m_bFiltering) {
        QCoreApplication::instance()->installEventFilter(this);
        m_bFiltering = true;
    }
    ++m_nDepth;
}

void WaitHold::Leave(WaitEnd end)
{
    if (--m_nDepth > 0)
        return;
    if (end == WaitEnd::Now)
        Release();
    else
        RequestRelease();
}

void WaitHold::RequestRelease()
{
    if (m_bReleaseRequested)
        return;
    m_bReleaseRequested = true;
    QCoreApplication::postEvent(this, new QEvent(kReleaseEventType));
}

bool WaitHold::event(QEvent *e)
{
    if (e->type() != kReleaseEventType)
        return QObject::event(e);
    // Cleared even when the depth is not 0, or the later Leave would take a marker as pending and
    // never post one.
    m_bReleaseRequested = false;
    // Reached inside a later pump: that pump's Leave asks again.
    if (m_nDepth == 0)
        Release();
    return true;
}

bool WaitHold::IsForWaitingDialog(const MessagePort *pPort) const
{
    // While Release drains, the dialog's messages are held too, so that no handler runs with the
    // message table locked.
    if (m_bDraining || m_pDialog.isNull())
        return false;
    for (QObject *p = pPort->GetTarget().GetOwner(); p != nullptr; p = p->parent()) {
        if (p == m_pDialog.data())
            return true;
    }
    return false;
}

void WaitHold::HoldTimer(HWND hWnd, uint32_t nIDEvent)
{
    // One entry per window and id: a timer that falls due five times during the wait fires once
    // afterwards.
    auto same = [&](const DueTimer &t) { return t.hWnd == hWnd && t.nIDEvent == nIDEvent; };
    if (std::none_of(m_due.begin(), m_due.end(), same))
        m_due.push_back({hWnd, nIDEvent});
}

bool WaitHold::eventFilter(QObject *pWatched, QEvent *e)
{
    TakeHandOver(e);
    const QEvent::Type type = e->type();
    if (type != MessageEvent::GetType() && type != TimerFireEvent::GetType() && type != QEvent::Timer)
        return false;
    // Events for other objects, such as the QTimer that ends a slice, pass.
    auto *pPort = dynamic_cast<MessagePort *>(pWatched);
    if (pPort == nullptr || IsForWaitingDialog(pPort))
        return false;
    if (type == MessageEvent::GetType()) {
        m_held.push_back(static_cast<MessageEvent *>(e)->TakeMessage());
    } else if (type == TimerFireEvent::GetType()) {
        HoldTimer(pPort->GetHandle(), static_cast<TimerFireEvent *>(e)->GetTimerId());
    } else {
        uint32_t nIDEvent = 0;
        // A Qt timer id unknown to the port is not one of our window timers, so Qt delivers it.
        if (!pPort->FindWindowTimer(static_cast<QTimerEvent *>(e)->timerId(), nIDEvent))
            return false;
        HoldTimer(pPort->GetHandle(), nIDEvent);
    }
    return true;
}

void WaitHold::Release()
{
    // Under the table lock no other thread can post, so the messages still
    // queued are drained into the hold and everything goes back in one
    // unbroken run, in the order it was first posted, ahead of any later post.
    auto lock = LockMessageTable();
    // The filter must still be installed here: it moves what is drained to the end of m_held
    // instead of letting it reach its port.
    m_bDraining = true;
    QCoreApplication::sendPostedEvents(nullptr, MessageEvent::GetType());
    QCoreApplication::sendPostedEvents(nullptr, TimerFireEvent::GetType());
    m_bDraining = false;
    QCoreApplication::instance()->removeEventFilter(this);
    m_bFiltering = false;

    std::deque<HeldMessage> held = std::move(m_held);
    std::vector<DueTimer> due = std::move(m_due);
    m_held.clear();
    m_due.clear();
    for (HeldMessage &msg : held)
        PostHeldMessageLocked(std::move(msg));
    for (const DueTimer &timer : due) {
        // A timer whose window has no port any more is dropped.
        if (MessagePort *pPort = FindMessagePortLocked(timer.hWnd))
            QCoreApplication::postEvent(pPort, new TimerFireEvent(timer.nIDEvent));
    }
}

// Blocks in the event dispatcher until something arrives or uMs has passed.
void SleepInDispatcher(QTimer &wake, uint32_t uMs)
{
    // The timer bounds the sleep, since WaitForMoreEvents alone would block until some event came.
    wake.start(static_cast<int>(uMs));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    wake.stop();
}

bool PollOffUiThread(const std::function<bool()> &done, uint32_t uTimeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Tested before the time is, so a timeout of 0 still checks once and the last slice can
        // succeed.
        if (done())
            return true;
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start).count();
        if (elapsed >= uTimeoutMs)
            return false;
        // A timeout of 50 ms sleeps about 20, 20 and 10 ms.
        uint64_t uSlice = std::min<uint64_t>(kWaitSliceMs, uTimeoutMs - elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(uSlice));
    }
}

}  // namespace

bool BlockingWait::Wait(const std::function<bool()> &done, uint32_t uTimeoutMs)
{
    if (!IsUiThread())
        return PollOffUiThread(done, uTimeoutMs);
    WaitHold &hold = GetHold();
    hold.Enter();
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    clock.start();
    bool bDone = false;
    for (;;) {
        // Events first, so that done() sees the result of what was already queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        bDone = done();
        const qint64 nElapsed = clock.elapsed();
        if (bDone || nElapsed >= uTimeoutMs)
            break;
        SleepInDispatcher(wake, std::min<uint64_t>(kWaitSliceMs, uTimeoutMs - nElapsed));
    }
    hold.Leave(WaitEnd::Now);
    return bDone;
}

void BlockingWait::Pump()
{
    if (!IsUiThread())
        return;
    WaitHold &hold = GetHold();
    hold.Enter();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    hold.Leave(WaitEnd::WhenBackInEventLoop);
}

void BlockingWait::InstallWaitPump()
{
    SetWaitPump(&BlockingWait::Pump);
}

void BlockingWait::RegisterWaitingDialog(QWidget *pDialog)
{
    GetHold().m_pDialog = pDialog;
}

void BlockingWait::Wake()
{
    QCoreApplication *pApp = QCoreApplication::instance();
    if (pApp == nullptr)
        return;
    // Waking a dispatcher is allowed from any thread; a waiter off the UI thread sleeps on to the
    // end of its slice.
    if (QAbstractEventDispatcher *pDispatcher = pApp->thread()->eventDispatcher())
        pDispatcher->wakeUp();
}

bool BlockingWait::IsWaiting()
{
    // False between a Pump and its release, when the depth is already 0.
    return IsUiThread() && GetHold().IsActive();
}

}  // namespace platform
