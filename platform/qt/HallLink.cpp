/*
 * Exchanges framed window messages with the hall over a socket. A reader thread polls the socket
 * and a wake descriptor, stores replies where Send waits for them, and gives other frames to a
 * registered handler or posts them to a window. Send and Post write from the caller's thread,
 * sharing a write lock with the reader's own replies. Once the link fails it is marked down and
 * waiting senders give up; Close stops the reader before it closes the descriptors.
 */
#include "platform/qt/HallLink.h"

#include "platform/qt/BlockingWait.h"
#include "platform/EventWake.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

// What the program answers to a send from the hall: it was taken.
constexpr uint32_t kSendTaken = 1;
constexpr size_t kReadChunkBytes = 16 * 1024;

std::string GetEnv(const char *pName)
{
    const char *pValue = std::getenv(pName);
    return pValue != nullptr ? std::string(pValue) : std::string();
}

}  // namespace

HallLink::HallLink() = default;

HallLink::~HallLink()
{
    Close();
}

std::string HallLink::GetSocketPath(uint32_t dwHallWindow)
{
    // An explicit path wins, then the runtime directory, then the temporary one: window 1234 gives
    // mjhall-1234.sock in either directory.
    std::string strExplicit = GetEnv("MJ_HALL_SOCKET");
    if (!strExplicit.empty())
        return strExplicit;
    std::string strName = "mjhall-" + std::to_string(dwHallWindow) + ".sock";
    std::string strRuntime = GetEnv("XDG_RUNTIME_DIR");
    if (!strRuntime.empty())
        return (std::filesystem::path(strRuntime) / strName).string();
    std::error_code error;
    return (std::filesystem::temp_directory_path(error) / strName).string();
}

void HallLink::SetCopyDataHandler(uint32_t dwData, CopyDataHandler handler)
{
    // The reader thread looks in this map without a lock, so register handlers before Connect.
    m_handlers[dwData] = std::move(handler);
}

bool HallLink::Connect(const std::string &strPath)
{
    Close();
    m_fd = ConnectHallLink(strPath);
    if (m_fd < 0)
        return false;
    // The reader polls both descriptors and loops only while m_bConnected is true, so all three
    // are set before it starts.
    m_fdWake = platform::OpenEventWake();
    if (m_fdWake < 0) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    m_bConnected.store(true);
    m_reader = std::thread(&HallLink::RunReader, this);
    return true;
}

void HallLink::Close()
{
    // The reader is joined before the descriptors close, so it cannot poll a closed or reused one.
    // A handler must not call Close: the thread would join itself.
    if (m_reader.joinable()) {
        platform::SignalEventWake(m_fdWake);
        m_reader.join();
    }
    m_bConnected.store(false);
    if (m_fd >= 0)
        close(m_fd);
    if (m_fdWake >= 0)
        close(m_fdWake);
    m_fd = -1;
    m_fdWake = -1;
}

void HallLink::MarkDown()
{
    // Leaves the descriptors open, as the reader may still be using them; Close releases them.
    m_bConnected.store(false);
    BlockingWait::Wake();
}

void HallLink::RunReader()
{
    HallLinkFrameReader reader;
    while (m_bConnected.load()) {
        pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_fdWake, POLLIN, 0 } };
        int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // The poll has no timeout, so past this line it is the socket that has data, a hang-up or
        // an error for recv to answer.
        if (n < 0 || fds[1].revents != 0)
            break;
        ReadFrames(reader);
    }
    MarkDown();
}

void HallLink::ReadFrames(HallLinkFrameReader &reader)
{
    uint8_t chunk[kReadChunkBytes];
    ssize_t n = recv(m_fd, chunk, sizeof(chunk), 0);
    if (n < 0 && errno == EINTR)
        return;
    if (n <= 0) {
        MarkDown();
        return;
    }
    reader.Append(std::span<const uint8_t>(chunk, size_t(n)));
    HallLinkFrame frame;
    while (reader.Next(frame))
        HandleFrame(frame);
    // A hall that breaks the framing cannot be understood any more; treat it
    // as gone, which ends the program through the watchdog.
    if (reader.IsBroken())
        MarkDown();
}

