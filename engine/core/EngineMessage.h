#pragma once
// An engine message and the event binding it is posted from. The param is a
// plain value or a block from the engine's tracked allocator
// (ResourceManager::NewMemRes) that travels with the message: a handler that
// returns nonzero has it freed, and only blocks the allocator knows are ever
// freed. A binding's own nonzero param stays the binder's: a message posted
// from it carries bBorrowedParam and its param is never freed.
#include <cstdint>

namespace engine {

// Target-0 commands in this range are the engine's system commands.
constexpr uint32_t kFirstSystemCommand = 31;
constexpr uint32_t kLastSystemCommand = 96;

struct EngineMessage {
    uint32_t dwCommand = 0;  // 0 = no message
    uintptr_t param = 0;
    uint32_t dwTarget = 0;   // control id whose owner receives it; 0 = the game
    bool bBorrowedParam = false;
};

struct EventBinding {
    int32_t nCommand = 0;    // active only when greater than 0
    uintptr_t param = 0;     // 0 = a fresh copy of the input state per event
    uint32_t dwTarget = 0;

    bool IsActive() const { return nCommand > 0; }
};

inline bool IsSystemCommand(const EngineMessage &message)
{
    return message.dwTarget == 0 && message.dwCommand >= kFirstSystemCommand &&
           message.dwCommand <= kLastSystemCommand;
}

}  // namespace engine
