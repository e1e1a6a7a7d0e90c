/*
 * Tests a wait that blocks its caller while the registered dialog and its child go on receiving
 * messages and the dialog repaints. Messages and timer ticks for other targets are held and posted
 * back when the outermost wait ends, so each test looks at the logs twice: right after the wait,
 * when the other target's must be empty, and again once posted events have been delivered. The
 * last test drives the same holding through the wait pump, where the event loop does the
 * releasing.
 */
#include "platform/qt/BlockingWait.h"

#include "platform/WaitPump.h"
#include "platform/qt/TimerService.h"
#include "RecordingTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <thread>

namespace platform {
namespace {

using testing::CountedPayload;
using testing::RecordingTarget;
using testing::RecordingWidget;
using Log = std::vector<std::string>;

constexpr uint32_t kNever = 60000;  // a period no test lives to see

std::string Msg(UINT message)
{
    return "m" + std::to_string(message);
}

class BlockingWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dialog.resize(120, 60);
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog, 60000));
        BlockingWait::RegisterWaitingDialog(&m_dialog);
    }
    // Runs before the fixture's members are destroyed, so the registration never points at a dead
    // dialog.
    void TearDown() override { BlockingWait::RegisterWaitingDialog(nullptr); }

    RecordingWidget m_dialog;
    RecordingWidget *m_pLabel = new RecordingWidget(&m_dialog);  // owned by the dialog
    RecordingTarget m_other;
};

TEST_F(BlockingWaitTest, HoldsOurMessagesAndTimersWhileTheDialogRepaintsAndTakesItsOwn)
{
    const HWND hOther = m_other.GetHandle();
    ASSERT_TRUE(SetTimer(hOther, 1, 10));
    ASSERT_TRUE(SetTimer(hOther, 2, kNever));
    ASSERT_TRUE(PostMessage(hOther, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessage(m_pLabel->GetHandle(), WM_USER + 50, 0, 0));
    ASSERT_TRUE(PostMessage(hOther, WM_USER + 2, 0, 0));
    // The worker starts after the posts above, which fixes the order of the other target's
    // messages: 1, 2, then 3.
    std::thread worker([&] {
        PostMessage(hOther, WM_USER + 3, 0, 0);
        PostMessage(m_dialog.GetHandle(), WM_USER + 51, 0, 0);
    });

    QElapsedTimer clock;
    clock.start();
    // Long enough for the 10 ms timer to fall due several times.
    const bool bDone = BlockingWait::Wait(
        [&] {
            EXPECT_TRUE(BlockingWait::IsWaiting());
            return m_dialog.HasRepaintedSinceMessage() && !m_pLabel->m_log.empty() && clock.elapsed() >= 60;
        },
        60000);
    worker.join();
    ASSERT_TRUE(bDone);
    EXPECT_FALSE(BlockingWait::IsWaiting());
    EXPECT_EQ(m_dialog.m_log, Log{Msg(WM_USER + 51)});
    EXPECT_EQ(m_pLabel->m_log, Log{Msg(WM_USER + 50)});
    EXPECT_TRUE(m_other.m_log.empty());

    // Only what the wait posted back, without letting timers run again.
    QCoreApplication::sendPostedEvents();
    // The 10 ms timer fell due several times in 60 ms or more, but one tick comes out, after the
    // messages. The second timer adds nothing, as its period has not run out.
    EXPECT_EQ(m_other.m_log, (Log{Msg(WM_USER + 1), Msg(WM_USER + 2), Msg(WM_USER + 3), "t1"}));
    KillTimer(hOther, 1);
}

TEST_F(BlockingWaitTest, NestedWaitsReleaseAtTheOutermostEndAndFreeWhatWasHeldForTheDead)
{
    std::atomic<int> destroyed = 0;
    auto doomed = std::make_unique<RecordingTarget>();
    ASSERT_TRUE(PostMessage(m_other.GetHandle(), WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessage(doomed->GetHandle(), WM_USER + 2, 0, 0, std::make_unique<CountedPayload>(destroyed)));

    bool bInnerRan = false;
    const bool bDone = BlockingWait::Wait(
        [&] {
            // The first call runs the nested wait and answers false, so the outer wait must go on
            // after the inner one has ended; the second call ends it.
            if (bInnerRan)
                return true;
            bInnerRan = true;
            PostMessage(m_other.GetHandle(), WM_USER + 3, 0, 0);
            int nSlices = 0;
            EXPECT_TRUE(BlockingWait::Wait([&] { return ++nSlices == 2; }, 60000));
            EXPECT_TRUE(BlockingWait::IsWaiting());
            // Delivering posted events here would show a message that the inner wait had released
            // too early.
            QCoreApplication::sendPostedEvents();
            EXPECT_TRUE(m_other.m_log.empty());
            EXPECT_EQ(destroyed, 0);
            // The target dies while its message is still held. The payload has to outlive this
            // point in the held queue and be freed once, by the time the outer wait returns.
            doomed.reset();
            return false;
        },
        60000);
    ASSERT_TRUE(bDone);
    EXPECT_EQ(destroyed, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_other.m_log, (Log{Msg(WM_USER + 1), Msg(WM_USER + 3)}));
}

TEST_F(BlockingWaitTest, TimesOutAndKeepsHoldingUntilThenWhenNothingCompletes)
{
    ASSERT_TRUE(PostMessage(m_other.GetHandle(), WM_USER + 1, 0, 0));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(BlockingWait::Wait([] { return false; }, 50));
    // The condition is never met, so a return before 50 ms would mean the wait gave up early.
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_TRUE(m_other.m_log.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_other.m_log, Log{Msg(WM_USER + 1)});
}

// The shape of a wait inside a Qt-free library: its own slices, the pump
// between them.
TEST_F(BlockingWaitTest, TheWaitPumpHoldsMessagesUntilTheEventLoopRunsAgain)
{
    BlockingWait::InstallWaitPump();
    const HWND hOther = m_other.GetHandle();
    std::atomic<bool> bReplied = false;
    std::thread worker([&] {
        PostMessage(hOther, WM_USER + 1, 0, 0);
        PostMessage(m_dialog.GetHandle(), WM_USER + 2, 0, 0);
        PostMessage(hOther, WM_USER + 3, 0, 0);
        RunWaitPump();  // off the UI thread it does nothing
        // Set after the last post, so once the loop below sees it, all three messages have been
        // posted and none can arrive late.
        bReplied = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline only keeps a failure from hanging; the checks below then report what is
    // missing.
    while (!(bReplied && m_dialog.m_log.size() == 1) && std::chrono::steady_clock::now() < deadline)
        RunWaitPump();
    worker.join();
    // The pump is global to the process, so it is cleared before other tests run.
    SetWaitPump({});

    EXPECT_EQ(m_dialog.m_log, Log{Msg(WM_USER + 2)});
    EXPECT_TRUE(m_other.m_log.empty());
    EXPECT_FALSE(BlockingWait::IsWaiting());
    // Pumping alone never released the held messages; qWaitFor runs the event loop, and that
    // delivers them in the order posted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_other.m_log.size() == 2; }, 60000));
    EXPECT_EQ(m_other.m_log, (Log{Msg(WM_USER + 1), Msg(WM_USER + 3)}));
}

}  // namespace
}  // namespace platform
