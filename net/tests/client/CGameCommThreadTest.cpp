#include "net/CGameCommThread.h"

#include "net/CCommDlg.h"
#include "net/channel/ZelSocket.h"
#include "net/testing/FakeCommDlgApp.h"
#include "platform/GbkText.h"
#include "platform/WaitPump.h"
#include "platform/qt/BlockingWait.h"
#include "tools/server-standin/CServerStandin.h"

#include <QCoreApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A window that writes down the code of every network message it gets, and
// on which thread.
class RecordingWindow : public platform::MessageTarget {
public:
    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM, platform::LPARAM,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        auto *pMessage = dynamic_cast<NetMessagePayload *>(payload.get());
        if (message == WM_NETMESSAGE && pMessage != nullptr)
            m_codes.push_back(pMessage->value.body.header.GetCode());
        m_threads.push_back(std::this_thread::get_id());
        return 0;
    }

    std::vector<uint32_t> m_codes;
    std::vector<std::thread::id> m_threads;
};

// Hands the channel's messages to the relay and counts them, so a test knows
// when they are in the relay's queue.
class TappedSink : public IZelMessageSink {
public:
    explicit TappedSink(CGameCommThread &relay) : m_relay(relay) {}
    void OnNetMessage(ZelNetMessage &&message) override
    {
        m_relay.OnNetMessage(std::move(message));
        ++m_nCount;
    }
    bool WaitForCount(int n) const
    {
        return QTest::qWaitFor([&] { return m_nCount.load() >= n; }, 60000);
    }

    CGameCommThread &m_relay;
    std::atomic<int> m_nCount{0};
};

CStandinReply PushWithCode(uint32_t dwCode)
{
    CStandinReply push;
    push.dwStatus = dwCode;
    push.data = {1, 2, 3, 4};
    return push;
}

ZelNetMessage MessageOnChannel(uint32_t dwChannelId, uint32_t dwCode)
{
    ZelNetMessage message;
    message.header.dwChannelId = dwChannelId;
    message.body.header = ZelAppHeader::ForCode(dwCode);
    message.body.data = {9, 9};
    return message;
}

// A relay with its dialog, a stand-in server and a channel to it whose
// messages go to the relay.
class CGameCommThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_relay.Start());
        ASSERT_TRUE(m_server.Start());
        Connect();
        m_relay.SetChannel(&m_socket);
    }
    void TearDown() override { m_relay.Stop(); }

    void Connect()
    {
        const size_t nSessions = m_nSessions + 1;
        ASSERT_TRUE(m_socket.Connect("127.0.0.1", m_server.GetPort(), &m_sink, {}));
        ASSERT_TRUE(m_server.WaitForSessions(nSessions, 60s));
        m_nSessions = nSessions;
    }
    void SetTarget() { ASSERT_TRUE(m_relay.PostThreadMessage(WM_COMM_SETTARGET, m_window.GetHandle(), 0)); }

    FakeCommDlgApp m_app;
    CGameCommThread m_relay{m_app};
    TappedSink m_sink{m_relay};
    CServerStandin m_server;
    ZelSocket m_socket{ZelGameChannelParams()};
    size_t m_nSessions = 0;
    RecordingWindow m_window;
};

TEST_F(CGameCommThreadTest, PushesReachTheWindowInOrderOnTheUiThreadOnlyAfterTheBlockingWait)
{
    SetTarget();
    const std::vector<uint32_t> codes = {211030, 229185, 201210};
    bool bPushed = false;
    bool bTextPosted = false;
    // The pushes arrive while the UI thread waits. The wait ends once the
    // dialog shows a text posted behind them: by then the relay has handed
    // every push to the window, which must not see them yet.
    const bool bDone = platform::BlockingWait::Wait(
        [&] {
            if (!bPushed) {
                for (uint32_t dwCode : codes)
                    EXPECT_TRUE(m_server.Push(PushWithCode(dwCode)));
                bPushed = true;
            }
            if (!bTextPosted && m_sink.m_nCount.load() == 3) {
                m_relay.PostThreadMessage(WM_COMM_WAITTEXT, 0, 0,
                                          std::make_unique<TextPayload>(platform::Gbk(u8"请稍候")));
                bTextPosted = true;
            }
            return m_relay.GetDialog()->isVisible();
        },
        60000);
    ASSERT_TRUE(bDone);
    EXPECT_TRUE(m_window.m_codes.empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window.m_codes.size() == 3; }, 60000));
    EXPECT_EQ(m_window.m_codes, codes);
    for (std::thread::id id : m_window.m_threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(CGameCommThreadTest, DropsMessagesBeforeATargetAndThoseOfAnEarlierChannel)
{
    ASSERT_TRUE(m_server.Push(PushWithCode(1001)));
    ASSERT_TRUE(m_sink.WaitForCount(1));
    SetTarget();

    const uint32_t dwOldChannel = m_socket.GetChannelId();
    m_socket.Close();
    Connect();
    ASSERT_NE(m_socket.GetChannelId(), dwOldChannel);
    m_relay.OnNetMessage(MessageOnChannel(dwOldChannel, 1002));
    m_relay.OnNetMessage(MessageOnChannel(0, 1003));
    ASSERT_TRUE(m_server.Push(PushWithCode(1004)));

    // The relay keeps its order, so once 1004 is in, the others were judged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_window.m_codes.empty(); }, 60000));
    EXPECT_EQ(m_window.m_codes, std::vector<uint32_t>{1004});

    // Without a registered channel every message is stale.
    m_relay.SetChannel(nullptr);
    m_relay.OnNetMessage(MessageOnChannel(m_socket.GetChannelId(), 1005));
    m_relay.PostThreadMessage(WM_COMM_WAITTEXT, 0, 0, std::make_unique<TextPayload>("x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_relay.GetDialog()->isVisible(); }, 60000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_window.m_codes, std::vector<uint32_t>{1004});
}

// Pushes that flood in while the UI thread waits for a held reply stay in
// the channel's backlog through the relay, the window's queue and the
// blocking wait, so the channel stops reading at its cap and leaves the rest
// in TCP. The reply stands behind more than the cap, so the wait ends at its
// time-out; then the window takes every push in order, and as it does the
// channel reads the rest.
TEST_F(CGameCommThreadTest, FloodDuringAHeldReplyWaitsInTcpUntilTheWindowTakesIt)
{
    constexpr size_t kCap = 8 * 1024;
    constexpr uint32_t kPushes = 40;
    constexpr uint32_t kFirstCode = 300000;
    constexpr uint32_t kEnterTable = 201001;
    m_socket.SetBacklogCap(kCap);
    Connect();
    SetTarget();
    platform::BlockingWait::InstallWaitPump();
    m_server.SetReply(kEnterTable, [] {
        CStandinReply reply;
        reply.eFault = CStandinFault::Late;
        return reply;
    }());
    std::thread flood([&] {
        ASSERT_TRUE(m_server.WaitForRequests(1, 5000ms));
        for (uint32_t i = 0; i < kPushes; ++i) {
            CStandinReply push = PushWithCode(kFirstCode + i);
            push.data.resize(1000, uint8_t(i));
            ASSERT_TRUE(m_server.Push(push));
        }
        EXPECT_EQ(m_server.ReleaseLateReplies(), 1u);
    });
    ZelMessage reply;
    bool bTimedOut = false;
    const bool bOk =
        m_socket.SendRequest(ZelAppHeader::ForCode(kEnterTable), {}, true, &reply, &bTimedOut, 2000ms);
    flood.join();
    platform::SetWaitPump({});
    EXPECT_FALSE(bOk);
    EXPECT_TRUE(bTimedOut);
    EXPECT_TRUE(m_window.m_codes.empty());
    EXPECT_GE(m_socket.GetBacklogBytes(), kCap);

    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < kPushes; ++i)
        expected.push_back(kFirstCode + i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_window.m_codes.size() >= kPushes; }, 60000));
    EXPECT_EQ(m_window.m_codes, expected);
    EXPECT_LT(m_socket.GetBacklogPeakBytes(), 2 * kCap);
    EXPECT_EQ(m_socket.GetBacklogBytes(), 0u);
}

