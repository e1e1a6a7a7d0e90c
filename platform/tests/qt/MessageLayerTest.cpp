#include "platform/qt/MessageLayer.h"

#include "RecordingTarget.h"

#include <QCoreApplication>
#include <QtTest/QTest>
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

}  // namespace
}  // namespace platform
