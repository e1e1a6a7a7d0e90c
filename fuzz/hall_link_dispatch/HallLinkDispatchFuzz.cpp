// The hall's side of the hall link as the program meets it: the input is the
// byte stream the hall writes into the socket. The program's application
// connects its real link, whose reader thread answers sends, completes the
// signature request and posts every other message to the window the
// application registered; that window routes the hall's payloads as the
// main frame does. A stream that breaks the framing takes the link down.
#include "fuzz/common/FuzzApplication.h"
#include "fuzz/common/ScratchFile.h"
#include "platform/qt/HallLink.h"
#include "platform/qt/HallLinkFrame.h"
#include "platform/qt/MessageLayer.h"
#include "shell/CHallMessageRouter.h"
#include "shell/testing/FakeHallPayloadTarget.h"
#include "shell/testing/TestGameApp.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <span>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A full table's snapshot is some 24 KiB; a few of them make a session.
constexpr size_t kMaxInputBytes = 64 * 1024;
// The last frame of every input: its reply tells that the link has handled
// every frame before it.
constexpr uint32_t kSentinelSeq = 0xFFFFFFFFu;
// Generous: the link answers within microseconds unless the machine stalls.
constexpr int kHangMs = 60 * 1000;
// Short, so a link that went down is seen soon.
constexpr int kPollMs = 5;

// The main frame's handling of the hall's copied data, without the frame.
class HallReceiver : public platform::MessageTarget {
public:
    explicit HallReceiver(CGameApp &app) : m_router(app, m_target) {}

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        if (message == platform::WM_COPYDATA) {
            if (auto *pData = dynamic_cast<platform::HallCopyData *>(payload.get()))
                m_router.OnCopyData(pData->dwData, pData->bytes);
            return 0;
        }
        return platform::MessageTarget::OnMessage(message, wParam, lParam, std::move(payload));
    }

private:
    CFakeHallPayloadTarget m_target;
    CHallMessageRouter m_router;
};

int ListenOnce()
{
    static const int fdListen = [] {
        const std::string strPath = fuzz::GetScratchDir() + "hall.sock";
        setenv("MJ_HALL_SOCKET", strPath.c_str(), 1);
        int fd = platform::ListenHallLink(strPath);
        if (fd < 0)
            std::abort();
        return fd;
    }();
    return fdListen;
}

std::vector<uint8_t> MakeSentinel()
{
    platform::HallLinkFrame frame;
    frame.eKind = platform::HallLinkKind::Send;
    frame.dwSeq = kSentinelSeq;
    return platform::EncodeHallLinkFrame(frame);
}

// Writes the stream and the sentinel while reading the link's replies, until
// the sentinel's reply came or the link went down.
void Exchange(int fd, const CGameApp &app, std::vector<uint8_t> stream)
{
    size_t nWritten = 0;
    platform::HallLinkFrameReader replies;
    int nIdleMs = 0;
    while (app.IsHallAlive()) {
        pollfd pfd = {fd, short(POLLIN | (nWritten < stream.size() ? POLLOUT : 0)), 0};
        if (poll(&pfd, 1, kPollMs) <= 0) {
            nIdleMs += kPollMs;
            if (nIdleMs > kHangMs)
                std::abort();  // neither side moved: the link hangs
            continue;
        }
        nIdleMs = 0;
        if ((pfd.revents & POLLOUT) != 0) {
            ssize_t n = send(fd, stream.data() + nWritten, stream.size() - nWritten, MSG_NOSIGNAL);
            if (n > 0)
                nWritten += size_t(n);
            if (nWritten == stream.size())
                shutdown(fd, SHUT_WR);
        }
        if ((pfd.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        uint8_t chunk[4096];
        ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            continue;
        replies.Append(std::span<const uint8_t>(chunk, size_t(n)));
        platform::HallLinkFrame reply;
        while (replies.Next(reply)) {
            if (reply.eKind == platform::HallLinkKind::Reply && reply.dwSeq == kSentinelSeq)
                return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInputBytes)
        return 0;
    fuzz::EnsureApplication();
    const int fdListen = ListenOnce();
    CTestGameApp app;
    // The hall never answers the program's own sends here.
    app.SetHallTimeouts(0, 0);
    if (!app.ConnectHall())
        std::abort();
    int fd = platform::AcceptHallLink(fdListen);
    if (fd < 0)
        std::abort();
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    HallReceiver receiver(app);
    app.RegisterGameWindow(receiver.GetHandle());
    std::vector<uint8_t> stream(data, data + size);
    std::vector<uint8_t> sentinel = MakeSentinel();
    stream.insert(stream.end(), sentinel.begin(), sentinel.end());
    Exchange(fd, app, std::move(stream));
    fuzz::DeliverPosted();
    close(fd);
    return 0;
}
