#include "platform/qt/MessagePort.h"

#include "platform/qt/BlockingWait.h"
#include "platform/qt/HandOver.h"
#include "platform/qt/MessageEvent.h"
#include "platform/qt/MessageTable.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <climits>
#include <deque>

namespace platform {

namespace {

// A thread is handed all of its posted messages before it paints, takes
// input or fires a timer, as on the system the program was written for: a
// chain of posts (the table ready, the game entered, the game started) runs
// to its end before the window's next picture. Qt alone would put the window
// system's events between the links, and a paint of the half-made table
// would then hold up the finished one. The rounds are bounded so that a
// handler that posts to itself for ever still lets the loop run, and on the
// UI thread by the slice (below), so that a storm of posts from another
// thread cannot hold the keyboard and the screen.
constexpr int kMaxDeliveryRounds = 64;
thread_local int t_nDeliveryDepth = 0;
thread_local uint64_t t_nDelivered = 0;

const IClock *g_pDeliveryClock = nullptr;

uint32_t ReadDeliveryClock()
{
    return g_pDeliveryClock != nullptr ? g_pDeliveryClock->GetTickCount() : GetTickCount();
}

bool IsApplicationThread()
{
    QCoreApplication *pApp = QCoreApplication::instance();
    return pApp != nullptr && pApp->thread() == QThread::currentThread();
}

const QEvent::Type kSliceEndType = static_cast<QEvent::Type>(QEvent::registerEventType());

// The UI thread's current slice of delivery and the messages that wait for
// the next one. A slice opens with the first message handed out after the
// loop has turned and posts its end marker behind everything queued then;
// the marker ends the slice once the loop has turned (taken its input and
// painted), see Open. Once a slice is spent, every message that arrives
// joins the waiting ones, behind them, until the marker hands them out in
// the next slice: the order of posting holds throughout.
class DeliverySlice : public QObject {
public:
    ~DeliverySlice() override;

    // The application's slice; made on first use (UI thread only).
    static DeliverySlice &Get();
    // The slice if there is one; nullptr off the UI thread.
    static DeliverySlice *Find();

    // False when the message has to wait for a later slice; it is kept then.
    bool Admit(const MessagePort &port, HeldMessage &msg);
    // Whether posts that follow may still run in this slice.
    bool IsOpenForMore() const { return m_waiting.empty() && !IsSpent(); }
    void CountDelivery() { ++m_nHanded; }
    // Drops the waiting messages of a target that goes away.
    void Forget(HWND hWnd);

protected:
    bool event(QEvent *e) override;

private:
    // Brings the end marker back after a wait: a message of ours, which the
    // wait holds in its order and posts again when it ends.
    class ResumeTarget : public MessageTarget {
    public:
        explicit ResumeTarget(DeliverySlice &slice) : m_slice(slice) {}
        LRESULT OnMessage(UINT, WPARAM, LPARAM, std::unique_ptr<MessagePayload>) override
        {
            m_slice.PostEndMarker();
            return 0;
        }

    private:
        DeliverySlice &m_slice;
    };

    DeliverySlice();
    bool IsSpent() const;
    void Open();
    void PostEndMarker();
    void HandOutWaiting();

    bool m_bOpen = false;
    uint32_t m_dwStart = 0;
    // Passes of the event dispatcher so far, and at the slice's opening.
    uint64_t m_nTurns = 0;
    uint64_t m_nOpenTurn = 0;
    int m_nEarlyMarkers = 0;
    int m_nHanded = 0;
    std::deque<HeldMessage> m_waiting;
    std::unique_ptr<ResumeTarget> m_pResume;
};

QPointer<DeliverySlice> &GetSlicePointer()
{
    static QPointer<DeliverySlice> pSlice;
    return pSlice;
}

DeliverySlice::DeliverySlice() : m_pResume(std::make_unique<ResumeTarget>(*this))
{
    // Each pass of the UI thread's event loop begins with one of these.
    if (QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance()) {
        connect(pDispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++m_nTurns; });
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ++m_nTurns; });
    }
}

// What goes with the slice (the resume target's port, the payloads of the
// waiting messages) may look for the slice as it dies: a port forgets its
// waiting messages through Find. The pointer is cleared first, so none of it
// reaches a slice half taken apart, whatever the order of the members.
DeliverySlice::~DeliverySlice()
{
    QPointer<DeliverySlice> &pSlice = GetSlicePointer();
    if (pSlice.data() == this)
        pSlice.clear();
    m_pResume.reset();
    m_waiting.clear();
}

DeliverySlice &DeliverySlice::Get()
{
    // Parented to the application so that what waits dies with it; made
    // again for a new application (tests).
    QPointer<DeliverySlice> &pSlice = GetSlicePointer();
    if (pSlice.isNull()) {
        pSlice = new DeliverySlice;
        pSlice->setParent(QCoreApplication::instance());
    }
    return *pSlice;
}

