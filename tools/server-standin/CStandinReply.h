#pragma once
// How the stand-in answers a request or sends a push, faults included, and
// the frames that makes. Pure: builds bytes, sends nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/channel/ZelFrame.h"
#include "net/channel/ZelLimits.h"
#include "net/channel/ZelMessageCodec.h"

enum class CStandinFault {
    None,
    BadCrc,            // a payload byte changed behind a flagged CRC
    LengthOutOfRange,  // the first frame's length word one above the largest
    ByteByByte,        // every byte in a send call of its own
    Unencrypted,       // the cipher layer left idle
    Compressed,        // the compression layer at work
    Silence,           // no answer at all
    Late,              // held until the test releases it
    LateTillNext,      // held until the client's next waited request, then
                       // sent ahead of that one's answer: the client stopped
                       // waiting for it and asked something else
    HigherId,          // a reply carrying the request's id + 1
    LowerId,           // a reply carrying the request's id - 1
    HigherIdMidReply,  // part 1 under the request's id, then part 1 again under id + 1
    CloseOrderly,      // no answer; the stand-in shuts its sending side
    Reset,             // no answer; the stand-in resets the connection
};

struct CStandinReply {
    uint32_t dwStatus = 10;  // the reply's code word: 10 is success
    std::vector<uint8_t> data;
    CStandinFault eFault = CStandinFault::None;
    // A smaller part size splits the message into more parts.
    size_t nPartSize = kZelMaxPartBytes;
    // Parts to send by their number, repeats and gaps allowed; empty: all in order.
    std::vector<uint32_t> partOrder;
    // Answer even a request that wanted no reply.
    bool bEvenUnwanted = false;
};

// The frames of one message of dwType (reply or push) under dwMessageId, with
// the faults that change bytes already applied. Empty when it cannot be encoded.
std::vector<std::vector<uint8_t>> BuildStandinFrames(const ZelChannelParams &params, const CStandinReply &reply,
                                                     uint32_t dwType, uint32_t dwMessageId,
                                                     ZelFrameCounters &counters);
