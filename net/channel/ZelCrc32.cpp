/*
 * Computes the CRC-32 over a running register by two routes that give the same value. Update sends
 * 64 bytes or more through carry-less multiplication when the processor has it and the chosen path
 * allows it, then gives the rest to the table code, which takes 16 bytes at a time and finishes
 * bytewise. The register passes from stage to stage, so a caller may split its data anywhere
 * between calls. Compute sets the start value and inverts the result; direct callers of Update do
 * both themselves.
 */
#include "net/channel/ZelCrc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEL_X86 1
#endif

std::atomic<ZelCpuPath> ZelCrc32::s_ePath{ZelCpuPath::Auto};

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr int kSlices = 16;

// Bit i moves to bit nBits - 1 - i, so 0x06 in 8 bits becomes 0x60; bits from nBits up are
// dropped. nBits must not pass 32, the width of the shifted values.
constexpr uint32_t ReflectBits(uint32_t dwValue, int nBits)
{
    uint32_t dwResult = 0;
    for (int i = 0; i < nBits; ++i) {
        if (dwValue & (1u << i))
            dwResult |= 1u << (nBits - 1 - i);
    }
    return dwResult;
}

// Slice 0 is the classic table; slice k advances a byte by k further zero bytes.
constexpr std::array<std::array<uint32_t, 256>, kSlices> BuildTables()
{
    std::array<std::array<uint32_t, 256>, kSlices> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        // For i = 128 the reflected byte is 1, shifted to 0x01000000; seven steps bring it to the
        // top bit and the eighth leaves kPolynomial, so the entry is 0xEDB88320.
        uint32_t v = ReflectBits(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
            v = (v << 1) ^ ((v & 0x80000000u) ? kPolynomial : 0);
        tables[0][i] = ReflectBits(v, 32);
    }
    for (int k = 1; k < kSlices; ++k) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t v = tables[k - 1][i];
            // Runs one zero byte through the register as UpdateBytewise would, so row k - 1 must
            // be complete first.
            tables[k][i] = (v >> 8) ^ tables[0][v & 0xFF];
        }
    }
    return tables;
}

constexpr auto kTables = BuildTables();

uint32_t LoadLe32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the channel runs on little-endian machines only
}

uint32_t UpdateBytewise(const uint8_t *p, size_t n, uint32_t crc)
{
    for (size_t i = 0; i < n; ++i)
        crc = kTables[0][(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t UpdateSliced(const uint8_t *p, size_t n, uint32_t crc)
{
    const auto &t = kTables;
    while (n >= 16) {
        // The register reaches only the first four bytes; the other twelve are looked up as they
        // are. The first byte has 15 bytes behind it in the block and so uses slice 15, the last
        // uses slice 0.
        uint32_t a = LoadLe32(p) ^ crc, b = LoadLe32(p + 4), c = LoadLe32(p + 8), d = LoadLe32(p + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += 16;
        n -= 16;
    }
    return UpdateBytewise(p, n, crc);
}

#ifdef ZEL_X86

// Folding with carry-less multiplication: four 128-bit lanes folded 512 bits
// at a time, then to one lane, then Barrett-reduced to 32 bits. The constants
// are x^k mod P(x) for the reflected polynomial at the fold distances.
alignas(16) constexpr uint64_t kK1K2[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) constexpr uint64_t kK3K4[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) constexpr uint64_t kK5K0[2] = {0x0163cd6124, 0x0000000000};
alignas(16) constexpr uint64_t kPolyMu[2] = {0x01db710641, 0x01f7011641};

// Moves x forward by the distance built into k: each 64-bit half is multiplied by its own
// constant, and both products are XORed with the data at the new position.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i data)
{
    __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

// n must be at least 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) uint32_t UpdateClmul(const uint8_t *p, size_t n, uint32_t crc)
{
    auto load = [](const uint8_t *q) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(q)); };
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    n -= 64;
    // The aligned load needs the alignas(16) of the constant arrays.
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(kK1K2));
    while (n >= 64) {
        x1 = Fold(x1, k, load(p));
        x2 = Fold(x2, k, load(p + 16));
        x3 = Fold(x3, k, load(p + 32));
        x4 = Fold(x4, k, load(p + 48));
        p += 64;
        n -= 64;
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kK3K4));
    // The lanes lie 16 bytes apart, so each fold carries x1 onto the next one, and the order x2,
    // x3, x4 must hold.
    x1 = Fold(x1, k, x2);
    x1 = Fold(x1, k, x3);
    x1 = Fold(x1, k, x4);
    while (n >= 16) {
        x1 = Fold(x1, k, load(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64.
    __m128i x2b = _mm_clmulepi64_si128(x1, k, 0x10);
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kK5K0));
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00), x2b);
    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(kPolyMu));
    x2b = _mm_and_si128(x1, mask32);
    x2b = _mm_and_si128(_mm_clmulepi64_si128(x2b, k, 0x10), mask32);
    x2b = _mm_clmulepi64_si128(x2b, k, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

#endif

bool UseClmul(ZelCpuPath ePath)
{
#ifdef ZEL_X86
    return ePath != ZelCpuPath::Portable && ZelCpuHasClmul();
#else
    (void)ePath;
    return false;
#endif
}

}  // namespace

uint32_t ZelCrc32::Reflect(uint32_t dwValue, int nBits)
{
    if (nBits < 1)
        return 0;
    return ReflectBits(dwValue, nBits > 32 ? 32 : nBits);
}

uint32_t ZelCrc32::GetTableEntry(uint8_t i)
{
    return kTables[0][i];
}

void ZelCrc32::Update(std::span<const uint8_t> data, uint32_t &dwCrc) const
{
    const uint8_t *p = data.data();
    size_t n = data.size();
#ifdef ZEL_X86
    if (n >= 64 && UseClmul(s_ePath.load(std::memory_order_relaxed))) {
        // The folding code takes whole 16-byte blocks: of 100 bytes it gets 96 and the table code
        // gets the last 4.
        size_t nFolded = n & ~size_t(15);
        dwCrc = UpdateClmul(p, nFolded, dwCrc);
        p += nFolded;
        n -= nFolded;
    }
#endif
    dwCrc = UpdateSliced(p, n, dwCrc);
}

uint32_t ZelCrc32::Compute(std::span<const uint8_t> data) const
{
    if (data.data() == nullptr || data.empty())
        return 0;
    uint32_t dwCrc = 0xFFFFFFFF;
    Update(data, dwCrc);
    return ~dwCrc;
}
