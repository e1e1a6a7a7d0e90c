/*
 * Wraps an outgoing message in a compression layer and then a cipher layer, and takes both off an
 * incoming one, working on the caller's ZelByteBuffer throughout. Process picks the order, the two
 * Layer methods pick the direction, and the Forward and Reverse methods do the work with 20-byte
 * headers from the helpers at the top. On sending, the flags stored by SetParams decide whether a
 * layer is idle; on receiving, the flags in each header decide. TransformFile runs the cipher
 * layer alone over a file, one layer per block.
 */
#include "net/channel/ZelTransform.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "net/channel/ZelAes.h"
#include "net/channel/ZelByteReader.h"
#include "net/channel/ZelCompressor.h"
#include "net/channel/ZelLimits.h"

namespace {

std::array<uint8_t, kZelLayerHeaderBytes> MakeLayerHeader(uint32_t dwFlags, size_t nInner, size_t nBody)
{
    std::array<uint8_t, kZelLayerHeaderBytes> header{};
    ZelStoreU32(header.data(), dwFlags);
    ZelStoreU32(header.data() + 4, static_cast<uint32_t>(nInner));
    ZelStoreU32(header.data() + 16, static_cast<uint32_t>(nBody));
    return header;
}

struct LayerHeader {
    uint32_t dwFlags;
    uint32_t nInner;
    uint32_t nBody;
};

// Reads up to byte 19 without a check, so callers first compare the buffer size with
// kZelLayerHeaderBytes.
LayerHeader ReadLayerHeader(const ZelByteBuffer &buffer)
{
    const uint8_t *p = buffer.Data();
    return {ZelLoadU32(p), ZelLoadU32(p + 4), ZelLoadU32(p + 16)};
}

// Without flags the layer is idle: only its header comes off.
void PrependIdleLayer(ZelByteBuffer &buffer)
{
    // Both lengths are taken before the header goes on: a 100-byte message gets inner and body
    // length 100 and becomes 120 bytes. A second idle layer then records 120 and makes 140.
    buffer.Prepend(MakeLayerHeader(0, buffer.Size(), buffer.Size()));
}

// Lengths in layers travel as u32; the channel never builds anything near.
bool FitsLayer(size_t n)
{
    return n <= kZelMaxMessageBytes;
}

}  // namespace

const char *ZelDescribe(ZelTransformStatus eStatus)
{
    switch (eStatus) {
    case ZelTransformStatus::Ok: return "ok";
    case ZelTransformStatus::BadMode: return "transform mode error!";
    case ZelTransformStatus::ShortLayer: return "layer header too short!";
    case ZelTransformStatus::LengthMismatch: return "layer length error!";
    case ZelTransformStatus::BadCipherLength: return "cipher length error!";
    case ZelTransformStatus::InnerTooLong: return "layer inner length error!";
    case ZelTransformStatus::CipherFailed: return "decrypt error!";
    case ZelTransformStatus::InflateFailed: return "inflate error!";
    case ZelTransformStatus::InflateTooLarge: return "inflated message too large!";
    }
    return "transform error!";
}

ZelTransform::ZelTransform(const uint8_t *pKey, uint32_t nKeyBits, uint32_t dwCipherFlags, uint32_t dwCompressFlags)
{
    // Inside a constructor the virtual call runs this class's SetParams, not an override in a
    // derived class.
    SetParams(pKey, nKeyBits, dwCipherFlags, dwCompressFlags);
}

int ZelTransform::SetParams(const uint8_t *pKey, uint32_t nKeyBits, uint32_t dwCipherFlags, uint32_t dwCompressFlags)
{
    m_pKey = pKey;
    m_nKeyBits = nKeyBits;
    // Direction bits are stripped here and added again per call, so one object serves both
    // directions and the headers it writes carry none. Flags made only of direction bits become 0,
    // which means an idle layer.
    m_dwCipherFlags = dwCipherFlags & ~kZelFlagsDirection;
    m_dwCompressFlags = dwCompressFlags & ~kZelFlagsDirection;
    return 1;
}

