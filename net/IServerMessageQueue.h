#pragma once
// The game object's intake of the player's own moves: after a waited move
// the connection hands its request body over under the code of the matching
// broadcast, so the move shows without waiting for the server's push. The
// body is valid only during the call. UI thread only.
#include <cstdint>
#include <span>

class IServerMessageQueue {
public:
    virtual ~IServerMessageQueue() = default;
    virtual void QueueServerMessage(uint32_t dwCode, std::span<const uint8_t> body) = 0;
};
