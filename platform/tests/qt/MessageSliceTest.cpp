#include "platform/qt/BlockingWait.h"
#include "platform/qt/MessagePort.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Writes down each message it is handed and moves the slices' fake clock by
// a fixed step for each: the cost of its work, on time that moves only when
// a message has really been handled.
class SteppingTarget : public MessageTarget {
public:
    SteppingTarget(ManualClock &clock, uint32_t dwStepMs, std::vector<std::string> &log)
        : m_clock(clock), m_dwStepMs(dwStepMs), m_log(log)
    {
    }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM, std::unique_ptr<MessagePayload>) override
    {
        m_log.push_back((message == WM_USER ? "m" : "w") + std::to_string(wParam));
        ++m_nHandled;
        m_clock.Advance(m_dwStepMs);
        return 0;
    }
    ManualClock &m_clock;
    uint32_t m_dwStepMs;
    std::vector<std::string> &m_log;
    int m_nHandled = 0;
};

// The input box of the tests: it notes how many messages had been handled
// when each key reached it.
class NotingLineEdit : public QLineEdit {
public:
    explicit NotingLineEdit(const SteppingTarget &target) : m_target(target) {}
    std::vector<int> m_handledAtKey;

protected:
    void keyPressEvent(QKeyEvent *pEvent) override
    {
        m_handledAtKey.push_back(m_target.m_nHandled);
        QLineEdit::keyPressEvent(pEvent);
    }

private:
    const SteppingTarget &m_target;
};

class MessageSliceTest : public ::testing::Test {
protected:
    void SetUp() override { SetDeliveryClock(&m_clock); }
    void TearDown() override
    {
        SetDeliveryClock(nullptr);
        // What a test left queued (end markers) goes before the next test.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void PostKey(QWidget &widget, char ch)
    {
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (ch - 'a'),
                                                           Qt::NoModifier, QString(QChar(ch))));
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
    SteppingTarget target(m_clock, 1, m_log);
    NotingLineEdit input(target);
    std::thread relay([hWnd = target.GetHandle()] {
        for (int i = 0; i < kStorm; ++i)
            PostMessage(hWnd, WM_USER, WPARAM(i), 0);
    });
    relay.join();
    PostKey(input, 'a');

    // Each turn of the loop hands out one slice: a hundred messages of 1 ms.
    int nMostInATurn = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (target.m_nHandled < kStorm && std::chrono::steady_clock::now() < deadline) {
        const int nBefore = target.m_nHandled;
        QCoreApplication::processEvents();
        nMostInATurn = std::max(nMostInATurn, target.m_nHandled - nBefore);
    }
    ASSERT_EQ(target.m_nHandled, kStorm);
    EXPECT_EQ(nMostInATurn, int(kDeliverySliceMs));
    ASSERT_EQ(input.m_handledAtKey.size(), 1u);
    EXPECT_GE(input.m_handledAtKey[0], int(kDeliverySliceMs));
    EXPECT_LT(input.m_handledAtKey[0], 2 * int(kDeliverySliceMs));
    EXPECT_EQ(input.text(), "a");
    for (int i = 0; i < kStorm; ++i)
        ASSERT_EQ(m_log[size_t(i)], "m" + std::to_string(i));
}

// However slow the handlers, a few posts go together; a chain of posts that
// fits in a slice runs to its end before anything else queued.
TEST_F(MessageSliceTest, AFewPostsGoTogetherHoweverSlowTheirHandlers)
{
    SteppingTarget slow(m_clock, kDeliverySliceMs, m_log);
    NotingLineEdit input(slow);
    for (int i = 0; i < kMinSliceMessages; ++i)
        ASSERT_TRUE(PostMessage(slow.GetHandle(), WM_USER, WPARAM(i), 0));
    ASSERT_TRUE(PostMessage(slow.GetHandle(), WM_USER, WPARAM(kMinSliceMessages), 0));
    PostKey(input, 'a');
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(input.m_handledAtKey, std::vector<int>{kMinSliceMessages});
    // The rest come once the loop has turned.
    QCoreApplication::processEvents();
    EXPECT_EQ(slow.m_nHandled, kMinSliceMessages + 1);
}

// Messages that wait for the next slice stay ahead of everything posted
// later, also of what a wait held meanwhile; none of them runs inside the
// wait, and the dialog's own texts still pass it.
TEST_F(MessageSliceTest, WaitingMessagesKeepTheirPlaceThroughABlockingWait)
{
    SteppingTarget target(m_clock, 10, m_log);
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
    ASSERT_EQ(target.m_nHandled, kMinSliceMessages);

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
    SteppingTarget first(m_clock, 10, m_log);
    auto pDoomed = std::make_unique<SteppingTarget>(m_clock, 10, m_log);
    for (int i = 0; i < kFirst; ++i)
        ASSERT_TRUE(PostMessage(first.GetHandle(), WM_USER, WPARAM(i), 0));
    ASSERT_TRUE(PostMessage(pDoomed->GetHandle(), WM_USER + 1, 0, 0));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(first.m_nHandled, kMinSliceMessages);
    pDoomed.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (first.m_nHandled < kFirst && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(first.m_nHandled, kFirst);
    EXPECT_EQ(m_log.size(), size_t(kFirst));
}

}  // namespace
}  // namespace platform
