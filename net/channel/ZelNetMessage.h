#pragma once
// What the channel hands its owner: a received message or a loss report,
// moved to the owner's sink on the channel's worker thread.
#include <cstdint>

#include "net/channel/ZelBacklog.h"
#include "net/channel/ZelMessage.h"

// Body codes of the loss reports the channel makes itself.
inline constexpr uint32_t kZelCodeClosed = 1;  // the peer closed in order
inline constexpr uint32_t kZelCodeFailed = 2;  // reset, socket error or a bad frame

// {socket, message id, reply-wanted flag, channel id, 0, 0}. A loss report
// carries {socket, 0, 0, channel id, 0, 0}; the owner drops messages whose
// channel id is not the current one.
struct ZelMsgHeader {
    uint32_t dwSocket = 0;
    uint32_t dwMessageId = 0;
    uint32_t dwReplyWanted = 0;
    uint32_t dwChannelId = 0;
    uint32_t dwReserved1 = 0;
    uint32_t dwReserved2 = 0;
};

struct ZelNetMessage {
    ZelMsgHeader header;
    ZelMessage body;
    // A received message's bytes in its channel's backlog, given back when
    // the message dies (handled, or dropped on the way).
    ZelBacklogTicket ticket;
};

// The owner's end of the channel. OnNetMessage runs on the thread that reads
// the channel: its worker, or a thread waiting in a request for its reply (a
// loss from a failed send: on the sending thread), one at a time and in
// arrival order; it must not close the channel from there.
class IZelMessageSink {
public:
    virtual ~IZelMessageSink() = default;
    virtual void OnNetMessage(ZelNetMessage &&message) = 0;
};
