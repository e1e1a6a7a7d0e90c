#include "platform/qt/MessageLayer.h"

#include "RecordingTarget.h"

#include <QCoreApplication>
#include <QtTest/QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace platform {
namespace {

using testing::CountedPayload;
using testing::RecordingTarget;

TEST(MessageLayerTest, PostToAHandleRemovedBeforeThePostFreesThePayload)
{
    std::atomic<int> destroyed = 0;
    HWND hGone = 0;
    {
        RecordingTarget target;
        hGone = target.GetHandle();
        EXPECT_TRUE(IsWindow(hGone));
    }
    EXPECT_FALSE(IsWindow(hGone));
    EXPECT_FALSE(IsWindow(0));

    EXPECT_FALSE(PostMessage(hGone, WM_USER + 1, 0, 0, std::make_unique<CountedPayload>(destroyed)));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(PostMessage(0, WM_USER + 1, 0, 0, std::make_unique<CountedPayload>(destroyed)));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(SendMessage(hGone, WM_USER + 1, 0, 0, std::make_unique<CountedPayload>(destroyed)), 0);
    EXPECT_EQ(destroyed, 3);

    // A new target never takes the handle of one that has just gone, so a
    // late message cannot reach the wrong object.
    RecordingTarget next;
    EXPECT_NE(next.GetHandle(), hGone);
    EXPECT_NE(next.GetHandle(), 0u);
}

TEST(MessageLayerTest, PostToATargetDeletedBeforeDeliveryFreesThePayload)
{
    std::atomic<int> destroyed = 0;
    auto target = std::make_unique<RecordingTarget>();
    const HWND hWnd = target->GetHandle();
    ASSERT_TRUE(PostMessage(hWnd, WM_USER + 1, 0, 0, std::make_unique<CountedPayload>(destroyed)));
    ASSERT_TRUE(PostMessage(hWnd, WM_USER + 2, 0, 0, std::make_unique<CountedPayload>(destroyed)));
    EXPECT_EQ(destroyed, 0);

    target.reset();
    EXPECT_EQ(destroyed, 2);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(destroyed, 2);
}

TEST(MessageLayerTest, PostsFromAnotherThreadArriveOnTheUiThreadInOrder)
{
    RecordingTarget target;
    std::atomic<int> destroyed = 0;
    constexpr int kPosts = 50;
    std::thread worker([&, hWnd = target.GetHandle()] {
        for (int i = 0; i < kPosts; ++i)
            PostMessage(hWnd, WM_USER + i, 0, 0, std::make_unique<CountedPayload>(destroyed));
    });
    worker.join();

    ASSERT_TRUE(QTest::qWaitFor([&] { return target.m_log.size() == kPosts; }, 60000));
    for (int i = 0; i < kPosts; ++i) {
        EXPECT_EQ(target.m_log[i], "m" + std::to_string(WM_USER + i));
        EXPECT_EQ(target.m_threads[i], std::this_thread::get_id());
    }
    // The recording handler drops each payload it is handed.
    EXPECT_EQ(destroyed, kPosts);
}

// Posts the next message of a chain to itself, up to nLast (for ever when
// negative), and notes each in the shared log.
class ChainTarget : public MessageTarget {
public:
    ChainTarget(std::vector<std::string> &log, int nLast) : m_log(log), m_nLast(nLast) {}
    LRESULT OnMessage(UINT message, WPARAM, LPARAM, std::unique_ptr<MessagePayload>) override
    {
        const int n = static_cast<int>(message - WM_USER);
        m_log.push_back("m" + std::to_string(n));
        if (m_nLast < 0 || n < m_nLast)
            PostMessage(GetHandle(), message + (m_nLast < 0 ? 0 : 1), 0, 0);
        return 0;
    }
    std::vector<std::string> &m_log;
    int m_nLast;
};

class EventRecorder : public QObject {
public:
    explicit EventRecorder(std::vector<std::string> &log) : m_log(log) {}
    bool event(QEvent *pEvent) override
    {
        if (pEvent->type() != QEvent::User)
            return QObject::event(pEvent);
        m_log.push_back("other");
        return true;
    }
    std::vector<std::string> &m_log;
};

// A chain of posts runs to its end before anything else the thread has
// queued, as the system the program was written for hands a thread its
// posted messages before it paints; Qt alone would run the other event
// between the links.
TEST(MessageLayerTest, AChainOfPostsRunsToItsEndBeforeOtherQueuedWork)
{
    std::vector<std::string> log;
    ChainTarget chain(log, 3);
    EventRecorder other(log);
    ASSERT_TRUE(PostMessage(chain.GetHandle(), WM_USER + 0, 0, 0));
    QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log, (std::vector<std::string> {"m0", "m1", "m2", "m3", "other"}));
}

// A handler that posts to itself for ever still hands the loop back.
TEST(MessageLayerTest, AHandlerThatPostsToItselfForEverStillLetsTheLoopRun)
{
    std::vector<std::string> log;
    ChainTarget chain(log, -1);
    ASSERT_TRUE(PostMessage(chain.GetHandle(), WM_USER + 0, 0, 0));
    QCoreApplication::sendPostedEvents();
    const size_t nFirstPass = log.size();
    EXPECT_GT(nFirstPass, 1u);
    EXPECT_LT(nFirstPass, 1000u);
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(log.size(), nFirstPass);
    chain.m_nLast = 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    const size_t nStopped = log.size();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.size(), nStopped);
}

TEST(MessageLayerTest, SendMessageIsADirectCallOnTheOwnThreadOnly)
{
    RecordingTarget target;
    EXPECT_EQ(SendMessage(target.GetHandle(), WM_USER + 7, 21, 0), 42);
    ASSERT_EQ(target.m_log.size(), 1u);

    std::atomic<int> destroyed = 0;
    LRESULT lResult = -1;
    std::thread other([&] {
        lResult = SendMessage(target.GetHandle(), WM_USER + 8, 21, 0,
                              std::make_unique<CountedPayload>(destroyed));
    });
    other.join();
    EXPECT_EQ(lResult, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(target.m_log.size(), 1u);
}

// A worker that outlives main (the desktop's launcher returning while the
// program ends) posts by handle after the statics have been destroyed. The
// handler below is registered before the first target of a fresh process, so
// it runs after everything that target made static is gone.
HWND g_hGoneAtExit = 0;

void UseTheLayerAfterTheStatics()
{
    const bool bPosted = PostMessage(g_hGoneAtExit, WM_USER + 1, 0, 0);
    bool bFound = false;
    {
        MessageTarget later;
        bFound = IsWindow(later.GetHandle());
    }
    std::_Exit(!bPosted && bFound ? 0 : 1);
}

TEST(MessageLayerDeathTest, APostAfterTheStaticsAreDestroyedFindsNobodyAndTouchesNothingGone)
{
    // A process of its own, started afresh, so that this test makes the
    // layer's first target.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(UseTheLayerAfterTheStatics);
            {
                MessageTarget gone;
                g_hGoneAtExit = gone.GetHandle();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
