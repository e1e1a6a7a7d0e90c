/*
 * Draws rows of 32-bit pixels for the blit loops: opaque and masked copies, constant fades,
 * per-pixel alpha, and the gathering of a scaled row through a column table. A row starts in the
 * widest loop there is for it, eight pixels at a time where HasAvx2 says so at run time, then four
 * with SSE2, and the leftover pixels go one by one. The drawing loops must agree bit for bit with
 * the rules in BlitPixelRules.h, since one row can pass through all three widths, so a change to a
 * rule has to be made here as well. Loads and stores are the unaligned kind, so rows may start at
 * any pixel.
 */
#include "engine/render/BlitRows.h"

#include <cstring>
#include <vector>

#include "engine/render/BlitPixelRules.h"
#include "engine/render/CpuFeatures.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The AVX2 functions are compiled through a per-function target attribute, which GCC-style
// compilers accept, so the rest of the file still runs on machines without AVX2. x86-64 always has
// SSE2, which the alpha rows rely on for their tails.
#define MJ_BLIT_AVX2 1
#endif

namespace engine::blit {

namespace {

// Finishes what the wide loops leave, or draws the whole row where there is no SIMD; a count of 0
// does nothing. The memcpy reads a pixel from a byte pointer without alignment or aliasing
// trouble.
template <typename Rule>
void RunScalar(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount, const Rule &rule)
{
    for (int32_t i = 0; i < nCount; ++i) {
        uint32_t s;
        std::memcpy(&s, pSrc + static_cast<size_t>(i) * 4, 4);
        rule(pDst + i, s);
    }
}

#ifdef __SSE2__

const __m128i kAlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
const __m128i kColorMask = _mm_set1_epi32(0x00FFFFFF);

// Chooses bit by bit, so a mask has to be all ones or all zeros across a pixel, as the 32-bit
// compares produce.
inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// The weight byte of each pixel copied into all four of its bytes.
inline __m128i SpreadWeight(__m128i k)
{
    // Needs the weight in the low byte and zeros above it: 0x00000080 becomes 0x00800080 here and
    // 0x80808080 on the next line.
    const __m128i k2 = _mm_or_si128(k, _mm_slli_epi32(k, 16));
    return _mm_or_si128(k2, _mm_slli_epi32(k2, 8));
}

// (c * k + d * (255 - k)) >> 8 in every byte, k given per byte.
inline __m128i MixBytes(__m128i c, __m128i d, __m128i k4)
{
    // Bytes are widened to 16 bits because the sum can reach 255 * 255 = 65025, which still fits
    // an unsigned lane; hence the logical shift. With c = 200, d = 100, k = 128 the sum is 25600 +
    // 12700 = 38300, giving 149. The alpha byte is mixed too, so callers mask or overwrite it.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i kLo = _mm_unpacklo_epi8(k4, zero);
    const __m128i kHi = _mm_unpackhi_epi8(k4, zero);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), kLo),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, kLo))),
                                      8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), kHi),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, kHi))),
                                      8);
    return _mm_packus_epi16(lo, hi);
}