// A text payload that counts its own destruction.
struct CountedText : TextPayload {
    CountedText(std::atomic<int> &destroyed) : TextPayload("queued"), m_destroyed(destroyed) {}
    ~CountedText() override { ++m_destroyed; }
    std::atomic<int> &m_destroyed;
};

TEST_F(CGameCommThreadTest, QuitEndsTheThreadAndFreesWhatIsQueuedBehindItUnprocessed)
{
    std::atomic<int> destroyed = 0;
    ASSERT_TRUE(m_relay.PostThreadMessage(WM_COMM_QUIT, 0, 0));
    m_relay.PostThreadMessage(WM_COMM_WAITTEXT, 0, 0, std::make_unique<CountedText>(destroyed));
    m_relay.OnNetMessage(MessageOnChannel(m_socket.GetChannelId(), 1001));
    // The thread refuses posts once it has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_relay.PostThreadMessage(0, 0, 0); }, 60000));
    // The queue refuses posts first and frees what it held just after.
    EXPECT_TRUE(QTest::qWaitFor([&] { return destroyed == 1; }, 60000));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(m_relay.GetDialog()->isVisible());
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(m_relay.Stop());
    EXPECT_EQ(m_relay.GetDialog(), nullptr);
    EXPECT_FALSE(m_relay.Start());
}

TEST(CGameCommThreadStopTest, AThreadThatOutlivesTheLimitIsLeftRunningOnStateItStillOwns)
{
    CServerStandin server;
    ASSERT_TRUE(server.Start());
    ZelSocket socket{ZelGameChannelParams()};
    FakeCommDlgApp app;
    auto pRelay = std::make_unique<CGameCommThread>(app);
    ASSERT_TRUE(socket.Connect("127.0.0.1", server.GetPort(), pRelay.get(), {}));

    // The hook holds the relay thread inside a forward until released; the
    // probe it owns dies with the thread's state.
    struct Probe {
        explicit Probe(std::atomic<bool> &bGone) : m_bGone(bGone) {}
        ~Probe() { m_bGone = true; }
        std::atomic<bool> &m_bGone;
    };
    std::atomic<bool> bProbeGone = false;
    std::mutex lock;
    std::condition_variable changed;
    bool bEntered = false;
    bool bReleased = false;
    auto pProbe = std::make_shared<Probe>(bProbeGone);
    pRelay->SetBeforeForwardHook([&, pProbe] {
        std::unique_lock<std::mutex> guard(lock);
        bEntered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return bReleased; });
    });
    pProbe.reset();
    ASSERT_FALSE(bProbeGone);
    ASSERT_TRUE(pRelay->Start());
    pRelay->SetChannel(&socket);
    RecordingWindow window;
    pRelay->PostThreadMessage(WM_COMM_SETTARGET, window.GetHandle(), 0);
    pRelay->OnNetMessage(MessageOnChannel(socket.GetChannelId(), 1001));
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, 60s, [&] { return bEntered; }));
    }

    EXPECT_FALSE(pRelay->Stop(50ms));
    // Neither the relay object nor the channel exists for the thread now.
    pRelay.reset();
    socket.Close();
    {
        std::lock_guard<std::mutex> guard(lock);
        bReleased = true;
    }
    changed.notify_all();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bProbeGone.load(); }, 60000));
}

}  // namespace
