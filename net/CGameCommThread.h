#pragma once
// The relay thread between the channel and the main window.
//
// The channel hands every received message to this object, its sink, on the
// channel's worker thread; the relay thread takes them in arrival order and
// posts each, through the message layer, to the window registered with
// WM_COMM_SETTARGET. A message that arrives before a window is registered,
// whose window is gone, or whose channel id is not the current one of the
// registered channel is dropped (and freed with its payload). The frame
// checks the channel id again: a close on the UI thread can follow the
// relay's check.
//
// The relay also owns the waiting dialog, which lives on the UI thread; the
// relay passes WM_COMM_WAITTEXT on to it.
//
// Threads: Start, Stop and SetChannel on the UI thread; PostThreadMessage
// and OnNetMessage from any thread. The thread's state is shared with it, so
// a thread that had to be left running at Stop never touches freed memory.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "net/CommMessages.h"
#include "net/channel/ZelNetMessage.h"
#include "platform/qt/MessageLayer.h"

class CCommDlg;
class ICommDlgApp;
class ZelSocket;

class CGameCommThread : public IZelMessageSink {
public:
    // How long Stop waits for the thread to end before leaving it running.
    static constexpr std::chrono::milliseconds kQuitWait{1000};

    explicit CGameCommThread(ICommDlgApp &app);
    ~CGameCommThread() override;
    CGameCommThread(const CGameCommThread &) = delete;
    CGameCommThread &operator=(const CGameCommThread &) = delete;

    // Creates the waiting dialog (hidden) and starts the thread. False when
    // the thread cannot be made, runs already or was stopped.
    bool Start();
    // Posts WM_COMM_QUIT and waits up to limit for the thread to end; a
    // thread that does not is detached and the fact logged (false). Messages
    // still queued are freed unprocessed; the dialog is destroyed.
    bool Stop(std::chrono::milliseconds limit = kQuitWait);

    // Queues a thread message (one posted before Start waits for the
    // thread); false, freeing the payload, once the thread has quit.
    bool PostThreadMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                           std::unique_ptr<platform::MessagePayload> payload = {});

    // The channel whose current id a message must carry; nullptr for none
    // (then every message is dropped). It must outlive its registration;
    // Stop ends it.
    void SetChannel(const ZelSocket *pChannel);

    // The channel's sink: queues the message for the relay thread.
    void OnNetMessage(ZelNetMessage &&message) override;

    CCommDlg *GetDialog() const { return m_pDialog.get(); }
    // 0 before Start and after Stop.
    platform::HWND GetDialogHandle() const;

    // Test seam: runs on the relay thread before each network message is
    // forwarded. Set it before Start.
    void SetBeforeForwardHook(std::function<void()> hook);

private:
    struct State;

    static void Run(std::shared_ptr<State> pState);
    static void Dispatch(State &state, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                         std::unique_ptr<platform::MessagePayload> payload);
    static void ForwardNetMessage(State &state, std::unique_ptr<platform::MessagePayload> payload);
    bool WaitForThreadEnd(std::chrono::milliseconds limit);

    ICommDlgApp &m_app;
    std::shared_ptr<State> m_pState;
    std::unique_ptr<CCommDlg> m_pDialog;
    std::thread m_thread;
};