// On sending, compression comes first because encrypted bytes hardly shrink; on receiving, the
// cipher header is the outer one and must come off first. If the second layer fails, the buffer
// keeps what the first one left, not the original message.
ZelTransformStatus ZelTransform::Process(ZelByteBuffer &buffer, int nMode)
{
    if (nMode != kZelModeSend && nMode != kZelModeReceive)
        return ZelTransformStatus::BadMode;
    bool bSend = nMode == kZelModeSend;
    auto eFirst = bSend ? CompressLayer(buffer, nMode) : CipherLayer(buffer, nMode);
    if (eFirst != ZelTransformStatus::Ok)
        return eFirst;
    return bSend ? CipherLayer(buffer, nMode) : CompressLayer(buffer, nMode);
}

ZelTransformStatus ZelTransform::CompressLayer(ZelByteBuffer &buffer, int nMode)
{
    if (nMode == kZelModeSend)
        return CompressForward(buffer);
    if (nMode == kZelModeReceive)
        return CompressReverse(buffer);
    return ZelTransformStatus::BadMode;
}

ZelTransformStatus ZelTransform::CipherLayer(ZelByteBuffer &buffer, int nMode)
{
    if (nMode == kZelModeSend)
        return CipherForward(buffer);
    if (nMode == kZelModeReceive)
        return CipherReverse(buffer);
    return ZelTransformStatus::BadMode;
}

// A deflate failure is no failure: the layer goes out idle.
ZelTransformStatus ZelTransform::CompressForward(ZelByteBuffer &buffer)
{
    std::vector<uint8_t> deflated;
    if (m_dwCompressFlags == 0 ||
        ZelCompressor::Process(buffer.View(), deflated, m_dwCompressFlags | kZelFlagForward) != ZelInflateStatus::Ok) {
        PrependIdleLayer(buffer);
        return ZelTransformStatus::Ok;
    }
    // The length has to be read before Assign replaces the message with the header.
    size_t nInner = buffer.Size();
    buffer.Assign(MakeLayerHeader(m_dwCompressFlags, nInner, deflated.size()));
    buffer.Append(deflated);
    return ZelTransformStatus::Ok;
}

// Flags 0 are taken as they stand, without comparing the length word: peers
// send idle layers that way.
ZelTransformStatus ZelTransform::CompressReverse(ZelByteBuffer &buffer)
{
    if (buffer.Size() < kZelLayerHeaderBytes)
        return ZelTransformStatus::ShortLayer;
    LayerHeader header = ReadLayerHeader(buffer);
    auto body = buffer.View().subspan(kZelLayerHeaderBytes);
    if (header.dwFlags == 0) {
        buffer.Remove(kZelLayerHeaderBytes);
        return ZelTransformStatus::Ok;
    }
    if (header.nBody != body.size())
        return ZelTransformStatus::LengthMismatch;
    // The inner length is the size the sender deflated: a message declared
    // past the cap is refused unread, and a stream is refused as soon as it
    // inflates past what its header declared, so a small stream that would
    // inflate to the cap costs no more than the size it owns up to.
    if (!FitsLayer(header.nInner))
        return ZelTransformStatus::InflateTooLarge;
    // The body span points into buffer, so the output needs its own storage until Assign replaces
    // the contents.
    std::vector<uint8_t> inflated;
    switch (ZelCompressor::Process(body, inflated, header.dwFlags | kZelFlagReverse, header.nInner)) {
    case ZelInflateStatus::Ok: break;
    case ZelInflateStatus::TooLarge: return ZelTransformStatus::InflateTooLarge;
    case ZelInflateStatus::Failed: return ZelTransformStatus::InflateFailed;
    }
    buffer.Assign(inflated);
    return ZelTransformStatus::Ok;
}

ZelTransformStatus ZelTransform::CipherForward(ZelByteBuffer &buffer)
{
    if (m_dwCipherFlags == 0) {
        PrependIdleLayer(buffer);
        return ZelTransformStatus::Ok;
    }
    // The size here already includes the compression layer's header, so through Process a message
    // whose compression layer is idle may be at most kZelMaxMessageBytes - 20 bytes.
    if (!FitsLayer(buffer.Size()))
        return ZelTransformStatus::CipherFailed;
    std::vector<uint8_t> cipher(ZelAes::GetEcbOutputSize(buffer.Size()));
    uint32_t nOut = 0;
    if (!ZelCipher::Process(m_pKey, m_nKeyBits, buffer.View(), cipher.data(), &nOut,
                            m_dwCipherFlags | kZelFlagForward))
        return ZelTransformStatus::CipherFailed;
    size_t nInner = buffer.Size();
    buffer.Assign(MakeLayerHeader(m_dwCipherFlags, nInner, cipher.size()));
    buffer.Append(cipher);
    return ZelTransformStatus::Ok;
}

