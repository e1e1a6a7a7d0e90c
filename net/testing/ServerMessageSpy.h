#pragma once
// A game object that records the moves the connection hands it, with the
// exact bytes it was given.
#include <cstdint>
#include <span>
#include <vector>

#include "net/IServerMessageQueue.h"
#include "net/testing/RecordedMessage.h"

class ServerMessageSpy : public IServerMessageQueue {
public:
    using Call = RecordedMessage;

    void QueueServerMessage(uint32_t dwCode, std::span<const uint8_t> body) override
    {
        m_calls.push_back({dwCode, {body.begin(), body.end()}});
    }

    std::vector<Call> m_calls;
};