inline __m128i Load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline __m128i Load(const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void Store(uint32_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// Mask of the pixels whose alpha byte is 0.
inline __m128i AlphaZero(__m128i v)
{
    return _mm_cmpeq_epi32(_mm_and_si128(v, kAlphaMask), _mm_setzero_si128());
}

// Works out both outcomes for all four pixels and then picks, as RuleAlpha does by branching. The
// outer choice tests the source's own alpha, not the faded weight: a source alpha of 1 faded by
// 100 has k = 0 but still counts as a drawn pixel.
template <bool kFaded>
inline __m128i AlphaPixels(__m128i s, __m128i d, __m128i a)
{
    __m128i k = _mm_srli_epi32(s, 24);
    if constexpr (kFaded)
        k = _mm_srli_epi32(_mm_mullo_epi16(k, a), 8);  // A * a <= 65025 fits the low lane
    const __m128i k4 = SpreadWeight(k);
    const __m128i blended = _mm_or_si128(_mm_and_si128(MixBytes(s, d, k4), kColorMask),
                                         _mm_and_si128(_mm_max_epu8(d, k4), kAlphaMask));
    const __m128i copied = _mm_or_si128(_mm_and_si128(s, kColorMask), _mm_and_si128(k4, kAlphaMask));
    return Select(AlphaZero(s), d, Select(AlphaZero(d), copied, blended));
}

template <bool kFaded>
void AlphaRowSimd(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount, uint32_t a)
{
    const __m128i aWide = _mm_set1_epi32(static_cast<int>(a));
    int32_t i = 0;
    for (; i + 4 <= nCount; i += 4) {
        const __m128i s = Load(pSrc + static_cast<size_t>(i) * 4);
        // Pictures with alpha are mostly empty or mostly opaque; skip the empty runs.
        if (_mm_movemask_epi8(AlphaZero(s)) == 0xFFFF)
            continue;
        // The destination is read only after the empty test, so a fully hidden group costs one
        // load and no store.
        const __m128i d = Load(pDst + i);
        if constexpr (!kFaded) {
            // Four opaque pixels: k = 255, so each colour byte c becomes
            // (c * 255) >> 8 = c - 1 (0 stays 0) and alpha 255; an empty
            // destination takes the pixel as it is.
            const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(s, kAlphaMask), kAlphaMask);
            if (_mm_movemask_epi8(opaque) == 0xFFFF) {
                // The saturating subtract keeps 0 at 0 but also takes alpha from 255 to 254, so
                // the OR has to put it back.
                const __m128i blended = _mm_or_si128(_mm_subs_epu8(s, _mm_set1_epi8(1)), kAlphaMask);
                Store(pDst + i, Select(AlphaZero(d), s, blended));
                continue;
            }
        }
        Store(pDst + i, AlphaPixels<kFaded>(s, d, aWide));
    }
    // At most three pixels are left, and the same rule in scalar form draws them.
    RunScalar(pDst + i, pSrc + static_cast<size_t>(i) * 4, nCount - i, RuleAlpha<kFaded>{a});
}

#endif

#ifdef MJ_BLIT_AVX2

// The alpha rows again, eight pixels at a time, for machines that have
// AVX2; the 256-bit unpacks and packs work within 128-bit halves, so every
// pixel keeps its place and its bytes, exactly as in the SSE2 rows above.
#define MJ_AVX2 __attribute__((target("avx2")))

MJ_AVX2 inline __m256i AlphaZero8(__m256i v)
{
    return _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(static_cast<int>(0xFF000000u))),
                              _mm256_setzero_si256());
}

// Takes channels already widened to 16 bits, one half of the unpacked bytes per call.
MJ_AVX2 inline __m256i MixHalf8(__m256i c, __m256i d, __m256i k)
{
    const __m256i full = _mm256_set1_epi16(255);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(c, k), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, k))), 8);
}

// Expects k as one finished weight per 32-bit lane, with any fade already applied.
MJ_AVX2 inline __m256i AlphaPixels8(__m256i s, __m256i d, __m256i k)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i colorMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i k2 = _mm256_or_si256(k, _mm256_slli_epi32(k, 16));
    const __m256i k4 = _mm256_or_si256(k2, _mm256_slli_epi32(k2, 8));
    const __m256i lo = MixHalf8(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                                _mm256_unpacklo_epi8(k4, zero));
    const __m256i hi = MixHalf8(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                                _mm256_unpackhi_epi8(k4, zero));
    const __m256i blended = _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(lo, hi), colorMask),
                                            _mm256_and_si256(_mm256_max_epu8(d, k4), alphaMask));
    const __m256i copied = _mm256_or_si256(_mm256_and_si256(s, colorMask), _mm256_and_si256(k4, alphaMask));
    // blendv takes its second operand where the mask is set. The source test is applied last, so a
    // hidden source leaves the destination alone even when that is empty too.
    return _mm256_blendv_epi8(_mm256_blendv_epi8(blended, copied, AlphaZero8(d)), d, AlphaZero8(s));
}

