/*
 * Runs a message through its layers: block, transform, then units on the way out, and the reverse
 * on the way in. Both ends need matching parameters, because the receiver builds its own transform
 * from them. Each step works on the result of the one before, so the first failure ends the run.
 */
#include "net/channel/ZelMessageCodec.h"

#include "net/channel/ZelChannelKey.h"
#include "net/channel/ZelCompose.h"
#include "net/channel/ZelLog.h"

ZelChannelParams ZelGameChannelParams()
{
    ZelChannelParams params;
    params.pKey = kZelChannelKey.data();
    params.nKeyBits = kZelChannelKeyBits;
    params.dwCipherFlags = kZelFlagCipher;
    params.dwCompressFlags = 0;
    params.nMaxPart = kZelMaxPartBytes;
    return params;
}

bool ZelEncodeMessage(const ZelChannelParams &params, const ZelAppHeader &header, std::span<const uint8_t> data,
                      ZelByteBuffer &composed)
{
    ZelByteBuffer buffer;
    buffer.Assign(ZelBuildMessageBlock(header, data));
    ZelTransform transform(params.pKey, params.nKeyBits, params.dwCipherFlags, params.dwCompressFlags);
    if (transform.Process(buffer, kZelModeSend) != ZelTransformStatus::Ok)
        return false;
    // A count of zero from composing is reported as failure, just like a failed transform.
    return ZelCompose(buffer.View(), composed, params.nMaxPart) > 0;
}

ZelDecodeResult ZelDecodeMessage(const ZelChannelParams &params, std::span<const uint8_t> composed,
                                 ZelMessage &message)
{
    ZelByteBuffer buffer;
    if (ZelDecompose(composed, buffer, params.nMaxPart) == 0)
        return {ZelDecodeStatus::DecomposeFailed};
    ZelTransform transform(params.pKey, params.nKeyBits, params.dwCipherFlags, params.dwCompressFlags);
    ZelTransformStatus eTransform = transform.Process(buffer, kZelModeReceive);
    if (eTransform != ZelTransformStatus::Ok) {
        ZelLog::Log("message dropped: %s", ZelDescribe(eTransform));
        return {ZelDecodeStatus::TransformFailed, eTransform};
    }
    // Only here is the caller's message filled, so after any failure it still holds what it held
    // before.
    if (!ZelParseMessageBlock(buffer.View(), message)) {
        ZelLog::Log("message dropped: message length error! len = %zu", buffer.Size());
        return {ZelDecodeStatus::BadMessage};
    }
    return {};
}
