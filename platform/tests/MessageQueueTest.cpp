/*
 * Checks a queue that passes items between threads, with a timed Get, an untimed Wait and a Stop
 * that ends both. Items are move-only or shared pointers, so the tests can also see who owns an
 * item: a shared pointer's use count tells whether the queue still holds a copy.
 */
#include "platform/MessageQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::MessageQueue;
using Clock = std::chrono::steady_clock;

TEST(MessageQueueTest, HandsMoveOnlyItemsAcrossThreadsInOrder)
{
    MessageQueue<std::unique_ptr<int>> queue;
    constexpr int kItems = 2000;
    std::thread producer([&queue] {
        for (int i = 0; i < kItems; ++i)
            queue.Post(std::make_unique<int>(i));
    });
    for (int i = 0; i < kItems; ++i) {
        // Alternates the two ways of taking an item, which must draw from the same sequence.
        std::optional<std::unique_ptr<int>> item = i % 2 == 0 ? queue.Get(60s) : queue.Wait();
        ASSERT_TRUE(item && *item);
        ASSERT_EQ(**item, i);
    }
    producer.join();
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MessageQueueTest, GetTimesOutOnAnEmptyQueue)
{
    MessageQueue<int> queue;
    auto start = Clock::now();
    EXPECT_FALSE(queue.Get(50ms));
    EXPECT_GE(Clock::now() - start, 50ms);
    // A zero time-out asks without waiting; below, the same call returns an item that is already
    // there.
    EXPECT_FALSE(queue.Get(0ms));
    queue.Post(7);
    EXPECT_EQ(queue.Get(0ms), 7);
}

TEST(MessageQueueTest, StopWakesAWaiterAndRefusesPosts)
{
    using Queue = MessageQueue<std::shared_ptr<int>>;
    struct Row {
        const char *szName;
        std::optional<std::shared_ptr<int>> (*wait)(Queue &);
    };
    // Far past ctest's time-out, or for ever: only Stop can end these waits.
    const Row rows[] = {
        {"timed", [](Queue &q) { return q.Get(3600s); }},
        {"untimed", [](Queue &q) { return q.Wait(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.szName);
        Queue waited;
        // Starts with a value, so an empty result can only come from the waiter.
        std::optional<std::shared_ptr<int>> received = std::make_shared<int>(1);
        std::thread waiter([&] { received = row.wait(waited); });
        // Stop may run before the waiter has begun to wait or after; the wait must end in both
        // cases.
        waited.Stop();
        waiter.join();
        EXPECT_FALSE(received);
    }

    MessageQueue<std::shared_ptr<int>> queue;
    queue.Stop();

    auto refused = std::make_shared<int>(2);
    EXPECT_FALSE(queue.Post(refused));
    // The refused copy was destroyed, not kept in the queue.
    EXPECT_EQ(refused.use_count(), 1);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MessageQueueTest, StopFreesWhatNobodyTook)
{
    MessageQueue<std::shared_ptr<int>> queue;
    auto payload = std::make_shared<int>(3);
    ASSERT_TRUE(queue.Post(payload));
    // One reference is held here and one by the queue.
    ASSERT_EQ(payload.use_count(), 2);
    // Stop discards the waiting item at once, without waiting for the queue's destruction.
    queue.Stop();
    EXPECT_EQ(payload.use_count(), 1);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(queue.Get(0ms));
}

}  // namespace
