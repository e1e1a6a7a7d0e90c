/*
 * Turns payloads into wire frames and reads their header words back. ZelBuildMessageFrames splits
 * a composed buffer into units and wraps each with ZelBuildFrame, which fills in the words and, on
 * request, the CRC from ZelComputeFrameCrc. A receiver checks with that same function, so both
 * sides treat the flag and CRC words alike. The only state touched is the counters the caller
 * passes in.
 */
#include "net/channel/ZelFrame.h"

#include <algorithm>

#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelCrc32.h"

namespace {

constexpr size_t kMinRegularFrameLength = kZelFrameLengthOverhead + 1;

// A 28-byte short frame ends where the message id would begin, so that word and the later ones
// read as 0.
uint32_t WordAt(std::span<const uint8_t> frame, size_t nOffset)
{
    return nOffset + 4 <= frame.size() ? ZelLoadU32(frame.data() + nOffset) : 0;
}

}  // namespace

std::vector<uint8_t> ZelBuildGreeting(std::string_view text)
{
    // The zero fill supplies the closing NUL. The 20 characters of kZelGreetingText give a length
    // word of 21 and 25 bytes in all.
    std::vector<uint8_t> bytes(4 + text.size() + 1, 0);
    ZelStoreU32(bytes.data(), static_cast<uint32_t>(text.size() + 1));
    std::copy(text.begin(), text.end(), bytes.begin() + 4);
    return bytes;
}

bool ZelIsValidFrameLength(int64_t nLength, size_t nMaxPart)
{
    if (nLength == kZelShortFrameLength)
        return true;
    // The comparison is signed, so a negative length fails at the lower bound.
    return nLength >= int64_t(kMinRegularFrameLength) && nLength <= int64_t(nMaxPart + kZelFrameLengthOverhead);
}

uint32_t ZelComputeFrameCrc(std::span<const uint8_t> frame)
{
    using namespace ZelFrameOffset;
    static constexpr uint8_t kZeroWords[8] = {};
    if (frame.size() < kCrc + 4)
        return 0;
    ZelCrc32 crc;
    uint32_t dwCrc = 0xFFFFFFFF;
    // Covers bytes 0 to 11, eight zeros in place of the words at 12 and 16, then everything from
    // 20 on; the frame itself is neither copied nor changed.
    crc.Update(frame.first(kCrcFlag), dwCrc);
    crc.Update(kZeroWords, dwCrc);
    crc.Update(frame.subspan(kCrc + 4), dwCrc);
    return ~dwCrc;
}

ZelFrameHeader ZelReadFrameHeader(std::span<const uint8_t> frame)
{
    using namespace ZelFrameOffset;
    ZelFrameHeader header;
    header.dwType = WordAt(frame, kType);
    header.dwSendCounter = WordAt(frame, kSendCounter);
    header.dwCrcFlag = WordAt(frame, kCrcFlag);
    header.dwCrc = WordAt(frame, kCrc);
    header.dwMessageId = WordAt(frame, kMessageId);
    header.dwPart = WordAt(frame, kPart);
    header.dwLastPart = WordAt(frame, kLastPart);
    header.dwReplyWanted = WordAt(frame, kReplyWanted);
    return header;
}

std::vector<uint8_t> ZelBuildFrame(const ZelFrameHeader &header, std::span<const uint8_t> payload, ZelCrcMode eCrc)
{
    using namespace ZelFrameOffset;
    // Words with no store below stay 0, and so do both CRC words when no CRC is asked for; the
    // flag and CRC in header are ignored. A 100-byte payload gives L = 156 and a frame of 160
    // bytes.
    std::vector<uint8_t> frame(kZelFrameOverheadBytes + payload.size(), 0);
    uint8_t *p = frame.data();
    ZelStoreU32(p, static_cast<uint32_t>(payload.size() + kZelFrameLengthOverhead));
    ZelStoreU32(p + kType, header.dwType);
    ZelStoreU32(p + kSendCounter, header.dwSendCounter);
    ZelStoreU32(p + kMessageId, header.dwMessageId);
    ZelStoreU32(p + kPart, header.dwPart);
    ZelStoreU32(p + kLastPart, header.dwLastPart);
    ZelStoreU32(p + kReplyWanted, header.dwReplyWanted);
    ZelStoreU32(p + kPayloadLength, static_cast<uint32_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), frame.begin() + kPayload);
    if (eCrc == ZelCrcMode::With) {
        ZelStoreU32(p + kCrc, ZelComputeFrameCrc(frame));
        ZelStoreU32(p + kCrcFlag, 1);
    }
    return frame;
}

std::vector<std::vector<uint8_t>> ZelBuildMessageFrames(std::span<const uint8_t> composed, uint32_t dwType,
                                                        uint32_t dwMessageId, bool bReplyWanted,
                                                        ZelFrameCounters &counters, ZelCrcMode eCrc, size_t nMaxPart)
{
    // The units are all checked before the first counter is drawn, so a rejected buffer uses up no
    // send counters.
    std::vector<std::span<const uint8_t>> units;
    ZelByteReader reader(composed);
    while (reader.GetRemaining() > 4) {
        uint32_t nUnit = reader.ReadU32();
        auto unit = reader.ReadBytes(nUnit);
        if (!reader.IsValid() || nUnit == 0 || nUnit > nMaxPart || nMaxPart > kZelMaxPartBytes)
            return {};
        units.push_back(unit);
    }
    std::vector<std::vector<uint8_t>> frames;
    frames.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        ZelFrameHeader header;
        header.dwType = dwType;
        header.dwSendCounter = counters.NextSendCounter();
        header.dwMessageId = dwMessageId;
        header.dwPart = static_cast<uint32_t>(i + 1);
        header.dwLastPart = i + 1 == units.size() ? 1 : 0;
        header.dwReplyWanted = bReplyWanted ? 1 : 0;
        frames.push_back(ZelBuildFrame(header, units[i], eCrc));
    }
    return frames;
}
