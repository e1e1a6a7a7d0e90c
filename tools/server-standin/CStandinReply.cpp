/*
 * Turns one reply or push into the frames to send, spoiling them on request. Layer faults change
 * the parameters before encoding, id faults go in while the frames are built, and the rest alter
 * finished frames after the parts have been picked and ordered. Faults of timing or connection
 * leave the bytes as they are.
 */
#include "tools/server-standin/CStandinReply.h"

#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelCipher.h"

namespace {

ZelChannelParams ApplyLayerFaults(ZelChannelParams params, const CStandinReply &reply)
{
    if (reply.eFault == CStandinFault::Unencrypted)
        params.dwCipherFlags = 0;
    if (reply.eFault == CStandinFault::Compressed)
        params.dwCompressFlags = kZelFlagCompress;
    // The part size is held between 1 and kZelMaxPartBytes, so a size of 0 gives one-byte parts.
    params.nMaxPart = std::min(std::max<size_t>(reply.nPartSize, 1), kZelMaxPartBytes);
    return params;
}

uint32_t FaultyId(uint32_t dwMessageId, CStandinFault eFault)
{
    if (eFault == CStandinFault::HigherId)
        return dwMessageId + 1;
    if (eFault == CStandinFault::LowerId)
        return dwMessageId - 1;
    return dwMessageId;
}

// Keeps part 1 and follows it with part 1 of the next id, CRC rebuilt; the
// second frame keeps the send counter drawn for it.
void FollowFirstPartWithNextId(std::vector<std::vector<uint8_t>> &frames)
{
    if (frames.size() < 2)
        return;
    // The header is copied from part 1, so all but the id and send counter stay as they were. The
    // new frame is built before the vector changes, because payload points into frames[0].
    ZelFrameHeader header = ZelReadFrameHeader(frames[0]);
    ++header.dwMessageId;
    header.dwSendCounter = ZelReadFrameHeader(frames[1]).dwSendCounter;
    auto payload = std::span<const uint8_t>(frames[0]).subspan(ZelFrameOffset::kPayload);
    auto next = ZelBuildFrame(header, payload, ZelCrcMode::With);
    frames.resize(1);
    frames.push_back(std::move(next));
}

// Part numbers start at 1 and unknown ones are dropped: with three frames, the order 3, 1, 1, 7
// sends parts 3, 1 and 1. A repeated part is an exact copy, send counter included.
std::vector<std::vector<uint8_t>> Reorder(std::vector<std::vector<uint8_t>> frames, const std::vector<uint32_t> &order)
{
    if (order.empty())
        return frames;
    std::vector<std::vector<uint8_t>> picked;
    for (uint32_t nPart : order) {
        if (nPart >= 1 && nPart <= frames.size())
            picked.push_back(frames[nPart - 1]);
    }
    return picked;
}

}  // namespace

std::vector<std::vector<uint8_t>> BuildStandinFrames(const ZelChannelParams &base, const CStandinReply &reply,
                                                     uint32_t dwType, uint32_t dwMessageId,
                                                     ZelFrameCounters &counters)
{
    ZelChannelParams params = ApplyLayerFaults(base, reply);
    ZelByteBuffer composed;
    if (!ZelEncodeMessage(params, ZelAppHeader::ForCode(reply.dwStatus), reply.data, composed))
        return {};
    auto frames = ZelBuildMessageFrames(composed.View(), dwType, FaultyId(dwMessageId, reply.eFault), false, counters,
                                        ZelCrcMode::With, params.nMaxPart);
    frames = Reorder(std::move(frames), reply.partOrder);
    // An order naming no existing part leaves nothing, and front() below needs a frame.
    if (frames.empty())
        return frames;
    if (reply.eFault == CStandinFault::HigherIdMidReply)
        FollowFirstPartWithNextId(frames);
    auto &first = frames.front();
    // The CRC is already in the frame, so changing the last byte now makes the two disagree.
    if (reply.eFault == CStandinFault::BadCrc)
        first.back() ^= 0x5A;
    if (reply.eFault == CStandinFault::LengthOutOfRange)
        ZelStoreU32(first.data(), uint32_t(kZelMaxPartBytes + kZelFrameLengthOverhead + 1));
    return frames;
}
