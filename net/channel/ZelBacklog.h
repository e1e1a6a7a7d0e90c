#pragma once
// What the channel has received and handed on but its owner has not yet
// finished with: every message in the relay's queue, in the window's queue,
// held back by a blocking wait, put off by the notification handler while a
// modal box runs inside a dispatch, or still being handled. Each delivered
// message carries a ticket for its bytes, and the bytes count until the
// ticket dies with the message, on whatever path and thread it is freed.
//
// The channel's worker stops reading its socket while the count is at the
// cap, so the server's further pushes wait in TCP (the kernel's buffers, then
// the server's own) and nothing is dropped; the ticket that brings the count
// back under the cap wakes the worker through the wake descriptor.
//
// Threads: tickets die on any thread; the worker reads the count and polls
// the descriptor. The object is shared with the tickets, so a message that
// outlives its channel still gives its bytes back safely.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "net/channel/ZelLimits.h"

// What one message costs besides its data: the message and its payload
// block, the queue entries and the window event. Counting it keeps a flood
// of empty pushes bounded as well.
inline constexpr size_t kZelBacklogMessageBytes = 256;
// Room for ordinary pushes: a table pushes a few dozen small messages a
// second; 8 MiB is over two thousand of the largest of them (one 4000-byte
// part each), far more than a wait of 30 s ever gathers from a server that is
// not flooding.
inline constexpr size_t kZelBacklogPushRoomBytes = size_t(8) << 20;
// The most bytes of received messages the client keeps undelivered: the
// room for ordinary pushes on top of one message of the largest size the
// channel accepts. A waited reply is read only while the count is under the
// cap, so a cap below that size would let one legal push, or one with a few
// ordinary pushes behind it, hold a reply back until its request times out.
// Holding back only with two messages in would not help the second case.
inline constexpr size_t kZelBacklogCapBytes =
    kZelMaxMessageBytes + kZelBacklogMessageBytes + kZelBacklogPushRoomBytes;

class ZelBacklog {
public:
    // A backlog whose wake descriptor could not be made never reports full,
    // so the channel then reads as it always did.
    explicit ZelBacklog(size_t nCapBytes = kZelBacklogCapBytes);
    ~ZelBacklog();
    ZelBacklog(const ZelBacklog &) = delete;
    ZelBacklog &operator=(const ZelBacklog &) = delete;

    size_t GetCapBytes() const { return m_nCapBytes; }
    size_t GetBytes() const { return m_nBytes.load(std::memory_order_acquire); }
    // The highest count since the backlog was made.
    size_t GetPeakBytes() const { return m_nPeakBytes.load(std::memory_order_relaxed); }
    bool IsFull() const { return m_nWakeFd >= 0 && GetBytes() >= m_nCapBytes; }
    // Readable once the count fell below the cap after being full; the
    // worker drains it before it looks at the count again.
    int GetWakeFd() const { return m_nWakeFd; }

private:
    friend class ZelBacklogTicket;
    void Take(size_t nBytes);
    void Give(size_t nBytes);

    const size_t m_nCapBytes;
    std::atomic<size_t> m_nBytes{0};
    std::atomic<size_t> m_nPeakBytes{0};
    int m_nWakeFd = -1;
};

// The bytes of one delivered message. Moves with the message; a copy of the
// message counts nothing (the original still holds the bytes).
class ZelBacklogTicket {
public:
    ZelBacklogTicket() = default;
    ZelBacklogTicket(std::shared_ptr<ZelBacklog> pBacklog, size_t nBytes);
    ~ZelBacklogTicket() { Release(); }
    ZelBacklogTicket(ZelBacklogTicket &&other) noexcept;
    ZelBacklogTicket &operator=(ZelBacklogTicket &&other) noexcept;
    ZelBacklogTicket(const ZelBacklogTicket &) {}
    ZelBacklogTicket &operator=(const ZelBacklogTicket &other);

    size_t GetBytes() const { return m_nBytes; }
    // Gives the bytes back now.
    void Release();

private:
    std::shared_ptr<ZelBacklog> m_pBacklog;
    size_t m_nBytes = 0;
};