// Decrypts with this channel's own key whatever the peer used. A body that is
// not whole blocks never comes from a sender of this design, and would make
// the cipher read a padded tail: refused.
ZelTransformStatus ZelTransform::CipherReverse(ZelByteBuffer &buffer)
{
    if (buffer.Size() < kZelLayerHeaderBytes)
        return ZelTransformStatus::ShortLayer;
    LayerHeader header = ReadLayerHeader(buffer);
    auto body = buffer.View().subspan(kZelLayerHeaderBytes);
    if (header.dwFlags == 0) {
        buffer.Remove(kZelLayerHeaderBytes);
        return ZelTransformStatus::Ok;
    }
    if (header.nBody != body.size())
        return ZelTransformStatus::LengthMismatch;
    // By now nBody equals the real body size, so this tests the bytes present. With AES's 16-byte
    // blocks, 128 passes, while 120 leaves a remainder of 8 and is refused.
    if (header.nBody == 0 || header.nBody % ZelAes::kBlockBytes != 0)
        return ZelTransformStatus::BadCipherLength;
    if (header.nInner > header.nBody)
        return ZelTransformStatus::InnerTooLong;
    std::vector<uint8_t> plain(ZelAes::GetEcbOutputSize(body.size()));
    uint32_t nOut = 0;
    if (!ZelCipher::Process(m_pKey, m_nKeyBits, body, plain.data(), &nOut, header.dwFlags | kZelFlagReverse) ||
        nOut == 0)
        return ZelTransformStatus::CipherFailed;
    // Cuts the block padding off: with inner length 120 and body length 128, the first 120 plain
    // bytes remain. The check of nInner against nBody above keeps first() within its range.
    buffer.Assign(std::span<const uint8_t>(plain).first(header.nInner));
    return ZelTransformStatus::Ok;
}

bool ZelTransform::TransformFile(const std::string &strSource, const std::string &strDest, size_t nBlockBytes,
                                 int nMode)
{
    // Arguments are checked before the files are opened, since "wb" empties an existing
    // destination.
    if ((nMode != kZelModeSend && nMode != kZelModeReceive) || nBlockBytes == 0 || !FitsLayer(nBlockBytes))
        return false;
    using File = std::unique_ptr<FILE, int (*)(FILE *)>;
    File in(std::fopen(strSource.c_str(), "rb"), &std::fclose);
    File out(std::fopen(strDest.c_str(), "wb"), &std::fclose);
    if (!in || !out)
        return false;
    std::vector<uint8_t> block;
    ZelByteBuffer buffer;
    // Mode 1 with 2500 bytes and a block size of 1000 writes layers for 1000, 1000 and 500 bytes,
    // the short read ending the loop; with 2000 bytes the third read gives 0 and no empty layer is
    // written. Mode 2 takes each size from the layer's header, not from nBlockBytes.
    for (;;) {
        size_t nWant = nBlockBytes;
        if (nMode == kZelModeReceive) {
            uint8_t header[kZelLayerHeaderBytes];
            size_t nGot = std::fread(header, 1, sizeof(header), in.get());
            if (nGot == 0)
                break;
            if (nGot != sizeof(header))
                return false;
            nWant = ZelLoadU32(header + 16);
            if (!FitsLayer(nWant))
                return false;
            buffer.Assign(header);
        } else {
            // Drops the previous round's layer, which Append would otherwise extend.
            buffer.Assign({});
        }
        block.resize(nWant);
        size_t nGot = std::fread(block.data(), 1, nWant, in.get());
        // Only sending stops on 0 bytes: in mode 2 an idle layer with an empty body is valid, and
        // more layers may follow it.
        if (nMode == kZelModeSend && nGot == 0)
            break;
        if (nMode == kZelModeReceive && nGot != nWant)
            return false;
        buffer.Append(std::span<const uint8_t>(block).first(nGot));
        if (CipherLayer(buffer, nMode) != ZelTransformStatus::Ok)
            return false;
        if (std::fwrite(buffer.Data(), 1, buffer.Size(), out.get()) != buffer.Size())
            return false;
        if (nMode == kZelModeSend && nGot < nWant)
            break;
    }
    // The deleter discards the result of fclose, so the flush here brings out late write errors.
    return std::fflush(out.get()) == 0;
}
