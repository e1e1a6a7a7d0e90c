#include "engine/render/ChangedArea.h"

#include "engine/render/CpuFeatures.h"
#include "engine/render/RenderLayer.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MJ_AREA_AVX2 1
#endif

namespace engine {

namespace {

// The count so far.
struct ChangedArea {
    int64_t nArea = 0;
    // The last rectangle counted, cut to the screen; all zeros before the
    // first, which shares nothing with one on the screen.
    Rect previous;
};

// An unturned, unclipped block's dirty rectangle cut to the screen; the same
// as IntersectRect (DirtyRectOf (block), screen) when that is not empty. The
// sides are not held to 32 bits before the cut, as the screen lies inside
// that range, and a negative size comes out empty however its half is
// rounded.
Rect PlainBlockOnScreen(const EntityGeometry &block, int64_t nWidth, int64_t nHeight)
{
    const int64_t nLeft = int64_t{block.nScreenX} - ((int64_t{block.nWidth} + 1) >> 1);
    const int64_t nTop = int64_t{block.nScreenY} - ((int64_t{block.nHeight} + 1) >> 1);
    const int64_t nRight = std::min<int64_t>(nLeft + block.nWidth, nWidth);
    const int64_t nBottom = std::min<int64_t>(nTop + block.nHeight, nHeight);
    const int64_t nOnLeft = std::max<int64_t>(nLeft, 0), nOnTop = std::max<int64_t>(nTop, 0);
    if (nRight <= nOnLeft || nBottom <= nOnTop)
        return Rect{};
    return Rect{static_cast<int32_t>(nOnLeft), static_cast<int32_t>(nOnTop), static_cast<int32_t>(nRight),
                static_cast<int32_t>(nBottom)};
}

// A rectangle on the screen (at most kMaxScreenSide on a side) has an area
// that fits 32 bits, and so has what two share.
int32_t SharedArea(const Rect &a, const Rect &b)
{
    const int32_t nWidth = std::min(a.nRight, b.nRight) - std::max(a.nLeft, b.nLeft);
    const int32_t nHeight = std::min(a.nBottom, b.nBottom) - std::max(a.nTop, b.nTop);
    return nWidth > 0 && nHeight > 0 ? nWidth * nHeight : 0;
}

void AddBlock(ChangedArea &area, EntityGeometry &block, const RenderLayer &layer, int32_t nWidth, int32_t nHeight)
{
    Rect r;
    if (block.dAngle == 0.0 && (block.dwFlags & kGeometryClip) == 0) [[likely]]
        r = PlainBlockOnScreen(block, nWidth, nHeight);
    else
        r = IntersectRect(layer.DirtyRectOf(block), Rect{0, 0, nWidth, nHeight});
    if (r.IsEmpty())
        return;
    area.nArea += (r.nRight - r.nLeft) * (r.nBottom - r.nTop) - SharedArea(r, area.previous);
    area.previous = r;
}

#ifdef MJ_AREA_AVX2

#define MJ_AREA_TARGET __attribute__((target("avx2")))

constexpr size_t kGroup = 8;

// Word offsets inside a block (EntityGeometry is 16 words, fixed by the
// game's view of it).
constexpr int kWordAngleLow = 0, kWordAngleHigh = 1, kWordScreenX = 2, kWordScreenY = 3, kWordWidth = 8,
              kWordHeight = 9, kWordFlags = 11;

MJ_AREA_TARGET inline __m256i GatherWord(const int32_t *pBase, int nWord, __m256i stride)
{
    return _mm256_i32gather_epi32(pBase + nWord, stride, 4);
}

constexpr size_t kGroupsPerSum = 8;  // a lane adds at most 2^28 a group, so eight fit 32 unsigned bits

// The eight lanes' 32-bit sums, added up in 64 bits.
MJ_AREA_TARGET inline int64_t SumLanes(__m256i sum)
{
    __m256i wide = _mm256_add_epi64(_mm256_cvtepu32_epi64(_mm256_castsi256_si128(sum)),
                                    _mm256_cvtepu32_epi64(_mm256_extracti128_si256(sum, 1)));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
    return _mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1);
}

// Counts groups of eight blocks from pBlocks (at most nGroups) while each
// block of the group is unturned and unclipped, has a size that is not
// negative and a rectangle that meets the screen in 32-bit sides: then those
// sides are its true ones, each block's previous is the block before it, and
// the lanes give what AddBlock gives one after another. Answers how many
// blocks it counted, a multiple of eight; the caller counts the group that
// stopped it one by one. It may also stop once the count passed nMost. Kept
// apart from the layer loop, whose registers it would crowd.
__attribute__((noinline)) MJ_AREA_TARGET size_t AddGroups(ChangedArea &area, const EntityGeometry *pBlocks,
                                                          size_t nGroups, int32_t nWidth, int32_t nHeight,
                                                          int64_t nMost)
{
    const __m256i stride = _mm256_setr_epi32(0, 16, 32, 48, 64, 80, 96, 112);
    // Lane i takes lane i-1's side; lane 0 takes lane 7, the side of the
    // block before the group.
    const __m256i rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i screenRight = _mm256_set1_epi32(nWidth), screenBottom = _mm256_set1_epi32(nHeight);
    __m256i lastLeft = _mm256_set1_epi32(area.previous.nLeft), lastTop = _mm256_set1_epi32(area.previous.nTop);
    __m256i lastRight = _mm256_set1_epi32(area.previous.nRight);
    __m256i lastBottom = _mm256_set1_epi32(area.previous.nBottom);
    __m256i sum = zero;
    size_t nCounted = 0;
    for (; nCounted < nGroups; ++nCounted) {
        const auto *pBase = reinterpret_cast<const int32_t *>(pBlocks + nCounted * kGroup);
        const __m256i x = GatherWord(pBase, kWordScreenX, stride), y = GatherWord(pBase, kWordScreenY, stride);
        const __m256i w = GatherWord(pBase, kWordWidth, stride), h = GatherWord(pBase, kWordHeight, stride);
        // Unturned (a zero angle of either sign: the high word's sign bit
        // shifted out), unclipped (bit 1 shifted to the top, alone), sizes
        // not negative. The positions need no check: with such sizes a side
        // that wraps in 32 bits puts the rectangle off the screen (a left
        // that wraps is 2^30 or more, a right that wraps is negative), and
        // the group is then counted one by one.
        static_assert(kGeometryClip == 2);
        __m256i odd = _mm256_or_si256(GatherWord(pBase, kWordAngleLow, stride),
                                      _mm256_slli_epi32(GatherWord(pBase, kWordAngleHigh, stride), 1));
        const __m256i flags = GatherWord(pBase, kWordFlags, stride);
        odd = _mm256_or_si256(odd, _mm256_srli_epi32(_mm256_slli_epi32(flags, 30), 31));
        odd = _mm256_or_si256(odd, _mm256_srli_epi32(_mm256_or_si256(w, h), 31));
        if (!_mm256_testz_si256(odd, odd))
            break;
        // (size + 1) / 2 of a size that is not negative is size - size / 2.
        const __m256i left = _mm256_add_epi32(_mm256_sub_epi32(x, w), _mm256_srai_epi32(w, 1));
        const __m256i top = _mm256_add_epi32(_mm256_sub_epi32(y, h), _mm256_srai_epi32(h, 1));
        const __m256i right = _mm256_min_epi32(_mm256_add_epi32(left, w), screenRight);
        const __m256i bottom = _mm256_min_epi32(_mm256_add_epi32(top, h), screenBottom);
        const __m256i onLeft = _mm256_max_epi32(left, zero), onTop = _mm256_max_epi32(top, zero);
        const __m256i meets = _mm256_and_si256(_mm256_cmpgt_epi32(right, onLeft), _mm256_cmpgt_epi32(bottom, onTop));
        if (_mm256_movemask_ps(_mm256_castsi256_ps(meets)) != 0xFF)
            break;
        // The rotated sides: lane 0 holds this group's last, for the next.
        const __m256i turnedLeft = _mm256_permutevar8x32_epi32(onLeft, rotate);
        const __m256i turnedTop = _mm256_permutevar8x32_epi32(onTop, rotate);
        const __m256i turnedRight = _mm256_permutevar8x32_epi32(right, rotate);
        const __m256i turnedBottom = _mm256_permutevar8x32_epi32(bottom, rotate);
        const __m256i sharedW =
            _mm256_sub_epi32(_mm256_min_epi32(right, _mm256_blend_epi32(turnedRight, lastRight, 1)),
                             _mm256_max_epi32(onLeft, _mm256_blend_epi32(turnedLeft, lastLeft, 1)));
        const __m256i sharedH =
            _mm256_sub_epi32(_mm256_min_epi32(bottom, _mm256_blend_epi32(turnedBottom, lastBottom, 1)),
                             _mm256_max_epi32(onTop, _mm256_blend_epi32(turnedTop, lastTop, 1)));
        const __m256i shared = _mm256_mullo_epi32(_mm256_max_epi32(sharedW, zero), _mm256_max_epi32(sharedH, zero));
        const __m256i own = _mm256_mullo_epi32(_mm256_sub_epi32(right, onLeft), _mm256_sub_epi32(bottom, onTop));
        sum = _mm256_add_epi32(sum, _mm256_sub_epi32(own, shared));
        lastLeft = turnedLeft;
        lastTop = turnedTop;
        lastRight = turnedRight;
        lastBottom = turnedBottom;
        if ((nCounted + 1) % kGroupsPerSum == 0) {
            area.nArea += SumLanes(sum);
            sum = zero;
            if (area.nArea > nMost) {
                ++nCounted;
                break;
            }
        }
    }
    area.nArea += SumLanes(sum);
    if (nCounted != 0)
        area.previous = Rect{_mm256_cvtsi256_si32(lastLeft), _mm256_cvtsi256_si32(lastTop),
                             _mm256_cvtsi256_si32(lastRight), _mm256_cvtsi256_si32(lastBottom)};
    return nCounted * kGroup;
}

// The count of every layer's blocks, the groups eight at a time.
MJ_AREA_TARGET bool CountChangedAreaAvx2(std::span<std::vector<EntityGeometry>> blockLists,
                                  std::span<const std::unique_ptr<RenderLayer>> layers, int32_t nWidth,
                                  int32_t nHeight, int64_t nMost)
{
    ChangedArea area;
    for (size_t nLayer = 0; nLayer < blockLists.size(); ++nLayer) {
        std::vector<EntityGeometry> &blocks = blockLists[nLayer];
        size_t i = 0;
        while (i + kGroup <= blocks.size()) {
            i += AddGroups(area, &blocks[i], (blocks.size() - i) / kGroup, nWidth, nHeight, nMost);
            if (area.nArea > nMost)
                return true;
            if (i + kGroup > blocks.size())
                break;
            for (const size_t nEnd = i + kGroup; i < nEnd; ++i)
                AddBlock(area, blocks[i], *layers[nLayer], nWidth, nHeight);
            if (area.nArea > nMost)
                return true;
        }
        for (; i < blocks.size(); ++i) {
            AddBlock(area, blocks[i], *layers[nLayer], nWidth, nHeight);
            if (area.nArea > nMost)
                return true;
        }
    }
    return false;
}

#endif

}  // namespace

bool CountChangedArea(std::span<std::vector<EntityGeometry>> blockLists,
                      std::span<const std::unique_ptr<RenderLayer>> layers, int32_t nWidth, int32_t nHeight,
                      int64_t nMost)
{
#ifdef MJ_AREA_AVX2
    if (HasAvx2())
        return CountChangedAreaAvx2(blockLists, layers, nWidth, nHeight, nMost);
#endif
    ChangedArea area;
    for (size_t nLayer = 0; nLayer < blockLists.size(); ++nLayer) {
        for (EntityGeometry &block : blockLists[nLayer]) {
            AddBlock(area, block, *layers[nLayer], nWidth, nHeight);
            if (area.nArea > nMost)
                return true;
        }
    }
    return false;
}

}  // namespace engine
