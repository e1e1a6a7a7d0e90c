#pragma once
// The channel's frame on the wire: [u32 L][52-byte ZelFrameHeader][u32 n][n
// payload bytes], L = n + 56, all words little-endian. The CRC-32 covers all
// L + 4 bytes with the CRC flag and CRC words taken as 0. Also the greeting
// that opens a connection. Pure functions over bytes; the socket sends them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "net/channel/ZelLimits.h"

inline constexpr size_t kZelFrameLengthBytes = 4;
inline constexpr size_t kZelFrameHeaderBytes = 52;
// Length word, header and payload-length word in front of the payload.
inline constexpr size_t kZelFrameOverheadBytes = 60;
// L counts the header and the payload-length word besides the payload.
inline constexpr size_t kZelFrameLengthOverhead = 56;
// A peer may send this short length: it passes the length check, and then
// fails dispatch on the message id it has no room for.
inline constexpr uint32_t kZelShortFrameLength = 24;

inline constexpr uint32_t kZelFrameTypeMessage = 1;
inline constexpr uint32_t kZelFrameTypeReply = 2;

// Byte offsets of the words, from the start of the frame.
namespace ZelFrameOffset {
inline constexpr size_t kType = 4;
inline constexpr size_t kSendCounter = 8;
inline constexpr size_t kCrcFlag = 12;
inline constexpr size_t kCrc = 16;
inline constexpr size_t kMessageId = 28;
inline constexpr size_t kPart = 32;
inline constexpr size_t kLastPart = 36;
inline constexpr size_t kReplyWanted = 44;
inline constexpr size_t kPayloadLength = 56;
inline constexpr size_t kPayload = 60;
}  // namespace ZelFrameOffset

struct ZelFrameHeader {
    uint32_t dwType = kZelFrameTypeMessage;
    uint32_t dwSendCounter = 0;
    uint32_t dwCrcFlag = 0;
    uint32_t dwCrc = 0;
    uint32_t dwMessageId = 0;
    uint32_t dwPart = 0;
    uint32_t dwLastPart = 0;
    uint32_t dwReplyWanted = 0;
};

enum class ZelCrcMode { Without, With };

// The per-connection counters; both start at 0 on each start of the channel,
// so the first values drawn are 1. Drawn from the sending thread.
struct ZelFrameCounters {
    std::atomic<uint32_t> nMessageId{0};
    std::atomic<uint32_t> nSendCounter{0};

    uint32_t NextMessageId() { return nMessageId.fetch_add(1) + 1; }
    uint32_t NextSendCounter() { return nSendCounter.fetch_add(1) + 1; }
    void Reset()
    {
        nMessageId = 0;
        nSendCounter = 0;
    }
};

// The opening text of the game connection; the greeting carries its NUL too.
inline constexpr std::string_view kZelGreetingText = "Hello! Game Channel.";

// [u32 length][text][0]: no header, no CRC, outside the ids.
std::vector<uint8_t> ZelBuildGreeting(std::string_view text);

// L passes when it is 24 or lies in 57 .. nMaxPart + 56.
bool ZelIsValidFrameLength(int64_t nLength, size_t nMaxPart);

// One frame around a payload of at most kZelMaxPartBytes; the header's
// send counter, id, part and flags go in as given, the CRC words as asked.
std::vector<uint8_t> ZelBuildFrame(const ZelFrameHeader &header, std::span<const uint8_t> payload, ZelCrcMode eCrc);

// The CRC-32 of a whole frame (L + 4 bytes, at least 20) with its flag and CRC words as 0.
uint32_t ZelComputeFrameCrc(std::span<const uint8_t> frame);

// The header words of a whole frame; words past its end read as 0.
ZelFrameHeader ZelReadFrameHeader(std::span<const uint8_t> frame);

// One frame per unit of a composed buffer, parts numbered from 1, the last
// one flagged, each drawing the next send counter. Empty when the composed
// buffer is malformed or holds no unit.
std::vector<std::vector<uint8_t>> ZelBuildMessageFrames(std::span<const uint8_t> composed, uint32_t dwType,
                                                        uint32_t dwMessageId, bool bReplyWanted,
                                                        ZelFrameCounters &counters, ZelCrcMode eCrc,
                                                        size_t nMaxPart = kZelMaxPartBytes);
