// A hostile server against the whole path of a push: the channel, the relay,
// the window's queue and the notification handler, whose lost-connection
// box runs a nested event loop inside the push's dispatch.
#include "net/tests/client/NotifyTestTable.h"

#include "net/CGameCommThread.h"
#include "net/channel/ZelSocket.h"
#include "net/testing/FakeCommDlgApp.h"
#include "tools/server-standin/CServerStandin.h"

#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The main frame's part: a push of the current channel goes to the handler
// with its backlog ticket; one of an earlier channel, or of none, is dropped.
class NotifyWindow : public platform::MessageTarget {
public:
    NotifyWindow(const ZelSocket &socket, CGameNotifyHandler &handler) : m_socket(socket), m_handler(handler) {}

    platform::LRESULT OnMessage(platform::UINT message, platform::WPARAM, platform::LPARAM,
                                std::unique_ptr<platform::MessagePayload> payload) override
    {
        auto *pMessage = dynamic_cast<NetMessagePayload *>(payload.get());
        if (message != WM_NETMESSAGE || pMessage == nullptr)
            return 0;
        ZelNetMessage &net = pMessage->value;
        const uint32_t dwCode = net.body.header.GetCode();
        if (net.header.dwChannelId != m_socket.GetChannelId() || dwCode == kZelCodeClosed ||
            dwCode == kZelCodeFailed)
            return 0;
        m_handler.Dispatch(dwCode, net.body.data, std::move(net.ticket));
        return 0;
    }

private:
    const ZelSocket &m_socket;
    CGameNotifyHandler &m_handler;
};

// Counts the data bytes the channel delivers and hands each message on.
class CountingSink : public IZelMessageSink {
public:
    explicit CountingSink(IZelMessageSink &next) : m_next(next) {}
    void OnNetMessage(ZelNetMessage &&message) override
    {
        m_nBytes += message.body.data.size();
        m_next.OnNetMessage(std::move(message));
    }
    size_t GetBytes() const { return m_nBytes.load(); }

private:
    IZelMessageSink &m_next;
    std::atomic<size_t> m_nBytes{0};
};

CStandinReply Push(uint32_t dwCode, size_t nBytes)
{
    CStandinReply push;
    push.dwStatus = dwCode;
    push.data.assign(nBytes, uint8_t(dwCode));
    return push;
}

struct FloodRow {
    const char *name;
    // Whether closing the connection ends it; the program's does.
    bool bCloseEnds;
};

void PrintTo(const FloodRow &row, std::ostream *pStream)
{
    *pStream << row.name;
}

// The handler over fake panes, a relay and a window for it, a stand-in
// server and a channel to it whose messages go to the relay.
class NotifyFlood : public ::testing::TestWithParam<FloodRow> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_relay.Start());
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_socket.Connect("127.0.0.1", m_server.GetPort(), &m_sink, {}));
        ASSERT_TRUE(m_server.WaitForSessions(1, 60s));
        m_relay.SetChannel(&m_socket);
        ASSERT_TRUE(m_relay.PostThreadMessage(WM_COMM_SETTARGET, m_window.GetHandle(), 0));
        if (GetParam().bCloseEnds)
            m_table.app.m_onClose = [this] { m_socket.Close(); };
    }
    void TearDown() override
    {
        m_relay.Stop();
        m_socket.Close();
    }

    // Waits without running the event loop, so the window takes nothing.
    bool WaitForBacklogFull() const
    {
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while (m_socket.GetBacklogBytes() < kZelBacklogCapBytes) {
            if (std::chrono::steady_clock::now() >= giveUp)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    NotifyTable m_table;
    FakeCommDlgApp m_dialogApp;
    CGameCommThread m_relay{m_dialogApp};
    CountingSink m_sink{m_relay};
    CServerStandin m_server;
    ZelSocket m_socket{ZelGameChannelParams()};
    NotifyWindow m_window{m_socket, m_table.handler};
};

// The server reports the connection lost and floods on at once, 600 MiB in
// pushes no layer acts on; the report reaches the window only once the
// channel holds its cap of them, and its box stays up until the flood is
// over. Under the box the channel reads no more: the server must find the
// client no longer taking its bytes long before it has sent them all. That
// holds even where closing leaves the connection open, because the pushes
// put off under the box keep their place in the backlog.
TEST_P(NotifyFlood, FloodUnderTheConnectionLostBoxStaysWithinTheBacklogCap)
{
    constexpr size_t kFloodBytes = size_t(600) << 20;
    constexpr size_t kPushBytes = 64 * 1024;
    constexpr uint32_t kFloodCode = 300001;
    // Reading stops once the cap is reached; the block read last completes
    // at most one more push.
    constexpr size_t kHeldBound = kZelBacklogCapBytes + 2 * (kPushBytes + kZelBacklogMessageBytes);

    std::atomic<bool> bFloodOver = false;
    size_t nSent = 0;
    std::thread flood([&] {
        if (m_server.Push(Push(229405, 0))) {
            while (nSent < kFloodBytes && m_server.Push(Push(kFloodCode, kPushBytes)))
                nSent += kPushBytes;
        }
        bFloodOver = true;
    });
    EXPECT_TRUE(WaitForBacklogFull());
    bool bBoxShown = false;
    size_t nDeliveredUnderBox = 0;
    m_table.frame.m_onModal = [&] {
        bBoxShown = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return bFloodOver.load(); }, 60000));
        nDeliveredUnderBox = m_sink.GetBytes();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return bBoxShown; }, 60000));
    flood.join();

    EXPECT_LT(nSent, kFloodBytes);
    EXPECT_LE(nDeliveredUnderBox, kHeldBound);
    EXPECT_LE(m_socket.GetBacklogPeakBytes(), kHeldBound);
    EXPECT_EQ(m_table.log.m_calls,
              (std::vector<std::string>{"app.ReportToHall()", "app.CloseConnection()",
                                        "frame.ShowModalMessage(" + G(u8"网络连接中断，请重新登录大厅") + ")",
                                        "frame.ModalClosed()", "frame.DestroyNow()"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, NotifyFlood,
                         ::testing::Values(FloodRow{"ClosedBeforeTheBox", true},
                                           FloodRow{"LeftOpenUnderTheBox", false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
