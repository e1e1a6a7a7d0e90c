/*
 * Encrypts and decrypts AES blocks, singly or as ECB runs, through lookup tables or, for 128-bit
 * keys on a CPU that has them, AES instructions. SetKey has to succeed first: it expands the key,
 * derives the decryption schedule from the encryption one and fixes the path until the next
 * SetKey. The tables are computed on first use and shared by all objects. Both paths use the same
 * schedule, held as words or as bytes, so they give the same output.
 */
#include "net/channel/ZelAes.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZEL_X86 1
#endif

// Read only in SetKey, so a change reaches an object with its next key.
std::atomic<ZelCpuPath> ZelAes::s_ePath{ZelCpuPath::Auto};

namespace {

// te and td join substitution and column mixing in one lookup; table k is table 0 rotated right by
// 8 * k bits, one for each byte position. The ten rcon entries are as many as 128-bit keys need,
// more than the longer keys use.
struct AesTables {
    uint32_t te[4][256];
    uint32_t td[4][256];
    uint8_t sbox[256];
    uint8_t inv[256];
    uint32_t rcon[10];
};

// Multiplies in GF(2^8) by doubling and adding; when a doubling overflows the byte, 0x1B reduces
// it. Times(0x80, 2) shifts the top bit out and gives 0x1B.
uint8_t Times(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return r;
}

uint32_t RotateRight8(uint32_t w)
{
    return (w >> 8) | (w << 24);
}

// Powers of the generator 3 give the field's inverses; the S-box is the
// inverse followed by the affine map with constant 0x63.
AesTables BuildTables()
{
    AesTables t{};
    uint8_t pow[255], log[256] = {};
    uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        pow[i] = x;
        log[x] = static_cast<uint8_t>(i);
        x = Times(x, 3);
    }
    for (int i = 0; i < 256; ++i) {
        // The inverse of 3^n is 3^(255-n): 2 is 3^25, so its inverse is pow[230] = 0x8D. The
        // modulo keeps log 0, that of 1, inside the table, and 0, which has no inverse, maps to 0.
        uint8_t inv = i == 0 ? 0 : pow[(255 - log[i]) % 255];
        uint8_t s = inv;
        // XORs in the inverse rotated left by 1 to 4 bits: for i = 1 that makes 0x1F, and 0x63
        // turns it into 0x7C.
        for (int k = 1; k <= 4; ++k)
            s ^= static_cast<uint8_t>((inv << k) | (inv >> (8 - k)));
        s ^= 0x63;
        t.sbox[i] = s;
        t.inv[s] = static_cast<uint8_t>(i);
    }
    // Needs a second loop, as inv[i] may be filled only at a later index of the first.
    for (int i = 0; i < 256; ++i) {
        uint8_t s = t.sbox[i], v = t.inv[i];
        // From the top byte down 2s, s, s, 3s: for i = 0, s is 0x63 and te[0][0] becomes
        // 0xC66363A5, te[1][0] 0xA5C66363.
        uint32_t e = uint32_t(Times(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 | Times(s, 3);
        uint32_t d = uint32_t(Times(v, 14)) << 24 | uint32_t(Times(v, 9)) << 16 | uint32_t(Times(v, 13)) << 8 |
                     Times(v, 11);
        for (int k = 0; k < 4; ++k) {
            t.te[k][i] = e;
            t.td[k][i] = d;
            e = RotateRight8(e);
            d = RotateRight8(d);
        }
    }
    uint8_t r = 1;
    for (int i = 0; i < 10; ++i) {
        t.rcon[i] = uint32_t(r) << 24;
        r = Times(r, 2);
    }
    return t;
}

const AesTables &Tables()
{
    // Initialisation of a local static runs once, even when several threads make the first call.
    static const AesTables tables = BuildTables();
    return tables;
}

uint32_t LoadBe(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void StoreBe(uint8_t *p, uint32_t w)
{
    p[0] = uint8_t(w >> 24);
    p[1] = uint8_t(w >> 16);
    p[2] = uint8_t(w >> 8);
    p[3] = uint8_t(w);
}

uint32_t SubWord(const AesTables &t, uint32_t w)
{
    return uint32_t(t.sbox[w >> 24]) << 24 | uint32_t(t.sbox[(w >> 16) & 0xFF]) << 16 |
           uint32_t(t.sbox[(w >> 8) & 0xFF]) << 8 | t.sbox[w & 0xFF];
}

// InvMixColumns of a round-key word: td[k][sbox[b]] multiplies b by the
// inverse matrix column.
uint32_t InvMixWord(const AesTables &t, uint32_t w)
{
    return t.td[0][t.sbox[w >> 24]] ^ t.td[1][t.sbox[(w >> 16) & 0xFF]] ^ t.td[2][t.sbox[(w >> 8) & 0xFF]] ^
           t.td[3][t.sbox[w & 0xFF]];
}

void EncryptTable(const AesTables &t, const uint32_t *rk, int nRounds, const uint8_t *in, uint8_t *out)
{
    // The whole block is read before anything is written, so in and out may be the same buffer.
    uint32_t s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1];
    uint32_t s2 = LoadBe(in + 8) ^ rk[2], s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < nRounds; ++r) {
        rk += 4;
        // Each new column takes its four bytes from four successive columns, which is ShiftRows;
        // all four need the old state, hence the temporaries.
        uint32_t t0 = t.te[0][s0 >> 24] ^ t.te[1][(s1 >> 16) & 0xFF] ^ t.te[2][(s2 >> 8) & 0xFF] ^ t.te[3][s3 & 0xFF] ^ rk[0];
        uint32_t t1 = t.te[0][s1 >> 24] ^ t.te[1][(s2 >> 16) & 0xFF] ^ t.te[2][(s3 >> 8) & 0xFF] ^ t.te[3][s0 & 0xFF] ^ rk[1];
        uint32_t t2 = t.te[0][s2 >> 24] ^ t.te[1][(s3 >> 16) & 0xFF] ^ t.te[2][(s0 >> 8) & 0xFF] ^ t.te[3][s1 & 0xFF] ^ rk[2];
        uint32_t t3 = t.te[0][s3 >> 24] ^ t.te[1][(s0 >> 16) & 0xFF] ^ t.te[2][(s1 >> 8) & 0xFF] ^ t.te[3][s2 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const uint8_t *s = t.sbox;
    // The last round has no MixColumns, so it uses the bare S-box instead of te.
    auto last = [s](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (uint32_t(s[a >> 24]) << 24 | uint32_t(s[(b >> 16) & 0xFF]) << 16 | uint32_t(s[(c >> 8) & 0xFF]) << 8 |
                s[d & 0xFF]) ^ k;
    };
    StoreBe(out, last(s0, s1, s2, s3, rk[0]));
    StoreBe(out + 4, last(s1, s2, s3, s0, rk[1]));
    StoreBe(out + 8, last(s2, s3, s0, s1, rk[2]));
    StoreBe(out + 12, last(s3, s0, s1, s2, rk[3]));
}

// Same shape as EncryptTable, but it needs the decryption schedule, and the bytes come from the
// columns in the opposite direction (s0, s3, s2, s1) to undo ShiftRows.
void DecryptTable(const AesTables &t, const uint32_t *rk, int nRounds, const uint8_t *in, uint8_t *out)
{
    uint32_t s0 = LoadBe(in) ^ rk[0], s1 = LoadBe(in + 4) ^ rk[1];
    uint32_t s2 = LoadBe(in + 8) ^ rk[2], s3 = LoadBe(in + 12) ^ rk[3];
    for (int r = 1; r < nRounds; ++r) {
        rk += 4;
        uint32_t t0 = t.td[0][s0 >> 24] ^ t.td[1][(s3 >> 16) & 0xFF] ^ t.td[2][(s2 >> 8) & 0xFF] ^ t.td[3][s1 & 0xFF] ^ rk[0];
        uint32_t t1 = t.td[0][s1 >> 24] ^ t.td[1][(s0 >> 16) & 0xFF] ^ t.td[2][(s3 >> 8) & 0xFF] ^ t.td[3][s2 & 0xFF] ^ rk[1];
        uint32_t t2 = t.td[0][s2 >> 24] ^ t.td[1][(s1 >> 16) & 0xFF] ^ t.td[2][(s0 >> 8) & 0xFF] ^ t.td[3][s3 & 0xFF] ^ rk[2];
        uint32_t t3 = t.td[0][s3 >> 24] ^ t.td[1][(s2 >> 16) & 0xFF] ^ t.td[2][(s1 >> 8) & 0xFF] ^ t.td[3][s0 & 0xFF] ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const uint8_t *v = t.inv;
    auto last = [v](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return (uint32_t(v[a >> 24]) << 24 | uint32_t(v[(b >> 16) & 0xFF]) << 16 | uint32_t(v[(c >> 8) & 0xFF]) << 8 |
                v[d & 0xFF]) ^ k;
    };
    StoreBe(out, last(s0, s3, s2, s1, rk[0]));
    StoreBe(out + 4, last(s1, s0, s3, s2, rk[1]));
    StoreBe(out + 8, last(s2, s1, s0, s3, rk[2]));
    StoreBe(out + 12, last(s3, s2, s1, s0, rk[3]));
}

#ifdef ZEL_X86

// Lets just these functions use the instructions without a build-wide flag, so they may run only
// after the CPU check in SetKey.
#define ZEL_AESNI __attribute__((target("aes,sse4.1")))

// Eight blocks in flight hide the latency of the round instruction.
ZEL_AESNI void EncryptEcbAesNi(const uint8_t *keys, const uint8_t *in, uint8_t *out, size_t nBlocks)
{
    // Eleven round keys fit 128-bit keys only, which is why SetKey demands nk == 4 for this path.
    // The aligned load needs keys on a 16-byte boundary.
    __m128i k[11];
    for (int r = 0; r < 11; ++r)
        k[r] = _mm_load_si128(reinterpret_cast<const __m128i *>(keys + 16 * r));
    auto load = [](const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    auto store = [](uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); };
    for (; nBlocks >= 8; nBlocks -= 8, in += 128, out += 128) {
        __m128i b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = _mm_xor_si128(load(in + 16 * i), k[0]);
        for (int r = 1; r < 10; ++r) {
            for (int i = 0; i < 8; ++i)
                b[i] = _mm_aesenc_si128(b[i], k[r]);
        }
        for (int i = 0; i < 8; ++i)
            store(out + 16 * i, _mm_aesenclast_si128(b[i], k[10]));
    }
    for (; nBlocks > 0; --nBlocks, in += 16, out += 16) {
        __m128i b = _mm_xor_si128(load(in), k[0]);
        for (int r = 1; r < 10; ++r)
            b = _mm_aesenc_si128(b, k[r]);
        store(out, _mm_aesenclast_si128(b, k[10]));
    }
}

ZEL_AESNI void DecryptEcbAesNi(const uint8_t *keys, const uint8_t *in, uint8_t *out, size_t nBlocks)
{
    // _mm_aesdec_si128 works on the equivalent inverse cipher, so keys must be m_byDecKeys,
    // already reversed and mixed: k[0] is the last encryption round key.
    __m128i k[11];
    for (int r = 0; r < 11; ++r)
        k[r] = _mm_load_si128(reinterpret_cast<const __m128i *>(keys + 16 * r));
    auto load = [](const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    auto store = [](uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); };
    for (; nBlocks >= 8; nBlocks -= 8, in += 128, out += 128) {
        __m128i b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = _mm_xor_si128(load(in + 16 * i), k[0]);
        for (int r = 1; r < 10; ++r) {
            for (int i = 0; i < 8; ++i)
                b[i] = _mm_aesdec_si128(b[i], k[r]);
        }
        for (int i = 0; i < 8; ++i)
            store(out + 16 * i, _mm_aesdeclast_si128(b[i], k[10]));
    }
    for (; nBlocks > 0; --nBlocks, in += 16, out += 16) {
        __m128i b = _mm_xor_si128(load(in), k[0]);
        for (int r = 1; r < 10; ++r)
            b = _mm_aesdec_si128(b, k[r]);
        store(out, _mm_aesdeclast_si128(b, k[10]));
    }
}

#endif

}  // namespace

bool ZelAes::SetKey(const uint8_t *pKey, uint32_t nKeyBits)
{
    // A rejected key leaves the previous schedule and path untouched.
    if (pKey == nullptr || (nKeyBits != 128 && nKeyBits != 192 && nKeyBits != 256))
        return false;
    const AesTables &t = Tables();
    // nk is 4, 6 or 8 words, giving 10, 12 or 14 rounds and 44, 52 or 60 schedule words.
    const int nk = static_cast<int>(nKeyBits / 32);
    m_nRounds = nk + 6;
    const int nWords = 4 * (m_nRounds + 1);
    uint32_t *ek = m_dwEncKeys;
    for (int i = 0; i < nk; ++i)
        ek[i] = LoadBe(pKey + 4 * i);
    for (int i = nk; i < nWords; ++i) {
        uint32_t w = ek[i - 1];
        // The rotation is one byte to the left. With nk = 4, word 4 uses rcon[0] and word 40
        // rcon[9], the last entry. 256-bit keys get an extra substitution halfway, at words 12, 20
        // and so on.
        if (i % nk == 0)
            w = SubWord(t, (w << 8) | (w >> 24)) ^ t.rcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            w = SubWord(t, w);
        ek[i] = ek[i - nk] ^ w;
    }
    // The equivalent inverse cipher: rounds reversed, InvMixColumns applied
    // to the keys of the inner rounds.
    for (int r = 0; r <= m_nRounds; ++r) {
        for (int j = 0; j < 4; ++j) {
            // With 10 rounds, decryption round 0 takes words 40 to 43 as they are and round 1
            // takes 36 to 39 mixed.
            uint32_t w = ek[4 * (m_nRounds - r) + j];
            m_dwDecKeys[4 * r + j] = (r == 0 || r == m_nRounds) ? w : InvMixWord(t, w);
        }
    }
    ZelCpuPath ePath = s_ePath.load(std::memory_order_relaxed);
    m_bAesNi = nk == 4 && ePath != ZelCpuPath::Portable && ZelCpuHasAesNi();
    if (m_bAesNi)
        PrepareAesNiKeys();
    return true;
}

// The instruction set takes the same schedule as bytes in wire order.
void ZelAes::PrepareAesNiKeys()
{
    // Must run after both word schedules are complete; StoreBe undoes the byte order LoadBe gave
    // the key words.
    for (int i = 0; i < 4 * (m_nRounds + 1); ++i) {
        StoreBe(m_byEncKeys + 4 * i, m_dwEncKeys[i]);
        StoreBe(m_byDecKeys + 4 * i, m_dwDecKeys[i]);
    }
}

void ZelAes::EncryptBlock(const uint8_t *pIn, uint8_t *pOut) const
{
#ifdef ZEL_X86
    if (m_bAesNi)
        return EncryptEcbAesNi(m_byEncKeys, pIn, pOut, 1);
#endif
    EncryptTable(Tables(), m_dwEncKeys, m_nRounds, pIn, pOut);
}

void ZelAes::DecryptBlock(const uint8_t *pIn, uint8_t *pOut) const
{
#ifdef ZEL_X86
    if (m_bAesNi)
        return DecryptEcbAesNi(m_byDecKeys, pIn, pOut, 1);
#endif
    DecryptTable(Tables(), m_dwDecKeys, m_nRounds, pIn, pOut);
}

// Always ends with one zero-padded block, even when nothing is left over: 20 bytes give 32, 16
// also give 32 and none give 16. pOut must hold (size / 16 + 1) * 16 bytes.
void ZelAes::EncryptEcb(std::span<const uint8_t> in, uint8_t *pOut) const
{
    const size_t nWhole = in.size() / kBlockBytes;
    uint8_t tail[kBlockBytes] = {};
    if (in.size() % kBlockBytes > 0)
        std::memcpy(tail, in.data() + nWhole * kBlockBytes, in.size() % kBlockBytes);
#ifdef ZEL_X86
    if (m_bAesNi) {
        EncryptEcbAesNi(m_byEncKeys, in.data(), pOut, nWhole);
        EncryptEcbAesNi(m_byEncKeys, tail, pOut + nWhole * kBlockBytes, 1);
        return;
    }
#endif
    const AesTables &t = Tables();
    for (size_t i = 0; i < nWhole; ++i)
        EncryptTable(t, m_dwEncKeys, m_nRounds, in.data() + i * kBlockBytes, pOut + i * kBlockBytes);
    EncryptTable(t, m_dwEncKeys, m_nRounds, tail, pOut + nWhole * kBlockBytes);
}

// Unlike EncryptEcb it adds no block when the input is whole: 32 bytes give 32, padding included,
// so the caller has to know the real length. 20 bytes fill 32 bytes of pOut.
void ZelAes::DecryptEcb(std::span<const uint8_t> in, uint8_t *pOut) const
{
    const size_t nWhole = in.size() / kBlockBytes;
    const size_t nTail = in.size() % kBlockBytes;
    uint8_t tail[kBlockBytes] = {};
    if (nTail > 0)
        std::memcpy(tail, in.data() + nWhole * kBlockBytes, nTail);
#ifdef ZEL_X86
    if (m_bAesNi) {
        DecryptEcbAesNi(m_byDecKeys, in.data(), pOut, nWhole);
        if (nTail > 0)
            DecryptEcbAesNi(m_byDecKeys, tail, pOut + nWhole * kBlockBytes, 1);
        return;
    }
#endif
    const AesTables &t = Tables();
    for (size_t i = 0; i < nWhole; ++i)
        DecryptTable(t, m_dwDecKeys, m_nRounds, in.data() + i * kBlockBytes, pOut + i * kBlockBytes);
    if (nTail > 0)
        DecryptTable(t, m_dwDecKeys, m_nRounds, tail, pOut + nWhole * kBlockBytes);
}
