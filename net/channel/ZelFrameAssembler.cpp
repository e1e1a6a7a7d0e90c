/*
 * Feed collects one frame at a time in m_pending, judges the length word as soon as it is complete
 * and passes the whole frame to HandleFrame. That checks the words, turns a reply frame into an
 * item of its own and sends message frames to AssembleMessagePart, which gathers parts in
 * m_assembly until the last one. m_eStatus keeps the first failure, and later Feed calls then
 * consume nothing. An m_dwIncomingId of 0 means no message is in progress, which works because
 * HandleFrame rejects ids of 0.
 */
#include "net/channel/ZelFrameAssembler.h"

#include <algorithm>

#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelFrame.h"

bool ZelAppendPart(std::vector<uint8_t> &assembly, std::span<const uint8_t> part, size_t nMaxMessage)
{
    // The inner min keeps the subtraction from wrapping if assembly is already past the limit. The
    // length word counts too: with a limit of 100 and 90 bytes held, a part of 6 fits and one of 7
    // does not.
    if (part.size() + 4 > nMaxMessage - std::min(nMaxMessage, assembly.size()))
        return false;
    uint8_t length[4];
    ZelStoreU32(length, static_cast<uint32_t>(part.size()));
    assembly.insert(assembly.end(), length, length + 4);
    assembly.insert(assembly.end(), part.begin(), part.end());
    return true;
}

const char *ZelDescribe(ZelFrameStatus eStatus)
{
    switch (eStatus) {
    case ZelFrameStatus::Ok: return "ok";
    case ZelFrameStatus::BadLength: return "frame length error!";
    case ZelFrameStatus::PayloadLengthMismatch: return "frame payload length error!";
    case ZelFrameStatus::BadCrc: return "frame crc error!";
    case ZelFrameStatus::BadType: return "frame type error!";
    case ZelFrameStatus::BadMessageId: return "frame message id error!";
    case ZelFrameStatus::BadPart: return "frame part error!";
    case ZelFrameStatus::MessageTooLarge: return "message too large!";
    }
    return "frame error!";
}

ZelFrameAssembler::ZelFrameAssembler(size_t nMaxPart, size_t nMaxMessage)
    : m_nMaxPart(std::min(nMaxPart, kZelMaxPartBytes)), m_nMaxMessage(nMaxMessage)
{
}

// The bytes the frame at the front needs in all: its length word first, then
// L + 4 once the word is in and valid.
size_t ZelFrameAssembler::GetWantedSize() const
{
    if (m_pending.Size() < kZelFrameLengthBytes)
        return kZelFrameLengthBytes;
    return size_t(ZelLoadU32(m_pending.Data())) + kZelFrameLengthBytes;
}

ZelFrameStatus ZelFrameAssembler::Feed(std::span<const uint8_t> bytes, std::vector<ZelReceivedItem> &items,
                                       size_t *pnConsumed)
{
    size_t nConsumed = 0;
    while (m_eStatus == ZelFrameStatus::Ok && nConsumed < bytes.size()) {
        // Takes no bytes past the current frame, so a following frame in the same input starts
        // with m_pending empty. A 64-byte frame fed whole goes in as 4 bytes, then 60.
        size_t nTake = std::min(GetWantedSize() - m_pending.Size(), bytes.size() - nConsumed);
        m_pending.Append(bytes.subspan(nConsumed, nTake));
        nConsumed += nTake;
        // The length is judged here before GetWantedSize relies on it in the next round; words
        // from 0x80000000 up turn negative and fail.
        if (m_pending.Size() == kZelFrameLengthBytes &&
            !ZelIsValidFrameLength(int32_t(ZelLoadU32(m_pending.Data())), m_nMaxPart)) {
            m_eStatus = ZelFrameStatus::BadLength;
            break;
        }
        if (m_pending.Size() < kZelFrameLengthBytes || m_pending.Size() < GetWantedSize())
            continue;
        m_eStatus = HandleFrame(m_pending.View(), items);
        // HandleFrame works on a view into m_pending, so the buffer is emptied only after the
        // payload has been copied out.
        m_pending.Assign({});
    }
    if (pnConsumed != nullptr)
        *pnConsumed = nConsumed;
    return m_eStatus;
}

