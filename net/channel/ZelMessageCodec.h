#pragma once
// A whole message between the application and the frames: the sending side
// builds the message block, runs the transform and composes units; the
// receiving side decomposes an assembled message, takes the layers off and
// reads the block. Both sides (client and stand-in server) use these.
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/channel/ZelByteBuffer.h"
#include "net/channel/ZelLimits.h"
#include "net/channel/ZelMessage.h"
#include "net/channel/ZelTransform.h"

struct ZelChannelParams {
    const uint8_t *pKey = nullptr;  // the caller's bytes; must outlive every use
    uint32_t nKeyBits = 0;
    uint32_t dwCipherFlags = 0;
    uint32_t dwCompressFlags = 0;
    size_t nMaxPart = kZelMaxPartBytes;
    // The largest message or reply the channel puts together from parts.
    size_t nMaxMessage = kZelMaxMessageBytes;
};

// The game connection: the channel key, every message encrypted, none compressed.
ZelChannelParams ZelGameChannelParams();

// False when the transform fails (only with unusable cipher settings).
bool ZelEncodeMessage(const ZelChannelParams &params, const ZelAppHeader &header, std::span<const uint8_t> data,
                      ZelByteBuffer &composed);

enum class ZelDecodeStatus {
    Ok,
    DecomposeFailed,
    TransformFailed,  // eTransform says which layer check
    BadMessage,       // shorter than its head, or its data length past the end
};

struct ZelDecodeResult {
    ZelDecodeStatus eStatus = ZelDecodeStatus::Ok;
    ZelTransformStatus eTransform = ZelTransformStatus::Ok;
    bool IsOk() const { return eStatus == ZelDecodeStatus::Ok; }
};

// A failure drops the message; each kind is logged with its own text.
ZelDecodeResult ZelDecodeMessage(const ZelChannelParams &params, std::span<const uint8_t> composed,
                                 ZelMessage &message);
