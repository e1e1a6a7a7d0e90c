#include "net/CGameCommThread.h"

#include "net/CCommDlg.h"
#include "net/channel/ZelLog.h"
#include "net/channel/ZelSocket.h"
#include "platform/MessageQueue.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>

namespace {

struct ThreadMessage {
    platform::UINT message = 0;
    platform::WPARAM wParam = 0;
    platform::LPARAM lParam = 0;
    std::unique_ptr<platform::MessagePayload> payload;
};

}  // namespace

struct CGameCommThread::State {
    platform::MessageQueue<ThreadMessage> queue;
    std::atomic<bool> bStopping{false};
    // Written before the thread starts, read only by it afterwards.
    platform::HWND hDialog = 0;
    std::function<void()> beforeForward;
    // The relay thread's own.
    platform::HWND hTarget = 0;

    std::mutex channelLock;
    const ZelSocket *pChannel = nullptr;

    std::mutex endLock;
    std::condition_variable ended;
    bool bEnded = false;

    bool IsCurrentChannel(uint32_t dwChannelId)
    {
        std::lock_guard<std::mutex> guard(channelLock);
        return pChannel != nullptr && dwChannelId != 0 && pChannel->GetChannelId() == dwChannelId;
    }
};

CGameCommThread::CGameCommThread(ICommDlgApp &app) : m_app(app), m_pState(std::make_shared<State>())
{
}

CGameCommThread::~CGameCommThread()
{
    Stop();
}

bool CGameCommThread::Start()
{
    if (m_thread.joinable() || m_pDialog != nullptr || m_pState->bStopping)
        return false;
    m_pDialog = std::make_unique<CCommDlg>(m_app);
    m_pState->hDialog = m_pDialog->GetHandle();
    try {
        m_thread = std::thread(&CGameCommThread::Run, m_pState);
    } catch (const std::system_error &) {
        m_pDialog.reset();
        m_pState->hDialog = 0;
        return false;
    }
    return true;
}

bool CGameCommThread::Stop(std::chrono::milliseconds limit)
{
    State &state = *m_pState;
    bool bEnded = true;
    if (m_thread.joinable()) {
        PostThreadMessage(WM_COMM_QUIT, 0, 0);
        bEnded = WaitForThreadEnd(limit);
    }
    // From here on the queue refuses posts and Start refuses to run again.
    state.bStopping = true;
    state.queue.Stop();
    if (bEnded && m_thread.joinable()) {
        m_thread.join();
    } else if (!bEnded) {
        // Nothing safe can end a thread from outside: it is left to finish
        // on its own, on state it co-owns, with its queue emptied and no
        // channel to look at.
        SetChannel(nullptr);
        m_thread.detach();
        ZelLog::Log("CGameCommThread: the relay thread did not end within %lld ms; left running",
                    static_cast<long long>(limit.count()));
    }
    m_pDialog.reset();
    return bEnded;
}

bool CGameCommThread::WaitForThreadEnd(std::chrono::milliseconds limit)
{
    State &state = *m_pState;
    std::unique_lock<std::mutex> lock(state.endLock);
    return state.ended.wait_for(lock, limit, [&] { return state.bEnded; });
}

bool CGameCommThread::PostThreadMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                        std::unique_ptr<platform::MessagePayload> payload)
{
    return m_pState->queue.Post(ThreadMessage{message, wParam, lParam, std::move(payload)});
}

void CGameCommThread::SetChannel(const ZelSocket *pChannel)
{
    std::lock_guard<std::mutex> guard(m_pState->channelLock);
    m_pState->pChannel = pChannel;
}

void CGameCommThread::OnNetMessage(ZelNetMessage &&message)
{
    PostThreadMessage(WM_NETMESSAGE, 0, 0, std::make_unique<NetMessagePayload>(std::move(message)));
}

platform::HWND CGameCommThread::GetDialogHandle() const
{
    return m_pDialog != nullptr ? m_pDialog->GetHandle() : 0;
}

void CGameCommThread::SetBeforeForwardHook(std::function<void()> hook)
{
    m_pState->beforeForward = std::move(hook);
}

void CGameCommThread::Run(std::shared_ptr<State> pState)
{
    State &state = *pState;
    for (;;) {
        // A stop stops the queue, which wakes this wait at once: an idle
        // relay sleeps without waking.
        std::optional<ThreadMessage> item = state.queue.Wait();
        if (!item) {
            if (state.bStopping)
                break;
            continue;
        }
        if (item->message == WM_COMM_QUIT)
            break;
        Dispatch(state, item->message, item->wParam, item->lParam, std::move(item->payload));
    }
    // What is still queued dies here, unprocessed; later posts are refused.
    state.queue.Stop();
    {
        std::lock_guard<std::mutex> guard(state.endLock);
        state.bEnded = true;
    }
    state.ended.notify_all();
}

void CGameCommThread::Dispatch(State &state, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                               std::unique_ptr<platform::MessagePayload> payload)
{
    switch (message) {
    case WM_COMM_SETTARGET:
        state.hTarget = static_cast<platform::HWND>(wParam);
        break;
    case WM_NETMESSAGE:
        ForwardNetMessage(state, std::move(payload));
        break;
    case WM_COMM_WAITTEXT:
        // A dialog that has gone frees the text with the post.
        platform::PostMessage(state.hDialog, WM_COMM_WAITTEXT, 0, lParam, std::move(payload));
        break;
    default:
        break;
    }
}

void CGameCommThread::ForwardNetMessage(State &state, std::unique_ptr<platform::MessagePayload> payload)
{
    auto *pMessage = dynamic_cast<NetMessagePayload *>(payload.get());
    if (pMessage == nullptr || state.hTarget == 0 || !state.IsCurrentChannel(pMessage->value.header.dwChannelId))
        return;
    if (state.beforeForward)
        state.beforeForward();
    // A target that has gone frees the message with the post.
    platform::PostMessage(state.hTarget, WM_NETMESSAGE, 0, 0, std::move(payload));
}
