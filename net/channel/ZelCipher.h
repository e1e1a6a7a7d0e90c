#pragma once
// The cipher step of the message transform on its own: AES-ECB with the
// channel's zero padding under a key the caller gives. Also used directly by
// the hall interface and the advert host list with keys of their own.
#include <cstdint>
#include <span>

// Flag bits shared by the cipher, the compressor and the transform.
inline constexpr uint32_t kZelFlagForward = 0x1;   // encrypt / deflate
inline constexpr uint32_t kZelFlagReverse = 0x2;   // decrypt / inflate
inline constexpr uint32_t kZelFlagsDirection = kZelFlagForward | kZelFlagReverse;
inline constexpr uint32_t kZelFlagCipher = 0x100;
inline constexpr uint32_t kZelFlagCompress = 0x400;

class ZelCipher {
public:
    virtual ~ZelCipher() = default;

    // Returns 1 on success, 0 when the flags lack 0x100 or both direction
    // bits, or the key is unusable. The output length is always the input
    // rounded down to whole blocks plus one block, in both directions; with a
    // null pOut only the length is stored. Forward wins when both bits are set.
    static int Process(const uint8_t *pKey, uint32_t nKeyBits, std::span<const uint8_t> in, uint8_t *pOut,
                       uint32_t *pnOutLength, uint32_t dwFlags);
};