DeliverySlice *DeliverySlice::Find()
{
    return IsApplicationThread() ? GetSlicePointer().data() : nullptr;
}

bool DeliverySlice::IsSpent() const
{
    return m_bOpen && m_nHanded >= kMinSliceMessages && ReadDeliveryClock() - m_dwStart >= kDeliverySliceMs;
}

// The marker goes behind everything queued now. A chain of posts handed out
// after it can still bring it within the current pass (each nested pass of
// posted events reaches to the end of the queue), so the marker ends the
// slice only once the loop has turned, or when it has come back early
// twice: without a loop (a test that only sends the posted events) nothing
// turns, and a slice must still end.
void DeliverySlice::Open()
{
    m_bOpen = true;
    m_dwStart = ReadDeliveryClock();
    m_nHanded = 0;
    m_nOpenTurn = m_nTurns;
    m_nEarlyMarkers = 0;
    PostEndMarker();
}

void DeliverySlice::PostEndMarker()
{
    QCoreApplication::postEvent(this, new QEvent(kSliceEndType));
}

bool DeliverySlice::Admit(const MessagePort &port, HeldMessage &msg)
{
    // What reaches a port during a wait is what the wait lets through on
    // purpose (its dialog's texts).
    if (&port == m_pResume->GetPort() || BlockingWait::IsWaiting())
        return true;
    if (!m_waiting.empty() || IsSpent()) {
        m_waiting.push_back(std::move(msg));
        return false;
    }
    if (!m_bOpen)
        Open();
    return true;
}

void DeliverySlice::Forget(HWND hWnd)
{
    std::erase_if(m_waiting, [hWnd](const HeldMessage &msg) { return msg.hWnd == hWnd; });
}

bool DeliverySlice::event(QEvent *e)
{
    if (e->type() != kSliceEndType)
        return QObject::event(e);
    if (m_bOpen && m_nTurns == m_nOpenTurn && m_nEarlyMarkers < 2) {
        ++m_nEarlyMarkers;
        PostEndMarker();
        return true;
    }
    m_bOpen = false;
    if (m_waiting.empty())
        return true;
    // None of our logic runs inside a wait.
    if (BlockingWait::IsWaiting()) {
        PostMessage(m_pResume->GetHandle(), WM_USER, 0, 0);
        return true;
    }
    Open();
    HandOutWaiting();
    return true;
}

void DeliverySlice::HandOutWaiting()
{
    while (!m_waiting.empty() && !IsSpent()) {
        HeldMessage msg = std::move(m_waiting.front());
        m_waiting.pop_front();
        MessagePort *pPort = nullptr;
        {
            auto lock = LockMessageTable();
            pPort = FindMessagePortLocked(msg.hWnd);
        }
        // A target that has gone took its waiting messages with it; only
        // its own thread may destroy it, so it stays valid for the call.
        if (pPort != nullptr)
            pPort->Deliver(msg.message, msg.wParam, msg.lParam, std::move(msg.payload));
    }
}

void DeliverPostedMessages()
{
    // A wait holds our messages back until it ends; delivering them there
    // would only move them to its queue.
    if (t_nDeliveryDepth > 0 || BlockingWait::IsWaiting())
        return;
    DeliverySlice *pSlice = DeliverySlice::Find();
    ++t_nDeliveryDepth;
    for (int i = 0; i < kMaxDeliveryRounds; ++i) {
        if (pSlice != nullptr && !pSlice->IsOpenForMore())
            break;
        const uint64_t nBefore = t_nDelivered;
        QCoreApplication::sendPostedEvents(nullptr, MessageEvent::GetType());
        if (t_nDelivered == nBefore)
            break;
    }
    --t_nDeliveryDepth;
}

}  // namespace

void SetDeliveryClock(const IClock *pClock)
{
    g_pDeliveryClock = pClock;
}

MessagePort::~MessagePort()
{
    if (DeliverySlice *pSlice = DeliverySlice::Find())
        pSlice->Forget(GetHandle());
}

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

void MessagePort::Deliver(UINT message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload)
{
    ++t_nDelivered;
    if (DeliverySlice *pSlice = DeliverySlice::Find())
        pSlice->CountDelivery();
    m_target.OnMessage(message, wParam, lParam, std::move(payload));
    DeliverPostedMessages();
}

bool MessagePort::event(QEvent *e)
{
    TakeHandOver(e);
    if (e->type() == MessageEvent::GetType()) {
        HeldMessage msg = static_cast<MessageEvent *>(e)->TakeMessage();
        if (IsApplicationThread() && !DeliverySlice::Get().Admit(*this, msg))
            return true;
        Deliver(msg.message, msg.wParam, msg.lParam, std::move(msg.payload));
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