ZelFrameStatus ZelFrameAssembler::HandleFrame(std::span<const uint8_t> frame, std::vector<ZelReceivedItem> &items)
{
    using namespace ZelFrameOffset;
    const bool bShort = frame.size() < kZelFrameOverheadBytes;
    if (!bShort && ZelLoadU32(frame.data() + kPayloadLength) != frame.size() - kZelFrameOverheadBytes)
        return ZelFrameStatus::PayloadLengthMismatch;
    ZelFrameHeader header = ZelReadFrameHeader(frame);
    if (header.dwCrcFlag != 0 && ZelComputeFrameCrc(frame) != header.dwCrc)
        return ZelFrameStatus::BadCrc;
    if (header.dwType != kZelFrameTypeMessage && header.dwType != kZelFrameTypeReply)
        return ZelFrameStatus::BadType;
    // Must come before the subspan at kPayload: a 28-byte short frame reads its id as 0 and ends
    // here, where cutting at 60 would pass its end.
    if (int32_t(header.dwMessageId) <= 0)
        return ZelFrameStatus::BadMessageId;
    if (int32_t(header.dwPart) <= 0)
        return ZelFrameStatus::BadPart;
    auto payload = frame.subspan(kPayload);
    if (header.dwType == kZelFrameTypeReply) {
        ZelReceivedItem item;
        item.eKind = ZelReceivedItem::Kind::ReplyPart;
        item.dwMessageId = header.dwMessageId;
        item.dwPart = header.dwPart;
        item.bLastPart = header.dwLastPart != 0;
        item.bReplyWanted = header.dwReplyWanted != 0;
        item.bytes.assign(payload.begin(), payload.end());
        items.push_back(std::move(item));
        return ZelFrameStatus::Ok;
    }
    return AssembleMessagePart(header.dwMessageId, header.dwPart, header.dwLastPart != 0, header.dwReplyWanted != 0,
                               payload, items);
}

ZelFrameStatus ZelFrameAssembler::AssembleMessagePart(uint32_t dwId, uint32_t dwPart, bool bLast, bool bReplyWanted,
                                                      std::span<const uint8_t> payload,
                                                      std::vector<ZelReceivedItem> &items)
{
    if (m_dwIncomingId == 0) {
        // After parts 1, 2, 4 the message is given up at 4; part 5 then lands here and is dropped,
        // and the next part 1 starts afresh.
        if (dwPart != 1)
            return ZelFrameStatus::Ok;
        m_dwIncomingId = dwId;
        // The first part decides this; the flag on later parts is not looked at.
        m_bIncomingReplyWanted = bReplyWanted;
        m_assembly.clear();
    } else if (dwId != m_dwIncomingId || dwPart != m_dwIncomingPart + 1) {
        // A gap, a repeat, a foreign id or a new part 1: both messages are lost.
        AbandonMessage();
        return ZelFrameStatus::Ok;
    }
    m_dwIncomingPart = dwPart;
    if (!ZelAppendPart(m_assembly, payload, m_nMaxMessage)) {
        AbandonMessage();
        return ZelFrameStatus::MessageTooLarge;
    }
    if (!bLast)
        return ZelFrameStatus::Ok;
    ZelReceivedItem item;
    item.eKind = ZelReceivedItem::Kind::Message;
    item.dwMessageId = m_dwIncomingId;
    item.bReplyWanted = m_bIncomingReplyWanted;
    item.bytes = std::move(m_assembly);
    items.push_back(std::move(item));
    // Serves as the reset after success too, and clears the moved-from m_assembly, whose content
    // is unspecified.
    AbandonMessage();
    return ZelFrameStatus::Ok;
}

void ZelFrameAssembler::AbandonMessage()
{
    m_dwIncomingId = 0;
    m_dwIncomingPart = 0;
    m_bIncomingReplyWanted = false;
    m_assembly.clear();
}
