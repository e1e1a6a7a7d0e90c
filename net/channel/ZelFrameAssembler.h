#pragma once
// Cuts frames out of the bytes received on one connection, checks them and
// puts type-1 messages together from their parts. Bytes may arrive in any
// pieces: a frame fed one byte at a time gives what it gives when fed whole.
// Never buffers more than one frame. Used by one thread (the connection's
// worker).
//
// What fails the receive pass (the owner then reports a channel failure and
// stops reading): a length word other than 24 or 57 .. part size + 56, found
// as soon as its 4 bytes are in (they stay unread); a payload-length word
// other than L - 56; a bad CRC when one is flagged; a type other than 1 or 2;
// a message id or part of 0 or less; a message growing past 16 MiB. Once
// failed, the assembler stays failed.
//
// Type-1 parts out of order are no failure: the message is abandoned, the
// frame dropped. Type-2 frames come out one by one as reply parts.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/channel/ZelByteBuffer.h"
#include "net/channel/ZelLimits.h"

enum class ZelFrameStatus {
    Ok,
    BadLength,
    PayloadLengthMismatch,
    BadCrc,
    BadType,
    BadMessageId,
    BadPart,
    MessageTooLarge,
};

const char *ZelDescribe(ZelFrameStatus eStatus);

// Appends one part to a composed buffer as [u32 n][n bytes]; false, appending
// nothing, when the buffer would pass nMaxMessage bytes.
bool ZelAppendPart(std::vector<uint8_t> &assembly, std::span<const uint8_t> part, size_t nMaxMessage);

struct ZelReceivedItem {
    enum class Kind { Message, ReplyPart };
    Kind eKind = Kind::Message;
    uint32_t dwMessageId = 0;
    uint32_t dwPart = 0;       // reply parts only
    bool bLastPart = false;    // reply parts only
    bool bReplyWanted = false;
    // A message: its units as a composed buffer ([u32 n][n bytes] per part).
    // A reply part: the frame's payload.
    std::vector<uint8_t> bytes;
};

class ZelFrameAssembler {
public:
    explicit ZelFrameAssembler(size_t nMaxPart = kZelMaxPartBytes, size_t nMaxMessage = kZelMaxMessageBytes);

    // Takes bytes and appends what completes to items, in arrival order. On
    // failure the bytes from the failing point on are not consumed;
    // *pnConsumed (when given) tells how many were.
    ZelFrameStatus Feed(std::span<const uint8_t> bytes, std::vector<ZelReceivedItem> &items,
                        size_t *pnConsumed = nullptr);

    ZelFrameStatus GetStatus() const { return m_eStatus; }
    // Bytes held for an incomplete frame (or left unread by a failed length word).
    size_t GetBufferedSize() const { return m_pending.Size(); }
    // The id of the message being assembled, 0 when none.
    uint32_t GetIncomingId() const { return m_dwIncomingId; }

private:
    size_t GetWantedSize() const;
    ZelFrameStatus HandleFrame(std::span<const uint8_t> frame, std::vector<ZelReceivedItem> &items);
    ZelFrameStatus AssembleMessagePart(uint32_t dwId, uint32_t dwPart, bool bLast, bool bReplyWanted,
                                       std::span<const uint8_t> payload, std::vector<ZelReceivedItem> &items);
    void AbandonMessage();

    size_t m_nMaxPart;
    size_t m_nMaxMessage;
    ZelFrameStatus m_eStatus = ZelFrameStatus::Ok;
    ZelByteBuffer m_pending;
    uint32_t m_dwIncomingId = 0;
    uint32_t m_dwIncomingPart = 0;
    bool m_bIncomingReplyWanted = false;
    std::vector<uint8_t> m_assembly;
};
