#pragma once
// A message sink that keeps what the channel delivers, for tests to wait on.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "net/channel/ZelNetMessage.h"

class RecordingSink : public IZelMessageSink {
public:
    void OnNetMessage(ZelNetMessage &&message) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_back(std::move(message));
        m_changed.notify_all();
    }

    bool WaitForCount(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(60))
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_messages.size() >= n; });
    }

    std::vector<ZelNetMessage> GetMessages() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }

    // Loss reports carry message id 0 and the code in the body.
    size_t CountLosses(uint32_t dwCode) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t n = 0;
        for (const auto &message : m_messages)
            n += message.header.dwMessageId == 0 && message.body.header.GetCode() == dwCode ? 1 : 0;
        return n;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<ZelNetMessage> m_messages;
};