// May run only after HasAvx2 has returned true. It draws the complete row, tail included, so its
// callers return straight after it.
template <bool kFaded>
MJ_AVX2 void AlphaRowAvx2(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount, uint32_t a)
{
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i aWide = _mm256_set1_epi32(static_cast<int>(a));
    int32_t i = 0;
    for (; i + 8 <= nCount; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pSrc + static_cast<size_t>(i) * 4));
        // All 32 mask bits set read as -1 in a signed int, the counterpart of 0xFFFF in the
        // four-pixel loop.
        if (_mm256_movemask_epi8(AlphaZero8(s)) == -1)
            continue;
        __m256i *pOut = reinterpret_cast<__m256i *>(pDst + i);
        const __m256i d = _mm256_loadu_si256(pOut);
        if constexpr (!kFaded) {
            const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaMask), alphaMask);
            if (_mm256_movemask_epi8(opaque) == -1) {
                const __m256i blended = _mm256_or_si256(_mm256_subs_epu8(s, _mm256_set1_epi8(1)), alphaMask);
                _mm256_storeu_si256(pOut, _mm256_blendv_epi8(blended, s, AlphaZero8(d)));
                continue;
            }
        }
        __m256i k = _mm256_srli_epi32(s, 24);
        if constexpr (kFaded)
            k = _mm256_srli_epi32(_mm256_mullo_epi16(k, aWide), 8);
        _mm256_storeu_si256(pOut, AlphaPixels8(s, d, k));
    }
    // Up to seven pixels remain: one group of four at most, then up to three by the scalar rule.
    AlphaRowSimd<kFaded>(pDst + i, pSrc + static_cast<size_t>(i) * 4, nCount - i, a);
}

// Returns how many pixels are dealt with, hidden ones included, always a multiple of eight; the
// caller carries on from that index.
MJ_AVX2 int32_t CopyMaskedRowAvx2(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount)
{
    int32_t i = 0;
    for (; i + 8 <= nCount; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pSrc + static_cast<size_t>(i) * 4));
        const __m256i empty = AlphaZero8(s);
        const int nEmpty = _mm256_movemask_epi8(empty);
        if (nEmpty == -1)
            continue;
        __m256i *pOut = reinterpret_cast<__m256i *>(pDst + i);
        const __m256i shown = _mm256_or_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
        // The destination is loaded only for a group that mixes hidden and shown pixels.
        _mm256_storeu_si256(pOut, nEmpty == 0 ? shown : _mm256_blendv_epi8(shown, _mm256_loadu_si256(pOut), empty));
    }
    return i;
}

MJ_AVX2 int32_t CopyOpaqueRowAvx2(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount)
{
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= nCount; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pSrc + static_cast<size_t>(i) * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(pDst + i), _mm256_or_si256(s, alphaMask));
    }
    return i;
}

// Eight pixels a step straight from the index table.
MJ_AVX2 int32_t GatherScaledRowAvx2(uint32_t *pOut, const uint8_t *pRow, const int32_t *pColumns, int32_t nCount)
{
    const int *pBase = reinterpret_cast<const int *>(pRow);
    int32_t i = 0;
    for (; i + 8 <= nCount; i += 8) {
        const __m256i columns = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pColumns + i));
        // The scale of 4 turns column numbers into byte offsets, and four bytes are read per
        // index, so nothing beyond the listed pixels is touched.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(pOut + i), _mm256_i32gather_epi32(pBase, columns, 4));
    }
    return i;
}

#endif

}  // namespace

// One buffer per thread, which grows and never shrinks. The pointer holds until a later call on
// the same thread asks for more. RunUnrotated asks for the same width on each row and relies on
// the contents surviving, since it skips the gather when a source row repeats.
uint32_t *GatherBuffer(int32_t nCount)
{
    thread_local std::vector<uint32_t> t_row;
    if (t_row.size() < static_cast<size_t>(nCount))
        t_row.resize(static_cast<size_t>(nCount));
    return t_row.data();
}

// Output pixel i is source pixel pColumns[i], so a table of 0, 0, 1, 1 doubles a two-pixel row.
// The columns are not checked here; they must lie inside the source row.
void GatherScaledRow(uint32_t *pOut, const uint8_t *pRow, const int32_t *pColumns, int32_t nCount)
{
    int32_t i = 0;
#ifdef MJ_BLIT_AVX2
    if (HasAvx2())
        i = GatherScaledRowAvx2(pOut, pRow, pColumns, nCount);
#endif
    for (; i < nCount; ++i)
        std::memcpy(pOut + i, pRow + static_cast<size_t>(pColumns[i]) * 4, 4);
}

void CopyOpaqueRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount)
{
    int32_t i = 0;
#ifdef MJ_BLIT_AVX2
    if (HasAvx2())
        i = CopyOpaqueRowAvx2(pDst, pSrc, nCount);
#endif
#ifdef __SSE2__
    // After the AVX2 loop this runs at most once; without AVX2 it carries the bulk of the row.
    for (; i + 4 <= nCount; i += 4)
        Store(pDst + i, _mm_or_si128(Load(pSrc + static_cast<size_t>(i) * 4), kAlphaMask));
#endif
    for (; i < nCount; ++i) {
        uint32_t s;
        std::memcpy(&s, pSrc + static_cast<size_t>(i) * 4, 4);
        pDst[i] = s | 0xFF000000u;
    }
}

void CopyMaskedRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount)
{
    int32_t i = 0;
#ifdef MJ_BLIT_AVX2
    if (HasAvx2())
        i = CopyMaskedRowAvx2(pDst, pSrc, nCount);
#endif
#ifdef __SSE2__
    for (; i + 4 <= nCount; i += 4) {
        const __m128i s = Load(pSrc + static_cast<size_t>(i) * 4);
        const int nEmpty = _mm_movemask_epi8(AlphaZero(s));
        if (nEmpty == 0xFFFF)
            continue;
        const __m128i shown = _mm_or_si128(s, kAlphaMask);
        // Hidden pixels in a mixed group are written back with the value just read from the
        // destination.
        Store(pDst + i, nEmpty == 0 ? shown : Select(AlphaZero(s), Load(pDst + i), shown));
    }
#endif
    RunScalar(pDst + i, pSrc + static_cast<size_t>(i) * 4, nCount - i, RuleCopy{});
}

void FadeRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount, uint32_t a)
{
    int32_t i = 0;
#ifdef __SSE2__
    // One weight serves the whole row, so it is spread once. It must be 0 to 255, as the cast
    // keeps only the low byte while the scalar tail uses the full value.
    const __m128i k4 = _mm_set1_epi8(static_cast<char>(a));
    for (; i + 4 <= nCount; i += 4) {
        const __m128i s = Load(pSrc + static_cast<size_t>(i) * 4);
        const __m128i d = Load(pDst + i);
        // The OR replaces the mixed alpha byte, so a shown pixel ends up opaque as in RuleFade.
        const __m128i faded = _mm_or_si128(MixBytes(s, d, k4), kAlphaMask);
        Store(pDst + i, Select(AlphaZero(s), d, faded));
    }
#endif
    // The 0 fills the matte colour, which the unmatted rule does not read.
    RunScalar(pDst + i, pSrc + static_cast<size_t>(i) * 4, nCount - i, RuleFade<false>{a, 0});
}

void AlphaRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount)
{
#ifdef MJ_BLIT_AVX2
    // The 255 only fills the parameter; the unfaded rows take their weight from the source alpha
    // alone.
    if (HasAvx2())
        return AlphaRowAvx2<false>(pDst, pSrc, nCount, 255);
#endif
#ifdef __SSE2__
    AlphaRowSimd<false>(pDst, pSrc, nCount, 255);
#else
    RunScalar(pDst, pSrc, nCount, RuleAlpha<false>{255});
#endif
}

// Each weight is (A * a) >> 8, so an opaque pixel at a = 128 gets 32640 >> 8 = 127. The row has no
// shortcut for opaque groups, because the fade lowers even a full alpha: 255 with a = 255 gives
// 254.
void AlphaFadedRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount, uint32_t a)
{
#ifdef MJ_BLIT_AVX2
    if (HasAvx2())
        return AlphaRowAvx2<true>(pDst, pSrc, nCount, a);
#endif
#ifdef __SSE2__
    AlphaRowSimd<true>(pDst, pSrc, nCount, a);
#else
    RunScalar(pDst, pSrc, nCount, RuleAlpha<true>{a});
#endif
}

}  // namespace engine::blit
