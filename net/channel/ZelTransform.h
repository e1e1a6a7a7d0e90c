#pragma once
// The message transform: in the sending direction (mode 1) a compression
// layer and then an encryption layer go around the message; in the receiving
// direction (mode 2) they come off again in reverse order, as each layer's
// header says. Each layer is [flags][inner length][0][0][u32 body length][body];
// both layers are always present, idle or not. Built on the stack of the
// operation that uses it; the key bytes belong to the caller and must outlive it.
#include <cstdint>
#include <string>

#include "net/channel/ZelByteBuffer.h"
#include "net/channel/ZelCipher.h"

inline constexpr int kZelModeSend = 1;
inline constexpr int kZelModeReceive = 2;
inline constexpr size_t kZelLayerHeaderBytes = 20;

enum class ZelTransformStatus {
    Ok,
    BadMode,
    ShortLayer,       // fewer bytes than a layer header
    LengthMismatch,   // the body length word disagrees with the bytes present
    BadCipherLength,  // 0 or not whole blocks
    InnerTooLong,     // inner length beyond the decrypted body
    CipherFailed,     // refused by the cipher (flags, key)
    InflateFailed,
    InflateTooLarge,
};

// The log text of a failure.
const char *ZelDescribe(ZelTransformStatus eStatus);

class ZelTransform {
public:
    ZelTransform() = default;
    ZelTransform(const uint8_t *pKey, uint32_t nKeyBits, uint32_t dwCipherFlags, uint32_t dwCompressFlags);
    virtual ~ZelTransform() = default;

    // Mode 1 or 2; any other mode fails and leaves the buffer as it was. The
    // first failing layer ends the call.
    virtual ZelTransformStatus Process(ZelByteBuffer &buffer, int nMode);
    virtual int SetParams(const uint8_t *pKey, uint32_t nKeyBits, uint32_t dwCipherFlags, uint32_t dwCompressFlags);
    virtual ZelTransformStatus CompressLayer(ZelByteBuffer &buffer, int nMode);
    virtual ZelTransformStatus CipherLayer(ZelByteBuffer &buffer, int nMode);
    // Mode 1 writes each block of the source as one encryption layer; mode 2
    // reads such layers back. False on any file or layer failure.
    virtual bool TransformFile(const std::string &strSource, const std::string &strDest, size_t nBlockBytes,
                               int nMode);

private:
    ZelTransformStatus CompressForward(ZelByteBuffer &buffer);
    ZelTransformStatus CompressReverse(ZelByteBuffer &buffer);
    ZelTransformStatus CipherForward(ZelByteBuffer &buffer);
    ZelTransformStatus CipherReverse(ZelByteBuffer &buffer);

    const uint8_t *m_pKey = nullptr;
    uint32_t m_nKeyBits = 0;
    uint32_t m_dwCipherFlags = 0;
    uint32_t m_dwCompressFlags = 0;
};