void HallLink::HandleFrame(HallLinkFrame &frame)
{
    if (frame.eKind == HallLinkKind::Reply) {
        {
            std::lock_guard<std::mutex> lock(m_replyLock);
            auto it = m_replies.find(frame.dwSeq);
            if (it == m_replies.end())
                return;  // late, or never asked for
            it->second = frame.dwLParam;
        }
        BlockingWait::Wake();
        return;
    }
    bool bSend = frame.eKind == HallLinkKind::Send;
    uint32_t dwSeq = frame.dwSeq;
    auto it = frame.dwMessage == WM_COPYDATA ? m_handlers.find(frame.dwData) : m_handlers.end();
    // A handler runs on the reader thread. It must not call Send, whose reply only this thread can
    // read.
    if (it != m_handlers.end())
        it->second(frame.bytes);
    else
        DeliverToUiThread(frame);
    // Answered as soon as the frame is handed over; a posted message may not have been handled
    // yet.
    if (bSend) {
        HallLinkFrame reply;
        reply.eKind = HallLinkKind::Reply;
        reply.dwSeq = dwSeq;
        reply.dwLParam = kSendTaken;
        WriteFrame(reply);
    }
}

void HallLink::DeliverToUiThread(HallLinkFrame &frame)
{
    HWND hTarget = IsWindow(frame.dwTarget) ? frame.dwTarget : m_hReceiver.load();
    auto pData = std::make_unique<HallCopyData>();
    pData->dwData = frame.dwData;
    pData->bytes = std::move(frame.bytes);
    PostMessage(hTarget, frame.dwMessage, frame.dwWParam, LPARAM(frame.dwLParam), std::move(pData));
}

bool HallLink::WriteFrame(const HallLinkFrame &frame)
{
    std::vector<uint8_t> bytes = EncodeHallLinkFrame(frame);
    std::lock_guard<std::mutex> lock(m_writeLock);
    if (!m_bConnected.load() || m_fd < 0)
        return false;
    if (WriteHallLinkBytes(m_fd, bytes))
        return true;
    MarkDown();
    return false;
}

bool HallLink::Send(uint32_t dwTarget, UINT message, uint32_t wParam, uint32_t lParam, uint32_t dwData,
                    std::span<const uint8_t> bytes, uint32_t uTimeoutMs, uint32_t *pdwResult)
{
    HallLinkFrame frame;
    frame.eKind = HallLinkKind::Send;
    frame.dwSeq = m_dwNextSeq.fetch_add(1);
    frame.dwTarget = dwTarget;
    frame.dwMessage = message;
    frame.dwWParam = wParam;
    frame.dwLParam = lParam;
    frame.dwData = dwData;
    frame.bytes.assign(bytes.begin(), bytes.end());
    if (frame.bytes.size() > kMaxHallLinkBytes)
        return false;
    uint32_t dwSeq = frame.dwSeq;
    {
        // Entered before the write, because the reply can arrive before WriteFrame returns;
        // HandleFrame drops replies without an entry.
        std::lock_guard<std::mutex> lock(m_replyLock);
        m_replies[dwSeq] = std::nullopt;
    }
    bool bReplied = false;
    auto takeReply = [&] {
        std::lock_guard<std::mutex> lock(m_replyLock);
        const std::optional<uint32_t> &result = m_replies[dwSeq];
        if (result) {
            if (pdwResult != nullptr)
                *pdwResult = *result;
            bReplied = true;
        }
        // A lost link ends the wait too; bReplied tells the two apart.
        return bReplied || !m_bConnected.load();
    };
    if (WriteFrame(frame))
        BlockingWait::Wait(takeReply, uTimeoutMs);
    std::lock_guard<std::mutex> lock(m_replyLock);
    // After a timeout this makes a late reply count as unknown.
    m_replies.erase(dwSeq);
    return bReplied;
}

bool HallLink::Post(uint32_t dwTarget, UINT message, uint32_t wParam, uint32_t lParam)
{
    HallLinkFrame frame;
    frame.eKind = HallLinkKind::Post;
    frame.dwSeq = m_dwNextSeq.fetch_add(1);
    frame.dwTarget = dwTarget;
    frame.dwMessage = message;
    frame.dwWParam = wParam;
    frame.dwLParam = lParam;
    // True means written, not handled: no reply is awaited.
    return WriteFrame(frame);
}

}  // namespace platform
