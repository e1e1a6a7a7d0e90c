#include "platform/qt/BlockingWait.h"
#include "platform/qt/MessagePort.h"
#include "platform/qt/testing/KeyArrivalWatch.h"
#include "platform/qt/testing/SteppingTarget.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

using testing::KeyArrivalWatch;
using testing::SteppingTarget;

class MessageSliceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A slice that an earlier test of the process opened (on the real
        // clock) ends before this one's clock is set, so the first message
        // here opens a slice of its own.
        EndQueuedSlice();
        SetDeliveryClock(&m_clock);
    }
    void TearDown() override
    {
        SetDeliveryClock(nullptr);
        // What a test left queued (end markers) goes before the next test.
        EndQueuedSlice();
    }
    static void EndQueuedSlice()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void PostKey(QWidget &widget, char ch)
    {
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (ch - 'a'),
                                                           Qt::NoModifier, QString(QChar(ch))));
    }

    // A target that writes down each message it is handed and moves the
    // fake clock by dwStepMs for it.
    std::unique_ptr<SteppingTarget> MakeTarget(uint32_t dwStepMs)
    {
        return std::make_unique<SteppingTarget>(m_clock, dwStepMs,
                                                [this](UINT message, WPARAM wParam, std::unique_ptr<MessagePayload>) {
                                                    m_log.push_back((message == WM_USER ? "m" : "w") +
                                                                    std::to_string(wParam));
                                                });
    }

    ManualClock m_clock;
    std::vector<std::string> m_log;
};

// Twenty thousand posts from another thread, then a key typed behind them:
// the key reaches its box after the first slice, while most of the storm is
// still to come, and the storm then arrives whole and in order.
TEST_F(MessageSliceTest, AStormOfPostsLetsAKeyQueuedBehindItInAfterOneSlice)
{
    constexpr int kStorm = 20000;
    const auto pTarget = MakeTarget(1);
    SteppingTarget &target = *pTarget;
    QLineEdit input;
    const KeyArrivalWatch watch(&input, [&target] { return target.GetHandled(); });
    std::thread relay([hWnd = target.GetHandle()] {
        for (int i = 0; i < kStorm; ++i)
            PostMessage(hWnd, WM_USER, WPARAM(i), 0);
    });
    relay.join();
    PostKey(input, 'a');

    // Each turn of the loop hands out one slice: a hundred messages of 1 ms.
    int nMostInATurn = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (target.GetHandled() < kStorm && std::chrono::steady_clock::now() < deadline) {
        const int nBefore = target.GetHandled();
        QCoreApplication::processEvents();
        nMostInATurn = std::max(nMostInATurn, target.GetHandled() - nBefore);
    }
    ASSERT_EQ(target.GetHandled(), kStorm);
    EXPECT_EQ(nMostInATurn, int(kDeliverySliceMs));
    ASSERT_EQ(watch.GetCountsAtKeys().size(), 1u);
    EXPECT_GE(watch.GetCountsAtKeys()[0], int(kDeliverySliceMs));
    EXPECT_LT(watch.GetCountsAtKeys()[0], 2 * int(kDeliverySliceMs));
    EXPECT_EQ(input.text(), "a");
    for (int i = 0; i < kStorm; ++i)
        ASSERT_EQ(m_log[size_t(i)], "m" + std::to_string(i));
}

// However slow the handlers, a few posts go together; a chain of posts that
// fits in a slice runs to its end before anything else queued.
TEST_F(MessageSliceTest, AFewPostsGoTogetherHoweverSlowTheirHandlers)
{
    const auto pSlow = MakeTarget(kDeliverySliceMs);
    SteppingTarget &slow = *pSlow;
    QLineEdit input;
    const KeyArrivalWatch watch(&input, [&slow] { return slow.GetHandled(); });
    for (int i = 0; i < kMinSliceMessages; ++i)
        ASSERT_TRUE(PostMessage(slow.GetHandle(), WM_USER, WPARAM(i), 0));
    ASSERT_TRUE(PostMessage(slow.GetHandle(), WM_USER, WPARAM(kMinSliceMessages), 0));
    PostKey(input, 'a');
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(watch.GetCountsAtKeys(), std::vector<int>{kMinSliceMessages});
    // The rest come once the loop has turned.
    QCoreApplication::processEvents();
    EXPECT_EQ(slow.GetHandled(), kMinSliceMessages + 1);
}

// Messages that wait for the next slice stay ahead of everything posted
// later, also of what a wait held meanwhile; none of them runs inside the
// wait, and the dialog's own texts still pass it.
TEST_F(MessageSliceTest, WaitingMessagesKeepTheirPlaceThroughABlockingWait)
{
    const auto pTarget = MakeTarget(10);
    SteppingTarget &target = *pTarget;
    QWidget dialog;
    class DialogTarget : public MessageTarget {
    public:
        explicit DialogTarget(QObject *pOwner) : MessageTarget(pOwner) {}
        LRESULT OnMessage(UINT, WPARAM, LPARAM, std::unique_ptr<MessagePayload>) override
        {
            ++m_nTexts;
            return 0;
        }
        int m_nTexts = 0;
    } dialogText(&dialog);
    BlockingWait::RegisterWaitingDialog(&dialog);

    constexpr int kFirst = 80;
    for (int i = 0; i < kFirst; ++i)
        ASSERT_TRUE(PostMessage(target.GetHandle(), WM_USER, WPARAM(i), 0));
    // One slice (16 messages of 10 ms) runs; the rest wait for the loop.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(target.GetHandled(), kMinSliceMessages);

    size_t nDuringWait = 0;
    const bool bDone = BlockingWait::Wait(
        [&] {
            if (nDuringWait == 0) {
                nDuringWait = m_log.size();
                for (int i = 0; i < 3; ++i)
                    PostMessage(target.GetHandle(), WM_USER + 1, WPARAM(i), 0);
                PostMessage(dialogText.GetHandle(), WM_USER, 0, 0);
            }
            return dialogText.m_nTexts == 1;
        },
        60000);
    BlockingWait::RegisterWaitingDialog(nullptr);
    ASSERT_TRUE(bDone);
    EXPECT_EQ(m_log.size(), nDuringWait);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_log.size() < kFirst + 3 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    std::vector<std::string> expected;
    for (int i = 0; i < kFirst; ++i)
        expected.push_back("m" + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        expected.push_back("w" + std::to_string(i));
    EXPECT_EQ(m_log, expected);
}

// A target that goes away takes its waiting messages with it.
TEST_F(MessageSliceTest, ATargetGoneWhileItsMessagesWaitIsNotCalled)
{
    constexpr int kFirst = 80;
    const auto pFirst = MakeTarget(10);
    SteppingTarget &first = *pFirst;
    auto pDoomed = MakeTarget(10);
    for (int i = 0; i < kFirst; ++i)
        ASSERT_TRUE(PostMessage(first.GetHandle(), WM_USER, WPARAM(i), 0));
    ASSERT_TRUE(PostMessage(pDoomed->GetHandle(), WM_USER + 1, 0, 0));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(first.GetHandled(), kMinSliceMessages);
    pDoomed.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (first.GetHandled() < kFirst && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(first.GetHandled(), kFirst);
    EXPECT_EQ(m_log.size(), size_t(kFirst));
}

}  // namespace
}  // namespace platform
