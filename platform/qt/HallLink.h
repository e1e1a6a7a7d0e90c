#pragma once
// The program's end of the hall link: the window messages to and from the
// hall client over a Unix-domain stream socket (frames in HallLinkFrame.h).
//
// "The hall window exists" means the link is up. Sends wait for the hall's
// reply through BlockingWait (on the UI thread the waiting dialog stays live
// and our own messages are held back); posts do not wait. A reader thread
// takes the hall's frames: a WM_COPYDATA whose dwData has a handler installed
// with SetCopyDataHandler is handed to that handler on the reader thread
// (the signature answer, which the UI thread is blocked waiting for); every
// other message is posted through the message layer to its target window, or
// to the receiver when the target is not one of ours. A send from the hall is
// acknowledged as soon as its message is queued.
#include "platform/qt/HallLinkFrame.h"
#include "platform/qt/MessageLayer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace platform {

// The hall's WM_COPYDATA as it reaches the UI thread: dwData and the bytes.
struct HallCopyData : MessagePayload {
    uint32_t dwData = 0;
    std::vector<uint8_t> bytes;
};

class HallLink {
public:
    using CopyDataHandler = std::function<void(std::span<const uint8_t> bytes)>;

    HallLink();
    ~HallLink();
    HallLink(const HallLink &) = delete;
    HallLink &operator=(const HallLink &) = delete;

    // $MJ_HALL_SOCKET, else $XDG_RUNTIME_DIR/mjhall-<hall window>.sock, else
    // the same name in the temporary directory.
    static std::string GetSocketPath(uint32_t dwHallWindow);

    bool Connect(const std::string &strPath);
    void Close();
    bool IsConnected() const { return m_bConnected.load(); }

    // Where hall messages go whose target is not a window of ours.
    void SetReceiver(HWND hWnd) { m_hReceiver.store(hWnd); }
    // Installs before Connect; runs on the reader thread.
    void SetCopyDataHandler(uint32_t dwData, CopyDataHandler handler);

    // Sends and waits up to uTimeoutMs for the reply. False when the link is
    // down, the write fails or no reply came in time.
    bool Send(uint32_t dwTarget, UINT message, uint32_t wParam, uint32_t lParam, uint32_t dwData,
              std::span<const uint8_t> bytes, uint32_t uTimeoutMs, uint32_t *pdwResult = nullptr);
    bool Post(uint32_t dwTarget, UINT message, uint32_t wParam, uint32_t lParam);

private:
    void RunReader();
    void ReadFrames(HallLinkFrameReader &reader);
    void HandleFrame(HallLinkFrame &frame);
    void DeliverToUiThread(HallLinkFrame &frame);
    bool WriteFrame(const HallLinkFrame &frame);
    void MarkDown();

    int m_fd = -1;
    int m_fdWake = -1;
    std::thread m_reader;
    std::atomic<bool> m_bConnected { false };
    std::atomic<HWND> m_hReceiver { 0 };
    std::atomic<uint32_t> m_dwNextSeq { 1 };
    std::mutex m_writeLock;
    std::mutex m_replyLock;
    // Sends waiting for their reply: seq -> result once it came.
    std::map<uint32_t, std::optional<uint32_t>> m_replies;
    std::map<uint32_t, CopyDataHandler> m_handlers;
};

}  // namespace platform
