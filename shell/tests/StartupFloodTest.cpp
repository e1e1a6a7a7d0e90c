// The program against a server that reports the connection lost and then
// floods: the program's own lost-connection box runs its event loop inside
// the push's dispatch while the server goes on sending.
#include "shell/tests/StartupFixture.h"

#include <atomic>
#include <functional>
#include <thread>

namespace startup_testing {
namespace {

// The program with its modal box kept up by the test, and a connection that
// closing may leave open, as a program whose box came first would have it.
class CFloodBoxApp : public CTestMainApp {
public:
    void ShowMessageBox(const std::string &strText) override
    {
        CTestMainApp::ShowMessageBox(strText);
        if (onBox)
            onBox();
    }
    void CloseConnection() override
    {
        ++nCloses;
        if (bClosesConnection)
            CTestMainApp::CloseConnection();
    }

    std::function<void()> onBox;
    bool bClosesConnection = true;
    int nCloses = 0;
};

class StartupFlood : public StartupFixtureT<CFloodBoxApp> {
protected:
    static constexpr size_t kFloodBytes = size_t(600) << 20;
    static constexpr size_t kPushBytes = 64 * 1024;
    // Reading stops once the cap is reached; the block read last completes
    // at most one more push.
    static constexpr size_t kHeldBound = kZelBacklogCapBytes + 2 * (kPushBytes + kZelBacklogMessageBytes);

    // The report and 600 MiB of pushes no layer acts on behind it. The
    // program takes the report only once its channel holds its cap of them,
    // and its box stays up until the server has sent what it could.
    void FloodUnderTheBox()
    {
        StartAndEnter();
        ZelSocket &channel = *app.GetConnection();
        std::atomic<bool> bFloodOver = false;
        std::thread flood([&] {
            CStandinReply push;
            push.dwStatus = 229405;
            if (server.Push(push)) {
                push.dwStatus = 300001;
                push.data.assign(kPushBytes, 0x33);
                while (m_nSent < kFloodBytes && server.Push(push))
                    m_nSent += kPushBytes;
            }
            bFloodOver = true;
        });
        // Without the event loop, so the program takes nothing meanwhile.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
        while (channel.GetBacklogBytes() < kZelBacklogCapBytes && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(1ms);
        app.onBox = [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return bFloodOver.load(); }, kBoundMs));
            m_nPeakUnderBox = channel.GetBacklogPeakBytes();
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.nLoopEnds == 1; }, kBoundMs));
        flood.join();
    }

    size_t m_nSent = 0;
    size_t m_nPeakUnderBox = 0;
};

TEST_F(StartupFlood, TheConnectionClosedBeforeTheBoxLeavesTheFloodUnread)
{
    FloodUnderTheBox();
    EXPECT_LT(m_nSent, kFloodBytes);
    EXPECT_LE(m_nPeakUnderBox, kHeldBound);
    EXPECT_EQ(app.vecMessages, std::vector<std::string>{G(u8"网络连接中断，请重新登录大厅")});
}

// Even with the connection left open, the pushes the box's loop puts off
// keep the channel at its cap.
TEST_F(StartupFlood, TheBoxOverAnOpenConnectionHoldsTheFloodAtTheCap)
{
    app.bClosesConnection = false;
    FloodUnderTheBox();
    EXPECT_LT(m_nSent, kFloodBytes);
    EXPECT_LE(m_nPeakUnderBox, kHeldBound);
}

// The application's own closes reach the program's close; the relay's stop
// closes the channel whatever that does.
TEST_F(StartupFlood, TheRelaysStopClosesTheChannelWhateverTheProgramsCloseDoes)
{
    StartAndEnter();
    app.bClosesConnection = false;
    app.LeaveAndDisconnect();
    EXPECT_EQ(app.nCloses, 1);
    ASSERT_TRUE(app.GetConnection()->IsConnected());
    app.StopCommThread();
    EXPECT_FALSE(app.GetConnection()->IsConnected());
}

}  // namespace
}  // namespace startup_testing
