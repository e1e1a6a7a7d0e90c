#pragma once
// A locked first-in first-out queue that hands work to a worker thread. Items
// move in and out (move-only types such as std::unique_ptr work); the items
// left at Stop are destroyed then, and one posted after Stop at once, so a
// payload is freed on every path.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <class T>
class MessageQueue {
public:
    // False, destroying the item, once the queue has stopped.
    bool Post(T item)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStopped)
                return false;
            m_items.push_back(std::move(item));
        }
        m_ready.notify_one();
        return true;
    }

    // The oldest item; empty when none arrives within timeout or the queue
    // has stopped (a stop wakes every waiter at once).
    std::optional<T> Get(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait_for(lock, timeout, [this] { return m_bStopped || !m_items.empty(); });
        if (m_bStopped || m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        return item;
    }

    // The oldest item, waiting as long as it takes; empty once the queue has
    // stopped. A worker with nothing to do sleeps here without waking.
    std::optional<T> Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return m_bStopped || !m_items.empty(); });
        if (m_bStopped)
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        return item;
    }

    void Stop()
    {
        std::deque<T> left;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopped = true;
            left.swap(m_items);
        }
        m_ready.notify_all();
        // left is destroyed here, outside the lock: a payload's destructor
        // may post to this queue.
    }

    size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<T> m_items;
    bool m_bStopped = false;
};

}  // namespace platform
