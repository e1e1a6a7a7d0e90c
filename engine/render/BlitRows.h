#pragma once
// Whole-row kernels for the unrotated, unscaled 32-bit blits the game draws
// most: colour-keyed tiles, per-pixel alpha pictures and their faded forms.
// Each gives exactly the pixels of the matching rule in BlitPixelRules.h:
// the blends fit 16-bit lanes (c * k + d * (255 - k) <= 65025), so SSE2's
// 16-bit multiply, add and shift reproduce them bit for bit.
#include <cstdint>

namespace engine::blit {

// Every source pixel replaces the destination, with alpha 255.
void CopyOpaqueRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount);
// RuleCopy: source pixels with alpha not 0 replace the destination, opaque.
void CopyMaskedRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount);
// RuleFade<false> with weight a.
void FadeRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount, uint32_t a);
// RuleAlpha<false> (a unused) and RuleAlpha<true>.
void AlphaRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount);
void AlphaFadedRow(uint32_t *pDst, const uint8_t *pSrc, int32_t nCount, uint32_t a);

// The pixels of a scaled 32-bit row: pOut[i] = source pixel pColumns[i] of
// pRow, for i below nCount.
void GatherScaledRow(uint32_t *pOut, const uint8_t *pRow, const int32_t *pColumns, int32_t nCount);

}  // namespace engine::blit
