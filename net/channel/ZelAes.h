#pragma once
// AES (FIPS-197) for 128, 192 and 256-bit keys: a table-driven path for all
// sizes and an AES-NI path for 128-bit keys, chosen when the key is set. Both
// give the same bytes. A context is cheap and is not shared between threads;
// the lookup tables are built once, on first use, thread-safely.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/channel/ZelCpu.h"

class ZelAes {
public:
    static constexpr size_t kBlockBytes = 16;

    // Nk = key bits / 32 words of key bytes; false for sizes other than 128, 192, 256.
    bool SetKey(const uint8_t *pKey, uint32_t nKeyBits);
    void EncryptBlock(const uint8_t *pIn, uint8_t *pOut) const;
    void DecryptBlock(const uint8_t *pIn, uint8_t *pOut) const;

    // The output of either ECB direction: n rounded down to whole blocks, plus one block.
    static size_t GetEcbOutputSize(size_t n) { return n / kBlockBytes * kBlockBytes + kBlockBytes; }
    // Encrypts whole blocks in place order; a partial tail is zero-padded, and
    // when n is a multiple of 16 (0 included) a block of 16 zero bytes is
    // added. pOut holds GetEcbOutputSize(n) bytes.
    void EncryptEcb(std::span<const uint8_t> in, uint8_t *pOut) const;
    // Decrypts whole blocks; a partial tail is read as a zero-padded block and
    // decrypted into the next position. When n is a multiple of 16 the last
    // output block is not written.
    void DecryptEcb(std::span<const uint8_t> in, uint8_t *pOut) const;

    bool IsUsingAesNi() const { return m_bAesNi; }

    // Process-wide choice of path for keys set afterwards (tests, benchmarks).
    static void SetPath(ZelCpuPath ePath) { s_ePath.store(ePath, std::memory_order_relaxed); }
    static ZelCpuPath GetPath() { return s_ePath.load(std::memory_order_relaxed); }

private:
    static constexpr int kMaxRoundKeyWords = 60;

    void PrepareAesNiKeys();

    int m_nRounds = 0;
    bool m_bAesNi = false;
    uint32_t m_dwEncKeys[kMaxRoundKeyWords] = {};
    uint32_t m_dwDecKeys[kMaxRoundKeyWords] = {};
    alignas(16) uint8_t m_byEncKeys[kMaxRoundKeyWords * 4] = {};
    alignas(16) uint8_t m_byDecKeys[kMaxRoundKeyWords * 4] = {};

    static std::atomic<ZelCpuPath> s_ePath;
};
